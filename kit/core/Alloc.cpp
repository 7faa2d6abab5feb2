#include "kit/core/Alloc.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {
std::atomic<long> g_allowedAllocations{-1};

bool allocationAllowed() {
  long left = g_allowedAllocations.load(std::memory_order_relaxed);
  if (left < 0) return true;
  if (left == 0) return false;
  g_allowedAllocations.store(left - 1, std::memory_order_relaxed);
  return true;
}
}  // namespace

void VASK_Test_FailAllocationsAfter(long count) { g_allowedAllocations.store(count); }

void* vask_malloc(size_t size) { return allocationAllowed() ? std::malloc(size ? size : 1) : nullptr; }

void* vask_realloc(void* block, size_t size) {
  return allocationAllowed() ? std::realloc(block, size ? size : 1) : nullptr;
}

void vask_free(void* block) { std::free(block); }

char* vask_strndup(const char* text, size_t length) {
  if (length == SIZE_MAX) return nullptr;
  char* copy = static_cast<char*>(vask_malloc(length + 1));
  if (!copy) return nullptr;
  if (length) std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}
