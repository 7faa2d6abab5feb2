#include "platform/system/Elevation.h"

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/system/Trace.h"
#include "port/host/Identity.h"

namespace Ryx::MacOsX {
namespace {

// Guards the state below and makes each switch one step for the other
// threads: the ids are the whole process's, so two switches must not mix.
std::mutex g_lock;
// The user-mode ids, 0 until remembered.
uid_t g_userId = 0;
gid_t g_groupId = 0;
// Root's supplementary groups, saved when dropping them and given back when
// raising again.
std::vector<gid_t> g_rootGroups;
bool g_rootGroupsSaved = false;

// Beyond this a password-database entry is taken for broken, not large.
constexpr size_t kMaxEntryBuffer = size_t{1} << 20;

// One password-database entry through a reentrant lookup, its strings kept in
// buffer; false when there is none or it cannot be read.
template <class Lookup>
bool LookUpUser(std::vector<char>& buffer, Lookup lookup) {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  buffer.resize(suggested > 0 ? static_cast<size_t>(suggested) : 1024);
  for (;;) {
    passwd* found = nullptr;
    const int error = lookup(buffer.data(), buffer.size(), &found);
    if (error == EINTR) continue;
    if (error == ERANGE && buffer.size() < kMaxEntryBuffer) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    return error == 0 && found != nullptr;
  }
}

bool UserNamed(const char* name, passwd& entry, std::vector<char>& buffer) {
  return LookUpUser(buffer, [&](char* strings, size_t size, passwd** found) {
    return getpwnam_r(name, &entry, strings, size, found);
  });
}

bool UserWithId(uid_t id, passwd& entry, std::vector<char>& buffer) {
  return LookUpUser(buffer, [&](char* strings, size_t size, passwd** found) {
    return getpwuid_r(id, &entry, strings, size, found);
  });
}

// False when no user ids could be found (the caller traces it, unlocked).
bool RememberUserIds() {
  if (g_userId != 0 || g_groupId != 0) return true;
  uid_t userId = host::EffectiveUserId();
  gid_t groupId = host::EffectiveGroupId();
  if (userId == 0 && groupId == 0) {
    char login[LOGIN_NAME_MAX + 1] = {};
    passwd entry{};
    std::vector<char> buffer;
    if (getlogin_r(login, sizeof login) == 0 && UserNamed(login, entry, buffer)) {
      userId = entry.pw_uid;
      groupId = entry.pw_gid;
    }
  }
  if (userId == 0 && groupId == 0) return false;
  g_userId = userId;
  g_groupId = groupId;
  return true;
}

bool SaveRootGroups() {
  const int count = getgroups(0, nullptr);
  if (count < 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  if (count > 0 && getgroups(count, groups.data()) != count) return false;
  g_rootGroups = std::move(groups);
  g_rootGroupsSaved = true;
  return true;
}

void RestoreRootGroups() {
  if (g_rootGroupsSaved && setgroups(g_rootGroups.size(), g_rootGroups.data()) == 0) g_rootGroupsSaved = false;
}

// The user's supplementary groups; just the primary group for a user the
// password database does not know.
bool DropToUserGroups(uid_t userId, gid_t groupId) {
  passwd entry{};
  std::vector<char> buffer;
  if (UserWithId(userId, entry, buffer) && entry.pw_name != nullptr) return initgroups(entry.pw_name, groupId) == 0;
  return setgroups(1, &groupId) == 0;
}

void TraceNoUserIds() { Trace(LogLevel::Error, "Failed to acquire user mode uid and guid values!"); }

}  // namespace

// Through the identity seam, so that every "is root" question of the library
// gets the same answer (it reads the real ids unless a test overrides them).
bool IsElevated() { return host::EffectiveUserId() == 0 && host::EffectiveGroupId() == 0; }

bool Elevate() {
  bool remembered = true;
  bool elevated = false;
  {
    const std::lock_guard<std::mutex> guard(g_lock);
    if (IsElevated()) return true;
    remembered = RememberUserIds();
    // Raise the user id first: only root may change the group ids.
    if (seteuid(0) == 0) {
      if (setegid(0) != 0)
        seteuid(g_userId);
      else
        RestoreRootGroups();
    }
    elevated = IsElevated();
  }
  // Traced outside the lock, so that a trace listener may switch too.
  if (!remembered) TraceNoUserIds();
  if (!elevated) Trace(LogLevel::Error, "Unable to evelate to root!");
  return elevated;
}

bool Unelevate() {
  bool remembered = true;
  bool elevated = true;
  {
    const std::lock_guard<std::mutex> guard(g_lock);
    if (!IsElevated()) return true;
    remembered = RememberUserIds();
    const uid_t userId = g_userId;
    const gid_t groupId = g_groupId;
    if (userId != 0 || groupId != 0) {
      // Groups first, the user id last: once it is not 0 nothing else may change.
      const bool saved = SaveRootGroups();
      if (saved && DropToUserGroups(userId, groupId)) {
        if (setegid(groupId) == 0) {
          if (seteuid(userId) != 0) setegid(0);
        }
        if (IsElevated()) RestoreRootGroups();
      }
    }
    elevated = IsElevated();
  }
  if (!remembered) TraceNoUserIds();
  if (elevated) Trace(LogLevel::Error, "Unable to unelevate from root to user mode!");
  return !elevated;
}

}  // namespace Ryx::MacOsX
