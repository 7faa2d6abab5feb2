/*
 * Tests writing archives with ZipArchive, extracting them with Unzip, and the file checksum, all
 * on real files below a temporary root. The two directions are mostly checked apart: minizip reads
 * back what ZipArchive writes, and builds the archives Unzip gets, so entries can carry names,
 * modes and methods chosen by the test. One round trip joins both. An archive is finished by
 * Finish or when its last handle goes, so writing tests close a scope or reset handles before they
 * read the file. Guards restore the process-wide file-size limit and time zone.
 */
#include "platform/system/Zip.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/TempRoots.h"

namespace {

using Ryx::String;
using Ryx::Unzip;
using Ryx::ZipArchive;
using test::ReadTestFile;
using test::WriteFileAt;

// The high byte names the system the entry was made on and the low byte the zip version times ten:
// 3 << 8 | 20 is 0x0314, which Unzip prints as "version 0314".
constexpr unsigned long kUnix = 3 << 8 | 20;  // made on Unix, zip 2.0
constexpr unsigned long kFat = 0 << 8 | 20;

// One entry of an archive built by the test itself.
struct Entry {
  std::string name;
  std::string data;
  unsigned long madeBy = kFat;
  unsigned long unixMode = 0;  // file type and permissions, as in st_mode
  int method = Z_DEFLATED;
};

// After a failure the remaining entries are skipped by the short-circuit on ok, but the archive is
// still closed, so the handle does not leak and the result is false.
bool BuildArchive(const std::string& path, const std::vector<Entry>& entries) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return false;
  bool ok = true;
  for (const Entry& entry : entries) {
    zip_fileinfo info{};
    info.tmz_date = {0, 0, 12, 1, 6, 2010};
    // Unix tools keep st_mode in the upper 16 bits of the external attributes: S_IFREG | 0755 is
    // 0x81ED and is stored as 0x81ED0000.
    info.external_fa = entry.unixMode << 16;
    // The negative window size writes a raw deflate stream without a zlib header, as zip entries
    // need. Method 0 stores the data unchanged, which lets a test find its text in the archive.
    ok = ok &&
         zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, entry.method,
                              entry.method ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                              Z_DEFAULT_STRATEGY, nullptr, 0, entry.madeBy, 0) == ZIP_OK &&
         zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK &&
         zipCloseFileInZip(zip) == ZIP_OK;
  }
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// What an archive holds, read back with minizip.
struct ReadEntry {
  std::string data;
  unz_file_info info{};
};
// Keyed by name, so the order of entries is lost and a repeated name would keep only the last one.
// Tests that count entries rely on their names being different.
std::map<std::string, ReadEntry> ReadArchive(const std::string& path) {
  std::map<std::string, ReadEntry> result;
  unzFile unz = unzOpen(path.c_str());
  if (unz == nullptr) {
    ADD_FAILURE() << "cannot open " << path;
    return result;
  }
  for (int status = unzGoToFirstFile(unz); status == UNZ_OK; status = unzGoToNextFile(unz)) {
    // One byte is held back from minizip so that a name filling the buffer still ends in a zero.
    char name[1024] = {};
    ReadEntry entry;
    unzGetCurrentFileInfo(unz, &entry.info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
    unzOpenCurrentFile(unz);
    char buffer[4096];
    for (int got; (got = unzReadCurrentFile(unz, buffer, sizeof buffer)) > 0;) entry.data.append(buffer, got);
    // minizip compares the CRC when the entry is closed after a full read, so this is where
    // damaged contents would be reported.
    EXPECT_EQ(unzCloseCurrentFile(unz), UNZ_OK) << name;
    result[name] = entry;
  }
  unzClose(unz);
  return result;
}

// Looks at a link itself, not its target. The mask leaves at most 0xFFF, so 0xFFFF for a missing
// path cannot be mistaken for a mode.
unsigned ModeOf(const std::string& path) {
  struct stat info{};
  return lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFFu;
}

// True for a dangling symlink as well, because the link is not followed.
bool Exists(const std::string& path) {
  struct stat info{};
  return lstat(path.c_str(), &info) == 0;
}

// Every path below the folder, relative to it.
std::set<std::string> Tree(const std::string& folder, const std::string& prefix = std::string()) {
  std::set<std::string> result;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return result;
  while (const dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    result.insert(prefix + name);
    // A symlink to a folder is listed but not entered, so a link inside the tree cannot bring in
    // names from elsewhere or cause an endless walk.
    if (item->d_type == DT_DIR)
      for (const std::string& inner : Tree(folder + "/" + name, prefix + name + "/")) result.insert(inner);
  }
  closedir(dir);
  return result;
}

class ZipTest : public test::TempRootsTest {
 protected:
  std::string At(const std::string& relative) const { return roots.Root() + "/" + relative; }
  String PathAt(const std::string& relative) const { return roots.RootPath(relative); }
};

// ---- Writing

TEST_F(ZipTest, CreateNeedsAnAbsolutePathAndMakesItsFolder) {
  EXPECT_TRUE(ZipArchive::Create("report.zip").IsNull());
  EXPECT_TRUE(ZipArchive().IsNull());
  {
    ZipArchive archive = ZipArchive::Create(PathAt("new/sub/report.zip"));
    ASSERT_FALSE(archive.IsNull());
    ZipArchive copy = archive;  // the last of the two finishes the archive
  }
  // Finished: only the end record of an empty central directory.
  EXPECT_EQ(ReadTestFile(At("new/sub/report.zip")), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
}

TEST_F(ZipTest, FinishWritesTheArchiveOnceAndEndsTheAdding) {
  ASSERT_TRUE(WriteFileAt(At("logs/a.log"), "first"));
  ZipArchive archive = ZipArchive::Create(PathAt("report.zip"));
  ZipArchive copy = archive;
  ASSERT_TRUE(archive.AddFile(PathAt("logs/a.log")));
  // Finishing through one handle finishes the archive for both, which is why the calls on the
  // other handle fail below.
  EXPECT_TRUE(copy.Finish());
  const std::string finished = ReadTestFile(At("report.zip"));
  EXPECT_EQ(ReadArchive(At("report.zip")).size(), 1u);

  EXPECT_FALSE(archive.Finish()) << "already finished";
  EXPECT_FALSE(archive.AddFile(PathAt("logs/a.log"), "again.log"));
  EXPECT_FALSE(archive.AddFolder(PathAt("logs")));
  archive = ZipArchive();
  copy = ZipArchive();
  EXPECT_EQ(ReadTestFile(At("report.zip")), finished) << "the last handle does not finish it again";
  EXPECT_FALSE(ZipArchive().Finish());
}

// Holds the file-size limit at what the file has now, so that the next byte
// written to it fails (EFBIG, with SIGXFSZ ignored); restored afterwards.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(const std::string& path) {
    struct stat info{};
    m_set = getrlimit(RLIMIT_FSIZE, &m_old) == 0 && stat(path.c_str(), &info) == 0;
    if (!m_set) return;
    // Done before the limit is lowered, because the default action of SIGXFSZ ends the process.
    // When ignored, the write returns an error instead.
    m_oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
    // the soft one again in the destructor.
    limit.rlim_cur = static_cast<rlim_t>(info.st_size);
    m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    // SIG_ERR means the constructor stopped before changing anything. Otherwise the limit goes
    // back first and the handler second, so no write can meet the low limit with the default
    // action in force.
    if (m_oldHandler != SIG_ERR) {
      setrlimit(RLIMIT_FSIZE, &m_old);
      signal(SIGXFSZ, m_oldHandler);
    }
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool IsSet() const { return m_set; }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = SIG_ERR;
  bool m_set = false;
};

// The entry is on disk; the central directory after it cannot be written.
TEST_F(ZipTest, ArchiveWhoseEndCannotBeWrittenIsAFailureAndIsRemoved) {
  ASSERT_TRUE(WriteFileAt(At("logs/a.log"), std::string(5000, 'x')));
  {
    ZipArchive archive = ZipArchive::Create(PathAt("finish.zip"));
    ASSERT_TRUE(archive.AddFile(PathAt("logs/a.log")));
    // Must come after AddFile, since the limit is the size the file has at this moment. Set
    // earlier, it would make the adding fail and not the finishing.
    FileSizeLimit full(At("finish.zip"));
    ASSERT_TRUE(full.IsSet());
    EXPECT_FALSE(archive.Finish());
    EXPECT_FALSE(Exists(At("finish.zip")));
  }
  {
    // Without Finish, the last handle going is the only report left.
    ZipArchive archive = ZipArchive::Create(PathAt("dropped.zip"));
    ASSERT_TRUE(archive.AddFile(PathAt("logs/a.log")));
    FileSizeLimit full(At("dropped.zip"));
    ASSERT_TRUE(full.IsSet());
    // The handle is dropped by hand while the limit still holds. At the end of the scope the
    // limit, declared later, would be lifted first, and the archive would then be finished without
    // an error.
    archive = ZipArchive();
    EXPECT_FALSE(Exists(At("dropped.zip")));
  }
}

// Restores the time zone the test changed.
struct TimeZoneGuard {
  explicit TimeZoneGuard(const char* zone) {
    // The value is copied, because setenv may overwrite the memory getenv points to.
    if (const char* old = getenv("TZ")) saved = old, hadZone = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZoneGuard() {
    // A zone that was not set is removed again, since an empty TZ is not the same as none.
    hadZone ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
    tzset();
  }
  std::string saved;
  bool hadZone = false;
};

TEST_F(ZipTest, AddFileStampsTheEntryWithTheUtcModificationTime) {
  // Far from UTC, so that local fields would show.
  TimeZoneGuard zone("Asia/Tokyo");
  const std::string contents(100000, 'x');
  ASSERT_TRUE(WriteFileAt(At("logs/a.log"), contents));
  // Zip's DOS time counts seconds in steps of two, so an even second such as 44 comes back
  // unchanged. An odd one would not.
  const timeval times[2] = {{1277987444, 0}, {1277987444, 0}};  // 2010-07-01 12:30:44 UTC
  ASSERT_EQ(utimes(At("logs/a.log").c_str(), times), 0);
  {
    ZipArchive archive = ZipArchive::Create(PathAt("report.zip"));
    ASSERT_TRUE(archive.AddFile(PathAt("logs/a.log")));
    ASSERT_TRUE(archive.AddFile(PathAt("logs/a.log"), String::FromUtf8("copies/\xC3\xA9.log")));
  }
  const auto entries = ReadArchive(At("report.zip"));
  ASSERT_EQ(entries.size(), 2u);
  // Without an entry name, the last part of the path is used.
  ASSERT_EQ(entries.count("a.log"), 1u);
  const ReadEntry& entry = entries.at("a.log");
  EXPECT_EQ(entry.data, contents);
  EXPECT_EQ(entry.info.compression_method, static_cast<uLong>(Z_DEFLATED));
  EXPECT_LT(entry.info.compressed_size, 1000u);
  EXPECT_EQ(entry.info.tmu_date.tm_year, 2010u);
  EXPECT_EQ(entry.info.tmu_date.tm_mon, 6u);  // from 0
  EXPECT_EQ(entry.info.tmu_date.tm_mday, 1u);
  // Tokyo is nine hours ahead, so a local time stamp would read 21 here.
  EXPECT_EQ(entry.info.tmu_date.tm_hour, 12u);
  EXPECT_EQ(entry.info.tmu_date.tm_min, 30u);
  EXPECT_EQ(entry.info.tmu_date.tm_sec, 44u);
  EXPECT_EQ(entry.info.external_fa, 0u);
  EXPECT_EQ(entries.count("copies/\xC3\xA9.log"), 1u);
}

TEST_F(ZipTest, AddFileRefusesWhatIsNotAReadableRegularFile) {
  ASSERT_TRUE(WriteFileAt(At("logs/real.log"), "secret"));
  ASSERT_TRUE(WriteFileAt(At("private/key"), "private key"));
  ASSERT_EQ(symlink(At("private/key").c_str(), At("logs/planted.log").c_str()), 0);
  ASSERT_EQ(symlink(At("private/missing").c_str(), At("logs/dangling.log").c_str()), 0);
  // A plain open of a pipe for reading waits until a writer appears, so the refusal has to come
  // without such a wait or this test would hang.
  ASSERT_EQ(mkfifo(At("logs/pipe.log").c_str(), 0600), 0);
  struct Case {
    const char* what;
    String path;
    String entryName;
  };
  const Case cases[] = {
      {"empty entry name", PathAt("logs/real.log"), String()},
      {"relative path", "logs/real.log", "real.log"},
      {"folder", PathAt("logs"), "logs"},
      {"missing file", PathAt("logs/none.log"), "none.log"},
      {"symlink to a file", PathAt("logs/planted.log"), "planted.log"},
      {"dangling symlink", PathAt("logs/dangling.log"), "dangling.log"},
      {"named pipe", PathAt("logs/pipe.log"), "pipe.log"},
      // A regular file that opens but cannot be read (offset 0 is unmapped).
      {"unreadable file", "/proc/self/mem", "mem"},
  };
  {
    ZipArchive archive = ZipArchive::Create(PathAt("report.zip"));
    ASSERT_FALSE(archive.IsNull());
    for (const Case& c : cases) EXPECT_FALSE(archive.AddFile(c.path, c.entryName)) << c.what;
    EXPECT_FALSE(archive.AddFile(PathAt("logs/planted.log")));
    EXPECT_FALSE(ZipArchive().AddFile(PathAt("logs/real.log")));
    // The refusals leave the archive usable. The single entry found below also shows that a file
    // which opened but failed to read left no entry behind.
    EXPECT_TRUE(archive.AddFile(PathAt("logs/real.log")));
  }
  const auto entries = ReadArchive(At("report.zip"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries.begin()->first, "real.log");
}

TEST_F(ZipTest, AddFolderNamesEntriesRelativeToTheFolder) {
  ASSERT_TRUE(WriteFileAt(At("logs/x"), "1"));
  ASSERT_TRUE(WriteFileAt(At("logs/sub/y"), "22"));
  ASSERT_TRUE(test::MakeTestFolder(At("empty/inner")));
  {
    ZipArchive archive = ZipArchive::Create(PathAt("report.zip"));
    EXPECT_TRUE(archive.AddFolder(PathAt("logs")));
    // The folder holds only another folder. With no file to add, the call reports failure just as
    // for a missing folder.
    EXPECT_FALSE(archive.AddFolder(PathAt("empty")));
    EXPECT_FALSE(archive.AddFolder(PathAt("missing")));
  }
  const auto entries = ReadArchive(At("report.zip"));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at("x").data, "1");
  EXPECT_EQ(entries.at("sub/y").data, "22");
}

TEST_F(ZipTest, Crc32OfFileZlib) {
  ASSERT_TRUE(WriteFileAt(At("check"), "123456789"));
  ASSERT_TRUE(WriteFileAt(At("long"), std::string(70000, 'a')));  // more than one block
  ASSERT_TRUE(WriteFileAt(At("empty"), ""));
  // 0xCBF43926 is the well-known CRC-32 check value for the text "123456789".
  EXPECT_EQ(Ryx::Crypto::Crc32OfFileZlib(PathAt("check")), 0xCBF43926u);
  EXPECT_EQ(Ryx::Crypto::Crc32OfFileZlib(PathAt("long")), 0x1229E204u);
  // An empty file has the checksum 0, the same value that failures give below, so a caller cannot
  // tell the two apart by the result.
  EXPECT_EQ(Ryx::Crypto::Crc32OfFileZlib(PathAt("empty")), 0u);
  EXPECT_EQ(Ryx::Crypto::Crc32OfFileZlib("check"), 0u);
  EXPECT_EQ(Ryx::Crypto::Crc32OfFileZlib(PathAt("")), 0u);  // a folder
  EXPECT_EQ(Ryx::Crypto::Crc32OfFileZlib(PathAt("missing")), 0u);
  EXPECT_EQ(Ryx::Crypto::Crc32OfFileZlib("/proc/self/mem"), 0u);  // opens, then fails to read
}

// ---- Extracting

TEST_F(ZipTest, UnzipKeepsUnixPermissionBitsOnly) {
  // Covers the mode rules in one archive: Unix entries keep their nine permission bits, so 04755
  // becomes 0755, while entries not made on Unix get 0644 for files and 0755 for folders. Names
  // are resolved as text before use: "share/a/../b" is written as share/b, and the folder share/a
  // is not created.
  ASSERT_TRUE(BuildArchive(At("update.zip"),
                           {
                               {"bin/", "", kUnix, S_IFDIR | 0750},
                               {"bin/tool", "#!/bin/sh\n", kUnix, S_IFREG | 0755},
                               {"bin/setuid", "x", kUnix, S_IFREG | 04755},
                               {"other/tool", "#!/bin/sh\n", kFat},
                               {"share/", "", kFat},
                               {"share/a/../b", "inside", kFat},
                               {"./c", "dot", kUnix, S_IFREG | 0600},
                           }));
  testing::internal::CaptureStdout();
  ASSERT_TRUE(Unzip(PathAt("update.zip"), PathAt("out/new")));
  // One line is printed for each entry, with the name as stored, the version in hexadecimal and
  // the mode in octal. The mode is shown after the setuid bit is dropped.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Unzip: bin/, version 0314, mode 0750\n"
            "Unzip: bin/tool, version 0314, mode 0755\n"
            "Unzip: bin/setuid, version 0314, mode 0755\n"
            "Unzip: other/tool, version 0014, mode 0000\n"
            "Unzip: share/, version 0014, mode 0000\n"
            "Unzip: share/a/../b, version 0014, mode 0000\n"
            "Unzip: ./c, version 0314, mode 0600\n");
  EXPECT_EQ(ModeOf(At("out/new/bin")), 0750u);
  EXPECT_EQ(ModeOf(At("out/new/bin/tool")), 0755u);
  EXPECT_EQ(ModeOf(At("out/new/bin/setuid")), 0755u);
  EXPECT_EQ(ModeOf(At("out/new/other/tool")), 0644u);
  EXPECT_EQ(ModeOf(At("out/new/share")), 0755u);
  EXPECT_EQ(ModeOf(At("out/new/c")), 0600u);
  EXPECT_EQ(ReadTestFile(At("out/new/bin/tool")), "#!/bin/sh\n");
  EXPECT_EQ(ReadTestFile(At("out/new/share/b")), "inside");
  EXPECT_FALSE(Exists(At("out/new/share/a")));
}

TEST_F(ZipTest, WhatZipArchiveWritesUnzipReads) {
  ASSERT_TRUE(WriteFileAt(At("logs/x"), std::string(200000, 'q')));
  ASSERT_TRUE(WriteFileAt(At("logs/sub/y"), "why"));
  // The archive is a temporary whose only handle goes at the end of this statement, so the file is
  // complete before Unzip opens it.
  ASSERT_TRUE(ZipArchive::Create(PathAt("report.zip")).AddFolder(PathAt("logs")));
  testing::internal::CaptureStdout();
  EXPECT_TRUE(Unzip(PathAt("report.zip"), PathAt("out")));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadTestFile(At("out/x")), std::string(200000, 'q'));
  EXPECT_EQ(ReadTestFile(At("out/sub/y")), "why");
  EXPECT_EQ(ModeOf(At("out/x")), 0644u);  // not made on Unix
  EXPECT_FALSE(Unzip("report.zip", PathAt("out")));
  EXPECT_FALSE(Unzip(PathAt("report.zip"), "out"));
  EXPECT_FALSE(Unzip(PathAt("missing.zip"), PathAt("out")));
  ASSERT_TRUE(WriteFileAt(At("junk.zip"), "not an archive"));
  EXPECT_FALSE(Unzip(PathAt("junk.zip"), PathAt("out")));
}

// Flips one byte of the entry's data, found by its text in the archive.
bool Damage(const std::string& path, const std::string& marker) {
  std::string bytes = ReadTestFile(path);
  const size_t at = bytes.find(marker);
  if (at == std::string::npos) return false;
  // Flipping this bit changes the case of a letter, so "payload" becomes "Payload" and the length
  // stays the same. Only a stored entry has its text in plain sight to be found.
  bytes[at] ^= 0x20;
  return WriteFileAt(path, bytes);
}

TEST_F(ZipTest, DamagedDataFailsTheExtraction) {
  // Stored: the bytes read back wrong, and the CRC check at the end finds it.
  ASSERT_TRUE(BuildArchive(At("stored.zip"), {{"first", "fine"}, {"data", "payload-payload", kFat, 0, 0}}));
  ASSERT_TRUE(Damage(At("stored.zip"), "payload-payload"));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Unzip(PathAt("stored.zip"), PathAt("stored")));
  // Extraction is not rolled back: entries written before the damaged one stay as they are.
  EXPECT_EQ(ReadTestFile(At("stored/first")), "fine");
  EXPECT_EQ(ReadTestFile(At("stored/data")), "Payload-payload");  // left in place

  // Deflated: a broken stream ends the reading early, before the CRC check.
  std::string random;
  // The fixed seed makes each run use the same letters for a given C library. They hold about 4.7
  // bits each, so the data stays thousands of bytes long after deflating.
  srand(7);
  for (int i = 0; i < 20000; ++i) random += static_cast<char>('a' + rand() % 26);
  ASSERT_TRUE(BuildArchive(At("deflated.zip"), {{"data", random}}));
  std::string bytes = ReadTestFile(At("deflated.zip"));
  // The local header takes 30 bytes and the name "data" 4, so these hundred bytes lie inside the
  // compressed stream, far from the directory at the end.
  for (size_t i = 100; i < 200; ++i) bytes[i] = 0;
  ASSERT_TRUE(WriteFileAt(At("deflated.zip"), bytes));
  EXPECT_FALSE(Unzip(PathAt("deflated.zip"), PathAt("deflated")));
  testing::internal::GetCapturedStdout();
}

// Archives from the network must not write anywhere but the destination.
TEST_F(ZipTest, HostileEntriesAreRefusedAndNothingLeavesTheDestination) {
  // Lies beside the destination, so one step too many upwards reaches it: from "a/b/", three times
  // ".." climbs one level above dest, and "outside/x" then names a file in here.
  const std::string outside = At("outside");
  ASSERT_TRUE(test::MakeTestFolder(outside));
  ASSERT_TRUE(WriteFileAt(outside + "/target", "keep"));
  struct Case {
    const char* what;
    std::vector<Entry> entries;
  };
  // Each part stays under the usual 255-byte limit of file systems, so the longer name below is
  // refused for its total length: 200 + 1 + 200 + 1 + 109 is 511, and one more "c" makes 512.
  const std::string longName = std::string(200, 'a') + "/" + std::string(200, 'b') + "/" + std::string(109, 'c');  // 511 bytes
  const Case cases[] = {
      {"parent", {{"../x", "bad"}}},
      {"parent after a folder", {{"a/../../x", "bad"}}},
      {"parent of a folder", {{"a/../../y/", ""}}},
      {"deep parent", {{"a/b/../../../outside/x", "bad"}}},
      {"absolute", {{outside + "/x", "bad"}}},
      {"absolute folder", {{outside + "/y/", ""}}},
      {"512-byte name", {{longName + "c", "bad"}}},
      {"symlink", {{"link", outside, kUnix, S_IFLNK | 0777}}},
      {"symlink then through it", {{"link", outside, kUnix, S_IFLNK | 0777}, {"link/x", "bad"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Creating the archive replaces the previous case's file, so no entries carry over from one
    // case to the next.
    ASSERT_TRUE(BuildArchive(At("hostile.zip"), c.entries));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Unzip(PathAt("hostile.zip"), PathAt("dest")));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Tree(outside), std::set<std::string>{"target"});
    EXPECT_EQ(ReadTestFile(outside + "/target"), "keep");
    // The refusal comes before anything is made, even the destination.
    EXPECT_EQ(Tree(roots.Root()),
              (std::set<std::string>{"hostile.zip", "outside", "outside/target", "home", "home/user"}));
  }

  // One byte less is still a name.
  ASSERT_TRUE(BuildArchive(At("hostile.zip"), {{longName, "fine"}}));
  testing::internal::CaptureStdout();
  EXPECT_TRUE(Unzip(PathAt("hostile.zip"), PathAt("dest")));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadTestFile(At("dest/" + longName)), "fine");
}

TEST_F(ZipTest, SymlinksAlreadyInTheDestinationAreNotFollowed) {
  const std::string outside = At("outside");
  ASSERT_TRUE(WriteFileAt(outside + "/target", "keep"));
  ASSERT_TRUE(test::MakeTestFolder(At("dest")));
  ASSERT_EQ(symlink(outside.c_str(), At("dest/folder").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/target").c_str(), At("dest/file").c_str()), 0);
  testing::internal::CaptureStdout();

  // A file named like the link replaces the link, not what it points to.
  ASSERT_TRUE(BuildArchive(At("a.zip"), {{"file", "new"}}));
  EXPECT_TRUE(Unzip(PathAt("a.zip"), PathAt("dest")));
  EXPECT_EQ(ReadTestFile(At("dest/file")), "new");
  // A link would show its own mode here, 0777 on Linux, so 0644 proves that a regular file took
  // its place.
  EXPECT_EQ(ModeOf(At("dest/file")), 0644u);
  EXPECT_EQ(ReadTestFile(outside + "/target"), "keep");

  // A path through the link is refused.
  ASSERT_TRUE(BuildArchive(At("b.zip"), {{"folder/target", "bad"}}));
  EXPECT_FALSE(Unzip(PathAt("b.zip"), PathAt("dest")));
  // Following the link would apply mode 0777 to the outside folder without writing any file, so
  // the mode of that folder is checked at the end as well as its contents.
  ASSERT_TRUE(BuildArchive(At("c.zip"), {{"folder/", "", kUnix, S_IFDIR | 0777}}));
  EXPECT_FALSE(Unzip(PathAt("c.zip"), PathAt("dest")));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadTestFile(outside + "/target"), "keep");
  EXPECT_EQ(Tree(outside), std::set<std::string>{"target"});
  EXPECT_NE(ModeOf(outside), 0777u);
}

}  // namespace
