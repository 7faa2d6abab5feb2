/*
 * Wraps the C allocator so that a shared countdown can make allocations fail and a shared watcher
 * can see blocks before they are released. The other functions here allocate and free through the
 * same wrappers, so both hooks cover them too.
 */
#include "kit/core/Alloc.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<long> g_allowedAllocations{-1};
std::atomic<VASK_Test_FreeWatcher> g_freeWatcher{nullptr};
std::atomic<void*> g_freeWatcherContext{nullptr};

void watch(const void* block) {
  VASK_Test_FreeWatcher watcher = g_freeWatcher.load();
  if (watcher && block) watcher(block, g_freeWatcherContext.load());
}

bool allocationAllowed() {
  long left = g_allowedAllocations.load(std::memory_order_relaxed);
  if (left < 0) return true;
  if (left == 0) return false;
  // A count of 2 goes 2, 1, 0, and the third request fails. Zero stays zero until the hook is set
  // again.
  g_allowedAllocations.store(left - 1, std::memory_order_relaxed);
  return true;
}
}  // namespace

void VASK_Test_FailAllocationsAfter(long count) { g_allowedAllocations.store(count); }

// A size of 0 asks for one byte, so null always means failure.
void* vask_malloc(size_t size) { return allocationAllowed() ? std::malloc(size ? size : 1) : nullptr; }

void VASK_Test_WatchFrees(VASK_Test_FreeWatcher watcher, void* context) {
  // Stored before the watcher, so a new watcher is not called with the old context.
  g_freeWatcherContext.store(context);
  g_freeWatcher.store(watcher);
}

void* vask_realloc(void* block, size_t size) {
  // A refused request leaves the block untouched and still the caller's.
  if (!allocationAllowed()) return nullptr;
  watch(block);  // it may move, leaving the old bytes behind
  return std::realloc(block, size ? size : 1);
}

void vask_free(void* block) {
  watch(block);
  std::free(block);
}

void vask_wipe(void* block, size_t size) {
  if (block) explicit_bzero(block, size);  // a store the compiler may not drop
}

void vask_free_text_wiped(char* text) {
  if (!text) return;
  vask_wipe(text, std::strlen(text));
  vask_free(text);
}

char* vask_strndup(const char* text, size_t length) {
  // Adding one for the NUL would wrap to 0.
  if (length == SIZE_MAX) return nullptr;
  char* copy = static_cast<char*>(vask_malloc(length + 1));
  if (!copy) return nullptr;
  if (length) std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}
