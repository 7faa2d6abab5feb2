#pragma once
// Folders: existence, creation, deletion, copy, listing, and the special
// folders of the folder map (port/host/Folders.h). Nothing here logs or traces.

#include <cstdint>

#include "platform/core/Array.h"
#include "platform/core/String.h"

namespace Ryx {

// Flags of Folder::List, combinable.
namespace ListFlags {
inline constexpr unsigned Files = 1;      // files (and symlinks) whose full path matches the pattern
inline constexpr unsigned Folders = 2;    // every subfolder; the pattern does not apply
inline constexpr unsigned Recursive = 4;  // the same listing in every subfolder
}  // namespace ListFlags

class Folder {
 public:
  // Modes for Create. Private is for everything of one user; Shared only for
  // a folder every user must write to (the all-users lock root).
  static constexpr unsigned PrivateMode = 0700;
  static constexpr unsigned SharedMode = 01777;

  // True when the path is a folder (a symlink to a folder counts).
  static bool Exists(const String& path);
  // Creates the folder and its missing parents, each with mode (applied
  // exactly, whatever the umask). True when the folder exists afterwards,
  // also when another process made it first. Existing folders keep their mode.
  static bool Create(const String& path, unsigned mode = PrivateMode);
  // The folder and everything in it; symlinks are removed, never followed.
  // False for a missing path or a file.
  static bool Delete(const String& path);
  // Copies the folder tree into the destination's existing parent; never
  // replaces an existing destination; symlinks are copied as symlinks.
  static bool Copy(const String& source, const String& destination);
  // Copy, then Delete of the source.
  static bool Move(const String& source, const String& destination);

  // Full paths in the file system's order: the matching files of the folder,
  // then (flag 2) its subfolders, then (flag 4) each subfolder's listing.
  // An empty pattern means "*". Symlinks are files and are never followed.
  static Array<String> List(const String& folder, const String& pattern, unsigned flags);
  static Array<String> ListFiles(const String& folder);

  // A special folder by its Mac domain and type (host::k...), created when
  // missing; empty when there is none or it cannot be made.
  static String FindFolder(short domain, uint32_t folderType);

  // The logs folder is the machine's when the effective user and group ids
  // are both 0, else the user's.
  static String GetLogs();
  static String GetUserApplications();
  static String GetSystemApplications();
  static String GetDocuments();
  static String GetMovies();
  static String GetPictures();
  static String GetMusic();
  static String GetUserApplicationSupport();
  static String GetLocalApplicationSupport();
  static String GetUserCaches();
  static String GetLocalCaches();
  static String GetTemporary();
  static String GetDesktop();
  // The shared folder joined with the name; the subfolder is not created.
  static String GetSharedMusic();
  static String GetSharedPictures();
  static String GetSharedMovies();
  static String GetSharedDocuments();

  static String GetHome();
  // The user's downloads folder (not created).
  static String GetDownloads();
  // getcwd, decoded as UTF-8; empty when it fails.
  static String GetCurrentDirectory();
};

}  // namespace Ryx
