#pragma once
// The folder map: where the Mac's special folders live on this machine.
//
// Two roots decide everything, and tests move both:
// - the user's home: the password database's entry for the effective user
//   (never $HOME);
// - the machine root: "/" by default; every machine-wide Mac path (the
//   Library folders, SystemVersion.plist, /Applications) lives under it.
//
// No environment variable is read. The user folders (Desktop, Documents ...)
// come from HOME/.config/user-dirs.dirs, the file, when it names them.

#include <cstdint>
#include <string>

// OSType, OSErr, FourCharCode and noErr are shared with the identity seam.
#include "port/host/Identity.h"

namespace host {

// Results.
inline constexpr OSErr ioErr = -36;   // could not be created, or not safe to use
inline constexpr OSErr fnfErr = -43;  // no such folder (unknown, or missing and not created)

// Domains.
inline constexpr short kOnAppropriateDisk = -32767;
inline constexpr short kSystemDomain = -32766;
inline constexpr short kLocalDomain = -32765;
inline constexpr short kNetworkDomain = -32764;
inline constexpr short kUserDomain = -32763;

// Folder types this map knows.
inline constexpr OSType kLogsFolderType = FourCharCode("logs");
inline constexpr OSType kApplicationsFolderType = FourCharCode("apps");
inline constexpr OSType kDocumentsFolderType = FourCharCode("docs");
inline constexpr OSType kMovieDocumentsFolderType = FourCharCode("mdoc");
inline constexpr OSType kPictureDocumentsFolderType = FourCharCode("pdoc");
inline constexpr OSType kMusicDocumentsFolderType = 0xB5646F63;  // 'µdoc' in Mac Roman
inline constexpr OSType kApplicationSupportFolderType = FourCharCode("asup");
inline constexpr OSType kCachedDataFolderType = FourCharCode("cach");
inline constexpr OSType kTemporaryFolderType = FourCharCode("temp");
inline constexpr OSType kDesktopFolderType = FourCharCode("desk");
inline constexpr OSType kDownloadsFolderType = FourCharCode("down");
inline constexpr OSType kSharedUserDataFolderType = FourCharCode("sdat");
inline constexpr OSType kPreferencesFolderType = FourCharCode("pref");

// ---- Roots (thread-safe; tests set them before the code under test runs)

// The user's home without a trailing "/": the test root when one is set, else
// getpwuid(geteuid())->pw_dir; empty when the user has no entry.
std::string GetHomeFolder();
// The machine root without a trailing "/" ("/" itself stays "/").
std::string GetMachineRoot();
// The home of a named user from the password database ("~user"); empty when unknown.
std::string HomeFolderOfUser(const std::string& userName);
// An empty path restores the default.
void SetHomeFolder(const std::string& path);
void SetMachineRoot(const std::string& path);

// An absolute machine-wide Mac path moved under the machine root:
// "/Library/Caches" with root "/r" gives "/r/Library/Caches"; unchanged for root "/".
std::string MachinePath(const std::string& macPath);

// base + "/" + relative, for a base without a trailing "/" ("/" itself gives
// "/" + relative).
std::string JoinPath(const std::string& base, const std::string& relative);

// One mkdir of path with exactly mode (whatever the umask). True when the
// path is a folder afterwards: made by this call, or already there (also when
// another process made it first); an existing folder keeps its mode.
bool MakeFolder(const std::string& path, unsigned mode);

// Name of this product's private temporary folder: "<prefix>-<uid>".
inline constexpr const char* kTemporaryFolderPrefix = "tovel-connect-setup";

// ---- The map (shaped like FSFindFolder)
//
// | domain, type                 | folder                                       |
// |------------------------------|----------------------------------------------|
// | user, logs                   | HOME/.local/state                            |
// | local, logs                  | ROOT/var/log                                 |
// | user, application support    | HOME/.local/share                            |
// | local, application support   | ROOT/var/lib                                 |
// | user, caches                 | HOME/.cache                                  |
// | user, preferences            | HOME/.config                                 |
// | local, caches                | ROOT/var/tmp (01777: every user writes locks there) |
// | user, temporary              | ROOT/tmp/tovel-connect-setup-<euid> (0700, ours, no symlink) |
// | user, desktop ... downloads  | from user-dirs.dirs; else HOME/Desktop, Documents, Pictures, Music, Videos, Downloads |
// | user, applications           | HOME/Applications                            |
// | local, applications          | ROOT/opt                                     |
// | any, shared user data        | <parent of HOME>/Shared (never created)      |
//
// With createFolder, a missing folder is made with its missing parents: 0700
// under the home and for the temporary folder, 01777 for ROOT/tmp and
// ROOT/var/tmp, 0755 for the other machine-wide folders. On noErr, path holds
// the folder without a trailing "/"; otherwise it is emptied.
OSErr FSFindFolder(short domain, OSType folderType, bool createFolder, std::string& path);

// Where FSFindFolder's folder is or would be, without looking at the disk or
// making anything; empty for an unknown domain and type.
std::string LocateFolder(short domain, OSType folderType);

}  // namespace host
