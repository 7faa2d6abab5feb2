/*
 * Checks the session log through its public handle and the bytes it leaves on disk. A fixed
 * virtual clock makes times and session numbers predictable, so most tests open a log, write to it
 * and compare whole files. Output is buffered, so a test must flush, or pass the flush threshold,
 * before it reads. The same few rules meet throughout: a session takes the first free number, a
 * line limit starts the next file, and a file limit deletes the lowest numbers first.
 */
#include "platform/system/LogFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Guid.h"
#include "platform/system/Folder.h"
#include "platform/system/Version.h"
#include "port/clock/Clock.h"
#include "port/host/Identity.h"
#include "tests/support/TempRoots.h"

namespace {

using Ryx::LogArg;
using Ryx::LogFile;
using Ryx::String;

// 2012-08-30T14:03:27.125 UTC; session number 368028207.
constexpr double kStart = 368028207.125;
// The clock stands still during a test, so every stamped line carries this same text, which is
// kStart to the millisecond.
const std::string kTime = "[2012-08-30T14:03:27.125]";
const std::string kBom = "\xEF\xBB\xBF";
// Component, product and company in lower case, with spaces turned into underscores. A file name
// is this prefix, the session number and ".log".
const std::string kAppPattern = "setup.tovel_connect_setup.tovel_systems.";

using test::Utf8;

String Text(const std::string& text) {
  return String::FromUtf8(text.c_str(), static_cast<int>(text.size()));
}

// The length is passed explicitly, so the comparison covers exactly the array's bytes and needs no
// terminator.
std::string Bytes(const Ryx::ByteArray& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.ConstData()),
                     static_cast<size_t>(bytes.Length()));
}

// The three lines that open a session. Each one counts towards the roll-over and flush limits,
// which is why the tests below start their sums at three. The tag is a parameter because the
// header takes the log's own level.
std::string Header(const std::string& tag = "[Info]    : ") {
  return kTime + tag + "New 'Tovel Systems:Tovel Connect Setup:setup' logging session started.\n" +
         kTime + tag + "Operating system: Mac OS X 10.8.5.\n" +
         kTime + tag + "Ryx version: 0.7.12304.0.\n";
}

// Uses lstat so that a link reports its own mode and not its target's. The mask drops the file
// type bits but keeps the special bits next to the permissions. A missing path gives 0, which
// matches none of the expected modes.
unsigned ModeOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// True for a dangling link as well, since lstat looks at the link itself.
bool IsThere(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// Fresh roots, a fixed virtual clock, and a logs folder of our own.
class LogFileTest : public test::TempRootsTest {
 protected:
  LogFileTest() : clock(kStart), scoped(clock) {}
  // The identity overrides outlive a single test, so they are dropped here. A destructor also runs
  // when an assertion has ended the test early.
  ~LogFileTest() override {
    host::SetEffectiveUserId(std::nullopt);
    host::SetEffectiveGroupId(std::nullopt);
  }

  std::string Folder() const { return roots.Root() + "/logs"; }
  std::string FileOf(uint64_t number) const {
    return Folder() + "/" + kAppPattern + std::to_string(number) + ".log";
  }
  // A limit of 0 asks for the default, and -1 switches that limit off. Level 2 produces the [Info]
  // tag.
  LogFile OpenApp(int level = 2, int single = 0, int total = 0) {
    return LogFile::Open(Text(Folder()), "Tovel Systems", "Tovel Connect Setup", "setup", level,
                         single, total);
  }
  // The file as it is on disk once the log's buffer is written.
  static std::string Contents(LogFile& log) {
    // Without the flush the last lines could still sit in the buffer. The path is asked for now
    // because it changes with a roll-over, so this reads the current file only.
    log.Flush();
    return test::ReadTestFile(Utf8(log.GetPath()));
  }

  // The clock must stay declared before the scope object that is built from it: members are
  // constructed in this order and destroyed in reverse.
  host::VirtualClock clock;
  host::ScopedClock scoped;
};

// ---- Names and folders

TEST(LogNames, PatternAndFolderRules) {
  struct Case {
    const char* company;
    const char* product;
    const char* component;
    const char* pattern;
    const char* companyFolder;
    const char* productFolder;
  };
  const Case cases[] = {
      {"ACME Inc.", "My App", "Set Up-1", "set_up_1.my_app.acme_inc_.*.log", "ACME Inc.", "My App"},
      {"Tovel Systems", "Tovel Connect Setup", "setup",
       "setup.tovel_connect_setup.tovel_systems.*.log", "Tovel Systems", "Tovel Connect Setup"},
      // Non-ASCII units, a surrogate pair (one "_"), a slash and a tab.
      {"Caf\xC3\xA9", "a\xF0\x9F\x98\x80" "b", "x/y\tz", "x_y_z.a_b.caf_.*.log", "Caf_", "a_b"},
      {"Under_Score", "V2.0", "UPPER", "upper.v2_0.under_score.*.log", "Under_Score", "V2.0"},
  };
  // For "ACME Inc.", "My App" and "Set Up-1", the pattern reverses the order and gives
  // "set_up_1.my_app.acme_inc_.*.log", with the star where the session number goes. Folder names
  // are milder: "ACME Inc." keeps its case, space and dot, and only the non-ASCII characters in
  // the table become underscores.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(Utf8(LogFile::MakeNamePattern(Text(c.company), Text(c.product), Text(c.component))),
              c.pattern);
    EXPECT_EQ(Utf8(LogFile::ToFolderName(Text(c.company))), c.companyFolder);
    EXPECT_EQ(Utf8(LogFile::ToFolderName(Text(c.product))), c.productFolder);
  }
}

TEST_F(LogFileTest, CreateAsRootUsesTheMachineLogsFolder) {
  // Root by the identity seam, whoever runs the tests.
  host::SetEffectiveUserId(0);
  host::SetEffectiveGroupId(0);
  LogFile log = LogFile::Create("Tovel Systems", "Tovel Connect Setup", "setup", 2, 0, 0);
  ASSERT_FALSE(log.IsNull());
  const std::string folder = roots.Root() + "/var/log/Tovel Systems/Tovel Connect Setup";
  // The session number is the whole seconds of kStart, with the fraction .125 dropped.
  EXPECT_EQ(Utf8(log.GetPath()), folder + "/" + kAppPattern + "368028207.log");
  EXPECT_EQ(ModeOf(roots.Root() + "/var/log/Tovel Systems"), 0700u);
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(Utf8(log.GetPath())), 0600u);
}

TEST_F(LogFileTest, CreateAsUserUsesTheStateFolderOfTheHome) {
  host::SetEffectiveUserId(1000);
  host::SetEffectiveGroupId(1000);
  LogFile log = LogFile::Create("ACME Inc.", "My App", "Set Up-1", 2, 0, 0);
  ASSERT_FALSE(log.IsNull());
  // The folders keep the names as given, while the file name uses the reduced form. That is why
  // "ACME Inc." and "acme_inc_" both appear in one path.
  EXPECT_EQ(Utf8(log.GetPath()),
            roots.Home() + "/.local/state/ACME Inc./My App/set_up_1.my_app.acme_inc_.368028207.log");
  EXPECT_EQ(ModeOf(roots.Home() + "/.local/state/ACME Inc./My App"), 0700u);
}

TEST_F(LogFileTest, EmptyNamesOrAnUnusableFolderGiveTheNullHandle) {
  EXPECT_TRUE(LogFile::Create("", "p", "c", 2, 0, 0).IsNull());
  EXPECT_TRUE(LogFile::Create("c", "", "c", 2, 0, 0).IsNull());
  EXPECT_TRUE(LogFile::Create("c", "p", "", 2, 0, 0).IsNull());
  EXPECT_TRUE(LogFile::Open(Text(Folder()), "c", "p", "", 2, 0, 0).IsNull());
  // The folder's parent is a regular file.
  ASSERT_TRUE(test::WriteTestFile(roots.Root() + "/plain", "x"));
  EXPECT_TRUE(LogFile::Open(Text(roots.Root() + "/plain/logs"), "c", "p", "a", 2, 0, 0).IsNull());
}

TEST(LogNull, EveryOperationIsNeutral) {
  LogFile log;
  EXPECT_TRUE(log.IsNull());
  EXPECT_EQ(log.GetLevel(), 0);
  EXPECT_TRUE(log.GetPath().IsEmpty());
  // Starting from 7 proves that a null handle writes zeros to the outputs and doesn't just leave
  // them alone.
  int single = 7;
  int total = 7;
  log.GetLimits(single, total);
  EXPECT_EQ(single, 0);
  EXPECT_EQ(total, 0);
  EXPECT_EQ(log.GetFlushLines(), -1);
  // Setters on a null handle have no effect, so the level read at the end is still 0 and not 3.
  log.SetLevel(3);
  log.SetLimits(5, 5);
  log.Write(0, "nothing %1", 1);
  log.WriteRaw(0, "nothing");
  log.Flush();
  EXPECT_EQ(log.GetLevel(), 0);
}

// ---- Session header and lines

TEST_F(LogFileTest, SessionStartsWithTheMarkAndTheHeader) {
  LogFile log = OpenApp();
  ASSERT_FALSE(log.IsNull());
  EXPECT_EQ(Contents(log), kBom + Header());
}

TEST_F(LogFileTest, HeaderIsWrittenAtTheLogsOwnLevel) {
  // At level 0 an [Info] line would be filtered out. The header is tagged with the log's own
  // level, so it appears even in the quietest log.
  LogFile log = OpenApp(0);
  ASSERT_FALSE(log.IsNull());
  EXPECT_EQ(Contents(log), kBom + Header("[Error]   : "));
}

// A line is written when its level is not above the log's level, so level 2 is dropped once the
// log is at 1. Raw lines obey the same filter but get no time or tag, and their "%1" stays as it
// is. The notice about the level change is tagged with the new level, here [Warning].
TEST_F(LogFileTest, LinesCarryTimeAndTagAndAreFilteredByLevel) {
  LogFile log = OpenApp(3);
  log.Write(0, "e");
  log.Write(1, "w %1", 1);
  log.Write(2, "i %1 %2", "a", String("b"));
  log.Write(3, "v");
  log.WriteRaw(3, "raw %1 text");
  log.SetLevel(1);
  log.Write(2, "dropped");
  log.WriteRaw(2, "dropped");
  log.Write(1, "kept");
  EXPECT_EQ(Contents(log), kBom + Header("[Verbose] : ") +
                               kTime + "[Error]   : e\n" +
                               kTime + "[Warning] : w 1\n" +
                               kTime + "[Info]    : i a b\n" +
                               kTime + "[Verbose] : v\n" +
                               "raw %1 text\n" +
                               kTime + "[Warning] : Logging level changed.\n" +
                               kTime + "[Warning] : kept\n");
}

TEST_F(LogFileTest, SetLevelAnnouncesOnlyAChange) {
  LogFile log = OpenApp(2);
  const std::string before = Contents(log);
  log.SetLevel(2);
  EXPECT_EQ(Contents(log), before);
  log.SetLevel(0);
  EXPECT_EQ(log.GetLevel(), 0);
  EXPECT_EQ(Contents(log), before + kTime + "[Error]   : Logging level changed.\n");
}

TEST_F(LogFileTest, CopiesShareOneRecord) {
  LogFile first = OpenApp(2);
  LogFile second;
  second = first;
  LogFile third(second);
  second.SetLevel(3);
  EXPECT_EQ(first.GetLevel(), 3);
  EXPECT_EQ(Utf8(third.GetPath()), Utf8(first.GetPath()));
  // Gives up one of three handles. The record has to survive as long as another handle holds it,
  // so the third can still write.
  first = LogFile();
  third.Write(2, "still open");
  EXPECT_NE(Contents(third).find("still open\n"), std::string::npos);
}

// ---- Expansion and arguments

TEST(LogExpand, PlaceholderTable) {
  const LogArg ok("ok");
  const LogArg empty;
  const LogArg highByte("\xC3");
  const LogArg x("x");
  struct Case {
    const char* format;
    std::vector<const LogArg*> arguments;
    std::string expected;
  };
  // In the first case "%%" becomes "%", "%1" becomes "ok", the unknown "%x" vanishes with its
  // letter, and the lone "%" at the end is dropped, which leaves "a%bokcd". The same rule turns
  // "50% done" into "50done", because "% " counts as an unknown placeholder. A number without an
  // argument expands to nothing. Non-ASCII bytes are removed from the format but kept when they
  // come from an argument.
  const std::vector<Case> cases = {
      {"a%%b%1c%xd%", {&ok}, "a%bokcd"},
      {"[%3]", {&ok, &ok}, "[]"},
      {"[%1]", {&empty}, "[]"},
      {"caf\xC3\xA9!", {}, "caf!"},
      {"<%1>", {&highByte}, "<\xC3>"},
      {"%0|%1", {&ok}, "|ok"},
      {"50% done %1", {&x}, "50done x"},
      {"50%% done %1", {}, "50% done "},
      {"%2%1%2", {&ok, &x}, "xokx"},
      {"%", {}, ""},
      {"", {&ok}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(Bytes(LogFile::ExpandMessage(c.format, c.arguments.data(),
                                           static_cast<int>(c.arguments.size()))),
              c.expected);
  }
  // Nine is the highest single digit. Using the arguments in reverse shows that each digit selects
  // by position and not by order of appearance.
  const LogArg nine[9] = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  const LogArg* pointers[9];
  for (int i = 0; i < 9; ++i) pointers[i] = &nine[i];
  EXPECT_EQ(Bytes(LogFile::ExpandMessage("%9%8%7%6%5%4%3%2%1", pointers, 9)), "987654321");
}

TEST(LogArgs, TextOfEachKind) {
  const uint8_t raw[] = {0x0A, 0x1B, 0xFF};
  const uint8_t guidBytes[16] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                                 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  struct Case {
    LogArg argument;
    std::string expected;
  };
  // Plain C strings pass through byte for byte, even where they are not valid UTF-8, while byte
  // arrays become upper-case hex pairs with spaces between them. INT_MIN is included because its
  // positive counterpart does not fit in an int.
  const Case cases[] = {
      {String::FromUtf8("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9"},
      {"bytes \xFF as they are", "bytes \xFF as they are"},
      {Ryx::ByteArray(raw, 3), "0A 1B FF"},
      {Ryx::ByteArray(raw, 1), "0A"},
      {0, "0"},
      {-42, "-42"},
      {INT_MIN, "-2147483648"},
      {Ryx::Guid(guidBytes), "{12345678-9ABC-DEF0-0123-456789ABCDEF}"},
      {Ryx::Version(1, 2, 3, 4), "1.2.3.4"},
      {Ryx::DateTime(kStart), "2012-08-30 14:03:27.125"},
      {String(), ""},
      {Ryx::ByteArray(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(Bytes(c.argument.Bytes()), c.expected);
    // Text that is not empty must be marked read-only; empty arguments are exempt from that check.
    EXPECT_TRUE(c.argument.IsEmpty() || c.argument.Bytes().IsReadOnly());
  }
}

// ---- Session numbers and safe creation

TEST_F(LogFileTest, TwoSessionsInOneSecondGetConsecutiveNumbers) {
  LogFile first = OpenApp();
  // The clock has not moved, so the second session starts from the same number, finds that file
  // taken and goes one up.
  LogFile second = OpenApp();
  EXPECT_EQ(Utf8(first.GetPath()), FileOf(368028207));
  EXPECT_EQ(Utf8(second.GetPath()), FileOf(368028208));
}

TEST_F(LogFileTest, PlantedFileOrSymlinkIsNeverOpened) {
  ASSERT_TRUE(test::MakeTestFolder(Folder()));
  ASSERT_TRUE(test::WriteTestFile(FileOf(368028207), "planted"));
  const std::string victim = roots.Root() + "/victim";
  ASSERT_TRUE(test::WriteTestFile(victim, "precious"));
  ASSERT_EQ(symlink(victim.c_str(), FileOf(368028208).c_str()), 0);
  // A dangling link must not be created through either.
  const std::string missing = roots.Root() + "/created-through-link";
  ASSERT_EQ(symlink(missing.c_str(), FileOf(368028209).c_str()), 0);

  LogFile log = OpenApp(2, 0, -1);
  ASSERT_FALSE(log.IsNull());
  // A regular file, a link to a file and a dangling link occupy the first three numbers, so the
  // log has to end up on the fourth. Any existing name counts as taken, whatever it points to.
  EXPECT_EQ(Utf8(log.GetPath()), FileOf(368028210));
  EXPECT_EQ(test::ReadTestFile(FileOf(368028207)), "planted");
  EXPECT_EQ(test::ReadTestFile(victim), "precious");
  EXPECT_FALSE(IsThere(missing));
}

// ---- Roll-over

TEST_F(LogFileTest, RollsOverAfterTheLimitPlusOneLines) {
  LogFile log = OpenApp(2, 3, -1);
  const std::string first = FileOf(368028207);
  const std::string second = FileOf(368028208);
  const std::string third = FileOf(368028209);
  // The header holds three counted lines; the fourth line rolls over.
  log.Write(2, "four");
  EXPECT_EQ(Utf8(log.GetPath()), second);
  // The new file starts with a continuation line that takes up one place in the count. With it,
  // "five", "six" and "seven" make four, one more than the limit of 3, and the raw line triggers
  // the next move.
  log.Write(2, "five");
  log.Write(2, "six");
  log.WriteRaw(2, "seven");
  EXPECT_EQ(Utf8(log.GetPath()), third);
  log.Write(2, "eight");
  log.Flush();

  // The final flush reaches only the current file. The two earlier ones are complete because a
  // roll-over writes out the old buffer before leaving it. Each file names its neighbour, so a
  // session can be followed in both directions.
  EXPECT_EQ(test::ReadTestFile(first), kBom + Header() + kTime + "[Info]    : four\n" +
                                           "\nSingle log limit reached...moving to " + second +
                                           "\n");
  EXPECT_EQ(test::ReadTestFile(second), kBom + "... continuing log from " + first + "\n\n" +
                                            kTime + "[Info]    : five\n" + kTime +
                                            "[Info]    : six\n" + "seven\n" +
                                            "\nSingle log limit reached...moving to " + third +
                                            "\n");
  EXPECT_EQ(test::ReadTestFile(third), kBom + "... continuing log from " + second + "\n\n" +
                                           kTime + "[Info]    : eight\n");
  EXPECT_EQ(ModeOf(third), 0600u);
}

TEST_F(LogFileTest, RollOverSkipsAPlantedLink) {
  LogFile log = OpenApp(2, 3, -1);
  const std::string victim = roots.Root() + "/victim";
  ASSERT_TRUE(test::WriteTestFile(victim, "precious"));
  ASSERT_EQ(symlink(victim.c_str(), FileOf(368028208).c_str()), 0);
  log.Write(2, "four");
  // The link holds the next number, so the roll-over skips it just as opening does, and the link's
  // target keeps its content.
  EXPECT_EQ(Utf8(log.GetPath()), FileOf(368028209));
  EXPECT_EQ(test::ReadTestFile(victim), "precious");
}

TEST_F(LogFileTest, FailedRollOverKeepsWritingTheOldFile) {
  LogFile log = OpenApp(2, 3, -1);
  const std::string moved = roots.Root() + "/moved";
  // The open file goes with its folder; the log's folder is then gone.
  ASSERT_EQ(rename(Folder().c_str(), moved.c_str()), 0);
  // An open file stays writable after its folder is renamed, but no new file can be created under
  // the old path. The roll-over fails and the log goes on with the file it has.
  log.Write(2, "four");
  log.Write(2, "five");
  log.Write(2, "six");
  log.Write(2, "seven");  // limit reached again: a second attempt
  // The handle still reports the path it was opened with, although the file now lies in the moved
  // folder. The content is therefore read from there.
  EXPECT_EQ(Utf8(log.GetPath()), FileOf(368028207));
  log.Flush();
  const std::string failed = "\nSingle log limit reached...\n!!!!  Log could not be rolled over  !!!!\n";
  // The first attempt follows "four". The count then starts afresh, and the second attempt comes
  // after "seven", so the failure text appears twice and no line is lost.
  EXPECT_EQ(test::ReadTestFile(moved + "/" + kAppPattern + "368028207.log"),
            kBom + Header() + kTime + "[Info]    : four\n" + failed + kTime +
                "[Info]    : five\n" + kTime + "[Info]    : six\n" + kTime +
                "[Info]    : seven\n" + failed);
}

TEST_F(LogFileTest, NoSingleLimitNeverRollsOver) {
  LogFile log = OpenApp(2, -1, -1);
  for (int i = 0; i < 30; ++i) log.Write(2, "line %1", i);
  EXPECT_EQ(Utf8(log.GetPath()), FileOf(368028207));
  EXPECT_FALSE(IsThere(FileOf(368028208)));
}

// ---- Limits and purge

TEST_F(LogFileTest, LimitsDefaultsAndNoLimit) {
  LogFile log = OpenApp(2, 0, 0);
  int single = 0;
  int total = 0;
  log.GetLimits(single, total);
  EXPECT_EQ(single, 25000);
  EXPECT_EQ(total, 10);
  EXPECT_EQ(log.GetFlushLines(), 50);
  // The largest unsigned 32-bit value reads back as -1, the same value that other tests pass to
  // switch a limit off.
  log.SetLimits(0xFFFFFFFFu, 7);
  log.GetLimits(single, total);
  EXPECT_EQ(single, -1);
  EXPECT_EQ(total, 7);
}

class LogPurgeTest : public LogFileTest {
 protected:
  // Older sessions of the application, and files the purge must leave alone.
  void PlantSessions(uint64_t first, int count) {
    ASSERT_TRUE(test::MakeTestFolder(Folder()));
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(test::WriteTestFile(FileOf(first + static_cast<uint64_t>(i)), "old"));
    // These two differ from the session pattern, one in its component and the other in its
    // extension. They must be neither counted towards the limit nor deleted.
    ASSERT_TRUE(test::WriteTestFile(Folder() + "/other.tovel_connect_setup.tovel_systems.1.log", "x"));
    ASSERT_TRUE(test::WriteTestFile(Folder() + "/" + kAppPattern + "1.txt", "x"));
  }
};

TEST_F(LogPurgeTest, ElevenFilesWithLimitTenDeleteTheOldest) {
  // Ten sessions before this one; 99999999 is the oldest by number, the last by text.
  PlantSessions(368028198, 9);
  // Nine planted files, this one and the new log make eleven, one over the limit. Compared as
  // text, "9..." would sort after "3..." and the wrong file would go; compared as numbers,
  // 99999999 is the lowest.
  ASSERT_TRUE(test::WriteTestFile(FileOf(99999999), "oldest"));
  LogFile log = OpenApp(2, 0, 10);
  ASSERT_FALSE(log.IsNull());
  const std::string text = Contents(log);
  // The purge runs while the file is being opened, so its report stands between the byte order
  // mark and the session header.
  EXPECT_EQ(text, kBom + "\nTotal logging file limit reached, need to purge old log files...\n" +
                      "Purged an old log file: " + FileOf(99999999) + "\n\n" + Header());
  EXPECT_FALSE(IsThere(FileOf(99999999)));
  EXPECT_TRUE(IsThere(FileOf(368028198)));
  EXPECT_TRUE(IsThere(Folder() + "/other.tovel_connect_setup.tovel_systems.1.log"));
  EXPECT_TRUE(IsThere(Folder() + "/" + kAppPattern + "1.txt"));
}

TEST_F(LogPurgeTest, ExactlyTheLimitPurgesNothing) {
  PlantSessions(368028198, 9);
  // Nine old files and the new one make ten, which equals the limit. Only a higher count starts a
  // purge.
  LogFile log = OpenApp(2, 0, 10);
  EXPECT_EQ(Contents(log), kBom + Header());
}

TEST_F(LogPurgeTest, CurrentFileStopsThePurge) {
  // Newer numbers than ours (a clock set back): ours sorts first.
  PlantSessions(368028300, 3);
  LogFile log = OpenApp(2, 0, 2);
  // Four files against a limit of 2 means that two should go. The current file has the lowest
  // number, and the purge stops there without passing on to the newer ones, so all three planted
  // files remain.
  EXPECT_EQ(Contents(log), kBom +
                               "\nTotal logging file limit reached, need to purge old log files...\n" +
                               "Cannot purge our current log file.\n" +
                               "Could not purge enough logs to return to below total logging limit size.\n" +
                               "\n" + Header());
  EXPECT_TRUE(IsThere(FileOf(368028300)));
}

TEST_F(LogPurgeTest, OddNamesInTheFolderAreSortedSafely) {
  // "9" < "10" < "1a" < "9": no consistent order, which an introsort over
  // more than sixteen names may answer by reading past the list.
  ASSERT_TRUE(test::MakeTestFolder(Folder()));
  const char* parts[] = {"9", "10", "1a"};
  // Sixty names give twenty of each kind. As numbers 9 is below 10, but "1a" is no number, so it
  // is compared as text and lands after "10" and before "9". The test only asks that sorting and
  // purging finish; which files go is left open.
  for (int i = 0; i < 60; ++i) {
    const std::string name = std::string(kAppPattern) + parts[i % 3] + "." + std::to_string(i) + ".log";
    ASSERT_TRUE(test::WriteTestFile(Folder() + "/" + name, "odd"));
  }
  LogFile log = OpenApp(2, 0, 10);
  ASSERT_FALSE(log.IsNull());
  EXPECT_NE(Contents(log).find("Total logging file limit reached"), std::string::npos);
}

TEST_F(LogPurgeTest, NoTotalLimitNeverPurges) {
  // Twelve old files and the new one exceed even the default limit of ten, so -1 has to mean no
  // limit and not the default.
  PlantSessions(368028100, 12);
  LogFile log = OpenApp(2, 0, -1);
  EXPECT_EQ(Contents(log), kBom + Header());
  EXPECT_TRUE(IsThere(FileOf(368028100)));
}

TEST_F(LogPurgeTest, RollOverPurgesToo) {
  PlantSessions(368028100, 2);
  LogFile log = OpenApp(2, 3, 3);  // three files: two old ones and ours
  log.Write(2, "four");            // a fourth file: the oldest goes
  const std::string second = FileOf(368028208);
  EXPECT_EQ(Utf8(log.GetPath()), second);
  // The files numbered 100, 101, 207 and 208 at the end exceed the limit of 3 by one. The report
  // follows the continuation line, and there is no session header because the session is the same.
  // The line "four" went into the previous file.
  EXPECT_EQ(Contents(log), kBom + "... continuing log from " + FileOf(368028207) + "\n\n" +
                               "\nTotal logging file limit reached, need to purge old log files...\n" +
                               "Purged an old log file: " + FileOf(368028100) + "\n\n");
  EXPECT_FALSE(IsThere(FileOf(368028100)));
  EXPECT_TRUE(IsThere(FileOf(368028101)));
}

TEST(LogNames, CompareLogNamesTable) {
  struct Case {
    const char* first;
    const char* second;
    bool less;
  };
  // Names are split at the dots and compared part by part: as numbers when both parts are numbers,
  // otherwise as text. Thus "a.9.log" comes before "a.10.log", although "9" sorts after "1" as
  // text. 18446744073709551615 is the largest 64-bit number; one more no longer fits, so it is
  // compared as text and "1" sorts before "9". If all shared parts are equal, the shorter name
  // comes first. Equal names must give false both ways, as sorting requires.
  const Case cases[] = {
      {"a.9.log", "a.10.log", true},
      {"a.10.log", "a.9.log", false},
      {"a.b.log", "a.c.log", true},
      {"a.c.log", "a.b.log", false},
      {"a.log", "a.log.1", true},
      {"a.log.1", "a.log", false},
      {"/x/a.1.log", "/x/a.1.log", false},
      {"/x/a.1.log", "/y/a.1.log", false},  // same name, other folder: equal lists
      {"/y/a.1.log", "/x/a.1.log", false},
      {"a..log", "a.1.log", true},          // an empty part is 0
      {"a.0.log", "a..log", false},
      {"a.007.log", "a.7.log", false},      // equal numbers go on to the next part
      {"a.18446744073709551615.log", "a.9.log", false},
      {"a.18446744073709551616.log", "a.9.log", true},  // not a number: by text
      {"a.10.log", "a.x.log", true},
      {"B.log", "a.log", true},             // by UTF-16 unit
      {"/logs/setup.p.c.368028199.log", "/logs/setup.p.c.368028200.log", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " < " + c.second);
    EXPECT_EQ(LogFile::CompareLogNames(c.first, c.second), c.less);
  }
}

// ---- Flushing

TEST_F(LogFileTest, FlushesAfterEveryFiftyFirstLine) {
  LogFile log = OpenApp();
  const std::string path = Utf8(log.GetPath());
  // Three header lines are counted; 47 more stay in the buffer.
  for (int i = 0; i < 47; ++i) log.Write(2, "line %1", i);
  // Three header lines and 47 more make 50, which equals the threshold, so nothing has reached the
  // disk yet, not even the byte order mark. The next line exceeds it and writes everything.
  EXPECT_EQ(test::ReadTestFile(path), "");
  log.Write(2, "fifty-one");
  EXPECT_NE(test::ReadTestFile(path).find("fifty-one\n"), std::string::npos);

  // The count began again at the last flush. With a threshold of 2, "a" and "b" wait, and "c", the
  // third line, takes them along.
  log.SetFlushLines(2);
  EXPECT_EQ(log.GetFlushLines(), 2);
  log.Write(2, "a");
  log.Write(2, "b");
  EXPECT_EQ(test::ReadTestFile(path).find(": b\n"), std::string::npos);
  log.Write(2, "c");
  EXPECT_NE(test::ReadTestFile(path).find(": c\n"), std::string::npos);
}

TEST_F(LogFileTest, FlushEveryLineAppliesToEveryLog) {
  // The flag is never cleared, so it is set in a child process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // One log is opened before the flag is set and one after, to show that it reaches both.
    // Neither is flushed before its file is read.
    LogFile existing = OpenApp();
    LogFile::SetFlushEveryLine();
    existing.Write(2, "one");
    const bool first = test::ReadTestFile(Utf8(existing.GetPath())).find("one\n") != std::string::npos;
    LogFile later = OpenApp();
    const bool header = test::ReadTestFile(Utf8(later.GetPath())) == kBom + Header();
    // Leaves without running destructors, so the child does not clean up the temporary folders
    // that the parent still uses. The exit code is the only result the parent sees, and it must
    // also check that the child ended normally.
    _exit(first && header ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---- Threads

TEST_F(LogFileTest, ThreadsWriteWholeLinesAcrossRollOvers) {
  // The total limit is off because a purge would delete lines that are counted below. The first
  // file takes 38 worker lines after the header and each later one 40 after its continuation line,
  // so 400 lines spread over eleven files.
  LogFile log = OpenApp(2, 40, -1);
  constexpr int kThreads = 4;
  constexpr int kLines = 100;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread owns a copy of the handle, but the copies share one record, so the threads
    // compete for the same file. The lambda is mutable because it writes through its own copy.
    threads.emplace_back([log, t]() mutable {
      for (int i = 0; i < kLines; ++i) log.Write(2, "worker %1 line %2", t, i);
    });
  }
  for (std::thread& thread : threads) thread.join();
  log.Flush();

  std::set<std::string> seen;
  const Ryx::Array<String> files = Ryx::Folder::ListFiles(Text(Folder()));
  for (const String& file : files) {
    const std::string text = test::ReadTestFile(Utf8(file));
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      // A last piece without a newline runs to the end of the text. The step past "end" then
      // finishes the loop.
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      const size_t at = line.find("worker ");
      if (at != std::string::npos) {
        // Anything but time and tag before the worker text would mean that two threads' output had
        // mixed. The set refuses a line that was written twice, and its final size of 400 shows
        // that none was lost in a roll-over.
        EXPECT_EQ(line.substr(0, at), kTime + "[Info]    : ");
        EXPECT_TRUE(seen.insert(line.substr(at)).second) << line;
      }
      start = end + 1;
    }
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
  EXPECT_GE(files.Size(), 10);
}

}  // namespace
