/*
 * Turns the mutable state of a simulated world into a property-list dictionary and back, and
 * answers calls that ask whether an armed fault fires. The helpers come in pairs, one writing and
 * one reading, so a key name or value type changed in one must change in its partner. Writing
 * covers the whole state in one dictionary. Reading fills a separate State and moves it into the
 * caller's only at the end. ConsumeFault changes the state it is called on, so its countdown lasts
 * beyond the object only if the state is written out afterwards.
 */
#include "sim/world/State.h"

#include "port/cf/CFArray.h"
#include "port/cf/CFData.h"

namespace sim {

// Looks the name up without adding it, so asking for a counter that was never counted gives 0 and
// leaves the stored map as it was.
int64_t State::Counter(const std::string& name) const {
  auto found = counters.find(name);
  return found == counters.end() ? 0 : found->second;
}

// Works through the delay first and the count second. With a count of 2 and a delay of 1, the
// first call returns false and brings the delay to 0, the next two return true and bring the count
// to 0, and the fourth returns false again.
bool State::ConsumeFault(const std::string& name) {
  auto found = faults.find(name);
  // A spent fault returns before the delay is looked at, so calls made while the count is 0 do not
  // use up a delay.
  if (found == faults.end() || found->second == 0) return false;
  auto delay = faultDelays.find(name);
  if (delay != faultDelays.end() && delay->second > 0) {
    --delay->second;
    return false;
  }
  // A negative count is left alone, which is how -1 keeps firing on every call.
  if (found->second > 0) --found->second;
  return true;
}

namespace {

// Gives the loaded state dictionaries of its own that can be edited without touching the property
// list they came from. The mutable-containers option makes nested dictionaries and arrays editable
// too, which is what makes the const_cast valid. A null input gives an empty dictionary.
Dictionary Copy(cf::CFDictionaryRef dictionary) {
  if (!dictionary) return NewDictionary();
  return Dictionary(const_cast<cf::CFMutableDictionaryRef>(static_cast<cf::CFDictionaryRef>(
      cf::CFPropertyListCreateDeepCopy(nullptr, dictionary, cf::kCFPropertyListMutableContainers))));
}

// Writes a map as one dictionary under the key. The writer is called with dictionary, name and
// value, so SetString, SetBoolean and SetInteger fit as they are, while struct values need a
// lambda. An empty map still leaves an empty dictionary under the key.
template <class Map, class Write>
void PutMap(cf::CFMutableDictionaryRef root, const std::string& key, const Map& map, Write write) {
  Dictionary dictionary = NewDictionary();
  for (const auto& [name, value] : map) write(dictionary.Get(), name, value);
  SetValue(root, key, dictionary.Get());
}

// Writes every field, empty strings included, whereas WorldToXml leaves empty ones out.
Dictionary BssToPlist(const WorldBss& bss) {
  Dictionary entry = NewDictionary();
  SetString(entry.Get(), "Bssid", bss.bssid);
  SetString(entry.Get(), "Ssid", bss.ssid);
  SetBoolean(entry.Get(), "Hidden", bss.hidden);
  SetInteger(entry.Get(), "Channel", bss.channel);
  SetInteger(entry.Get(), "Rssi", bss.rssi);
  SetString(entry.Get(), "Security", bss.security);
  SetString(entry.Get(), "Key", bss.key);
  SetString(entry.Get(), "PhyModes", bss.phyModes);
  SetString(entry.Get(), "Lan", bss.lan);
  SetString(entry.Get(), "Owner", bss.owner);
  SetBoolean(entry.Get(), "Up", bss.up);
  return entry;
}

// A missing key gives zero, false or an empty string here, not the default of WorldBss: without
// "Channel" the channel becomes 0 rather than 6, and without "Up" the network is down. A field
// added to BssToPlist must therefore be read here as well.
WorldBss BssFromPlist(cf::CFDictionaryRef entry) {
  WorldBss bss;
  bss.bssid = StringOf(entry, "Bssid").value_or("");
  bss.ssid = StringOf(entry, "Ssid").value_or("");
  bss.hidden = BooleanOf(entry, "Hidden").value_or(false);
  bss.channel = IntegerOf(entry, "Channel").value_or(0);
  bss.rssi = IntegerOf(entry, "Rssi").value_or(0);
  bss.security = StringOf(entry, "Security").value_or("");
  bss.key = StringOf(entry, "Key").value_or("");
  bss.phyModes = StringOf(entry, "PhyModes").value_or("");
  bss.lan = StringOf(entry, "Lan").value_or("");
  bss.owner = StringOf(entry, "Owner").value_or("");
  bss.up = BooleanOf(entry, "Up").value_or(false);
  return bss;
}

cf::Owned<cf::CFArrayRef> BssArray(const std::vector<WorldBss>& bsses) {
  auto array = NewArray();
  for (const WorldBss& bss : bsses) cf::CFArrayAppendValue(array.Get(), BssToPlist(bss).Get());
  return cf::Owned<cf::CFArrayRef>(array.Take());
}

// A null array gives an empty list, and elements that are not dictionaries are skipped without
// failing the load.
std::vector<WorldBss> BssesOf(cf::CFArrayRef array) {
  std::vector<WorldBss> bsses;
  if (!array) return bsses;
  for (cf::CFTypeRef value : array->Values())
    if (cf::CFGetTypeID(value) == cf::CFDictionaryGetTypeID())
      bsses.push_back(BssFromPlist(static_cast<cf::CFDictionaryRef>(value)));
  return bsses;
}

// Names of a profile are bytes: kept as data.
Dictionary RadioToPlist(const Radio& radio) {
  Dictionary entry = NewDictionary();
  SetBoolean(entry.Get(), "Power", radio.power);
  SetString(entry.Get(), "Joined", radio.joined);
  SetValue(entry.Get(), "JoinedAs", BssToPlist(radio.joinedAs).Get());
  SetValue(entry.Get(), "Cache", BssArray(radio.cache).Get());
  auto profiles = NewArray();
  for (const WorldProfile& profile : radio.profiles) {
    Dictionary item = NewDictionary();
    // The length is passed along with the bytes, so a name that is not valid UTF-8 or that holds a
    // zero byte survives the round trip.
    cf::Owned<cf::CFDataRef> ssid(cf::CFDataCreate(nullptr, reinterpret_cast<const uint8_t*>(profile.ssid.data()),
                                                   static_cast<cf::CFIndex>(profile.ssid.size())));
    SetValue(item.Get(), "Ssid", ssid.Get());
    SetInteger(item.Get(), "Security", profile.security);
    cf::CFArrayAppendValue(profiles.Get(), item.Get());
  }
  SetValue(entry.Get(), "Profiles", profiles.Get());
  SetBoolean(entry.Get(), "RememberJoined", radio.rememberJoined);
  return entry;
}

// As with the networks, a missing "Power" reads as false although a new Radio has its power on.
// Without "JoinedAs" the default WorldBss stays in place.
Radio RadioFromPlist(cf::CFDictionaryRef entry) {
  Radio radio;
  radio.power = BooleanOf(entry, "Power").value_or(false);
  radio.joined = StringOf(entry, "Joined").value_or("");
  if (cf::CFDictionaryRef joinedAs = DictionaryOf(entry, "JoinedAs")) radio.joinedAs = BssFromPlist(joinedAs);
  radio.cache = BssesOf(ArrayOf(entry, "Cache"));
  if (cf::CFArrayRef profiles = ArrayOf(entry, "Profiles")) {
    for (cf::CFTypeRef value : profiles->Values()) {
      if (cf::CFGetTypeID(value) != cf::CFDictionaryGetTypeID()) continue;
      auto item = static_cast<cf::CFDictionaryRef>(value);
      WorldProfile profile;
      cf::CFTypeRef ssid = ValueOf(item, "Ssid");
      if (cf::CFGetTypeID(ssid) == cf::CFDataGetTypeID()) {
        auto data = static_cast<cf::CFDataRef>(ssid);
        profile.ssid.assign(data->Bytes().begin(), data->Bytes().end());
      }
      profile.security = IntegerOf(item, "Security").value_or(0);
      radio.profiles.push_back(profile);
    }
  }
  radio.rememberJoined = BooleanOf(entry, "RememberJoined").value_or(false);
  return radio;
}

}  // namespace

Dictionary StateToPlist(const State& state) {
  Dictionary root = NewDictionary();
  SetValue(root.Get(), "Preferences", state.preferences.Get());
  SetInteger(root.Get(), "Generation", state.generation);
  SetValue(root.Get(), "Running", state.running.Get());
  PutMap(root.Get(), "Links", state.links, SetString);
  PutMap(root.Get(), "LanUp", state.lanUp, SetBoolean);
  // A lease has several fields, so each device maps to a dictionary of its own. The request time
  // is written as a real number, which keeps fractions of a second.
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
  // The set is copied into a vector because that is what SetStrings is given elsewhere too. The
  // entries come out sorted, and reading them back into a set restores the same contents.
  SetStrings(root.Get(), "ClearedArp", std::vector<std::string>(state.clearedArp.begin(), state.clearedArp.end()));
  PutMap(root.Get(), "Faults", state.faults, SetInteger);
  PutMap(root.Get(), "FaultDelays", state.faultDelays, SetInteger);
  PutMap(root.Get(), "Counters", state.counters, SetInteger);
  SetValue(root.Get(), "Air", BssArray(state.air).Get());
  PutMap(root.Get(), "Radios", state.radios,
         [](cf::CFMutableDictionaryRef dictionary, const std::string& device, const Radio& radio) {
           SetValue(dictionary, device, RadioToPlist(radio).Get());
         });
  // An array of arrays keeps the order of the lists and any repeats, which a dictionary or a set
  // would lose.
  cf::Owned<cf::CFMutableArrayRef> lists = NewArray();
  for (const std::vector<std::string>& list : state.captiveLists)
    cf::CFArrayAppendValue(lists.Get(), StringArray(list).Get());
  SetValue(root.Get(), "CaptiveLists", lists.Get());
  return root;
}

bool StateFromPlist(cf::CFDictionaryRef plist, State& state) {
  cf::CFDictionaryRef preferences = DictionaryOf(plist, "Preferences");
  cf::CFDictionaryRef running = DictionaryOf(plist, "Running");
  auto generation = IntegerOf(plist, "Generation");
  // These three are required; the sections read below may be missing and then stay empty.
  if (!preferences || !running || !generation) return false;
  State loaded;
  loaded.preferences = Copy(preferences);
  loaded.running = Copy(running);
  loaded.generation = *generation;
  // Runs the reader on each entry of a section. When DictionaryOf gives null for the key nothing
  // is called, so the map in the loaded state stays empty.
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
  // A value that is no number is stored as 0 under its name. For a fault that means it does not
  // fire, for a delay that nothing is let pass first.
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
  loaded.air = BssesOf(ArrayOf(plist, "Air"));
  each("Radios", [&](const std::string& name, cf::CFTypeRef value) {
    if (cf::CFGetTypeID(value) == cf::CFDictionaryGetTypeID())
      loaded.radios[name] = RadioFromPlist(static_cast<cf::CFDictionaryRef>(value));
  });
  // An inner array that cannot be read as strings is kept as an empty list, so the lists after it
  // keep their position.
  if (cf::CFArrayRef lists = ArrayOf(plist, "CaptiveLists"))
    for (cf::CFTypeRef value : lists->Values())
      if (cf::CFGetTypeID(value) == cf::CFArrayGetTypeID())
        loaded.captiveLists.push_back(StringsOf(static_cast<cf::CFArrayRef>(value)).value_or(std::vector<std::string>()));
  // Reached only when the required parts were present, so a false return leaves the caller's state
  // unchanged.
  state = std::move(loaded);
  return true;
}

}  // namespace sim
