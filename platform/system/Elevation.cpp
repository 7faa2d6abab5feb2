#include "platform/system/Elevation.h"

#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "platform/system/Trace.h"
#include "port/host/Identity.h"

namespace Ryx::MacOsX {
namespace {

// The user-mode ids, 0 until remembered.
std::atomic<uid_t> g_userId{0};
std::atomic<gid_t> g_groupId{0};
// Root's supplementary groups, saved when dropping them and given back when
// raising again.
std::vector<gid_t> g_rootGroups;
bool g_rootGroupsSaved = false;

void RememberUserIds() {
  if (g_userId != 0 || g_groupId != 0) return;
  uid_t userId = host::EffectiveUserId();
  gid_t groupId = host::EffectiveGroupId();
  if (userId == 0 && groupId == 0) {
    const char* login = getlogin();
    const passwd* entry = login != nullptr ? getpwnam(login) : nullptr;
    if (entry != nullptr) {
      userId = entry->pw_uid;
      groupId = entry->pw_gid;
    }
  }
  if (userId == 0 && groupId == 0) {
    Trace(LogLevel::Error, "Failed to acquire user mode uid and guid values!");
    return;
  }
  g_userId = userId;
  g_groupId = groupId;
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
  const passwd* entry = getpwuid(userId);
  if (entry != nullptr && entry->pw_name != nullptr) return initgroups(entry->pw_name, groupId) == 0;
  return setgroups(1, &groupId) == 0;
}

}  // namespace

// Through the identity seam, so that every "is root" question of the library
// gets the same answer (it reads the real ids unless a test overrides them).
bool IsElevated() { return host::EffectiveUserId() == 0 && host::EffectiveGroupId() == 0; }

bool Elevate() {
  if (IsElevated()) return true;
  RememberUserIds();
  // Raise the user id first: only root may change the group ids.
  if (seteuid(0) == 0) {
    if (setegid(0) != 0)
      seteuid(g_userId);
    else
      RestoreRootGroups();
  }
  if (!IsElevated()) Trace(LogLevel::Error, "Unable to evelate to root!");
  return IsElevated();
}

bool Unelevate() {
  if (!IsElevated()) return true;
  RememberUserIds();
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
  if (IsElevated()) Trace(LogLevel::Error, "Unable to unelevate from root to user mode!");
  return !IsElevated();
}

}  // namespace Ryx::MacOsX
