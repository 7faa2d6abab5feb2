/*
 * Keeps one heap-allocated state behind an atomic pointer; the library counts as initialised while
 * that pointer is not null. Initialize publishes the state before it starts the event manager and
 * reads the join-prompt settings. Uninitialize stops the event manager first, then takes the state
 * out of the pointer, runs the exit entries and frees it. Registration and locking go through the
 * same pointer, so both do nothing while the exit handlers run.
 */
#include "platform/networking/Library.h"

#include <atomic>
#include <vector>

#include "platform/networking/OsPopups.h"
#include "platform/system/CallbackManager.h"
#include "platform/system/Mutex.h"
#include "platform/system/Trace.h"

namespace Ryx {

namespace {

struct ExitEntry {
  void** handle;
  ExitHandler handler;
};

struct LibraryState {
  Mutex mutex;  // recursive
  std::vector<ExitEntry> exitHandlers;  // in the order of registration
};

// Null while the library is not initialised. Atomic, so that a look from
// another thread (LockLibrary) is no data race.
std::atomic<LibraryState*> g_state{nullptr};

}  // namespace

bool Initialize() {
  auto* state = new LibraryState;
  LibraryState* none = nullptr;
  // Succeeds from null alone, so a second call frees its own new state and leaves the running one
  // untouched.
  if (!g_state.compare_exchange_strong(none, state)) {
    delete state;
    Trace(LogLevel::Error, "Ryx::Initialize() has already been called!");
    return false;
  }
  if (!CallbackManager::Initialize(true))
    Trace(LogLevel::Error, "Ryx::Initialize - CallbackManager::Initialize(bool) failed!");
  if (OsPopups::OriginalSettings().IsEmpty())
    Trace(LogLevel::Error, "Ryx::Initialize - OsPopups::OriginalSettings() returned NULL!");
  return true;
}

void Uninitialize() {
  if (g_state.load() == nullptr) return;
  if (!CallbackManager::Uninitialize())
    Trace(LogLevel::Error, "Ryx::Uninitialize - CallbackManager::Uninitialize() failed!\n");
  LibraryState* state = g_state.exchange(nullptr);
  if (state == nullptr) return;
  {
    // The inner block releases the lock before the state, and the mutex in it, is deleted.
    MutexLocker lock(state->mutex);
    while (!state->exitHandlers.empty()) {
      // Copied and removed before the call, so nothing refers into the vector while the handler
      // runs.
      const ExitEntry entry = state->exitHandlers.back();
      state->exitHandlers.pop_back();
      if (entry.handle == nullptr) continue;
      if (entry.handler != nullptr) entry.handler(*entry.handle);
      *entry.handle = nullptr;
    }
    SetTraceLog(LogFile());
    RemoveAllTraceCallbacks();
  }
  delete state;
}

void RegisterExitHandler(void** handle, ExitHandler handler) {
  LibraryState* state = g_state.load();
  if (state == nullptr) return;
  MutexLocker lock(state->mutex);
  state->exitHandlers.push_back({handle, handler});
}

bool LockLibrary() {
  LibraryState* state = g_state.load();
  if (state == nullptr) return false;
  state->mutex.Lock();
  return true;
}

bool UnlockLibrary() {
  LibraryState* state = g_state.load();
  if (state == nullptr) return false;
  state->mutex.Unlock();
  return true;
}

}  // namespace Ryx
