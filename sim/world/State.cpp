#include "sim/world/State.h"

namespace sim {

int64_t State::Counter(const std::string& name) const {
  auto found = counters.find(name);
  return found == counters.end() ? 0 : found->second;
}

bool State::ConsumeFault(const std::string& name) {
  auto found = faults.find(name);
  if (found == faults.end() || found->second == 0) return false;
  auto delay = faultDelays.find(name);
  if (delay != faultDelays.end() && delay->second > 0) {
    --delay->second;
    return false;
  }
  if (found->second > 0) --found->second;
  return true;
}

namespace {

Dictionary Copy(cf::CFDictionaryRef dictionary) {
  if (!dictionary) return NewDictionary();
  return Dictionary(const_cast<cf::CFMutableDictionaryRef>(static_cast<cf::CFDictionaryRef>(
      cf::CFPropertyListCreateDeepCopy(nullptr, dictionary, cf::kCFPropertyListMutableContainers))));
}

template <class Map, class Write>
void PutMap(cf::CFMutableDictionaryRef root, const std::string& key, const Map& map, Write write) {
  Dictionary dictionary = NewDictionary();
  for (const auto& [name, value] : map) write(dictionary.Get(), name, value);
  SetValue(root, key, dictionary.Get());
}

}  // namespace

Dictionary StateToPlist(const State& state) {
  Dictionary root = NewDictionary();
  SetValue(root.Get(), "Preferences", state.preferences.Get());
  SetInteger(root.Get(), "Generation", state.generation);
  SetValue(root.Get(), "Running", state.running.Get());
  PutMap(root.Get(), "Links", state.links, SetString);
  PutMap(root.Get(), "LanUp", state.lanUp, SetBoolean);
  PutMap(root.Get(), "Leases", state.leases,
         [](cf::CFMutableDictionaryRef dictionary, const std::string& device, const Lease& lease) {
           Dictionary entry = NewDictionary();
           SetString(entry.Get(), "Lan", lease.lan);
           SetReal(entry.Get(), "RequestedAt", lease.requestedAt);
           SetString(entry.Get(), "Address", lease.address);
           SetBoolean(entry.Get(), "SelfAssigned", lease.selfAssigned);
           SetValue(dictionary, device, entry.Get());
         });
  PutMap(root.Get(), "Bindings", state.bindings, SetString);
  SetStrings(root.Get(), "ClearedArp", std::vector<std::string>(state.clearedArp.begin(), state.clearedArp.end()));
  PutMap(root.Get(), "Faults", state.faults, SetInteger);
  PutMap(root.Get(), "FaultDelays", state.faultDelays, SetInteger);
  PutMap(root.Get(), "Counters", state.counters, SetInteger);
  return root;
}

bool StateFromPlist(cf::CFDictionaryRef plist, State& state) {
  cf::CFDictionaryRef preferences = DictionaryOf(plist, "Preferences");
  cf::CFDictionaryRef running = DictionaryOf(plist, "Running");
  auto generation = IntegerOf(plist, "Generation");
  if (!preferences || !running || !generation) return false;
  State loaded;
  loaded.preferences = Copy(preferences);
  loaded.running = Copy(running);
  loaded.generation = *generation;
  const auto each = [plist](const std::string& key, auto read) {
    if (cf::CFDictionaryRef dictionary = DictionaryOf(plist, key))
      for (const auto& [name, value] : dictionary->Entries()) read(Utf8(name), value);
  };
  each("Links", [&](const std::string& name, cf::CFTypeRef value) { loaded.links[name] = Utf8(value); });
  each("LanUp", [&](const std::string& name, cf::CFTypeRef value) {
    loaded.lanUp[name] = cf::CFBooleanGetValue(static_cast<cf::CFBooleanRef>(
        cf::CFGetTypeID(value) == cf::CFBooleanGetTypeID() ? value : nullptr));
  });
  each("Leases", [&](const std::string& name, cf::CFTypeRef value) {
    if (cf::CFGetTypeID(value) != cf::CFDictionaryGetTypeID()) return;
    auto entry = static_cast<cf::CFDictionaryRef>(value);
    Lease lease;
    lease.lan = StringOf(entry, "Lan").value_or("");
    lease.requestedAt = RealOf(entry, "RequestedAt").value_or(0);
    lease.address = StringOf(entry, "Address").value_or("");
    lease.selfAssigned = BooleanOf(entry, "SelfAssigned").value_or(false);
    loaded.leases[name] = lease;
  });
  each("Bindings", [&](const std::string& name, cf::CFTypeRef value) { loaded.bindings[name] = Utf8(value); });
  if (auto cleared = StringsOf(ArrayOf(plist, "ClearedArp"))) loaded.clearedArp.insert(cleared->begin(), cleared->end());
  const auto integers = [&](const std::string& key, std::map<std::string, int64_t>& out) {
    each(key, [&](const std::string& name, cf::CFTypeRef value) {
      int64_t number = 0;
      if (cf::CFGetTypeID(value) == cf::CFNumberGetTypeID())
        cf::CFNumberGetValue(static_cast<cf::CFNumberRef>(value), cf::kCFNumberSInt64Type, &number);
      out[name] = number;
    });
  };
  integers("Faults", loaded.faults);
  integers("FaultDelays", loaded.faultDelays);
  integers("Counters", loaded.counters);
  state = std::move(loaded);
  return true;
}

}  // namespace sim
