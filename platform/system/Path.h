#pragma once
// String operations on POSIX paths ("/" is the only separator). Everything
// works on the text, except the volume-root tests, which ask the file system:
// a volume root is "/" or a folder on another device than its parent.

#include "platform/core/Array.h"
#include "platform/core/String.h"

namespace Ryx {

class Path {
 public:
  // Joins with exactly one "/" at the joint; an empty part gives the other.
  static String Combine(const String& first, const String& second);
  // Empty for no parts. A first part that is a volume root (an empty first
  // part means "/") keeps its trailing "/"; the rest join with Combine.
  static String Combine(const Array<String>& parts);

  // A trailing "/" is ignored. The parent of "/a" is "/"; a path without "/",
  // an empty path and a volume root come back unchanged.
  static String GetParent(const String& path);
  static String GetFileName(const String& path);
  // After the file name's last "." ('.profile' gives "profile").
  static String GetExtension(const String& path);
  // Keeps a "." that starts the file name ('.profile' stays).
  static String RemoveExtension(const String& path);
  static String AppendExtension(const String& path, const String& extension);
  static String ChangeExtension(const String& path, const String& extension);

  static bool IsAbsolute(const String& path);
  static String AddTrailingSlash(const String& path);
  // Keeps the "/" of a volume root.
  static String RemoveTrailingSlash(const String& path);

  // True for "/", or an existing absolute folder on another device than its parent.
  static bool IsVolumeRoot(const String& path);
  // The root of the volume holding the nearest existing ancestor, without a
  // trailing "/" ("/" for the root folder); empty for a relative path or when
  // nothing resolves.
  static String GetVolumeRoot(const String& path);
  // The names from the last to the first, then the volume root without its
  // trailing "/" ("/" for the root folder). Empty for a relative path.
  static Array<String> GetComponents(const String& path);

  // "~" and "~/..." use the folder map's home; "~user/..." the password
  // database. Unknown users and other paths come back unchanged.
  static String ExpandTilde(const String& path);

  // Case-sensitive wildcards: "?" is one unit other than ".", "*" any run
  // (including "/"). An empty pattern matches only an empty path.
  static bool MatchesPattern(const String& path, const String& pattern);
};

}  // namespace Ryx
