/*
 * Answers questions about the machine and its user from one settings record first and from the
 * real system second: SystemVersion.plist, DMI files, the password and group databases and the
 * process's ids. Setters write the record and getters copy from it under one mutex, which is
 * released before files or databases are read. The user name lookups depend on the effective user
 * id, so overriding or switching that id also changes which password entry they read.
 */
#include "port/host/Identity.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <type_traits>

#include "port/cf/CFPropertyList.h"
#include "port/host/Folders.h"
#include "port/host/SmallFiles.h"

namespace host {
namespace {

// An optional without a value means no override, except in architecture, where it makes the
// selector unknown. A set but empty string still counts as an override.
struct Settings {
  std::string defaultProductVersion = kDefaultProductVersion;
  std::string dmiFolder = kDefaultDmiFolder;
  // Indexed by MachineFact's numeric value, so the size must cover all its enumerators.
  std::optional<std::string> facts[4];
  std::optional<std::string> userName;
  std::optional<std::string> fullUserName;
  std::string adminGroupName = kDefaultAdminGroupName;
  GroupLookup groupLookup;
  std::optional<uid_t> uid;
  std::optional<gid_t> gid;
  std::optional<uid_t> switchedUid;  // a simulated seteuid away from uid
  std::optional<std::vector<UserEntry>> users;
  std::optional<std::string> loginName;
  std::optional<int32_t> architecture = gestaltIntel;
};

// Not recursive: code that holds it must not call Get, Put or EffectiveUserId, which lock it
// themselves.
std::mutex g_mutex;
Settings g_settings;

// Returns a copy, so the caller can go on using the value after the lock is gone.
template <class T>
T Get(T Settings::*member) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_settings.*member;
}

// type_identity_t keeps value out of template deduction: T comes from the member alone, and the
// argument only has to convert to it.
template <class T>
void Put(T Settings::*member, std::type_identity_t<T> value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_settings.*member = std::move(value);
}

bool ReadProductVersion(std::string& version) {
  cf::CFTypeRef value = CopyPropertyListFileValue(
      MachinePath("/System/Library/CoreServices/SystemVersion.plist"), "ProductVersion");
  // Only a string counts. For any other type version stays untouched, and ProductVersion falls
  // back to the default.
  const bool found = cf::CFGetTypeID(value) == cf::CFStringGetTypeID();
  if (found) version = cf::CFStringGetUTF8String(static_cast<cf::CFStringRef>(value));
  cf::CFRelease(value);
  return found;
}

// The numbered pieces of "10.8.5"; a missing or non-numeric piece is 0.
int32_t VersionPiece(const std::string& version, int index) {
  // For "10.8.5" and index 1, the loop moves start past the first dot to 3, and the digits up to
  // the next dot give 8. For "10.8" and index 2 there is no second dot, so the answer is 0.
  size_t start = 0;
  for (int i = 0; i < index; ++i) {
    start = version.find('.', start);
    if (start == std::string::npos) return 0;
    ++start;
  }
  int32_t value = 0;
  size_t i = start;
  for (; i < version.size() && version[i] != '.'; ++i) {
    // The bound is tested before multiplying: at most 134217727 * 10 + 9 = 1342177279, which still
    // fits in int32_t. A number that would go further gives 0.
    if (version[i] < '0' || version[i] > '9' || value > 0x7FFFFFF) return 0;
    value = value * 10 + (version[i] - '0');
  }
  return i == start ? 0 : value;
}

const char* DmiFileName(MachineFact fact) {
  switch (fact) {
    case MachineFact::Manufacturer: return "sys_vendor";
    case MachineFact::Model: return "product_name";
    case MachineFact::ProductName: return "product_name";
    case MachineFact::SerialNumber: return "product_serial";
  }
  return "";
}

// The password entry of the effective user: name and the gecos's first field.
bool ReadPasswordEntry(std::string& name, std::string& fullName) {
  std::vector<char> buffer(1024);
  for (;;) {
    passwd entry{};
    passwd* result = nullptr;
    const int error = getpwuid_r(EffectiveUserId(), &entry, buffer.data(), buffer.size(), &result);
    // ERANGE means the entry did not fit, so the buffer doubles from 1 KiB up to 1 MiB; ERANGE at
    // that size counts as failure.
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || result == nullptr) return false;
    name = entry.pw_name ? entry.pw_name : "";
    // The other gecos fields (room, phones) are not part of the name.
    const std::string gecos = entry.pw_gecos ? entry.pw_gecos : "";
    fullName = gecos.substr(0, gecos.find(','));
    return true;
  }
}

bool LookUpGroup(const std::string& group, std::vector<std::string>& members) {
  std::vector<char> buffer(4096);
  for (;;) {
    struct group entry {};
    struct group* result = nullptr;
    const int error = getgrnam_r(group.c_str(), &entry, buffer.data(), buffer.size(), &result);
    // Same growth scheme as for password entries, but up to 16 MiB, since a group's record carries
    // its whole member list.
    if (error == ERANGE && buffer.size() < (1u << 24)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || result == nullptr) return false;
    members.clear();
    for (char** member = entry.gr_mem; member && *member; ++member) members.emplace_back(*member);
    return true;
  }
}

}  // namespace

OSErr Gestalt(OSType selector, int32_t* response) {
  if (selector == gestaltSysArchitecture) {
    const std::optional<int32_t> code = Get(&Settings::architecture);
    if (!code || response == nullptr) return gestaltUndefSelectorErr;
    *response = *code;
    return noErr;
  }
  int index;
  if (selector == gestaltSystemVersionMajor) index = 0;
  else if (selector == gestaltSystemVersionMinor) index = 1;
  else if (selector == gestaltSystemVersionBugFix) index = 2;
  else return gestaltUndefSelectorErr;
  if (response == nullptr) return gestaltUndefSelectorErr;
  *response = VersionPiece(ProductVersion(), index);
  return noErr;
}

std::string ProductVersion() {
  std::string version;
  if (ReadProductVersion(version)) return version;
  return Get(&Settings::defaultProductVersion);
}

void SetSystemArchitecture(std::optional<int32_t> code) { Put(&Settings::architecture, code); }

void SetDefaultProductVersion(const std::string& version) {
  Put(&Settings::defaultProductVersion, version.empty() ? std::string(kDefaultProductVersion) : version);
}

std::string MachineFactValue(MachineFact fact) {
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // A reference into g_settings, so the value must be copied out while the lock is held. The
    // file is read only after the lock is released.
    const auto& override = g_settings.facts[static_cast<int>(fact)];
    if (override) return *override;
    folder = g_settings.dmiFolder;
  }
  std::string contents;
  if (!ReadSmallFile(folder + "/" + DmiFileName(fact), contents)) return {};
  contents = contents.substr(0, contents.find('\n'));
  while (!contents.empty() && (contents.back() == ' ' || contents.back() == '\t' ||
                               contents.back() == '\r'))
    contents.pop_back();
  return contents;
}

void SetMachineFact(MachineFact fact, std::optional<std::string> value) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_settings.facts[static_cast<int>(fact)] = std::move(value);
}

void SetDmiFolder(const std::string& folder) {
  Put(&Settings::dmiFolder, folder.empty() ? std::string(kDefaultDmiFolder) : folder);
}

std::string UserName() {
  if (auto name = Get(&Settings::userName)) return *name;
  std::string name, fullName;
  return ReadPasswordEntry(name, fullName) ? name : std::string();
}

std::string FullUserName() {
  if (auto name = Get(&Settings::fullUserName)) return *name;
  std::string name, fullName;
  return ReadPasswordEntry(name, fullName) ? fullName : std::string();
}

void SetUserName(std::optional<std::string> name) { Put(&Settings::userName, std::move(name)); }

void SetFullUserName(std::optional<std::string> name) {
  Put(&Settings::fullUserName, std::move(name));
}

std::string AdminGroupName() { return Get(&Settings::adminGroupName); }

void SetAdminGroupName(const std::string& name) {
  Put(&Settings::adminGroupName, name.empty() ? std::string(kDefaultAdminGroupName) : name);
}

bool GroupMembers(const std::string& group, std::vector<std::string>& members) {
  members.clear();
  // The function is copied out first, so it runs unlocked and may itself call the getters and
  // setters here.
  const GroupLookup lookup = Get(&Settings::groupLookup);
  return lookup ? lookup(group, members) : LookUpGroup(group, members);
}

void SetGroupLookup(GroupLookup lookup) { Put(&Settings::groupLookup, std::move(lookup)); }

uid_t EffectiveUserId() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A simulated switch outranks the override, and the real id answers only when neither is set.
  if (g_settings.switchedUid) return *g_settings.switchedUid;
  return g_settings.uid ? *g_settings.uid : geteuid();
}

gid_t EffectiveGroupId() {
  const auto gid = Get(&Settings::gid);
  return gid ? *gid : getegid();
}

void SetEffectiveUserId(std::optional<uid_t> uid) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_settings.uid = uid;
  // A switch is relative to the old override, so it ends with it; otherwise EffectiveUserId would
  // keep answering the switched id.
  g_settings.switchedUid.reset();
}

void SetEffectiveGroupId(std::optional<gid_t> gid) { Put(&Settings::gid, gid); }

bool SwitchEffectiveUserId(uid_t uid) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_settings.uid) {
      // With override 0, switching to 501 is allowed and stored; from there only 0 is accepted,
      // which clears the switch, while 502 is refused. With override 501, switching to 0 is
      // refused.
      const uid_t effective = g_settings.switchedUid ? *g_settings.switchedUid : *g_settings.uid;
      if (effective != 0 && uid != *g_settings.uid) return false;
      if (uid == *g_settings.uid) g_settings.switchedUid.reset();
      else g_settings.switchedUid = uid;
      return true;
    }
  }
  // Without an override this changes the process's real credential, and EffectiveUserId then sees
  // it through geteuid.
  return seteuid(uid) == 0;
}

namespace {

// Runs either reentrant password call through lookup, retrying with a larger buffer on ERANGE. The
// record's strings point into buffer, so they are copied into entry before it is freed; on failure
// entry is unchanged.
template <class Lookup>
bool PasswordEntry(Lookup lookup, UserEntry& entry) {
  std::vector<char> buffer(1024);
  for (;;) {
    passwd record{};
    passwd* result = nullptr;
    const int error = lookup(&record, buffer.data(), buffer.size(), &result);
    if (error == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || result == nullptr) return false;
    entry.name = record.pw_name ? record.pw_name : "";
    entry.uid = record.pw_uid;
    entry.gid = record.pw_gid;
    entry.home = record.pw_dir ? record.pw_dir : "";
    return true;
  }
}

// The first match wins, so an earlier duplicate hides later ones; without a match entry is
// unchanged.
template <class Match>
bool FindListedUser(const std::vector<UserEntry>& users, Match match, UserEntry& entry) {
  for (const UserEntry& user : users) {
    if (!match(user)) continue;
    entry = user;
    return true;
  }
  return false;
}

}  // namespace

bool FindUserByName(const std::string& name, UserEntry& entry) {
  // Once a list is set it is the whole answer: a name it lacks is not looked up in the password
  // database.
  if (auto users = Get(&Settings::users))
    return FindListedUser(*users, [&](const UserEntry& user) { return user.name == name; }, entry);
  if (name.empty()) return false;
  return PasswordEntry([&](passwd* record, char* buffer, size_t size, passwd** result) {
    return getpwnam_r(name.c_str(), record, buffer, size, result);
  }, entry);
}

bool FindUserById(uid_t uid, UserEntry& entry) {
  if (auto users = Get(&Settings::users))
    return FindListedUser(*users, [&](const UserEntry& user) { return user.uid == uid; }, entry);
  return PasswordEntry([&](passwd* record, char* buffer, size_t size, passwd** result) {
    return getpwuid_r(uid, record, buffer, size, result);
  }, entry);
}

void SetUsers(std::optional<std::vector<UserEntry>> users) { Put(&Settings::users, std::move(users)); }

std::string LoginName() {
  if (auto name = Get(&Settings::loginName)) return *name;
  char name[256];
  return getlogin_r(name, sizeof name) == 0 ? std::string(name) : std::string();
}

void SetLoginName(std::optional<std::string> name) { Put(&Settings::loginName, std::move(name)); }

void ResetIdentity() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A fresh Settings brings back every member initializer, so a new field with a default needs no
  // extra line here. A real seteuid made earlier is not undone.
  g_settings = Settings();
}

}  // namespace host
