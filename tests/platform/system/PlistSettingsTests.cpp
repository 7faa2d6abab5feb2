/*
 * Exercises a settings store kept in one property-list file, both through a handle that is opened
 * once and through static calls that take a path and keep nothing between them. The tests make
 * changes, then compare the file's full text with an expected document, so key order, tabs and
 * escaping are part of what is pinned down. The later tests block the path or cap the file size,
 * and check that a change which can't be saved is absent both from the handle's memory and from
 * the disk.
 */
#include "platform/system/PlistSettings.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/CFRef.h"
#include "port/cf/CFPropertyList.h"
#include "tests/support/TempRoots.h"

namespace {

using Ryx::ByteArray;
using Ryx::PlistFile;
using Ryx::PlistSettings;
using Ryx::String;
using test::ReadTestFile;
using test::Utf8;
using test::WriteFileAt;

// Comparisons are byte for byte, so this has to match the writer's header exactly, including the
// final line break.
const std::string kPrologue =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
    "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
// An empty dictionary is a single self-closing tag. Plist("") would give separate opening and
// closing lines and never match it.
const std::string kEmpty = kPrologue + "<dict/>\n</plist>\n";

// The body brings its own tabs and line ends, with its entries in the order the file is expected
// to hold them.
std::string Plist(const std::string& body) { return kPrologue + "<dict>\n" + body + "</dict>\n</plist>\n"; }

// Does not follow symbolic links. The result of lstat is not checked: a missing file yields a
// zeroed structure, so its mode and inode read as 0.
struct stat StatOf(const std::string& path) {
  struct stat info{};
  lstat(path.c_str(), &info);
  return info;
}

// Lists a folder to reveal leftovers. The order is whatever readdir gives, so the callers compare
// only against a single name; a folder that can't be opened gives an empty list.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    // Skips the two directory entries for the folder itself and its parent. A hidden name such as
    // ".tmp" is kept, so a dotted temporary file would still be noticed.
    while (const dirent* item = readdir(dir))
      if (item->d_name[0] != '.' || (item->d_name[1] != '\0' && item->d_name[1] != '.'))
        names.emplace_back(item->d_name);
    closedir(dir);
  }
  return names;
}

class PlistSettingsTest : public test::TempRootsTest {
 protected:
  std::string At(const std::string& relative) const { return roots.Root() + "/" + relative; }
  String PathAt(const std::string& relative) const { return roots.RootPath(relative); }

  // The same location in two string types: file for the POSIX calls and test helpers, path for the
  // code under test. Both are built from roots, which the base class has already constructed.
  const std::string file = At("prefs/settings.plist");
  const String path = PathAt("prefs/settings.plist");
};

TEST_F(PlistSettingsTest, OpenCreatesTheFolderAndAnEmptyFile) {
  PlistSettings settings = PlistSettings::Open(path);
  ASSERT_FALSE(settings.IsNull());
  EXPECT_EQ(ReadTestFile(file), kEmpty);
  // Readable and writable by the owner only, since settings may be private.
  EXPECT_EQ(StatOf(file).st_mode & 0777, 0600u);
  EXPECT_FALSE(settings.HasKey("SendErrorLogs"));
  // An empty path gives the same null handle as the default constructor, rather than one that
  // fails later.
  EXPECT_TRUE(PlistSettings::Open(String()).IsNull());
  EXPECT_TRUE(PlistSettings().IsNull());
}

TEST_F(PlistSettingsTest, OpenReplacesWhatIsNotADictionary) {
  // Nothing at all, plain text, a well-formed list whose top level is an array, and a dictionary
  // cut off in mid-value. The last one already contains the key "a", so HasKey("a") being false
  // shows that no half-read content is kept.
  const char* const damaged[] = {
      "",
      "not a property list",
      "<plist version=\"1.0\"><array><string>a</string></array></plist>",
      "<plist version=\"1.0\"><dict><key>a</key><string>cut",
  };
  for (const char* contents : damaged) {
    SCOPED_TRACE(contents);
    ASSERT_TRUE(WriteFileAt(file, contents));
    // Constructing the handle is enough to replace the file; no setter is called before the file
    // is compared.
    PlistSettings settings(path);
    EXPECT_FALSE(settings.HasKey("a"));
    EXPECT_EQ(ReadTestFile(file), kEmpty);
  }
}

TEST_F(PlistSettingsTest, SetBoolStoresAnInteger) {
  PlistSettings settings = PlistSettings::Open(path);
  ASSERT_TRUE(settings.SetBool("SendErrorLogs", true));
  EXPECT_EQ(ReadTestFile(file), Plist("\t<key>SendErrorLogs</key>\n\t<integer>1</integer>\n"));
  ASSERT_TRUE(settings.SetString("Name", "x & y"));
  ASSERT_TRUE(settings.SetBool("SendErrorLogs", false));
  // "Name" was set second but comes first, because keys are written sorted. The ampersand is
  // escaped on disk and restored on reading.
  EXPECT_EQ(ReadTestFile(file), Plist("\t<key>Name</key>\n\t<string>x &amp; y</string>\n"
                                      "\t<key>SendErrorLogs</key>\n\t<integer>0</integer>\n"));
  // A fresh handle reads what was saved.
  PlistSettings again(path);
  EXPECT_TRUE(again.HasKey("SendErrorLogs"));
  EXPECT_FALSE(again.GetBool("SendErrorLogs"));
  EXPECT_EQ(Utf8(again.GetString("Name")), "x & y");
}

TEST_F(PlistSettingsTest, TypedReadsOfWhatOthersWrote) {
  // Written by hand because the setters never produce several of these types: booleans, reals and
  // dates.
  ASSERT_TRUE(WriteFileAt(file, Plist("\t<key>True</key>\n\t<true/>\n"
                                        "\t<key>False</key>\n\t<false/>\n"
                                        "\t<key>Seven</key>\n\t<integer>7</integer>\n"
                                        "\t<key>Huge</key>\n\t<integer>4294967296</integer>\n"
                                        "\t<key>Half</key>\n\t<real>1.5</real>\n"
                                        "\t<key>Two</key>\n\t<real>2</real>\n"
                                        "\t<key>Text</key>\n\t<string>12</string>\n"
                                        "\t<key>When</key>\n\t<date>2010-07-01T12:30:45Z</date>\n")));
  PlistSettings settings(path);
  struct Case {
    const char* key;
    int asInt;
    bool asBool;
  };
  // A number is returned only when it fits an int exactly: 2.0 gives 2, but 1.5 gives 0 instead of
  // 1, and 4294967296, which is 2 to the 32nd, gives 0. Text is not parsed, so "12" also gives 0.
  // GetBool follows GetInt in each row, so the huge number reads as false although it isn't zero.
  const Case cases[] = {
      {"True", 1, true},  {"False", 0, false}, {"Seven", 7, true}, {"Huge", 0, false},
      {"Half", 0, false}, {"Two", 2, true},    {"Text", 0, false}, {"When", 0, false},
      {"Missing", 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(settings.GetInt(c.key), c.asInt) << c.key;
    EXPECT_EQ(settings.GetBool(c.key), c.asBool) << c.key;
  }
  EXPECT_EQ(Utf8(settings.GetString("Text")), "12");
  EXPECT_EQ(Utf8(settings.GetString("Seven")), "");
  // Presence is independent of type: the date reads as 0 and false above, yet its key is there.
  EXPECT_TRUE(settings.HasKey("When"));
}

TEST_F(PlistSettingsTest, RemovingAMissingKeyDoesNotTouchTheFile) {
  PlistSettings settings(path);
  ASSERT_TRUE(settings.SetInt("a", 1));
  const ino_t before = StatOf(file).st_ino;  // every save puts a new file in place
  // The wanted state already holds, so this succeeds without a save; the unchanged inode proves
  // it.
  EXPECT_TRUE(settings.Remove("missing"));
  EXPECT_EQ(StatOf(file).st_ino, before);
  EXPECT_TRUE(settings.Remove("a"));
  EXPECT_EQ(ReadTestFile(file), kEmpty);
  EXPECT_FALSE(PlistSettings().Remove("a"));
}

TEST_F(PlistSettingsTest, OnlyStringsDataNumbersAndBooleansAreStored) {
  PlistFile store = PlistFile::Load(path, true);
  // The length is given because the data starts with a NUL byte. The bytes 00 01 FF become AAH/ in
  // base64.
  ASSERT_TRUE(store.SetData("Blob", ByteArray("\x00\x01\xFF", 3)));
  const std::string saved = ReadTestFile(file);
  Ryx::CFRef<cf::CFDateRef> date(cf::CFDateCreate(nullptr, 0));
  Ryx::CFRef<cf::CFArrayRef> array(cf::CFArrayCreate(nullptr, nullptr, 0, nullptr));
  // An unsupported type is refused before anything changes, so neither the key nor the file shows
  // a trace of it.
  EXPECT_FALSE(store.SetValue("When", date));
  EXPECT_FALSE(store.SetValue("List", array));
  EXPECT_FALSE(store.ContainsKey("When"));
  EXPECT_EQ(ReadTestFile(file), saved);
  EXPECT_EQ(saved, Plist("\t<key>Blob</key>\n\t<data>\n\tAAH/\n\t</data>\n"));
  EXPECT_EQ(store.GetData("Blob"), ByteArray("\x00\x01\xFF", 3));
  // A boolean given directly is stored as an integer too.
  ASSERT_TRUE(store.SetValue("Flag", cf::kCFBooleanTrue));
  // Searches for the entry instead of comparing the whole file, because Blob is still in there
  // too.
  EXPECT_NE(ReadTestFile(file).find("\t<key>Flag</key>\n\t<integer>1</integer>\n"), std::string::npos);
}

TEST_F(PlistSettingsTest, OneShotOperationsByPath) {
  EXPECT_FALSE(PlistFile::IsValid(path));
  // With no file there is nothing to read, so the caller's default comes back.
  EXPECT_EQ(PlistFile::GetInt(path, "a", 5), 5);
  EXPECT_FALSE(PlistFile::IsValid(path));  // readers never create
  ASSERT_TRUE(PlistFile::SetString(path, "b", "two"));
  ASSERT_TRUE(PlistFile::SetInt(path, "a", 1));
  EXPECT_TRUE(PlistFile::ContainsKey(path, "a"));
  EXPECT_EQ(Utf8(PlistFile::GetString(path, "b", "none")), "two");
  // "a" holds an integer, so a string read treats it like a missing key and returns the default.
  EXPECT_EQ(Utf8(PlistFile::GetString(path, "a", "none")), "none");
  const Ryx::Array<String> keys = PlistFile::Keys(path);
  ASSERT_EQ(keys.Size(), 2);
  EXPECT_EQ(Utf8(keys[0]), "a");  // as the file holds them, sorted
  EXPECT_EQ(Utf8(keys[1]), "b");
  Ryx::CFRef<cf::CFDictionaryRef> dictionary(PlistFile::GetDictionary(path));
  EXPECT_EQ(cf::CFDictionaryGetCount(dictionary), 2);
  EXPECT_TRUE(PlistFile::Remove(path, "b"));
  EXPECT_FALSE(PlistFile::ContainsKey(path, "b"));
  EXPECT_FALSE(PlistFile::CreateEmpty("relative.plist"));
}

TEST_F(PlistSettingsTest, DeleteOnlyRemovesAPropertyList) {
  EXPECT_TRUE(PlistFile::DeleteFile(path));  // missing
  ASSERT_TRUE(WriteFileAt(file, "<plist version=\"1.0\"><array/></plist>"));
  // The result is true although the file stays: its top level is an array, not a dictionary, and
  // such a file is left alone.
  EXPECT_TRUE(PlistFile::DeleteFile(path));
  EXPECT_EQ(ReadTestFile(file), "<plist version=\"1.0\"><array/></plist>");

  // Opening replaces the array with an empty dictionary, which Delete then accepts.
  PlistSettings settings(path);
  PlistSettings copy = settings;
  EXPECT_TRUE(settings.Delete());
  EXPECT_TRUE(settings.IsNull());
  // Only the handle used for deleting becomes null; a copy made earlier stays usable.
  EXPECT_FALSE(copy.IsNull());
  EXPECT_EQ(access(file.c_str(), F_OK), -1);
  EXPECT_FALSE(settings.Delete());
}

// The target is a folder, or its folder is a regular file: there is nowhere
// to save, and whatever is in the way stays as it was.
TEST_F(PlistSettingsTest, NowhereToSave) {
  // Writing a file below settings.plist turns that name into a folder.
  ASSERT_TRUE(WriteFileAt(file + "/inside", "keep"));
  ASSERT_TRUE(WriteFileAt(At("blocker"), "keep"));
  const String paths[] = {path, PathAt("blocker/settings.plist")};
  for (const String& where : paths) {
    SCOPED_TRACE(Utf8(where));
    PlistSettings settings(where);
    ASSERT_FALSE(settings.IsNull());
    EXPECT_FALSE(settings.SetBool("SendErrorLogs", true));
    EXPECT_FALSE(settings.SetString("a", "b"));
    EXPECT_FALSE(settings.GetBool("SendErrorLogs"));
    EXPECT_FALSE(settings.HasKey("SendErrorLogs"));
    // The key was never stored, so there is nothing to save and removal succeeds even here, unlike
    // the setters.
    EXPECT_TRUE(settings.Remove("SendErrorLogs"));
  }
  EXPECT_EQ(ReadTestFile(file + "/inside"), "keep");
  EXPECT_EQ(ReadTestFile(At("blocker")), "keep");
  EXPECT_EQ(Names(At("prefs")), std::vector<std::string>{"settings.plist"});
}

TEST_F(PlistSettingsTest, AFailedSaveKeepsTheOldValue) {
  PlistSettings settings(path);
  ASSERT_TRUE(settings.SetInt("a", 1));
  ASSERT_TRUE(settings.SetString("b", "kept"));
  // The file is moved aside and a folder takes its place.
  ASSERT_EQ(rename(file.c_str(), At("prefs/moved.plist").c_str()), 0);
  ASSERT_EQ(mkdir(file.c_str(), 0700), 0);
  // Each change is taken back in memory when its save fails, so the reads below still see the last
  // saved state.
  EXPECT_FALSE(settings.SetInt("a", 2));
  EXPECT_FALSE(settings.SetString("c", "new"));
  EXPECT_FALSE(settings.Remove("b"));
  EXPECT_EQ(settings.GetInt("a"), 1);
  EXPECT_FALSE(settings.HasKey("c"));
  EXPECT_EQ(Utf8(settings.GetString("b")), "kept");
  // Once the way is clear the next save writes everything.
  ASSERT_EQ(rmdir(file.c_str()), 0);
  // The old file now lives under another name, so "b" can only come from the handle's memory.
  EXPECT_TRUE(settings.SetInt("a", 3));
  EXPECT_EQ(ReadTestFile(file), Plist("\t<key>a</key>\n\t<integer>3</integer>\n"
                                      "\t<key>b</key>\n\t<string>kept</string>\n"));
}

// Restores the file-size limit after a test lowered it.
struct FileSizeLimit {
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    previous = signal(SIGXFSZ, SIG_IGN);  // the write fails instead of the process
    rlimit lowered = saved;
    // Only the soft limit is lowered. It can be raised again up to the untouched hard limit
    // without privileges, which the destructor relies on.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
  }
  rlimit saved{};
  sighandler_t previous = SIG_DFL;
};

TEST_F(PlistSettingsTest, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
  PlistSettings settings(path);
  ASSERT_TRUE(settings.SetString("answer", "old"));
  const std::string before = ReadTestFile(file);
  {
    // The new value has 100 characters against 3, so the file would grow by 97 bytes and hits the
    // limit after 10. The inner scope lifts the limit before the checks below, which may have
    // output of their own to write.
    FileSizeLimit limit(before.size() + 10);
    EXPECT_FALSE(settings.SetString("answer", std::string(100, 'n').c_str()));
  }
  EXPECT_EQ(ReadTestFile(file), before);
  EXPECT_EQ(Utf8(settings.GetString("answer")), "old");
  EXPECT_EQ(Names(At("prefs")), std::vector<std::string>{"settings.plist"});  // no temporary left
}

}  // namespace
