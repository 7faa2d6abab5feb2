#pragma once
// What the simulated Mac says about itself: its OS version (Gestalt), machine
// facts, the user, the administrators' group and the effective ids.
//
// Defaults live in code; tests (and later the simulated host world) override
// them through the setters below. Every setter is thread-safe; ResetIdentity
// puts all defaults back.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace host {

// ---- Gestalt
using OSType = uint32_t;
using OSErr = int16_t;

inline constexpr OSType FourCharCode(const char (&code)[5]) {
  return (static_cast<OSType>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<OSType>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<OSType>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<OSType>(static_cast<unsigned char>(code[3]));
}

inline constexpr OSErr noErr = 0;
inline constexpr OSErr gestaltUndefSelectorErr = -5551;
inline constexpr OSType gestaltSystemVersionMajor = FourCharCode("sys1");
inline constexpr OSType gestaltSystemVersionMinor = FourCharCode("sys2");
inline constexpr OSType gestaltSystemVersionBugFix = FourCharCode("sys3");
inline constexpr OSType gestaltSysArchitecture = FourCharCode("sysa");
inline constexpr int32_t gestaltPowerPC = 2;
inline constexpr int32_t gestaltIntel = 10;

// Answers the three version selectors, from ProductVersion (a missing piece
// answers 0), and the architecture (SetSystemArchitecture); every other
// selector gives gestaltUndefSelectorErr and leaves *response alone. A null
// response gives gestaltUndefSelectorErr too.
OSErr Gestalt(OSType selector, int32_t* response);
// The architecture code answered (gestaltIntel by default); nullopt makes the
// selector unknown.
void SetSystemArchitecture(std::optional<int32_t> code);

// ---- OS version
inline constexpr const char* kDefaultProductVersion = "10.8.5";
// "ProductVersion" of <machine root>/System/Library/CoreServices/SystemVersion.plist,
// read on every call; the default version when the file is missing, is not a
// property list, or has no string under that key.
std::string ProductVersion();
// The version answered without a SystemVersion.plist (empty: back to "10.8.5").
void SetDefaultProductVersion(const std::string& version);

// ---- Machine facts (the Mac's I/O Registry root entry)
enum class MachineFact { Manufacturer, Model, ProductName, SerialNumber };
inline constexpr const char* kDefaultDmiFolder = "/sys/class/dmi/id";
// An override when one is set, else the first line of the DMI file
// (sys_vendor, product_name, product_name, product_serial) without trailing
// blanks; empty when unreadable (product_serial needs root).
std::string MachineFactValue(MachineFact fact);
// nullopt removes the override.
void SetMachineFact(MachineFact fact, std::optional<std::string> value);
// Where the DMI files are read (tests point it at a fake folder); empty: the default.
void SetDmiFolder(const std::string& folder);

// ---- The user of EffectiveUserId(), from the password database
// pw_name; empty when the id has no entry.
std::string UserName();
// The first comma-separated field of pw_gecos; empty when there is none.
std::string FullUserName();
// nullopt removes the override.
void SetUserName(std::optional<std::string> name);
void SetFullUserName(std::optional<std::string> name);

// ---- Administrators
// Debian's administrators are the members of "sudo"; the Mac's group "admin" does not exist here.
inline constexpr const char* kDefaultAdminGroupName = "sudo";
std::string AdminGroupName();
void SetAdminGroupName(const std::string& name);  // empty: back to "sudo"
// The member list of the group (not the users whose primary group it is);
// false when there is no such group.
using GroupLookup = std::function<bool(const std::string& group, std::vector<std::string>& members)>;
bool GroupMembers(const std::string& group, std::vector<std::string>& members);
// Replaces getgrnam for tests; null puts it back.
void SetGroupLookup(GroupLookup lookup);

// ---- Effective ids (what "is root" asks). Overrides let tests take the
// not-root paths while running as root; they change no real credential.
uid_t EffectiveUserId();
gid_t EffectiveGroupId();
// Also ends a switch made with SwitchEffectiveUserId.
void SetEffectiveUserId(std::optional<uid_t> uid);
void SetEffectiveGroupId(std::optional<gid_t> gid);

// ---- Switching the effective user id (seteuid). While the user id is
// overridden the switch is simulated too, by the POSIX rule: with effective
// id 0 any id may be taken, otherwise only the overridden (real) one. Without
// an override it is the real seteuid. False when refused.
bool SwitchEffectiveUserId(uid_t uid);

// ---- The user database (getpwnam, getpwuid)
struct UserEntry {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
  std::string home;
};
// False when there is no such user.
bool FindUserByName(const std::string& name, UserEntry& entry);
bool FindUserById(uid_t uid, UserEntry& entry);
// These users in place of the password database (the simulated Mac's);
// nullopt puts the database back.
void SetUsers(std::optional<std::vector<UserEntry>> users);

// ---- The login name (getlogin): an override when set; empty when unknown.
std::string LoginName();
void SetLoginName(std::optional<std::string> name);

// Every override and default back to what the code starts with.
void ResetIdentity();

}  // namespace host
