/*
 * Builds a snapshot of the machine's batteries and UPSes from sysfs attribute files, as a CF array
 * with one dictionary per supply. The list and description calls only read such a snapshot, so a
 * caller takes one first and then picks sources from it. Change notification works by polling: a
 * run loop source owns a PowerWatch, whose timer takes a new snapshot at each tick and calls back
 * when it differs from the last one.
 */
#include "port/host/PowerSources.h"

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

#include "port/cf/CFBoolean.h"
#include "port/cf/CFNumber.h"
#include "port/host/SmallFiles.h"

namespace host {

namespace {

std::mutex g_folderMutex;
std::string g_folder;  // empty: the default
// Counts live PowerWatch objects: raised at creation and lowered in WatchRelease, not when a timer
// stops.
std::atomic<int> g_watchCount{0};

std::string Folder() {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  return g_folder.empty() ? std::string(kDefaultPowerSupplyFolder) : g_folder;
}

// The first line of a sysfs attribute, without trailing blanks; nullopt when
// there is no such file.
std::optional<std::string> Attribute(const std::string& supply, const char* name) {
  std::string text;
  if (!ReadSmallFile(supply + "/" + name, text, 4096)) return std::nullopt;
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.pop_back();
  return text;
}

std::optional<long long> Number(const std::string& supply, const char* name) {
  const std::optional<std::string> text = Attribute(supply, name);
  if (!text || text->empty()) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(text->c_str(), &end, 10);
  // The whole text has to be a number: "85" gives 85, but "85%" gives nullopt.
  if (end == nullptr || *end != '\0') return std::nullopt;
  return value;
}

void SetString(cf::CFMutableDictionaryRef dictionary, const char* key, const std::string& value) {
  cf::CFStringRef k = CreateStringFromSystemText(key);
  cf::CFStringRef v = CreateStringFromSystemText(value);
  // The dictionary's callbacks retain key and value, so both local references are dropped
  // afterwards.
  cf::CFDictionarySetValue(dictionary, k, v);
  cf::CFRelease(k);
  cf::CFRelease(v);
}

void SetBool(cf::CFMutableDictionaryRef dictionary, const char* key, bool value) {
  cf::CFStringRef k = CreateStringFromSystemText(key);
  cf::CFDictionarySetValue(dictionary, k, value ? cf::kCFBooleanTrue : cf::kCFBooleanFalse);
  cf::CFRelease(k);
}

void SetInt(cf::CFMutableDictionaryRef dictionary, const char* key, long long value) {
  // Clamped because a plain cast of a larger value would change it: 3000000000 is stored as
  // 2147483647.
  const int32_t clamped = static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
  cf::CFStringRef k = CreateStringFromSystemText(key);
  cf::CFNumberRef v = cf::CFNumberCreate(nullptr, cf::kCFNumberIntType, &clamped);
  cf::CFDictionarySetValue(dictionary, k, v);
  cf::CFRelease(k);
  cf::CFRelease(v);
}

// Now over rate, in minutes; nullopt unless both are known and the rate is not 0.
std::optional<long long> MinutesLeft(const std::optional<long long>& now, const std::optional<long long>& rate) {
  // The units cancel out, so charge with current works like energy with power: 30000000 over
  // 15000000 gives 120. The rate's sign is dropped, so a negative reading does not make the time
  // negative.
  if (!now || !rate || *rate == 0) return std::nullopt;
  return std::llround(static_cast<double>(*now) / static_cast<double>(std::llabs(*rate)) * 60.0);
}

cf::CFDictionaryRef Describe(const std::string& folder, const std::string& name, const std::string& type) {
  const std::string supply = folder + "/" + name;
  cf::CFMutableDictionaryRef description = cf::CFDictionaryCreateMutable(
      nullptr, 0, &cf::kCFTypeDictionaryKeyCallBacks, &cf::kCFTypeDictionaryValueCallBacks);
  SetString(description, kIOPSNameKey, name);
  SetString(description, kIOPSTypeKey, type == "UPS" ? kIOPSUPSType : kIOPSInternalBatteryType);
  const std::optional<long long> present = Number(supply, "present");
  SetBool(description, kIOPSIsPresentKey, !present || *present != 0);
  const std::string status = Attribute(supply, "status").value_or("");
  // Only "Discharging" means battery power; "Full" or a missing status is reported as AC power and
  // not charging.
  const bool discharging = status == "Discharging";
  SetString(description, kIOPSPowerSourceStateKey, discharging ? kIOPSBatteryPowerValue : kIOPSACPowerValue);
  SetBool(description, kIOPSIsChargingKey, status == "Charging");

  const std::optional<long long> capacity = Number(supply, "capacity");
  const std::optional<long long> chargeNow = Number(supply, "charge_now");
  const std::optional<long long> chargeFull = Number(supply, "charge_full");
  const std::optional<long long> energyNow = Number(supply, "energy_now");
  const std::optional<long long> energyFull = Number(supply, "energy_full");
  // The percentage is preferred, with 100 as its maximum. Otherwise the micro-units of sysfs are
  // divided by 1000, so a charge_now of 4200000 becomes 4200. A pair is used only when both halves
  // are known; with no pair, neither capacity key is set.
  if (capacity) {
    SetInt(description, kIOPSCurrentCapacityKey, *capacity);
    SetInt(description, kIOPSMaxCapacityKey, 100);
  } else if (chargeNow && chargeFull) {
    SetInt(description, kIOPSCurrentCapacityKey, *chargeNow / 1000);
    SetInt(description, kIOPSMaxCapacityKey, *chargeFull / 1000);
  } else if (energyNow && energyFull) {
    SetInt(description, kIOPSCurrentCapacityKey, *energyNow / 1000);
    SetInt(description, kIOPSMaxCapacityKey, *energyFull / 1000);
  }

  if (discharging) {
    // Estimates are tried in order: the reported seconds (5400 gives 90 minutes), energy over
    // power, then charge over current. If none is available -1 is stored; when not discharging,
    // the key is absent.
    std::optional<long long> minutes;
    if (const std::optional<long long> seconds = Number(supply, "time_to_empty_now"))
      minutes = *seconds / 60;
    if (!minutes) minutes = MinutesLeft(energyNow, Number(supply, "power_now"));
    if (!minutes) minutes = MinutesLeft(chargeNow, Number(supply, "current_now"));
    SetInt(description, kIOPSTimeToEmptyKey, minutes.value_or(-1));
  }
  return description;
}

// ---- Notification sources

struct PowerWatch {
  IOPowerSourceCallbackType callback;
  void* context;
  cf::CFRunLoopTimerRef timer = nullptr;  // owned, while scheduled
  cf::CFTypeRef last = nullptr;           // owned

  // Invalidating takes the timer off its run loop, so the handler, which holds a raw PowerWatch
  // pointer, is not called again. Clearing the field lets a later WatchSchedule start a new timer.
  void StopTimer() {
    if (timer == nullptr) return;
    cf::CFRunLoopTimerInvalidate(timer);
    cf::CFRelease(timer);
    timer = nullptr;
  }
};

void WatchSchedule(void* info, cf::CFRunLoopRef loop, cf::CFRunLoopMode mode) {
  auto* watch = static_cast<PowerWatch*>(info);
  // One timer serves the watch: scheduling the source in a further loop or mode while it runs adds
  // nothing.
  if (watch->timer) return;
  cf::CFRelease(watch->last);
  // A fresh baseline, so changes made while the source was not scheduled cause no callback.
  watch->last = IOPSCopyPowerSourcesInfo();
  const double interval = kPowerSourcePollMilliseconds / 1000.0;
  watch->timer = cf::CFRunLoopTimerCreateWithHandler(
      nullptr, cf::CFAbsoluteTimeGetCurrent() + interval, interval, 0, 0, [watch](cf::CFRunLoopTimerRef) {
        cf::CFTypeRef now = IOPSCopyPowerSourcesInfo();
        // An equal snapshot is released; a different one replaces last before the callback runs,
        // so one change is reported once.
        if (cf::CFEqual(now, watch->last)) {
          cf::CFRelease(now);
          return;
        }
        cf::CFRelease(watch->last);
        watch->last = now;
        watch->callback(watch->context);
      });
  cf::CFRunLoopAddTimer(loop, watch->timer, mode);
}

void WatchCancel(void* info, cf::CFRunLoopRef, cf::CFRunLoopMode) { static_cast<PowerWatch*>(info)->StopTimer(); }

void WatchRelease(const void* info) {
  auto* watch = static_cast<PowerWatch*>(const_cast<void*>(info));
  // The timer goes first because its handler still points at watch.
  watch->StopTimer();
  cf::CFRelease(watch->last);
  delete watch;
  g_watchCount.fetch_sub(1);
}

void WatchPerform(void*) {}  // the timer calls back itself

}  // namespace

void SetPowerSupplyFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_folderMutex);
  // An empty folder brings back the default. Running watches read the new folder at their next
  // tick.
  g_folder = folder;
}

cf::CFTypeRef IOPSCopyPowerSourcesInfo() {
  cf::CFMutableArrayRef sources = cf::CFArrayCreateMutable(nullptr, 0, &cf::kCFTypeArrayCallBacks);
  const std::string folder = Folder();
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') names.emplace_back(entry->d_name);
    closedir(dir);
  }
  // readdir promises no order, and arrays are equal only with equal elements in the same
  // positions, so unsorted names could look like a change to the polling timer.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string type = Attribute(folder + "/" + name, "type").value_or("");
    if (type != "Battery" && type != "UPS") continue;
    cf::CFDictionaryRef description = Describe(folder, name, type);
    cf::CFArrayAppendValue(sources, description);
    cf::CFRelease(description);
  }
  return sources;
}

cf::CFArrayRef IOPSCopyPowerSourcesList(cf::CFTypeRef blob) {
  if (cf::CFGetTypeID(blob) != cf::CFArrayGetTypeID())
    return cf::CFArrayCreate(nullptr, nullptr, 0, &cf::kCFTypeArrayCallBacks);
  // The copy is shallow: its elements are the blob's own dictionaries, which is why
  // IOPSGetPowerSourceDescription can match them by address.
  return cf::CFArrayCreateCopy(nullptr, static_cast<cf::CFArrayRef>(blob));
}

cf::CFDictionaryRef IOPSGetPowerSourceDescription(cf::CFTypeRef blob, cf::CFTypeRef ps) {
  if (cf::CFGetTypeID(blob) != cf::CFArrayGetTypeID() || cf::CFGetTypeID(ps) != cf::CFDictionaryGetTypeID())
    return nullptr;
  const auto* sources = static_cast<cf::CFArrayRef>(blob);
  // Compared by address, so an equal dictionary from another snapshot gives null. The result is
  // not retained for the caller, who must not release it.
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(sources); ++i)
    if (cf::CFArrayGetValueAtIndex(sources, i) == ps) return static_cast<cf::CFDictionaryRef>(ps);
  return nullptr;
}

cf::CFRunLoopSourceRef IOPSNotificationCreateRunLoopSource(IOPowerSourceCallbackType callback,
                                                           void* context) {
  if (callback == nullptr) return nullptr;
  auto* watch = new PowerWatch{callback, context};
  g_watchCount.fetch_add(1);
  cf::CFRunLoopSourceContext sourceContext{};
  // From here the source owns watch: release frees it, while cancel only stops the timer, so the
  // source can be scheduled again.
  sourceContext.info = watch;
  sourceContext.release = WatchRelease;
  sourceContext.schedule = WatchSchedule;
  sourceContext.cancel = WatchCancel;
  sourceContext.perform = WatchPerform;
  return cf::CFRunLoopSourceCreate(nullptr, 0, &sourceContext);
}

int PowerSourceNotificationCount() { return g_watchCount.load(); }

}  // namespace host
