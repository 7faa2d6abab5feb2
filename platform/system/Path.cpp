/*
 * Splits, joins and rewrites POSIX paths as text, and asks the file system where a volume begins.
 * GetParent and GetFileName cut at the last "/" after dropping one trailing slash, and the
 * extension and component methods build on the same cuts. Most of them test for a volume root
 * first, so even a plain text operation may touch the disk and its result can depend on what is
 * mounted.
 */
#include "platform/system/Path.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/system/FileSystemInternal.h"
#include "port/host/Folders.h"

namespace Ryx {

namespace {

using Internal::FromUtf8Path;
using Internal::Utf8Path;

// The length test keeps "/" itself whole. Only one slash goes: "/a//" becomes "/a/".
String StripOneTrailingSlash(const String& path) {
  return path.Length() > 1 && path.EndsWith(U'/') ? path.DropRight(1) : path;
}

// The canonical form of an existing path; empty when it does not resolve.
std::string Canonical(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string result(resolved);
  // realpath allocates the result when given a null buffer, so it is freed here after the copy.
  free(resolved);
  return result;
}

// A canonical folder is the root of its volume when it is "/" or when it lies
// on another device than its parent.
bool IsCanonicalVolumeRoot(const std::string& folder) {
  if (folder == "/") return true;
  struct stat self{}, parent{};
  if (stat(folder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode)) return false;
  if (stat((folder + "/..").c_str(), &parent) != 0) return false;
  // Equal inodes on one device mean that ".." leads back to the folder itself, which is so at the
  // top of the tree.
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

// The volume root holding an existing canonical path, without a trailing "/"
// ("/" stays).
std::string CanonicalVolumeRoot(std::string path) {
  while (!IsCanonicalVolumeRoot(path)) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    // Cutting "/a" at its slash would leave an empty string, so the walk goes to "/" instead,
    // where the loop ends.
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  return path;
}

}  // namespace

String Path::Combine(const String& first, const String& second) {
  if (first.IsEmpty()) return second;
  if (second.IsEmpty()) return first;
  const bool firstSlash = first.EndsWith(U'/');
  const bool secondSlash = second.StartsWith(U'/');
  if (firstSlash && secondSlash) return first + second.Substring(1);
  if (firstSlash || secondSlash) return first + second;
  return first + U'/' + second;
}

String Path::Combine(const Array<String>& parts) {
  if (parts.IsEmpty()) return String();
  // An empty first part becomes "/", so "" and "a" give "/a"; Combine alone would give the
  // relative "a". A first part "/" becomes "//", which is not a root's own spelling, and is
  // therefore used as it stands.
  const String rooted = parts[0] + U'/';
  String result = IsVolumeRoot(rooted) ? rooted : parts[0];
  for (int next = 1; next < parts.Size(); ++next) result = Combine(result, parts[next]);
  return result;
}

String Path::GetParent(const String& path) {
  if (path.IsEmpty() || IsVolumeRoot(path)) return path;
  const String stripped = StripOneTrailingSlash(path);
  const int slash = stripped.IndexOf(U'/', -1, true);
  if (slash < 0) return path;
  // The parent is tested with its slash and keeps it when it is a volume root: "/a" gives "/",
  // while "/a/b/" gives "/a". Callers that walk upwards can thus meet "/mnt/disk/" with the slash.
  const String withSlash = stripped.Substring(0, slash + 1);
  if (IsVolumeRoot(withSlash)) return withSlash;
  return stripped.Substring(0, slash);
}

String Path::GetFileName(const String& path) {
  if (path.IsEmpty() || IsVolumeRoot(path)) return path;
  const String stripped = StripOneTrailingSlash(path);
  const int slash = stripped.IndexOf(U'/', -1, true);
  if (slash < 0) return path;
  return stripped.Substring(slash + 1);
}

String Path::GetExtension(const String& path) {
  if (path.IsEmpty() || IsVolumeRoot(path)) return String();
  const String name = GetFileName(path);
  const int dot = name.IndexOf(U'.', -1, true);
  return dot < 0 ? String() : name.Substring(dot + 1);
}

String Path::RemoveExtension(const String& path) {
  if (path.IsEmpty() || IsVolumeRoot(path)) return path;
  const String stripped = StripOneTrailingSlash(path);
  // Without a slash the search gives -1 and the name starts at 0. In "/a.d/file" the name starts
  // at 5 and the last dot is at 2, so the folder's dot is not taken for an extension.
  const int nameStart = stripped.IndexOf(U'/', -1, true) + 1;
  const int dot = stripped.IndexOf(U'.', -1, true);
  if (dot <= nameStart) return path;  // no dot in the name, or the name starts with it
  return stripped.Substring(0, dot);
}

String Path::AppendExtension(const String& path, const String& extension) {
  if (path.IsEmpty() || IsVolumeRoot(path)) return path;
  return StripOneTrailingSlash(path) + U'.' + extension;
}

String Path::ChangeExtension(const String& path, const String& extension) {
  if (path.IsEmpty() || IsVolumeRoot(path)) return path;
  // Also adds an extension where there was none: "/a/b" and "/a/b.txt" both become "/a/b.md" for
  // "md".
  return AppendExtension(RemoveExtension(path), extension);
}

bool Path::IsAbsolute(const String& path) { return path.StartsWith(U'/'); }

String Path::AddTrailingSlash(const String& path) {
  return path.IsEmpty() || path.EndsWith(U'/') ? path : path + U'/';
}

String Path::RemoveTrailingSlash(const String& path) {
  if (path.IsEmpty() || !path.EndsWith(U'/') || IsVolumeRoot(path)) return path;
  return path.DropRight(1);
}

bool Path::IsVolumeRoot(const String& path) {
  if (!IsAbsolute(path)) return false;
  if (path == String("/")) return true;
  const std::string text = Utf8Path(path);
  if (text.empty()) return false;
  const std::string canonical = Canonical(text);
  if (canonical.empty() || !IsCanonicalVolumeRoot(canonical)) return false;
  // Only the volume root's own spelling counts ("/mnt/disk" or "/mnt/disk/"),
  // not a link to it or a detour through "..".
  const std::string spelled = text.back() == '/' ? text : text + '/';
  // Both sides are compared with one trailing slash, so "/mnt/disk" and "/mnt/disk/" match, while
  // "/mnt/x/../disk" does not.
  return spelled == (canonical == "/" ? canonical : canonical + '/');
}

// Climbs from the path to the first ancestor that stat can reach, then resolves its links and
// climbs again to the volume root. A file still to be created therefore gets the volume of the
// folder it would lie in.
String Path::GetVolumeRoot(const String& path) {
  if (!IsAbsolute(path)) return String();
  String current = path;
  for (;;) {
    const std::string text = Utf8Path(current);
    struct stat info{};
    if (!text.empty() && stat(text.c_str(), &info) == 0) {
      const std::string canonical = Canonical(text);
      if (canonical.empty()) return String();
      const std::string root = CanonicalVolumeRoot(canonical);
      if (root.empty()) return String();
      return FromUtf8Path(root);
    }
    const String parent = GetParent(current);
    // GetParent returns its argument when it can go no higher, so an unchanged path is what ends
    // the climb.
    if (parent == current) return String();
    current = parent;
  }
}

Array<String> Path::GetComponents(const String& path) {
  Array<String> components;
  if (!IsAbsolute(path)) return components;
  String current = path;
  // For "/a/b" on the root volume this appends "b" and "a", and "/" follows after the loop. The
  // test for an unchanged parent keeps the loop from running forever.
  while (!IsVolumeRoot(current)) {
    const String parent = GetParent(current);
    if (parent == current) break;
    components.Append(GetFileName(current));
    current = parent;
  }
  // GetParent leaves the slash on a volume root such as "/mnt/disk/", so it is removed here.
  components.Append(current == String("/") ? current : StripOneTrailingSlash(current));
  return components;
}

String Path::ExpandTilde(const String& path) {
  if (!path.StartsWith(U'~')) return path;
  int slash = path.IndexOf(U'/');
  if (slash < 0) slash = path.Length();
  // In "~user/x" the slash is at 5, so 4 characters from position 1 are the name. For "~" and
  // "~/x" the length is 0, which selects the current user's home.
  const String user = path.Substring(1, slash - 1);
  std::string home;
  if (user.IsEmpty()) {
    home = host::GetHomeFolder();
  } else {
    const std::string name = Utf8Path(user);
    if (!name.empty()) home = host::HomeFolderOfUser(name);
  }
  if (home.empty()) return path;
  if (home == "/" && slash < path.Length()) home.clear();  // "~/x" of the root home is "/x"
  const String expanded = FromUtf8Path(home) + path.Substring(slash);
  // A trailing slash is lost on expansion, whether it came from the path or from the home folder.
  return StripOneTrailingSlash(expanded);
}

bool Path::MatchesPattern(const String& path, const String& pattern) {
  return String::MatchesWildcard(path, pattern, U'?', U'*', String("."), false);
}

}  // namespace Ryx
