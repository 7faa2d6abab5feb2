/*
 * Checks single-file work against a real file system: opening, reading, writing and seeking
 * through a shared stream handle, and the whole-file calls for text, attributes, dates, size,
 * deleting, copying and moving. A test builds its files with the helpers under a temporary root,
 * makes the call with a PathAt path, then looks at the disk through POSIX calls or helpers with
 * the matching At path, so the tested code does not vouch for itself. Output is read back only
 * after a flush or after the last handle is gone, which is why many streams live in a nested
 * block.
 */
#include "platform/system/File.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/system/FileStream.h"
#include "tests/support/TempRoots.h"

namespace {

using Ryx::ByteArray;
using Ryx::File;
using Ryx::FileStream;
using Ryx::String;
using test::Utf8;

// The empty case is split off so that no string is built from a data pointer that may be null. The
// explicit length keeps zero bytes, so the three bytes of "a\0b" compare in full.
std::string Bytes(const ByteArray& bytes) {
  return bytes.IsEmpty() ? std::string()
                         : std::string(reinterpret_cast<const char*>(bytes.ConstData()),
                                       static_cast<size_t>(bytes.Length()));
}

// Follows symlinks, since it uses stat. The mask drops the file type and keeps the permission,
// set-id and sticky bits. 0xFFFF has bits outside 07777, so a path that cannot be read never
// equals an expected mode.
unsigned ModeOf(const std::string& path) {
  struct stat info{};
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFFu;
}

// lstat looks at the name itself, so a symlink counts as present even when its target is missing.
bool ExistsOnDisk(const std::string& path) {
  struct stat info{};
  return lstat(path.c_str(), &info) == 0;
}

// Listing the folder opens a descriptor of its own, which dirfd leaves out. If the listing used 5
// and recorded it, a stream opened next could get 5 again and be taken for an old one. Without
// /proc the set is empty.
std::set<int> OpenDescriptors() {
  std::set<int> result;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return result;
  while (const dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.' && atoi(entry->d_name) != dirfd(dir)) result.insert(atoi(entry->d_name));
  closedir(dir);
  return result;
}

class FileTest : public test::TempRootsTest {
 protected:
  // For POSIX calls and the test helpers; PathAt gives the same place as a String for the code
  // under test.
  std::string At(const std::string& relative) const { return roots.Root() + "/" + relative; }
  String PathAt(const std::string& relative) const { return roots.RootPath(relative); }
};

// ---- FileStream

TEST_F(FileTest, OpenForReadingNeedsTheFileOpenForWritingMakesIt) {
  EXPECT_TRUE(FileStream::Open(PathAt("missing"), 0).IsNull());
  // A failed open for reading must not leave an empty file behind.
  EXPECT_FALSE(ExistsOnDisk(At("missing")));
  FileStream created = FileStream::Open(PathAt("new"), 1);
  ASSERT_FALSE(created.IsNull());
  EXPECT_TRUE(ExistsOnDisk(At("new")));
  EXPECT_EQ(created.GetLength(), 0);
  EXPECT_TRUE(FileStream::Open(String(""), 1).IsNull());
  // Opening for writing makes only the last part of the path, not the missing folders above it.
  EXPECT_TRUE(FileStream::Open(PathAt("no/such/folder/file"), 1).IsNull());
}

TEST_F(FileTest, AFolderIsNoFileToOpen) {
  ASSERT_TRUE(test::MakeTestFolder(At("folder")));
  // POSIX lets a folder be opened read-only, so a successful open is not enough here; the type has
  // to be checked too. For writing, the system itself refuses.
  EXPECT_TRUE(FileStream::Open(PathAt("folder"), 0).IsNull());
  EXPECT_TRUE(FileStream::Open(PathAt("folder"), 1).IsNull());
  EXPECT_TRUE(File::ReadAll(PathAt("folder")).IsEmpty());
}

TEST_F(FileTest, EachModeDoesOnlyItsOwnWork) {
  ASSERT_TRUE(test::WriteTestFile(At("f"), "abc"));
  char buffer[8] = {};
  {
    FileStream reading = FileStream::Open(PathAt("f"), 0);
    ASSERT_FALSE(reading.IsNull());
    // A refused write gives 0, the count of bytes written, not a negative error code.
    EXPECT_EQ(reading.Write("xyz", 3), 0);
    EXPECT_EQ(reading.WriteByte('x'), 0);
    EXPECT_EQ(reading.Flush(), 0);
    EXPECT_EQ(reading.Read(buffer, 0), 0);
    EXPECT_EQ(reading.Read(nullptr, 3), 0);
    // The two refused reads did not move the position, so asking for 8 still gives all 3 bytes.
    // The buffer began as zeros, so the text is terminated for the comparison.
    EXPECT_EQ(reading.Read(buffer, 8), 3);
    EXPECT_STREQ(buffer, "abc");
  }
  EXPECT_EQ(test::ReadTestFile(At("f")), "abc");
  {
    // Any other mode opens for reading but takes neither reads nor writes.
    FileStream other = FileStream::Open(PathAt("f"), 5);
    ASSERT_FALSE(other.IsNull());
    EXPECT_EQ(other.Read(buffer, 8), 0);
    EXPECT_EQ(other.Write("xyz", 3), 0);
  }
  // Shows that mode 5 did not truncate the file when it was opened.
  EXPECT_EQ(test::ReadTestFile(At("f")), "abc");
  FileStream writing = FileStream::Open(PathAt("f"), 1);  // truncates
  ASSERT_FALSE(writing.IsNull());
  EXPECT_EQ(writing.Read(buffer, 8), 0);
  EXPECT_EQ(writing.Write("hello", 5), 5);
  EXPECT_EQ(writing.Write(nullptr, 5), 0);
  // A negative count must be refused before it is turned into an unsigned size, where -1 would
  // become huge.
  EXPECT_EQ(writing.Write("x", -1), 0);
  EXPECT_EQ(writing.WriteByte('!'), 1);
  // Flush also gives 0 on a reading stream, so its result proves little. The read-back below does:
  // the stream is still open, yet all six bytes, "hello" and "!", are already in the file.
  EXPECT_EQ(writing.Flush(), 0);
  EXPECT_EQ(test::ReadTestFile(At("f")), "hello!");
}

TEST_F(FileTest, CopiesShareOneStream) {
  FileStream first = FileStream::Open(PathAt("shared"), 1);
  ASSERT_FALSE(first.IsNull());
  // The copy shares the open file and its position. Two bytes through each handle therefore put
  // the position at 4, and the second write does not overwrite the first.
  FileStream second = first;
  EXPECT_EQ(first.Write("ab", 2), 2);
  EXPECT_EQ(second.Write("cd", 2), 2);
  EXPECT_EQ(second.GetPosition(), 4);
  // Letting go of one handle makes only that handle null; the file stays open for the other.
  first = FileStream();
  EXPECT_TRUE(first.IsNull());
  EXPECT_EQ(second.Write("e", 1), 1);
  second = FileStream();  // the last handle closes (and so flushes) the file
  EXPECT_EQ(test::ReadTestFile(At("shared")), "abcde");
}

TEST_F(FileTest, ReadIntoAByteArray) {
  ASSERT_TRUE(test::WriteTestFile(At("f"), "0123456789"));
  FileStream stream = FileStream::Open(PathAt("f"), 0);
  ByteArray four(4);
  // The array's length is the number of bytes asked for, so 4 of the 10 are read.
  EXPECT_EQ(stream.Read(four), 4);
  EXPECT_EQ(Bytes(four), "0123");
  // A read-only or empty array takes nothing, and the refused reads must not use up input: the
  // position stays at 4.
  ByteArray readOnly(4);
  readOnly.SetReadOnly();
  EXPECT_EQ(stream.Read(readOnly), 0);
  ByteArray empty;
  EXPECT_EQ(stream.Read(empty), 0);
  EXPECT_EQ(stream.GetPosition(), 4);
}

TEST_F(FileTest, SeekingClampsToTheFile) {
  ASSERT_TRUE(test::WriteTestFile(At("f"), "0123456789"));
  FileStream stream = FileStream::Open(PathAt("f"), 0);
  EXPECT_EQ(stream.GetLength(), 10);
  struct Case {
    int offset;
    int position;
  };
  // Offsets below zero land on 0 and those past the end on 10. Offset 10 itself is valid, as the
  // place just after the last byte.
  const Case cases[] = {{-5, 0}, {3, 3}, {9, 9}, {10, 10}, {50, 10}, {0, 0}};
  for (const Case& c : cases) {
    // The result is 0 even when the offset was clamped, so only GetPosition tells where the stream
    // ended up.
    EXPECT_EQ(stream.Seek(c.offset), 0) << c.offset;
    EXPECT_EQ(stream.GetPosition(), c.position) << c.offset;
  }
  stream.Seek(4);
  EXPECT_EQ(stream.SeekRelative(2), 0);
  EXPECT_EQ(stream.GetPosition(), 6);
  // 6 - 100 is -94, which clamps to 0 as in Seek.
  stream.SeekRelative(-100);
  EXPECT_EQ(stream.GetPosition(), 0);
  stream.SeekToEnd();
  EXPECT_EQ(stream.GetPosition(), 10);
  stream.SeekToStart();
  EXPECT_EQ(stream.GetPosition(), 0);
  char c = 0;
  // A real read shows that the seeks moved the stream and not just a reported number.
  EXPECT_EQ(stream.Read(&c, 1), 1);
  EXPECT_EQ(c, '0');

  // A default-made stream has no file; these calls give 0 instead of failing hard.
  FileStream null;
  EXPECT_EQ(null.GetLength(), 0);
  EXPECT_EQ(null.GetPosition(), 0);
  EXPECT_EQ(null.Seek(3), 0);
  EXPECT_EQ(null.Write("x", 1), 0);
}

TEST_F(FileTest, NewlinesAndByteOrderMarksPerEncoding) {
  struct Case {
    int encoding;
    std::string newline;
    std::string mark;
  };
  // Encoding 1 has a newline but no mark, 2 is UTF-8, 3 and 4 are UTF-16 and 5 and 6 UTF-32,
  // little-endian first. 0 and 7 lie just outside the range and write nothing. The lengths are
  // spelled out because a zero byte would otherwise end the literal.
  const Case cases[] = {
      {1, std::string("\x0A", 1), std::string()},
      {2, std::string("\x0A", 1), std::string("\xEF\xBB\xBF", 3)},
      {3, std::string("\x0A\x00", 2), std::string("\xFF\xFE", 2)},
      {4, std::string("\x00\x0A", 2), std::string("\xFE\xFF", 2)},
      {5, std::string("\x0A\x00\x00\x00", 4), std::string("\xFF\xFE\x00\x00", 4)},
      {6, std::string("\x00\x00\x00\x0A", 4), std::string("\x00\x00\xFE\xFF", 4)},
      {0, std::string(), std::string()},
      {7, std::string(), std::string()},
  };
  for (const Case& c : cases) {
    {
      // Mode 1 truncates, so one name serves all the rows. The block closes the stream before the
      // file is read back.
      FileStream stream = FileStream::Open(PathAt("enc"), 1);
      EXPECT_EQ(stream.WriteByteOrderMark(c.encoding), static_cast<int>(c.mark.size())) << c.encoding;
      EXPECT_EQ(stream.WriteNewline(c.encoding), static_cast<int>(c.newline.size())) << c.encoding;
    }
    EXPECT_EQ(test::ReadTestFile(At("enc")), c.mark + c.newline) << c.encoding;
  }
}

TEST_F(FileTest, WriteTextHasNoTerminator) {
  {
    FileStream stream = FileStream::Open(PathAt("t"), 1);
    // The result counts bytes, not characters: two characters of two bytes each in encoding 3 make
    // 4. A terminator would have made it 6.
    EXPECT_EQ(stream.WriteText(String("hi"), 3), 4);
  }
  EXPECT_EQ(test::ReadTestFile(At("t")), std::string("h\0i\0", 4));
}

TEST_F(FileTest, CreateNewNeverOpensAnExistingNameOrALink) {
  // Starts at -1 so that the 0 expected after success has to be written by CreateNew.
  int error = -1;
  {
    FileStream fresh = FileStream::CreateNew(PathAt("log.1"), 0600, &error);
    ASSERT_FALSE(fresh.IsNull());
    EXPECT_EQ(error, 0);
    EXPECT_EQ(fresh.Write("line", 4), 4);
  }
  EXPECT_EQ(ModeOf(At("log.1")), 0600u);
  // The existing file is refused with the system's error number, and its content must survive the
  // attempt.
  EXPECT_TRUE(FileStream::CreateNew(PathAt("log.1"), 0600, &error).IsNull());
  EXPECT_EQ(error, EEXIST);
  EXPECT_EQ(test::ReadTestFile(At("log.1")), "line");

  ASSERT_TRUE(test::WriteTestFile(At("victim"), "secret"));
  // One link has a target and the other dangles. A check that followed links would find log.3
  // free, because its target does not exist, and would then create would-be-made through it.
  ASSERT_EQ(symlink(At("victim").c_str(), At("log.2").c_str()), 0);
  ASSERT_EQ(symlink(At("would-be-made").c_str(), At("log.3").c_str()), 0);
  EXPECT_TRUE(FileStream::CreateNew(PathAt("log.2")).IsNull());
  EXPECT_TRUE(FileStream::CreateNew(PathAt("log.3")).IsNull());
  EXPECT_EQ(test::ReadTestFile(At("victim")), "secret");
  EXPECT_FALSE(ExistsOnDisk(At("would-be-made")));

  ASSERT_TRUE(test::WriteTestFile(At("plain"), ""));
  // A parent that is a file is reported as ENOTDIR, so a caller can tell it from a name that is
  // already taken.
  EXPECT_TRUE(FileStream::CreateNew(PathAt("plain/child"), 0600, &error).IsNull());
  EXPECT_EQ(error, ENOTDIR);
}

TEST_F(FileTest, StreamsAreClosedOnExec) {
  ASSERT_TRUE(test::WriteTestFile(At("f"), "x"));
  // Each kind takes a different way of opening: 0 reads, 1 writes and 2 creates a new file.
  for (int kind = 0; kind < 3; ++kind) {
    // Taken anew in each pass. The stream of the previous pass is closed by then, so its
    // descriptor number is free to be used again and counted as new.
    const std::set<int> before = OpenDescriptors();
    FileStream stream = kind == 0   ? FileStream::Open(PathAt("f"), 0)
                        : kind == 1 ? FileStream::Open(PathAt("g"), 1)
                                    : FileStream::CreateNew(PathAt("h" + std::to_string(kind)));
    ASSERT_FALSE(stream.IsNull());
    int found = 0;
    for (int fd : OpenDescriptors()) {
      if (before.count(fd)) continue;
      const int flags = fcntl(fd, F_GETFD);
      ++found;
      EXPECT_TRUE(flags & FD_CLOEXEC) << "kind " << kind;
    }
    // Without this count the test would pass even if no new descriptor had been seen. It also
    // catches a second one left open.
    EXPECT_EQ(found, 1) << "kind " << kind;
  }
}

// ---- Whole-file reads and writes

TEST_F(FileTest, ReadAllGivesEverythingOrNothing) {
  ASSERT_TRUE(test::WriteTestFile(At("empty"), ""));
  ASSERT_TRUE(test::WriteTestFile(At("full"), std::string("a\0b", 3)));
  // An empty, a missing and an unreadable file give the same empty result, so a caller that must
  // tell them apart has to ask separately.
  EXPECT_TRUE(File::ReadAll(PathAt("empty")).IsEmpty());
  EXPECT_TRUE(File::ReadAll(PathAt("missing")).IsEmpty());
  EXPECT_TRUE(File::ReadAll(roots.RootPath()).IsEmpty());  // a folder
  EXPECT_EQ(Bytes(File::ReadAll(PathAt("full"))), std::string("a\0b", 3));
}

TEST_F(FileTest, ReadAllTextDecodesByByteOrderMark) {
  struct Case {
    std::string bytes;
    const char* text;
    int encoding;
  };
  // Without a mark the text is empty and the encoding 0, even for plain UTF-8 bytes. FF FE 00 00
  // starts with the UTF-16 mark FF FE, so the longer mark has to be tried first, or the fifth row
  // would come out as encoding 3.
  const Case cases[] = {
      {"plain utf-8", "", 0},
      {"\xEF\xBB\xBFhi \xC3\xA9", "hi \xC3\xA9", 2},
      {std::string("\xFF\xFEh\0i\0", 6), "hi", 3},
      {std::string("\xFE\xFF\0h\0i", 6), "hi", 4},
      {std::string("\xFF\xFE\0\0h\0\0\0", 8), "h", 5},
      {std::string("\0\0\xFE\xFF\0\0\0h", 8), "h", 6},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(test::WriteTestFile(At("text"), c.bytes));
    // -1 is no expected value, so the call has to set the encoding even for an empty file.
    int encoding = -1;
    EXPECT_EQ(Utf8(File::ReadAllText(PathAt("text"), encoding)), c.text) << c.encoding;
    EXPECT_EQ(encoding, c.encoding) << c.text;
    EXPECT_EQ(Utf8(File::ReadAllText(PathAt("text"))), c.text);
  }
}

TEST_F(FileTest, WriteAllReportsWhetherTheFileWasWritten) {
  EXPECT_TRUE(File::WriteAll(PathAt("out"), "abc", 3, true));
  EXPECT_EQ(test::ReadTestFile(At("out")), "abc");
  EXPECT_TRUE(File::WriteAll(PathAt("out"), ByteArray("xy", 2), false));
  EXPECT_EQ(test::ReadTestFile(At("out")), "xy");  // truncated first
  // Null data with length 0 is a valid request: it leaves an empty file and reports success.
  EXPECT_TRUE(File::WriteAll(PathAt("out"), nullptr, 0, false));
  EXPECT_EQ(test::ReadTestFile(At("out")), "");

  ASSERT_TRUE(test::WriteTestFile(At("plain"), "p"));
  ASSERT_TRUE(test::MakeTestFolder(At("folder")));
  EXPECT_FALSE(File::WriteAll(PathAt("plain/child"), "abc", 3, true));  // the parent is a file
  EXPECT_FALSE(File::WriteAll(PathAt("folder"), "abc", 3, true));       // the target is a folder
  EXPECT_FALSE(File::WriteAll(String(""), "abc", 3, true));
  EXPECT_FALSE(File::WriteAllText(PathAt("plain/child"), String("t"), 2, false));
  // /dev/full opens normally but fails writes with ENOSPC. With buffered output the error may not
  // show before the flush, so the result has to take that step into account too.
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(File::WriteAll(String("/dev/full"), "abc", 3, false));  // no space left
  }
}

TEST_F(FileTest, WriteAllTextStartsWithTheByteOrderMark) {
  EXPECT_TRUE(File::WriteAllText(PathAt("t"), String::FromUtf8("h\xC3\xA9"), 2, false));
  // The h after \xBF is no hex digit, so the escape ends there and the literal holds the mark, h
  // and the two bytes of é.
  EXPECT_EQ(test::ReadTestFile(At("t")), "\xEF\xBB\xBFh\xC3\xA9");
  // Replaces the longer UTF-8 content: two bytes of mark and two for each of the two characters
  // make 6.
  EXPECT_TRUE(File::WriteAllText(PathAt("t"), String("hi"), 4, true));
  EXPECT_EQ(test::ReadTestFile(At("t")), std::string("\xFE\xFF\0h\0i", 6));
  int encoding = 0;
  EXPECT_EQ(Utf8(File::ReadAllText(PathAt("t"), encoding)), "hi");
  EXPECT_EQ(encoding, 4);
}

// ---- Attributes, dates, size

TEST_F(FileTest, AttributesAndTheLockedFlag) {
  ASSERT_TRUE(test::WriteTestFile(At("f"), "x"));
  ASSERT_TRUE(test::MakeTestFolder(At("d")));
  // chmod ignores the umask, so the group's write bit is surely set. That makes the steps below
  // visible: 0664 becomes 0444 when locked and 0644 when unlocked, not 0664 again.
  ASSERT_EQ(chmod(At("f").c_str(), 0664), 0);
  EXPECT_EQ(File::GetAttributes(PathAt("f")), 0u);
  // A folder, a missing path and an empty path share this value, so it means "no file here" and
  // does not say why.
  EXPECT_EQ(File::GetAttributes(PathAt("d")), 0x8000000u);
  EXPECT_EQ(File::GetAttributes(PathAt("missing")), 0x8000000u);
  EXPECT_EQ(File::GetAttributes(String("")), 0x8000000u);
  EXPECT_TRUE(File::Exists(PathAt("f")));
  EXPECT_FALSE(File::Exists(PathAt("d")));

  EXPECT_TRUE(File::SetLocked(PathAt("f"), true));
  EXPECT_EQ(File::GetAttributes(PathAt("f")), 1u);
  EXPECT_EQ(ModeOf(At("f")), 0444u);  // every write bit gone
  EXPECT_TRUE(File::SetLocked(PathAt("f"), false));
  EXPECT_EQ(File::GetAttributes(PathAt("f")), 0u);
  EXPECT_EQ(ModeOf(At("f")), 0644u);  // the owner's write bit only

  EXPECT_FALSE(File::SetLocked(PathAt("d"), true));
  EXPECT_FALSE(File::SetLocked(PathAt("d"), false));
  EXPECT_FALSE(File::SetLocked(PathAt("missing"), true));
  // The refused calls must not have touched the folder's mode.
  EXPECT_EQ(ModeOf(At("d")), 0700u);
}

TEST_F(FileTest, ModificationAndCreationDates) {
  ASSERT_TRUE(test::WriteTestFile(At("f"), "x"));
  const Ryx::DateTime before = Ryx::DateTime::Now();
  // 2010-07-01 00:00:00.5 UTC: 1277942400 Unix seconds, 299635200.5 since 2001.
  const timespec times[2] = {{1277942400, 500000000}, {1277942400, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, At("f").c_str(), times, 0), 0);
  // 299635200 is 1277942400 minus 978307200, the Unix time at the start of 2001. The half second
  // must survive, so reading whole seconds would fail. It is exact in binary, so no rounding gets
  // in the way.
  EXPECT_DOUBLE_EQ(File::GetModificationDate(PathAt("f")).Seconds(), 299635200.5);

  // The birth time where the file system keeps one, else the modification time.
  const Ryx::DateTime created = File::GetCreationDate(PathAt("f"));
  ASSERT_FALSE(created.IsInvalid());
  // The file was made just before the clock was read, so a true birth time may lie slightly
  // earlier than that; the five seconds allow for it.
  EXPECT_TRUE(created.Seconds() == 299635200.5 || created.Seconds() >= before.Seconds() - 5.0)
      << created.Seconds();

  ASSERT_TRUE(test::MakeTestFolder(At("d")));
  EXPECT_TRUE(File::GetModificationDate(PathAt("d")).IsInvalid());
  EXPECT_TRUE(File::GetCreationDate(PathAt("d")).IsInvalid());
  EXPECT_TRUE(File::GetModificationDate(PathAt("missing")).IsInvalid());
  EXPECT_TRUE(File::GetCreationDate(PathAt("missing")).IsInvalid());
}

TEST_F(FileTest, Size) {
  ASSERT_TRUE(test::WriteTestFile(At("five"), "12345"));
  ASSERT_TRUE(test::WriteTestFile(At("empty"), ""));
  ASSERT_TRUE(test::MakeTestFolder(At("d")));
  EXPECT_EQ(File::GetSize(PathAt("five")), 5);
  EXPECT_EQ(File::GetSize(PathAt("empty")), 0);
  EXPECT_EQ(File::GetSize(PathAt("missing")), 0);
  // stat often reports a non-zero size for a folder, so the type has to be checked. A result of 0
  // can thus mean empty, missing or not a file.
  EXPECT_EQ(File::GetSize(PathAt("d")), 0);
}

// ---- Delete, copy, move

TEST_F(FileTest, DeleteRemovesFilesAndLinksButNotFolders) {
  ASSERT_TRUE(test::WriteTestFile(At("f"), "x"));
  ASSERT_TRUE(test::WriteTestFile(At("target"), "t"));
  ASSERT_TRUE(test::MakeTestFolder(At("d")));
  ASSERT_EQ(symlink(At("target").c_str(), At("link").c_str()), 0);
  EXPECT_TRUE(File::Delete(PathAt("f")));
  EXPECT_FALSE(ExistsOnDisk(At("f")));
  // The link itself goes and its target keeps its content.
  EXPECT_TRUE(File::Delete(PathAt("link")));
  EXPECT_FALSE(ExistsOnDisk(At("link")));
  EXPECT_EQ(test::ReadTestFile(At("target")), "t");
  // The C library's remove would delete an empty folder like this one, so folders need refusing on
  // purpose.
  EXPECT_FALSE(File::Delete(PathAt("d")));
  EXPECT_TRUE(ExistsOnDisk(At("d")));
  EXPECT_FALSE(File::Delete(PathAt("missing")));
  EXPECT_FALSE(File::Delete(String("")));
}

TEST_F(FileTest, CopyKeepsBytesModeAndTimes) {
  const std::string big(300000, 'z');  // more than one read buffer
  ASSERT_TRUE(test::WriteTestFile(At("src"), big));
  // 0640 is not what new files usually get, so the copy has to carry the mode over.
  ASSERT_EQ(chmod(At("src").c_str(), 0640), 0);
  const timespec times[2] = {{1277942400, 0}, {1277942400, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, At("src").c_str(), times, 0), 0);
  ASSERT_TRUE(test::MakeTestFolder(At("d")));

  ASSERT_TRUE(File::Copy(PathAt("src"), PathAt("d/copy")));
  EXPECT_EQ(test::ReadTestFile(At("d/copy")), big);
  EXPECT_EQ(ModeOf(At("d/copy")), 0640u);
  // Writing updates the modification time, so a copy has to set the times after its last write.
  EXPECT_DOUBLE_EQ(File::GetModificationDate(PathAt("d/copy")).Seconds(), 299635200.0);
  EXPECT_EQ(test::ReadTestFile(At("src")), big);
}

TEST_F(FileTest, CopyNeverReplaces) {
  ASSERT_TRUE(test::WriteTestFile(At("src"), "new"));
  ASSERT_TRUE(test::WriteTestFile(At("dst"), "old"));
  ASSERT_TRUE(test::WriteTestFile(At("victim"), "secret"));
  ASSERT_EQ(symlink(At("victim").c_str(), At("planted").c_str()), 0);

  EXPECT_FALSE(File::Copy(PathAt("src"), PathAt("dst")));
  EXPECT_EQ(test::ReadTestFile(At("dst")), "old");
  // The destination is a link to an existing file. Writing through it would change that file, so
  // the name counts as taken.
  EXPECT_FALSE(File::Copy(PathAt("src"), PathAt("planted")));
  EXPECT_EQ(test::ReadTestFile(At("victim")), "secret");
}

TEST_F(FileTest, CopyFailsByStructure) {
  ASSERT_TRUE(test::WriteTestFile(At("src"), "s"));
  ASSERT_TRUE(test::MakeTestFolder(At("d")));
  struct Case {
    const char* source;
    const char* destination;
  };
  const Case cases[] = {
      {"src", "missing/copy"},  // no parent folder
      {"src", "src/copy"},      // the parent is a file
      {"d", "copyOfFolder"},    // the source is a folder
      {"missing", "copy"},      // no source
      {"src", "d"},             // the destination is a folder
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(File::Copy(PathAt(c.source), PathAt(c.destination))) << c.source << " -> " << c.destination;
  }
  // A copy that fails must not leave an empty or partial destination behind.
  EXPECT_FALSE(ExistsOnDisk(At("copyOfFolder")));
  EXPECT_FALSE(ExistsOnDisk(At("copy")));
  EXPECT_FALSE(File::Copy(String(""), PathAt("x")));
  EXPECT_FALSE(File::Copy(PathAt("src"), String("")));
}

TEST_F(FileTest, MoveLeavesBothWhenTheCopyFails) {
  ASSERT_TRUE(test::WriteTestFile(At("a"), "a"));
  ASSERT_TRUE(test::WriteTestFile(At("b"), "b"));
  // POSIX rename would silently replace b. Move must refuse instead, and must not remove the
  // source unless the destination was made.
  EXPECT_FALSE(File::Move(PathAt("a"), PathAt("b")));
  EXPECT_EQ(test::ReadTestFile(At("a")), "a");
  EXPECT_EQ(test::ReadTestFile(At("b")), "b");
  EXPECT_TRUE(File::Move(PathAt("a"), PathAt("c")));
  EXPECT_FALSE(ExistsOnDisk(At("a")));
  EXPECT_EQ(test::ReadTestFile(At("c")), "a");
}

}  // namespace
