/*
 * Keeps a process-wide switch and a count of holds, both atomic, and reports the guard as on while
 * either one asks for it.
 */
#include "kit/core/LoopbackGuard.h"

#include <atomic>

namespace {
std::atomic<bool> g_loopbackOnly{false};
std::atomic<int> g_loopbackHolds{0};
}  // namespace

void VASK_CLIENT_SetLoopbackOnly(bool on) { g_loopbackOnly.store(on); }

bool VASK_CLIENT_GetLoopbackOnly() { return g_loopbackOnly.load() || g_loopbackHolds.load() > 0; }

void VASK_CLIENT_HoldLoopbackOnly() { ++g_loopbackHolds; }

void VASK_CLIENT_ReleaseLoopbackOnly() {
  int holds = g_loopbackHolds.load();
  // A failed exchange reloads holds, so the count stops at zero.
  while (holds > 0 && !g_loopbackHolds.compare_exchange_weak(holds, holds - 1)) {
  }
}
