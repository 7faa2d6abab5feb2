/*
 * Checks folder work on a real temporary tree: creating, deleting, copying, moving and listing
 * folders, finding the special folders, and reading the current directory. The special-folder
 * tests run the getters against a machine root and home inside that tree and compare both the
 * returned path and the mode found on disk. The shared fixture fixes the umask and afterwards
 * undoes it and the pretended identity; two derived fixtures add a small tree to list and a way
 * back to the starting directory. The umask and current directory belong to the whole process, so
 * these tests must not run side by side in threads.
 */
#include "platform/system/Folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "port/host/Folders.h"
#include "port/host/Identity.h"
#include "tests/support/TempRoots.h"

namespace {

using Ryx::Folder;
using Ryx::String;
using test::Utf8;

// Uses lstat, so a symlink gives its own mode and not its target's. 0xFFFF cannot equal a masked
// mode, so a missing path fails the comparison.
unsigned ModeOf(const std::string& path) {
  struct stat info{};
  return lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFFu;
}

// A symlink to a folder is not a folder here, so a link cannot pass for a folder that should have
// been made.
bool IsFolderOnDisk(const std::string& path) {
  struct stat info{};
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool ExistsOnDisk(const std::string& path) {
  struct stat info{};
  return lstat(path.c_str(), &info) == 0;
}

// Keeps the order of the list, which the listing tests compare.
std::vector<std::string> Texts(const Ryx::Array<String>& list) {
  std::vector<std::string> result;
  for (const String& item : list) result.push_back(Utf8(item));
  return result;
}

// Every test runs with umask 022, so a mode that survives it was set on purpose.
class FolderTest : public test::TempRootsTest {
 protected:
  // umask returns the mask it replaces, which is kept for the destructor.
  FolderTest() : m_umask(umask(022)) {}
  // Runs after a failed assertion too, so the changed mask and the pretended user and group do not
  // leak into the next test.
  ~FolderTest() override {
    umask(m_umask);
    host::ResetIdentity();
  }
  std::string At(const std::string& relative) const { return roots.Root() + "/" + relative; }
  String PathAt(const std::string& relative) const { return roots.RootPath(relative); }

 private:
  mode_t m_umask;
};

// ---- Create

TEST_F(FolderTest, CreateMakesEveryMissingParentPrivate) {
  ASSERT_TRUE(Folder::Create(PathAt("x/y/z")));
  // The parents are checked as well as the last folder, because only the last one is named by the
  // caller and the others could easily get a default mode.
  for (const char* folder : {"x", "x/y", "x/y/z"}) {
    EXPECT_TRUE(IsFolderOnDisk(At(folder))) << folder;
    EXPECT_EQ(ModeOf(At(folder)), 0700u) << folder;
  }
}

TEST_F(FolderTest, CreateForEveryUserIsStickyAndWorldWritableDespiteTheUmask) {
  // mkdir applies the umask: 01777 without 022 would be 01755. The mode therefore has to be set
  // again after the folder is made, and for the parent too.
  ASSERT_TRUE(Folder::Create(PathAt("locks/system"), Folder::SharedMode));
  EXPECT_EQ(ModeOf(At("locks")), 01777u);
  EXPECT_EQ(ModeOf(At("locks/system")), 01777u);
}

TEST_F(FolderTest, CreateLeavesAnExistingFolderAsItIs) {
  ASSERT_TRUE(test::MakeTestFolder(At("kept")));
  // 0750 differs from the 0700 of a new folder, so a Create that reset the mode of an existing one
  // would be noticed. The trailing slash names the same folder.
  ASSERT_EQ(chmod(At("kept").c_str(), 0750), 0);
  EXPECT_TRUE(Folder::Create(PathAt("kept")));
  EXPECT_TRUE(Folder::Create(PathAt("kept/")));
  EXPECT_EQ(ModeOf(At("kept")), 0750u);
}

TEST_F(FolderTest, CreateFailsByStructure) {
  ASSERT_TRUE(test::WriteTestFile(At("file"), "x"));
  EXPECT_FALSE(Folder::Create(PathAt("file")));         // the path is a file
  EXPECT_FALSE(Folder::Create(PathAt("file/sub")));     // the parent is a file
  EXPECT_FALSE(Folder::Create(PathAt("file/sub/deeper")));
  EXPECT_FALSE(Folder::Create(String("")));
  // A path without any slash is refused, just like an empty one.
  EXPECT_FALSE(Folder::Create(String("no-slash-left")));
  EXPECT_FALSE(ExistsOnDisk(At("file/sub")));
}

TEST_F(FolderTest, AFolderMadeByAnotherProcessFirstCountsAsMade) {
  // The mkdir that loses the race sees EEXIST; what counts is that the folder is there.
  ASSERT_TRUE(test::MakeTestFolder(At("raced")));
  // Making the folder beforehand plays the winner of the race, so no second process is needed.
  EXPECT_TRUE(host::MakeFolder(At("raced"), 0700));
  ASSERT_TRUE(test::WriteTestFile(At("notafolder"), ""));
  // mkdir gives EEXIST for a file too, so that error alone must not count as success; the type has
  // to be checked.
  EXPECT_FALSE(host::MakeFolder(At("notafolder"), 0700));
}

// ---- Exists, Delete, Copy, Move

TEST_F(FolderTest, ExistsOnlyForFolders) {
  ASSERT_TRUE(test::MakeTestFolder(At("d")));
  ASSERT_TRUE(test::WriteTestFile(At("f"), ""));
  ASSERT_EQ(symlink(At("d").c_str(), At("linkToFolder").c_str()), 0);
  EXPECT_TRUE(Folder::Exists(PathAt("d")));
  EXPECT_TRUE(Folder::Exists(PathAt("d/")));
  // Exists follows the link, unlike the listing below, which treats a link to a folder as a file.
  EXPECT_TRUE(Folder::Exists(PathAt("linkToFolder")));
  EXPECT_FALSE(Folder::Exists(PathAt("f")));
  EXPECT_FALSE(Folder::Exists(PathAt("missing")));
  EXPECT_FALSE(Folder::Exists(String("")));
}

TEST_F(FolderTest, DeleteRemovesTheTreeButNeverFollowsSymlinks) {
  ASSERT_TRUE(test::MakeTestFolder(At("outside")));
  ASSERT_TRUE(test::WriteTestFile(At("outside/precious"), "keep me"));
  ASSERT_TRUE(test::MakeTestFolder(At("tree/sub/deeper")));
  ASSERT_TRUE(test::WriteTestFile(At("tree/a"), "a"));
  ASSERT_TRUE(test::WriteTestFile(At("tree/sub/deeper/b"), "b"));
  // The tree holds a link to a folder and one to a file, both pointing outside it. The recursion
  // has to unlink them as names; entering the first would delete outside/precious.
  ASSERT_EQ(symlink(At("outside").c_str(), At("tree/sub/link").c_str()), 0);
  ASSERT_EQ(symlink(At("outside/precious").c_str(), At("tree/fileLink").c_str()), 0);

  EXPECT_TRUE(Folder::Delete(PathAt("tree")));
  EXPECT_FALSE(ExistsOnDisk(At("tree")));
  EXPECT_EQ(test::ReadTestFile(At("outside/precious")), "keep me");
}

TEST_F(FolderTest, DeleteOfALinkRemovesOnlyTheLink) {
  ASSERT_TRUE(test::MakeTestFolder(At("target")));
  ASSERT_TRUE(test::WriteTestFile(At("target/f"), "f"));
  ASSERT_EQ(symlink(At("target").c_str(), At("link").c_str()), 0);
  // Exists accepts such a link as a folder, yet Delete must remove just the link and not empty the
  // target.
  EXPECT_TRUE(Folder::Delete(PathAt("link")));
  EXPECT_FALSE(ExistsOnDisk(At("link")));
  EXPECT_EQ(test::ReadTestFile(At("target/f")), "f");
}

TEST_F(FolderTest, DeleteRefusesFilesAndMissingPaths) {
  ASSERT_TRUE(test::WriteTestFile(At("f"), "f"));
  EXPECT_FALSE(Folder::Delete(PathAt("f")));
  // The refusal has to come before anything is removed.
  EXPECT_TRUE(ExistsOnDisk(At("f")));
  EXPECT_FALSE(Folder::Delete(PathAt("missing")));
  EXPECT_FALSE(Folder::Delete(String("")));
}

TEST_F(FolderTest, CopyKeepsContentsModesAndLinks) {
  ASSERT_TRUE(test::MakeTestFolder(At("src/sub")));
  ASSERT_TRUE(test::WriteTestFile(At("src/a.txt"), "alpha"));
  ASSERT_TRUE(test::WriteTestFile(At("src/sub/b.txt"), "beta"));
  // Neither 0640 nor 0750 is what umask 022 leaves of the usual 0666 and 0777, which would be 0644
  // and 0755. The copy therefore has to set the modes itself.
  ASSERT_EQ(chmod(At("src/a.txt").c_str(), 0640), 0);
  ASSERT_EQ(chmod(At("src/sub").c_str(), 0750), 0);
  // The target is relative so that a copied link can be told from a resolved one: the copy must
  // again say "a.txt", not a full path into src.
  ASSERT_EQ(symlink("a.txt", At("src/link").c_str()), 0);
  ASSERT_TRUE(test::MakeTestFolder(At("dst")));

  ASSERT_TRUE(Folder::Copy(PathAt("src"), PathAt("dst/copy")));
  EXPECT_EQ(test::ReadTestFile(At("dst/copy/a.txt")), "alpha");
  EXPECT_EQ(test::ReadTestFile(At("dst/copy/sub/b.txt")), "beta");
  EXPECT_EQ(ModeOf(At("dst/copy/a.txt")), 0640u);
  EXPECT_EQ(ModeOf(At("dst/copy/sub")), 0750u);
  char target[64] = {};
  // readlink adds no terminator. Leaving one byte of the zeroed buffer unused supplies it.
  ASSERT_GT(readlink(At("dst/copy/link").c_str(), target, sizeof target - 1), 0);
  EXPECT_STREQ(target, "a.txt");
  EXPECT_EQ(test::ReadTestFile(At("src/a.txt")), "alpha");  // the source stays
}

TEST_F(FolderTest, CopyNeverReplacesAndNeedsAnExistingParent) {
  ASSERT_TRUE(test::MakeTestFolder(At("src")));
  ASSERT_TRUE(test::WriteTestFile(At("src/new"), "new"));
  ASSERT_TRUE(test::MakeTestFolder(At("dst/existing")));
  ASSERT_TRUE(test::WriteTestFile(At("dst/existing/old"), "old"));
  ASSERT_TRUE(test::WriteTestFile(At("plainfile"), ""));

  EXPECT_FALSE(Folder::Copy(PathAt("src"), PathAt("dst/existing")));
  EXPECT_EQ(test::ReadTestFile(At("dst/existing/old")), "old");
  // Shows that the source was not merged into the existing folder before the copy was refused.
  EXPECT_FALSE(ExistsOnDisk(At("dst/existing/new")));
  // Create makes missing parents, but Copy does not.
  EXPECT_FALSE(Folder::Copy(PathAt("src"), PathAt("missing/parent/copy")));
  EXPECT_FALSE(Folder::Copy(PathAt("src"), PathAt("plainfile/copy")));
  EXPECT_FALSE(Folder::Copy(PathAt("plainfile"), PathAt("dst/fromfile")));
  EXPECT_FALSE(Folder::Copy(PathAt("missing"), PathAt("dst/frommissing")));
  EXPECT_FALSE(ExistsOnDisk(At("dst/fromfile")));
}

TEST_F(FolderTest, MoveCopiesThenRemovesTheSource) {
  ASSERT_TRUE(test::MakeTestFolder(At("from/inner")));
  ASSERT_TRUE(test::WriteTestFile(At("from/inner/f"), "f"));
  ASSERT_TRUE(Folder::Move(PathAt("from"), PathAt("to")));
  EXPECT_FALSE(ExistsOnDisk(At("from")));
  EXPECT_EQ(test::ReadTestFile(At("to/inner/f")), "f");

  ASSERT_TRUE(test::MakeTestFolder(At("other")));
  // The folder "to" exists since the first move, so this one is refused and its source has to
  // stay.
  EXPECT_FALSE(Folder::Move(PathAt("other"), PathAt("to")));  // would replace
  EXPECT_TRUE(IsFolderOnDisk(At("other")));
}

// ---- List

class FolderListTest : public FolderTest {
 protected:
  // folder/a.log, folder/b.txt, folder/s/c.log, and folder/link.log -> s
  void SetUp() override {
    // Making folder/s makes folder as well, so the files below have a place to go.
    ASSERT_TRUE(test::MakeTestFolder(At("folder/s")));
    ASSERT_TRUE(test::WriteTestFile(At("folder/a.log"), ""));
    ASSERT_TRUE(test::WriteTestFile(At("folder/b.txt"), ""));
    ASSERT_TRUE(test::WriteTestFile(At("folder/s/c.log"), ""));
  }
  std::vector<std::string> List(const char* pattern, unsigned flags) {
    return Texts(Folder::List(PathAt("folder"), String(pattern), flags));
  }
  // Gives the full path of an entry, since List returns full paths and not names.
  std::string F(const std::string& relative) const { return At("folder/" + relative); }
};

TEST_F(FolderListTest, FlagCombinations) {
  struct Case {
    unsigned flags;
    std::vector<std::string> expected;
  };
  // Bit 1 asks for files, 2 for folders and 4 for going into subfolders; 4 alone lists nothing.
  // The pattern filters files only, which is why s appears under "*.log". With 7 the order is a
  // folder's files, then a subfolder, then that subfolder's content: a.log, s, s/c.log.
  const Case cases[] = {
      {0, {}},
      {1, {"a.log"}},
      {2, {"s"}},
      {3, {"a.log", "s"}},
      {4, {}},
      {5, {"a.log", "s/c.log"}},
      {6, {"s"}},
      {7, {"a.log", "s", "s/c.log"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> expected;
    for (const std::string& item : c.expected) expected.push_back(F(item));
    EXPECT_EQ(List("*.log", c.flags), expected) << "flags " << c.flags;
  }
}

TEST_F(FolderListTest, AnEmptyPatternListsEveryFile) {
  std::vector<std::string> files = List("", 1);
  // The file system gives names in no fixed order, so both lists are sorted before they are
  // compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{F("a.log"), F("b.txt")}));
  // ListFiles is expected to match List with an empty pattern and flag 1.
  std::vector<std::string> same = Texts(Folder::ListFiles(PathAt("folder")));
  std::sort(same.begin(), same.end());
  EXPECT_EQ(same, files);
}

TEST_F(FolderListTest, SymlinksAreFilesAndAreNeverFollowed) {
  ASSERT_EQ(symlink(At("folder/s").c_str(), At("folder/link.log").c_str()), 0);
  // This link leads back to the folder being listed, so following it would go round in circles.
  ASSERT_EQ(symlink(At("folder").c_str(), At("folder/s/loop").c_str()), 0);  // a cycle
  // Three files, s, and two entries inside s make 6. Following link.log would list the content of
  // s a second time.
  std::vector<std::string> listed = List("*", 7);
  // Files first in the file system's order, then s, then s's own listing.
  ASSERT_EQ(listed.size(), 6u);
  // Sorted group by group: the order within a group is free, but the order of the groups is part
  // of what is tested.
  std::vector<std::string> files(listed.begin(), listed.begin() + 3);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{F("a.log"), F("b.txt"), F("link.log")}));
  EXPECT_EQ(listed[3], F("s"));
  std::vector<std::string> inner(listed.begin() + 4, listed.end());
  std::sort(inner.begin(), inner.end());
  EXPECT_EQ(inner, (std::vector<std::string>{F("s/c.log"), F("s/loop")}));
}

TEST_F(FolderListTest, NothingToListGivesAnEmptyList) {
  // Missing, not a folder and empty path all give an empty list, so a caller cannot tell them from
  // a folder without entries.
  EXPECT_TRUE(Folder::List(PathAt("missing"), String(""), 7).IsEmpty());
  EXPECT_TRUE(Folder::List(PathAt("folder/a.log"), String(""), 7).IsEmpty());
  EXPECT_TRUE(Folder::List(String(""), String(""), 7).IsEmpty());
}

TEST_F(FolderListTest, AFolderGivenWithATrailingSlashListsTheSamePaths) {
  // The slash must not be doubled in the results, as in folder//a.log.
  EXPECT_EQ(Texts(Folder::List(PathAt("folder/"), String("*.log"), 1)), (std::vector<std::string>{F("a.log")}));
}

// ---- Special folders

struct SpecialCase {
  const char* name;
  std::function<String()> getter;
  bool underHome;          // else under the machine root
  // Not owned: the text must outlive the table that points to it.
  const char* relative;
  unsigned mode;           // of the folder when the getter made it
};

TEST_F(FolderTest, SpecialFoldersAreMadeWhereTheMapSaysWithTheirModes) {
  host::SetEffectiveUserId(1000);  // a user, for the logs folder
  host::SetEffectiveGroupId(1000);
  // Kept in a variable because the table stores only a pointer to its characters. The name uses
  // the process's own effective id, not the 1000 set above.
  const std::string temporary = "tmp/tovel-connect-setup-" + std::to_string(geteuid());
  // User folders are private with 0700 and the machine's are 0755, except for the shared var/tmp,
  // which anyone may write to and which is sticky, 01777.
  const SpecialCase cases[] = {
      {"logs (user)", Folder::GetLogs, true, ".local/state", 0700},
      {"user application support", Folder::GetUserApplicationSupport, true, ".local/share", 0700},
      {"local application support", Folder::GetLocalApplicationSupport, false, "var/lib", 0755},
      {"user caches", Folder::GetUserCaches, true, ".cache", 0700},
      {"local caches", Folder::GetLocalCaches, false, "var/tmp", 01777},
      {"temporary", Folder::GetTemporary, false, temporary.c_str(), 0700},
      {"user applications", Folder::GetUserApplications, true, "Applications", 0700},
      {"system applications", Folder::GetSystemApplications, false, "opt", 0755},
      {"desktop", Folder::GetDesktop, true, "Desktop", 0700},
      {"documents", Folder::GetDocuments, true, "Documents", 0700},
      {"pictures", Folder::GetPictures, true, "Pictures", 0700},
      {"music", Folder::GetMusic, true, "Music", 0700},
      {"movies", Folder::GetMovies, true, "Videos", 0700},
  };
  for (const SpecialCase& c : cases) {
    const std::string expected = (c.underHome ? roots.Home() : roots.Root()) + "/" + c.relative;
    // Has to come before the disk checks, since calling the getter is what makes the folder.
    EXPECT_EQ(Utf8(c.getter()), expected) << c.name;
    EXPECT_TRUE(IsFolderOnDisk(expected)) << c.name;
    EXPECT_EQ(ModeOf(expected), c.mode) << c.name;
  }
  // Parents get modes of their own: tmp is open to all although the folder made in it is 0700, and
  // var is 0755 although var/tmp is 01777.
  EXPECT_EQ(ModeOf(At("tmp")), 01777u);  // the machine's shared temporary folder
  EXPECT_EQ(ModeOf(At("var")), 0755u);
  EXPECT_EQ(ModeOf(roots.Home() + "/.local"), 0700u);
}

TEST_F(FolderTest, TheLogsFolderIsTheMachinesOnlyForRootUserAndGroup) {
  struct Case {
    unsigned uid, gid;
    const char* expected;
  };
  // Both ids must be 0 for the machine's folder. With 0:5 or 5:0 the logs go to the user's folder,
  // so neither id decides alone.
  const Case cases[] = {{0, 0, "/var/log"}, {0, 5, "/home/user/.local/state"}, {5, 0, "/home/user/.local/state"}};
  for (const Case& c : cases) {
    host::SetEffectiveUserId(c.uid);
    host::SetEffectiveGroupId(c.gid);
    EXPECT_EQ(Utf8(Folder::GetLogs()), roots.Root() + c.expected) << c.uid << ":" << c.gid;
  }
}

TEST_F(FolderTest, LocationsThatAreNotMade) {
  EXPECT_EQ(Utf8(Folder::GetHome()), roots.Home());
  // From here on the getters only work out a path. A caller that wants to write there has to
  // create the folder first.
  EXPECT_EQ(Utf8(Folder::GetDownloads()), roots.Home() + "/Downloads");
  EXPECT_EQ(Utf8(Folder::GetSharedMusic()), roots.Root() + "/home/Shared/Music");
  EXPECT_EQ(Utf8(Folder::GetSharedPictures()), roots.Root() + "/home/Shared/Pictures");
  EXPECT_EQ(Utf8(Folder::GetSharedMovies()), roots.Root() + "/home/Shared/Movies");
  EXPECT_EQ(Utf8(Folder::GetSharedDocuments()), roots.Root() + "/home/Shared/Documents");
  EXPECT_FALSE(ExistsOnDisk(roots.Home() + "/Downloads"));
  EXPECT_FALSE(ExistsOnDisk(At("home/Shared")));
  // An unknown folder type gives an empty path, not a fallback. The next line uses a known type
  // with a domain that has no such folder, and gets the same answer.
  EXPECT_EQ(Utf8(Folder::FindFolder(host::kUserDomain, host::FourCharCode("none"))), "");
  EXPECT_EQ(Utf8(Folder::FindFolder(host::kNetworkDomain, host::kLogsFolderType)), "");
}

TEST_F(FolderTest, UserFoldersComeFromTheUserDirsFile) {
  ASSERT_TRUE(test::MakeTestFolder(roots.Home() + "/.config"));
  const std::string elsewhere = At("data/Bilder");
  // The lines cover what the parser must accept: a comment, leading spaces, $HOME and ${HOME},
  // escaped quotes and an absolute path. For example, "$HOME/My \"Docs\"" becomes My "Docs" under
  // the home folder. The unquoted relative value has to be dropped.
  ASSERT_TRUE(test::WriteTestFile(roots.Home() + "/.config/user-dirs.dirs",
                                  "# written by a desktop tool\n"
                                  "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                  "  XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n"
                                  "XDG_PICTURES_DIR=\"" + elsewhere + "\"\n"
                                  "XDG_MUSIC_DIR=\"$HOME/\"\n"
                                  "XDG_VIDEOS_DIR=relative/not/quoted\n"
                                  "XDG_DOWNLOAD_DIR=\"${HOME}/Neu/Downloads\"\n"));
  EXPECT_EQ(Utf8(Folder::GetDesktop()), roots.Home() + "/Schreibtisch");
  EXPECT_EQ(Utf8(Folder::GetDocuments()), roots.Home() + "/My \"Docs\"");
  EXPECT_EQ(Utf8(Folder::GetPictures()), elsewhere);
  // "$HOME/" gives the home folder itself, without the trailing slash.
  EXPECT_EQ(Utf8(Folder::GetMusic()), roots.Home());
  EXPECT_EQ(Utf8(Folder::GetMovies()), roots.Home() + "/Videos");  // the bad line is ignored
  EXPECT_EQ(Utf8(Folder::GetDownloads()), roots.Home() + "/Neu/Downloads");
  // A configured folder outside the home is made as well, with the same private mode.
  EXPECT_EQ(ModeOf(elsewhere), 0700u);
  EXPECT_FALSE(ExistsOnDisk(roots.Home() + "/Neu"));  // downloads are not made
}

TEST_F(FolderTest, AMissingHomeIsNeverMade) {
  // If the home folder does not exist, the getters give an empty path and make nothing. Checking
  // the first part, "no", shows that not even a parent was created.
  host::SetHomeFolder(At("no/such/home"));
  EXPECT_EQ(Utf8(Folder::GetUserCaches()), "");
  EXPECT_EQ(Utf8(Folder::GetDesktop()), "");
  EXPECT_FALSE(ExistsOnDisk(At("no")));
}

TEST_F(FolderTest, ATemporaryFolderThatIsNotOursIsRefused) {
  const std::string temporary = At("tmp/tovel-connect-setup-" + std::to_string(geteuid()));
  ASSERT_TRUE(test::MakeTestFolder(At("tmp")));
  ASSERT_TRUE(test::MakeTestFolder(At("planted")));
  // The link points to a real folder, so a check that followed it would accept the path. The
  // refusal depends on looking at the name itself.
  ASSERT_EQ(symlink(At("planted").c_str(), temporary.c_str()), 0);
  EXPECT_EQ(Utf8(Folder::GetTemporary()), "");  // a symlink, even to a folder

  ASSERT_EQ(unlink(temporary.c_str()), 0);
  ASSERT_TRUE(test::WriteTestFile(temporary, ""));
  EXPECT_EQ(Utf8(Folder::GetTemporary()), "");  // a file

  ASSERT_EQ(unlink(temporary.c_str()), 0);
  ASSERT_TRUE(test::MakeTestFolder(temporary));
  // Unlike Create, which leaves an existing folder's mode alone, this getter corrects it from 0755
  // to 0700.
  ASSERT_EQ(chmod(temporary.c_str(), 0755), 0);
  EXPECT_EQ(Utf8(Folder::GetTemporary()), temporary);  // ours: tightened
  EXPECT_EQ(ModeOf(temporary), 0700u);

  // Only root may give a folder away, and inside a user namespace the id must be mapped as well.
  // The checks above have already run when the test is skipped here.
  if (geteuid() != 0 || !test::UserIdIsMapped(65534))
    GTEST_SKIP() << "handing the folder to another user needs root";
  // The mode is 0700 by now, so the owner is the only reason left to refuse the folder.
  ASSERT_EQ(chown(temporary.c_str(), 65534, 65534), 0);
  EXPECT_EQ(Utf8(Folder::GetTemporary()), "");
}

TEST_F(FolderTest, MachinePathsMoveUnderTheMachineRoot) {
  EXPECT_EQ(host::MachinePath("/Library/Caches"), roots.Root() + "/Library/Caches");
  // Only absolute paths are moved; a relative one comes back unchanged.
  EXPECT_EQ(host::MachinePath("relative"), "relative");
  // An empty root means "/", and the path must then come back as it was, not as //Library/Caches.
  host::SetMachineRoot("");
  EXPECT_EQ(host::GetMachineRoot(), "/");
  EXPECT_EQ(host::MachinePath("/Library/Caches"), "/Library/Caches");
}

// ---- Current directory

class CurrentDirectoryTest : public FolderTest {
 protected:
  // Holds the directory open instead of remembering its path, so the way back does not depend on
  // the path's length or on its name staying the same.
  CurrentDirectoryTest() { m_saved = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }
  // Runs before the base destructors, so the process has left the temporary tree by the time they
  // do their work.
  ~CurrentDirectoryTest() override {
    // -1 means the directory could not be opened, so there is nothing to go back to or close.
    if (m_saved >= 0) {
      EXPECT_EQ(fchdir(m_saved), 0);
      close(m_saved);
    }
  }

 private:
  int m_saved = -1;
};

TEST_F(CurrentDirectoryTest, DecodesUtf8) {
  const std::string folder = At("D\xC3\xA9j\xC3\xA0 \xE2\x9C\x93");  // "Déjà ✓"
  ASSERT_TRUE(test::MakeTestFolder(folder));
  ASSERT_EQ(chdir(folder.c_str()), 0);
  // The path is decoded into a String and encoded again. Taking each byte for a character of its
  // own would give a different text.
  EXPECT_EQ(Utf8(Folder::GetCurrentDirectory()), folder);
}

TEST_F(CurrentDirectoryTest, PathsLongerThanTheFirstBufferAreRead) {
  ASSERT_EQ(chdir(roots.Root().c_str()), 0);
  std::string expected = roots.Root();
  const std::string name(100, 'n');
  // Goes down one level at a time, adding 101 characters each. From a root of 20 characters, 29
  // levels give 2949 and the 30th gives 3050. The loop ends at 3100 at most, still below Linux's
  // path limit of 4096, unless the root alone is longer.
  while (expected.size() < 3000) {
    ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
    ASSERT_EQ(chdir(name.c_str()), 0);
    expected += "/" + name;
  }
  EXPECT_EQ(Utf8(Folder::GetCurrentDirectory()), expected);
}

}  // namespace
