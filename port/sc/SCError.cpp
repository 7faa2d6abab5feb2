/*
 * Keeps the last status of each thread and the call counts of the whole process. The preferences,
 * network and store functions start with BeginCall, report failures through SetStatus, and leave
 * the result for SCError to read. The status is thread-local and needs no lock; the counts are
 * shared by all threads, so one mutex guards them.
 */
#include "port/sc/SCError.h"

#include <map>
#include <mutex>
#include <string>

#include "port/sc/SCCallCounts.h"
#include "port/sc/SCObjects.h"

namespace sc {
namespace {

thread_local int t_status = kSCStatusOK;

struct Counts {
  std::mutex mutex;
  std::map<std::string, int> calls;
  int total = 0;
};

// Built on first use; C++ makes other threads wait until that is done.
Counts& TheCounts() {
  static Counts counts;
  return counts;
}

}  // namespace

namespace detail {

// The callers pass __func__, so the key is the bare function name, such as "SCPreferencesLock".
void BeginCall(const char* function) {
  Counts& counts = TheCounts();
  {
    std::lock_guard<std::mutex> guard(counts.mutex);
    ++counts.calls[function];
    ++counts.total;
  }
  // Wipes the previous status, so BeginCall has to run before the first SetStatus of a call.
  t_status = kSCStatusOK;
}

void SetStatus(int status) { t_status = status; }

cf::CFStringRef MakeString(const std::string& text) {
  return cf::CFStringCreateWithCString(nullptr, text.c_str(), cf::kCFStringEncodingUTF8);
}

std::string Utf8(cf::CFStringRef text) { return cf::CFStringGetUTF8String(text); }

}  // namespace detail

// Does without BeginCall, so reading the status neither clears nor counts anything.
int SCError() { return t_status; }

const char* SCErrorString(int status) {
  switch (status) {
    case kSCStatusOK: return "Success";
    case kSCStatusFailed: return "The operation failed";
    case kSCStatusInvalidArgument: return "An argument is not valid";
    case kSCStatusAccessError: return "Not permitted: the preferences can be changed only by root";
    case kSCStatusNoKey: return "There is no such key";
    case kSCStatusKeyExists: return "The key is already there";
    case kSCStatusLocked: return "The lock is already held";
    case kSCStatusNeedLock: return "The operation needs the lock";
    case kSCStatusNoStoreSession: return "No session with the dynamic store";
    case kSCStatusNoStoreServer: return "The dynamic store is not available";
    case kSCStatusNoPrefsSession: return "No session with the preferences";
    case kSCStatusPrefsBusy: return "The preferences are being changed by another";
    case kSCStatusNoConfigFile: return "The preferences file is missing";
    case kSCStatusNoLink: return "There is no such link";
    case kSCStatusStale: return "The preferences were changed since this copy was read";
    default: return "Unknown status";
  }
}

int CallCount(const std::string& function) {
  Counts& counts = TheCounts();
  std::lock_guard<std::mutex> guard(counts.mutex);
  // Uses find because operator[] would add an entry for a function that was not called.
  auto found = counts.calls.find(function);
  return found == counts.calls.end() ? 0 : found->second;
}

int TotalCallCount() {
  Counts& counts = TheCounts();
  std::lock_guard<std::mutex> guard(counts.mutex);
  return counts.total;
}

void ResetCallCounts() {
  Counts& counts = TheCounts();
  std::lock_guard<std::mutex> guard(counts.mutex);
  counts.calls.clear();
  counts.total = 0;
}

}  // namespace sc
