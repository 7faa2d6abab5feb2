/*
 * Drives the application base class through whole runs and through single calls, inside a
 * temporary root that holds the user's home folder and the bundle. In a whole run, Execute parses
 * the command line, takes the single-instance lock, publishes the instance and calls the
 * runApplication callback, which is where tests look at the state that exists only during a run.
 * Tests of single calls build the bundle first and, where they need the log, start it with
 * InitializeLogging or PrepareWithoutRun. The published instance and the two keys are shared by
 * the whole process, so tests that change them put them back.
 */
#include "app/ApplicationBase.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ApplicationMain.h"
#include "platform/core/Guid.h"
#include "platform/networking/DaemonClient.h"
#include "platform/networking/DaemonProtocol.h"
#include "platform/system/Blowfish.h"
#include "platform/system/File.h"
#include "platform/system/InstanceLock.h"
#include "platform/system/System.h"
#include "platform/system/Task.h"
#include "port/cf/CFDate.h"
#include "port/cf/CFRunLoop.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

using test::HasLogLine;
using test::LogLines;
using test::TestApplication;
using test::Utf8;

class ApplicationTest : public ::testing::Test {
 protected:
  ApplicationTest() : app(roots.Root() + "/dist") {}

  // The bundle and the documentation lie side by side under dist, the folder given to the
  // application as its parent.
  std::string Bundle() const { return roots.Root() + "/dist/Setup.app"; }
  std::string Resources() const { return Bundle() + "/Contents/Resources"; }
  std::string Documentation() const { return roots.Root() + "/dist/Documentation"; }
  std::string AppFolder() const { return roots.Home() + "/.local/share/Tovel Systems/Tovel Connect Setup"; }

  // The user's languages, most wanted first, and locale.
  void WritePreferences(const std::vector<std::string>& languages, const std::string& locale) {
    // The order of the languages is kept, because the first is the most wanted. The texts go into
    // the XML unescaped, so callers must pass names without markup characters.
    std::string entries = "<key>AppleLanguages</key><array>";
    for (const std::string& language : languages) entries += "<string>" + language + "</string>";
    entries += "</array><key>AppleLocale</key><string>" + locale + "</string>";
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(test::WriteFileAt(roots.Home() + "/.config/.GlobalPreferences.plist",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" +
                                      entries + "</dict>\n</plist>\n"));
  }

  std::vector<std::string> Log() const { return LogLines(app.GetLog()); }

  // Declared before the application, whose constructor takes a path from it, and so also destroyed
  // after it.
  test::TempRoots roots;
  TestApplication app;
};

// ---- Command line

struct CommandLineCase {
  // One row: a command line and the state expected after parsing it. The listed lines must be in
  // the log, but others may be there too.
  const char* line;
  bool parsed;
  unsigned long lcid;  // of the requested locale; 0 for none
  bool update;
  int level;
  std::vector<std::string> lines;  // each logged once at least
};

TEST_F(ApplicationTest, CommandLines) {
  // Four rules are easy to miss. The switch takes the next word even if it begins with a dash, so
  // "-lcid -5" is a bad number and not an unknown switch. A bad number still parses, leaving no
  // locale; only a missing argument fails. Switches before the failure keep their effect, so
  // "-isupdate -lcid" still marks an update. Words without a prefix are reported one by one, which
  // gives "lcid 1036" two error lines.
  const CommandLineCase cases[] = {
      {"-LCID 1036", true, 1036, false, 2, {"[Info]    : Parsing command line: -LCID 1036"}},
      {"/lcid 1036", true, 1036, false, 2, {}},
      {"-lcid 1036", true, 1036, false, 2, {}},
      {"  -lcid\t1031   /IsUpdate ", true, 1031, true, 2,
       {"[Info]    : Running as update since command-line switch \"isupdate\" is present."}},
      {"-lcid abc", true, 0, false, 2, {}},
      {"-lcid -5", true, 0, false, 2, {}},
      {"-lcid", false, 0, false, 2, {"[Error]   : Command-line parameter \"-lcid\" is missing its argument."}},
      {"-isupdate -lcid", false, 0, true, 2, {}},
      {"lcid 1036", true, 0, false, 2,
       {"[Error]   : Ignoring command-line parameter \"lcid\" because it does not begin with \"-\" or \"/\".",
        "[Error]   : Ignoring command-line parameter \"1036\" because it does not begin with \"-\" or \"/\"."}},
      {"-Verbose", true, 0, false, 3,
       {"[Verbose] : Logging level changed.",
        "[Info]    : Enabling verbose logging since command-line switch \"verbose\" is present."}},
      {"-Help /x", true, 0, false, 2,
       {"[Info]    : Ignoring unknown command-line parameter \"Help\".",
        "[Info]    : Ignoring unknown command-line parameter \"x\"."}},
      {"", true, 0, false, 2, {"[Info]    : Parsing command line: "}},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.line);
    // A new application for each row, because the locale, the update flag and the log level would
    // otherwise carry over from the row before.
    TestApplication parser(roots.Root() + "/dist");
    parser.InitializeLogging();
    EXPECT_EQ(parser.ParseCommandLine(c.line), c.parsed);
    EXPECT_EQ(parser.GetLocale().Lcid(), c.lcid);
    EXPECT_EQ(parser.IsUpdate(), c.update);
    EXPECT_EQ(parser.GetLog().GetLevel(), c.level);
    const std::vector<std::string> lines = LogLines(parser.GetLog());
    for (const std::string& line : c.lines) EXPECT_TRUE(HasLogLine(lines, line)) << line;
    parser.ShutdownLogging();
  }
}

TEST_F(ApplicationTest, LcidArgumentNotANumberIsIgnoredSilently) {
  app.InitializeLogging();
  ASSERT_TRUE(app.ParseCommandLine("-lcid abc"));
  // The table above can only show that a line is present. This test goes through the whole log to
  // show that no error was written for the bad number.
  for (const std::string& line : Log()) EXPECT_EQ(line.find("[Error]"), std::string::npos) << line;
}

// ---- The run's results

TEST_F(ApplicationTest, MissingLcidArgumentEndsTheRunBeforeTheSingleInstanceTest) {
  ASSERT_TRUE(app.MakeBundle());
  Ryx::InstanceLock other(Ryx::Guid::Parse(ApplicationBase::kSingleInstanceGuid));
  // The lock is held by someone else on purpose. If the run got as far as testing it, the result
  // would be 1 with one activation, as in the next test.
  ASSERT_TRUE(other.TryLock());
  bool ran = false;
  // The comma operator sets the flag and then returns 0 as the loop's result.
  app.runApplication = [&] { return ran = true, 0; };
  // The failure code has its top bit set, so it is negative as an int. The cast lets it be
  // compared in its usual hexadecimal form.
  EXPECT_EQ(static_cast<uint32_t>(app.Execute("-isupdate -lcid")), 0x80004005u);
  EXPECT_FALSE(ran);
  EXPECT_EQ(app.Activations(), 0);
  other.Unlock();
}

TEST_F(ApplicationTest, AnotherInstanceIsActivatedAndTheRunEndsWithOne) {
  ASSERT_TRUE(app.MakeBundle());
  Ryx::InstanceLock other(Ryx::Guid::Parse(ApplicationBase::kSingleInstanceGuid));
  ASSERT_TRUE(other.TryLock());
  bool ran = false;
  app.runApplication = [&] { return ran = true, 0; };
  EXPECT_EQ(app.Execute(""), 1);
  EXPECT_FALSE(ran);
  // The refused run does not just end: it first asks the running instance to come forward, exactly
  // once.
  EXPECT_EQ(app.Activations(), 1);
  other.Unlock();
  // The first instance is still holding it; this one took nothing to release.
  Ryx::InstanceLock later(Ryx::Guid::Parse(ApplicationBase::kSingleInstanceGuid));
  EXPECT_TRUE(later.TryLock());
  later.Unlock();
}

TEST_F(ApplicationTest, TheRunHoldsTheLockAndPublishesItselfAroundTheEventLoop) {
  ASSERT_TRUE(app.MakeBundle());
  bool lockedMeanwhile = false;
  ApplicationBase* published = nullptr;
  std::string logPath;
  app.runApplication = [&] {
    // The probe is made in the same process, so the lock must refuse a second object there too and
    // not only another process.
    Ryx::InstanceLock probe(Ryx::Guid::Parse(ApplicationBase::kSingleInstanceGuid));
    lockedMeanwhile = !probe.TryLock();
    published = ApplicationBase::Instance();
    // The path is noted during the run because the log is gone once Execute returns, as checked
    // below. The file itself stays and is read afterwards.
    logPath = Utf8(app.GetLog().GetPath());
    return 7;
  };
  EXPECT_EQ(ApplicationBase::Instance(), nullptr);
  // The loop's own result is passed on unchanged; 7 is not a value that Execute returns for the
  // cases above.
  EXPECT_EQ(app.Execute(""), 7);
  EXPECT_TRUE(lockedMeanwhile);
  EXPECT_EQ(published, &app);
  EXPECT_EQ(ApplicationBase::Instance(), nullptr);
  EXPECT_TRUE(app.GetLog().IsNull());
  Ryx::InstanceLock after(Ryx::Guid::Parse(ApplicationBase::kSingleInstanceGuid));
  EXPECT_TRUE(after.TryLock());
  after.Unlock();
  // Both lists were created empty in the application folder.
  EXPECT_TRUE(Ryx::File::Exists((AppFolder() + "/com.tovelsystems.TovelConnectSetup.settings.plist").c_str()));
  EXPECT_TRUE(Ryx::File::Exists((AppFolder() + "/debug.plist").c_str()));
  // Logging to file is a verbose line; the log starts at Info.
  ASSERT_FALSE(logPath.empty());
  std::vector<std::string> lines;
  {
    std::istringstream in(test::ReadTestFile(logPath));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  EXPECT_TRUE(HasLogLine(lines, "[Info]    : Parsing command line: "));
  for (const std::string& line : lines) EXPECT_EQ(line.find("Logging to file"), std::string::npos);
}

TEST_F(ApplicationTest, ASecondProcessFindsTheFirstAndEndsWithOne) {
  ASSERT_TRUE(app.MakeBundle());
  // Stays -1 if the helper could not be run, so that case can't be mistaken for an exit code.
  int exitCode = -1;
  std::string output;
  app.runApplication = [&] {
    Ryx::Array<Ryx::String> arguments;
    // The helper gets this test's root and home folder. The lock lies in the user's folder, so
    // with another home it would find no first instance.
    arguments.Append(Ryx::String::FromUtf8(roots.Root().c_str()));
    arguments.Append(Ryx::String::FromUtf8(roots.Home().c_str()));
    Ryx::Io::Task second(INSTANCE_HELPER_PATH, arguments);
    if (second.Run() != 0) exitCode = second.GetExitCode();
    output = Utf8(second.GetStandardOutput());
    // Its message waits on this instance's socket for the main run loop.
    const double limit = cf::CFAbsoluteTimeGetCurrent() + 10.0;
    // The request is handled only while the run loop runs, so the loop is turned in steps of at
    // most 0.1 seconds. The limit of 10 seconds makes a lost message fail the test instead of
    // hanging it.
    while (app.ActivationRequests() == 0 && cf::CFAbsoluteTimeGetCurrent() < limit)
      cf::CFRunLoopRunInMode(cf::kCFRunLoopDefaultMode, 0.1, true);
    return 0;
  };
  EXPECT_EQ(app.Execute(""), 0);
  EXPECT_EQ(exitCode, 1);
  EXPECT_EQ(output, "activated\n");
  EXPECT_EQ(app.ActivationRequests(), 1);
}

// The lock and its socket lie in the user's private folder (so another
// user's instance has a lock of its own).
TEST_F(ApplicationTest, TheLockIsTheUsersOwnAndItsSocketOnlyTheUsers) {
  const Ryx::Guid guid = Ryx::Guid::Parse(ApplicationBase::kSingleInstanceGuid);
  Ryx::InstanceLock lock(guid);
  ASSERT_TRUE(lock.TryLock());
  int requests = 0;
  ASSERT_TRUE(lock.ListenForActivation([&] { ++requests; }));
  const std::string path = Utf8(Ryx::InstanceLock::LockPathFor(guid));
  const std::string socket = Utf8(Ryx::InstanceLock::SocketPathFor(guid));
  // The folder is cut from the lock's path at the last slash, so the substring checked next is the
  // slash and the file name.
  const std::string folder = path.substr(0, path.rfind('/'));
  EXPECT_EQ(path.substr(folder.size()), "/{720FB1FF-9101-4CFE-A7AE-E1421B05918A}.lock");
  EXPECT_EQ(socket, folder + "/{720FB1FF-9101-4CFE-A7AE-E1421B05918A}.socket");
  struct stat info {};
  // lstat does not follow a symbolic link, so the folder itself is examined and not something it
  // points to.
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  // The mask 07777 takes in the set-id and sticky bits as well, so exactly 0700 is required: the
  // user has full access and nobody else has any.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, geteuid());
  ASSERT_EQ(lstat(socket.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // A second holder of the same user is refused; anything but "activate" is ignored.
  Ryx::InstanceLock second(guid);
  EXPECT_FALSE(second.TryLock());
  // Listening needs the lock. An object that was refused can't take over the socket of the one
  // that holds it.
  EXPECT_FALSE(second.ListenForActivation([] {}));
  {
    // A bare client that sends another word than the expected one and hangs up. It connects before
    // the real activation, so if it were counted the total below would be 2.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // MSG_NOSIGNAL turns a closed connection into an error return; otherwise SIGPIPE would end the
    // whole test program.
    ASSERT_EQ(send(fd, "quit", 4, MSG_NOSIGNAL), 4);
    close(fd);
  }
  EXPECT_TRUE(Ryx::InstanceLock::SendActivation(guid));
  // At most 100 turns of 0.1 seconds, about 10 seconds in all, and the loop ends early once a
  // request has come in.
  for (int i = 0; i < 100 && requests == 0; ++i) cf::CFRunLoopRunInMode(cf::kCFRunLoopDefaultMode, 0.1, true);
  EXPECT_EQ(requests, 1);
  // Let go: the socket goes, nobody listens, and the next one may take it.
  lock.Unlock();
  // A failing lstat means the socket's file has been removed.
  EXPECT_NE(lstat(socket.c_str(), &info), 0);
  EXPECT_FALSE(Ryx::InstanceLock::SendActivation(guid));
  // The same object that was refused above can take the lock now; a refusal leaves it usable.
  EXPECT_TRUE(second.TryLock());
}

// A holder that dies holds nothing: the system lets go of its lock, and the
// next holder listens where the dead one's socket was left behind.
TEST_F(ApplicationTest, AKilledHoldersLockAndSocketAreTakenOver) {
  const Ryx::Guid guid = Ryx::Guid::Parse(ApplicationBase::kSingleInstanceGuid);
  // The pipe puts the two processes in order: the child writes one byte after it has the lock and
  // listens, and the parent waits for that byte before trying the lock itself.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child must not return into the test framework, so each way out is _exit, which skips the
  // parent's exit handlers and buffered output. Normally it just waits in pause() to be killed.
  if (child == 0) {
    Ryx::InstanceLock held(guid);
    // The condition covers both calls: 'y' is sent only if the lock was taken and the listening
    // began.
    const char answer = held.TryLock() && held.ListenForActivation([] {}) ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  // The parent closes its own writing end first. If the child died without answering, the read
  // then returns 0 and the test fails, where it would otherwise wait forever.
  close(ready[1]);
  char answer = 0;
  ASSERT_EQ(read(ready[0], &answer, 1), 1);
  close(ready[0]);
  ASSERT_EQ(answer, 'y');
  Ryx::InstanceLock next(guid);
  EXPECT_FALSE(next.TryLock());
  // SIGKILL can't be caught, so no destructor runs in the child and nothing tidies up its socket.
  kill(child, SIGKILL);
  int status = 0;
  // Waiting until the child is really gone matters: its lock is released when the process ends,
  // which may be later than the return of kill().
  ASSERT_EQ(waitpid(child, &status, 0), child);
  struct stat info {};
  // The dead holder's socket file is still there. The next holder must be able to listen in spite
  // of it, which the activation below proves.
  EXPECT_EQ(lstat(Utf8(Ryx::InstanceLock::SocketPathFor(guid)).c_str(), &info), 0);
  ASSERT_TRUE(next.TryLock());
  int requests = 0;
  ASSERT_TRUE(next.ListenForActivation([&] { ++requests; }));
  EXPECT_TRUE(Ryx::InstanceLock::SendActivation(guid));
  for (int i = 0; i < 100 && requests == 0; ++i) cf::CFRunLoopRunInMode(cf::kCFRunLoopDefaultMode, 0.1, true);
  EXPECT_EQ(requests, 1);
}

// ---- Language

TEST_F(ApplicationTest, AvailableLocalesComeFromNumberedFolders) {
  // Of these names only 1033, 1034 and 1036 become locales. Words, "0", "12", a negative number
  // and a number with a letter after it are passed over, and so is 1041, which is a file. The
  // result is in order although the folders are made in another one.
  ASSERT_TRUE(app.MakeBundle({"1036", "1034", "1033", "abc", "0", "12", "-1033", "1033x"}));
  ASSERT_TRUE(test::WriteTestFile(Resources() + "/lcid/1041", "a file, not a folder"));
  std::vector<std::string> identifiers;
  for (const Ryx::Locale& locale : app.GetAvailableLocales()) identifiers.push_back(Utf8(locale.Identifier()));
  EXPECT_EQ(identifiers, (std::vector<std::string>{"en_US", "es_ES", "fr_FR"}));
}

TEST_F(ApplicationTest, SpanishOfSpainLivesInFolder1034BothWays) {
  ASSERT_TRUE(app.MakeBundle({"1033", "1034"}));
  WritePreferences({"en-US"}, "en_US");
  // 3082 is Spanish of Spain with the modern sort, but its texts lie in folder 1034. The locale
  // stays es_ES while both the folder and the identifier reported by GetLcid become 1034.
  const Ryx::Locale spanish = app.ChooseUsableLocale(Ryx::Locale::FromLcid(3082));
  EXPECT_EQ(Utf8(spanish.Identifier()), "es_ES");
  EXPECT_EQ(Utf8(app.GetLocaleResourceFolder(spanish)), Resources() + "/lcid/1034");
  app.UseLocale(spanish);
  EXPECT_EQ(app.GetLcid(), 1034);
  // 1034 itself names the traditional sort, which no folder holds: the user's choice wins.
  EXPECT_EQ(Utf8(app.ChooseUsableLocale(Ryx::Locale::FromLcid(1034)).Identifier()), "en_US");
}

TEST_F(ApplicationTest, WithoutARequestTheUsersLanguageIsChosen) {
  ASSERT_TRUE(app.MakeBundle({"1031", "1033", "1036"}));
  WritePreferences({"fr-FR", "en-US"}, "fr_FR");
  // An empty locale means that nothing was requested. French is first among the user's languages
  // and has a folder, so it wins over English.
  EXPECT_EQ(Utf8(app.ChooseUsableLocale(Ryx::Locale()).Identifier()), "fr_FR");
}

TEST_F(ApplicationTest, NoFolderForTheUsersLanguageFallsBackToEnglish) {
  ASSERT_TRUE(app.MakeBundle({"1031", "1033"}));
  WritePreferences({"ja-JP"}, "ja_JP");
  // Both better choices fail here: the requested 1036 has no folder, nor has the user's Japanese.
  // English is then taken although folder 1031 comes first by number.
  EXPECT_EQ(Utf8(app.ChooseUsableLocale(Ryx::Locale::FromLcid(1036)).Identifier()), "en_US");
}

TEST_F(ApplicationTest, AFolderThatIsNoNumberDoesNotStopTheRun) {
  ASSERT_TRUE(app.MakeBundle({"Resources", "1033"}));
  WritePreferences({"en-US"}, "en_US");
  bool ran = false;
  app.runApplication = [&] { return ran = true, 0; };
  EXPECT_EQ(app.Execute(""), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(Utf8(app.GetLocale().Identifier()), "en_US");
}

// ---- Published properties

TEST_F(ApplicationTest, PublishedProperties) {
  ASSERT_TRUE(app.MakeBundle({"1033", "1037"}));
  // The white space around the model's name is removed, so the values below hold "KV540" alone.
  ASSERT_TRUE(test::WriteTestFile(Resources() + "/model.txt", " \tKV540\r\n"));
  ASSERT_TRUE(test::WriteTestFile(Bundle() + "/Contents/Info.plist",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                  "<key>CFBundleShortVersionString</key><string>2.1</string>"
                                  "<key>CFBundleVersion</key><string>3.4</string></dict></plist>\n"));
  app.UseLocale(Ryx::Locale::FromLcid(1033));
  app.PublishApplicationProperties();
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"OperatingSystem", "Mac OS X 10.8.5"},
      {"OperatingSystemBitness", "32"},
      {"Version", "2.1.3.4"},
      {"Flavor", "shp"},
      {"Title", "KV540"},
      {"EulaFile", "file:" + Documentation() + "/Legal/Eula/1033/eula.rtf"},
      {"ModelName", "KV540"},
      {"BrandedModelName", "Kestrun KV540"},
      {"IsUpdate", "false"},
      {"CustomerSupportUrl", std::string(TCS_CUSTOMER_SUPPORT_URL) + "KV540"},
      {"OSSupportUrl", TCS_OS_SUPPORT_URL},
      {"LayoutDirection", "LeftToRight"},
  };
  const std::vector<TestApplication::Binding> bindings = app.Bindings();
  // The sizes must agree before the loop, which uses one index for both lists. The order of
  // publishing is compared as well, so a new property has to be added at its right place.
  ASSERT_EQ(bindings.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(bindings[i].name, expected[i].first);
    EXPECT_EQ(bindings[i].value, expected[i].second) << expected[i].first;
  }
  EXPECT_TRUE(std::string(TCS_CUSTOMER_SUPPORT_URL).ends_with("/support/"));

  // 1037 is Hebrew, written from right to left. Publishing again after the change of locale must
  // replace the earlier direction.
  app.UseLocale(Ryx::Locale::FromLcid(1037));
  app.PublishApplicationProperties();
  EXPECT_EQ(app.BindingValue("LayoutDirection"), "RightToLeft");
}

TEST_F(ApplicationTest, ModelNameBytesOutsideAsciiAndAMissingFile) {
  ASSERT_TRUE(app.MakeBundle());
  EXPECT_TRUE(app.ReadModelName().IsEmpty());
  // The accented letter is two bytes in UTF-8, and each byte outside ASCII becomes a replacement
  // character of its own. That makes two of them, and shows that the file is read byte by byte
  // rather than decoded as UTF-8. The line end is removed.
  ASSERT_TRUE(test::WriteTestFile(Resources() + "/model.txt", std::string("KV\xC3\xA9\n", 5)));
  EXPECT_EQ(app.ReadModelName(), Ryx::String::FromUtf8("KV\xEF\xBF\xBD\xEF\xBF\xBD"));
}

// ---- Folders and files

TEST_F(ApplicationTest, Folders) {
  ASSERT_TRUE(app.MakeBundle({"1033", "1034"}));
  // With 3082 in use, every path that depends on the language goes through folder 1034. An empty
  // locale gives the folder above the languages, and 1036 gets a path although the bundle has no
  // such folder: paths are put together without looking at the disk.
  app.UseLocale(Ryx::Locale::FromLcid(3082));
  const std::vector<std::pair<Ryx::String, std::string>> paths = {
      {app.GetResourcesFolder(), Resources()},
      {app.GetLocaleRootFolder(), Resources() + "/lcid"},
      {app.GetLocaleResourceFolder(Ryx::Locale()), Resources() + "/lcid"},
      {app.GetLocaleResourceFolder(Ryx::Locale::FromLcid(1036)), Resources() + "/lcid/1036"},
      {app.GetLocalizedResourcePath("Strings.wxs"), Resources() + "/lcid/1034/Strings.wxs"},
      {app.GetImagesFolder(), Resources() + "/images"},
      {app.GetModelFile(), Resources() + "/model.txt"},
      {app.GetDocumentationFolder(), Documentation()},
      {app.GetFaqDocument(), Documentation() + "/Help/1034/FAQ.html"},
      {app.GetWirelessSoftwareDocument(), Documentation() + "/Help/1034/Disable3rdPartyWireless.pdf"},
      {app.GetLicenseAgreement(), Documentation() + "/Legal/Eula/1034/eula.rtf"},
      {app.GetAdditionalLicenseNotice(), Documentation() + "/Legal/license.notice.html"},
      {ApplicationBase::GetApplicationSupportFolder(), AppFolder()},
      {ApplicationBase::GetErrorReportsFolder(), AppFolder() + "/ErrorReports"},
      {ApplicationBase::GetSettingsFile(), AppFolder() + "/com.tovelsystems.TovelConnectSetup.settings.plist"},
      {ApplicationBase::GetDebugFile(), AppFolder() + "/debug.plist"},
  };
  for (const auto& [path, expected] : paths) EXPECT_EQ(Utf8(path), expected);
}

TEST_F(ApplicationTest, TheDefaultLocatorFindsResourcesBesideTheExecutable) {
  BundleLocator locator;
  const std::string executable = Utf8(locator.GetExecutablePath());
  ASSERT_FALSE(executable.empty());
  // Cuts two parts off the path by searching for the last slash and then for the one before it.
  // "/a/b/c" has them at 4 and 2, which leaves "/a", and the resources are expected in
  // "/a/Resources".
  const std::string contents = executable.substr(0, executable.rfind('/', executable.rfind('/') - 1));
  EXPECT_EQ(Utf8(locator.GetResourcesFolder()), contents + "/Resources");
}

// ---- Texts, documents and sites

TEST_F(ApplicationTest, ErrorTextsAreLookedUpByName) {
  app.strings["IDS_S_E_WRONG_ROUTER_PASSWORD"] = "The password is wrong.";
  // A code with a known name is looked up by that name. Others are looked up as "IDS_" and eight
  // hexadecimal digits in capitals, padded with zeros, so even 0 has a key. The cast is needed
  // because these codes are larger than a positive int32_t can hold.
  EXPECT_EQ(Utf8(app.GetErrorText(static_cast<int32_t>(0x82BF0113))), "The password is wrong.");
  app.GetErrorText(static_cast<int32_t>(0x82BF011A));
  app.GetErrorText(0);
  EXPECT_EQ(app.StringLookups(),
            (std::vector<std::string>{"IDS_S_E_WRONG_ROUTER_PASSWORD", "IDS_82BF011A", "IDS_00000000"}));
}

TEST_F(ApplicationTest, DocumentsOpenOnlyWhenTheyExist) {
  ASSERT_TRUE(app.MakeBundle());
  app.PrepareWithoutRun(Ryx::Locale::FromLcid(1033));
  // In this first round none of the documents exists. Each call must leave an error with the full
  // path in the log and open nothing.
  app.LaunchFaq("Reset");
  app.ShowAdditionalLicenseInfo();
  app.ShowDisable3rdPartyWirelessDocument();
  EXPECT_TRUE(app.OpenedUrls().empty());
  EXPECT_TRUE(app.OpenedFiles().empty());
  std::vector<std::string> lines = Log();
  EXPECT_TRUE(HasLogLine(lines, "[Error]   : FAQ document not found at " + Documentation() + "/Help/1033/FAQ.html"));
  EXPECT_TRUE(HasLogLine(lines, "[Error]   : Additional license document not found at " + Documentation() +
                                    "/Legal/license.notice.html"));
  EXPECT_TRUE(HasLogLine(lines, "[Error]   : Disable 3rd Party Wireless document not found at " + Documentation() +
                                    "/Help/1033/Disable3rdPartyWireless.pdf"));

  ASSERT_TRUE(test::WriteFileAt(Documentation() + "/Help/1033/FAQ.html", "faq"));
  ASSERT_TRUE(test::WriteFileAt(Documentation() + "/Help/1033/Disable3rdPartyWireless.pdf", "pdf"));
  ASSERT_TRUE(test::WriteFileAt(Documentation() + "/Legal/license.notice.html", "notice"));
  app.LaunchFaq("Reset");
  app.LaunchFaq("");
  app.ShowAdditionalLicenseInfo();
  app.ShowDisable3rdPartyWirelessDocument();
  const std::string faq = "file://" + Documentation() + "/Help/1033/FAQ.html";
  // The FAQ is opened as a URL because it carries a topic after "#", and the sign stays even when
  // the topic is empty. The other two documents are opened as plain files.
  EXPECT_EQ(app.OpenedUrls(), (std::vector<std::string>{faq + "#Reset", faq + "#"}));
  EXPECT_EQ(app.OpenedFiles(), (std::vector<std::string>{Documentation() + "/Legal/license.notice.html",
                                                          Documentation() + "/Help/1033/Disable3rdPartyWireless.pdf"}));
  lines = Log();
  EXPECT_TRUE(HasLogLine(lines, "[Error]   : Launching FAQ at " + faq + "#Reset with topic Reset"));
  app.ShutdownLogging();
}

TEST_F(ApplicationTest, SupportSitesCarryTheModelAndTheLanguage) {
  ASSERT_TRUE(app.MakeBundle());
  ASSERT_TRUE(test::WriteTestFile(Resources() + "/model.txt", "KV540"));
  app.UseLocale(Ryx::Locale::FromLcid(3082));
  app.VisitSupportSite();
  app.VisitOSSupportSite();
  // The language sent is 1034, not the 3082 that was asked for, as with the folders. The model is
  // part of the customer support address only.
  EXPECT_EQ(app.OpenedUrls(), (std::vector<std::string>{std::string(TCS_CUSTOMER_SUPPORT_URL) + "KV540?lcid=1034",
                                                         std::string(TCS_OS_SUPPORT_URL) + "/?lcid=1034"}));
}

// ---- The kit's log

TEST_F(ApplicationTest, KitLinesAreSplitAndFilteredByLevel) {
  app.InitializeLogging();
  // OnKitLog is static and is given no application, so it has to find one through the published
  // instance.
  ApplicationBase::ScopedInstance published(&app);
  // All three kinds of line end split the text, and empty pieces are dropped. This call therefore
  // gives four lines and nothing for the doubled line feed or the one at the end.
  ApplicationBase::OnKitLog(2, nullptr, "one\r\ntwo\rthree\n\nfour\r\n");
  ApplicationBase::OnKitLog(0, nullptr, "broken");
  ApplicationBase::OnKitLog(1, nullptr, "careful");
  ApplicationBase::OnKitLog(3, nullptr, "chatty");
  // At the starting level of 2 neither this nor the negative level is logged. A negative level is
  // thus not taken for an error, although it is lower than 0.
  ApplicationBase::OnKitLog(9, nullptr, "odd level");
  ApplicationBase::OnKitLog(-1, nullptr, "negative level");
  app.GetLog().SetLevel(3);
  // With the log at level 3 the line appears, marked as verbose. Levels above 3 are treated as 3.
  ApplicationBase::OnKitLog(7, nullptr, "now shown");
  std::vector<std::string> vask;
  // Picks the kit's lines out of the log and keeps what follows the first closing bracket, so the
  // varying start of a line is not compared.
  for (const std::string& line : Log())
    if (line.find("VASK: ") != std::string::npos) vask.push_back(line.substr(line.find("]") + 1));
  EXPECT_EQ(vask, (std::vector<std::string>{
                      "[Info]    : VASK: one", "[Info]    : VASK: two", "[Info]    : VASK: three",
                      "[Info]    : VASK: four", "[Error]   : VASK: broken", "[Warning] : VASK: careful",
                      "[Verbose] : VASK: now shown"}));
  app.ShutdownLogging();
}

// ---- Shutdown

TEST_F(ApplicationTest, ShutdownRunsOnce) {
  app.InitializeLogging();
  app.Shutdown();
  // The second call must do nothing: one termination and one log line are expected for the two.
  app.Shutdown();
  EXPECT_EQ(app.Terminations(), 1);
  EXPECT_EQ(test::CountLogLines(Log(), "[Info]    : Beginning shutdown..."), 1);
  app.ShutdownLogging();
}

// ---- Supported systems

TEST(SupportedSystems, ReleaseAndPatch) {
  struct Case {
    int release;
    int patch;
    bool supported;
  };
  // Each release has its own lowest patch: 5 needs 8, 6 needs 2, and from 7 on any will do. The
  // row 4.11 shows that a high patch does not make up for an older release, and 6.1 that the patch
  // is compared within its own release.
  const Case cases[] = {{5, 7, false}, {5, 8, true}, {5, 11, true}, {6, 1, false}, {6, 2, true},
                        {7, 0, true},  {8, 0, true}, {8, 5, true},  {4, 11, false}, {0, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(ApplicationBase::IsSupportedOsVersion(c.release, c.patch), c.supported) << c.release << "." << c.patch;
  // The simulated Mac (10.8.5 unless a test says otherwise) is supported.
  EXPECT_TRUE(ApplicationBase::IsSupportedOsVersion(Ryx::System::GetOsRelease(), Ryx::System::GetOsVersion().Patch()));
}

// ---- main's part

TEST(ApplicationMain, CommandLineJoinsTheArgumentsAfterTheProgram) {
  // The arguments are arrays because argv holds pointers to characters that may be changed, which
  // string literals do not allow.
  char program[] = "Setup";
  char lcid[] = "-lcid";
  char number[] = "1036";
  char spaced[] = "a b";
  char* argv[] = {program, lcid, number, spaced, nullptr};
  // The arguments are joined by single spaces without quoting, so "a b" can't be told from two
  // arguments afterwards. With the program's name alone the line is empty.
  EXPECT_EQ(Utf8(JoinCommandLine(4, argv)), "-lcid 1036 a b");
  EXPECT_EQ(Utf8(JoinCommandLine(1, argv)), "");
}

class ThrowingApplication : public TestApplication {
 public:
  using TestApplication::TestApplication;
  // Throws from the place where the event loop would run, when the instance has already been
  // published.
  int RunApplication() override { throw std::runtime_error("broken loop"); }
};

TEST_F(ApplicationTest, AnExceptionEndsTheRunWithTheFailureCode) {
  ASSERT_TRUE(app.MakeBundle());
  char program[] = "Setup";
  char* argv[] = {program, nullptr};
  const std::string parent = roots.Root() + "/dist";
  // Standard error is captured just around the run, because the exception's text is looked for
  // there.
  testing::internal::CaptureStderr();
  const int result =
      RunApplicationMain(1, argv, [&] { return std::make_unique<ThrowingApplication>(parent); });
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(static_cast<uint32_t>(result), 0x80004005u);
  EXPECT_NE(error.find("Exception: broken loop"), std::string::npos);
  // Leaving by an exception must withdraw the published instance too; otherwise later tests would
  // find a pointer to a destroyed object.
  EXPECT_EQ(ApplicationBase::Instance(), nullptr);
}

// ---- Files, the bundled defaults and the daemon client

TEST_F(ApplicationTest, ListFilesInFolderGivesFullPathsOfFilesOnly) {
  const std::string top = roots.Root() + "/tree";
  ASSERT_TRUE(test::WriteFileAt(top + "/a.txt", "a"));
  ASSERT_TRUE(test::WriteFileAt(top + "/sub/b.txt", "b"));
  ASSERT_TRUE(test::WriteFileAt(top + "/sub/deeper/c.txt", "c"));
  ASSERT_TRUE(test::MakeTestFolder(top + "/empty"));
  // The function promises no order, so the paths are sorted before they are compared.
  const auto sorted = [](const Ryx::Array<Ryx::String>& files) {
    std::vector<std::string> paths;
    for (const Ryx::String& file : files) paths.push_back(Utf8(file));
    std::sort(paths.begin(), paths.end());
    return paths;
  };
  EXPECT_EQ(sorted(ApplicationBase::ListFilesInFolder(roots.RootPath("tree"), false)),
            std::vector<std::string>{top + "/a.txt"});
  // Folders are never listed themselves: neither "sub" nor the empty folder appears, though both
  // are walked through.
  EXPECT_EQ(sorted(ApplicationBase::ListFilesInFolder(roots.RootPath("tree"), true)),
            (std::vector<std::string>{top + "/a.txt", top + "/sub/b.txt", top + "/sub/deeper/c.txt"}));
  // A missing folder gives an empty list, the same as a folder without files, so a caller can't
  // tell the two apart.
  EXPECT_TRUE(ApplicationBase::ListFilesInFolder(roots.RootPath("tree/missing"), true).IsEmpty());
  EXPECT_TRUE(ApplicationBase::ListFilesInFolder(roots.RootPath("tree/empty"), false).IsEmpty());
}

// The two keys belong to the process and not to the application object. They are cleared before
// and after each test so that no test sees the keys of another.
class BundledDefaultsTest : public ApplicationTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(app.MakeBundle());
    Clear();
  }
  void TearDown() override { Clear(); }
  static void Clear() {
    // An empty array is how a key is unset; the tests below ask IsEmpty() to find out.
    Ryx::Crypto::Blowfish::SetDefaultKey(Ryx::ByteArray());
    Ryx::Networking::SetDaemonClientKey(Ryx::ByteArray());
  }
  // The entries are put as they are into the plist's top dictionary, so a test can also write
  // entries of the wrong type.
  void WriteDefaults(const std::string& entries) {
    ASSERT_TRUE(test::WriteFileAt(Resources() + "/defaults.plist",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" +
                                      entries + "</dict>\n</plist>\n"));
  }
};

// "0123456789abcdef" and the 56 bytes 0x00 .. 0x37, in Base64.
constexpr const char* kBlowfishEntry = "<key>BlowfishDefaultKey</key><data>MDEyMzQ1Njc4OWFiY2RlZg==</data>\n";
constexpr const char* kClientKeyEntry =
    "<key>DaemonClientKey</key><data>AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc=</data>\n";

TEST_F(BundledDefaultsTest, BothKeysAreInstalledAndOnlyTheirNamesLogged) {
  WriteDefaults(std::string(kBlowfishEntry) + kClientKeyEntry + "<key>Other</key><string>x</string>\n");
  app.PrepareWithoutRun();
  app.InstallBundledDefaults();
  EXPECT_EQ(Ryx::Crypto::Blowfish::GetDefaultKey(), Ryx::ByteArray("0123456789abcdef", 16));
  const Ryx::ByteArray client = Ryx::Networking::GetDaemonClientKey();
  ASSERT_EQ(client.Length(), 56);
  // Byte i of this key has the value i, so a shifted, cut or reordered key shows at its first
  // wrong position.
  for (int i = 0; i < 56; ++i) EXPECT_EQ(client.ConstData()[i], i);
  const std::vector<std::string> lines = Log();
  EXPECT_TRUE(HasLogLine(lines, "[Info]    : Installed the key \"BlowfishDefaultKey\" of the bundled defaults."));
  EXPECT_TRUE(HasLogLine(lines, "[Info]    : Installed the key \"DaemonClientKey\" of the bundled defaults."));
  // The keys must not reach the log in any form: as text, as the Base64 of the file, or as a dump
  // of bytes in hexadecimal.
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("0123456789abcdef"), std::string::npos) << line;
    EXPECT_EQ(line.find("MDEyMzQ1"), std::string::npos) << line;
    EXPECT_EQ(line.find("00 01 02 03"), std::string::npos) << line;
  }
}

TEST_F(BundledDefaultsTest, AMissingOrWrongEntryLeavesItsKeyUnset) {
  struct Case {
    const char* what;
    std::string entries;
    bool blowfish, client;
  };
  // The two keys are independent: each is installed even when the other is missing. An entry must
  // be of the data type and not empty, so strings and empty data count the same as no entry.
  const Case cases[] = {
      {"no file", "", false, false},
      {"no client key", kBlowfishEntry, true, false},
      {"no cipher key", kClientKeyEntry, false, true},
      {"keys as strings", "<key>BlowfishDefaultKey</key><string>0123456789abcdef</string>\n"
                          "<key>DaemonClientKey</key><string>k</string>\n", false, false},
      {"empty data", "<key>BlowfishDefaultKey</key><data></data>\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.entries.empty()) {
      // The result is not looked at, since there may be no file to remove.
      std::remove((Resources() + "/defaults.plist").c_str());
    } else {
      WriteDefaults(c.entries);
    }
    // What an earlier start-up left is not kept.
    Ryx::Crypto::Blowfish::SetDefaultKey(Ryx::ByteArray("stale key", 9));
    Ryx::Networking::SetDaemonClientKey(Ryx::ByteArray("stale key", 9));
    // A new application for each row has a log of its own, so the lines checked below can't come
    // from an earlier row.
    TestApplication fresh(roots.Root() + "/dist");
    fresh.PrepareWithoutRun();
    fresh.InstallBundledDefaults();
    EXPECT_EQ(!Ryx::Crypto::Blowfish::GetDefaultKey().IsEmpty(), c.blowfish);
    EXPECT_EQ(!Ryx::Networking::GetDaemonClientKey().IsEmpty(), c.client);
    const std::vector<std::string> lines = LogLines(fresh.GetLog());
    const std::string missing = "[Error]   : The bundled defaults \"" + Resources() + "/defaults.plist\" hold no data ";
    // The comparison works both ways: the error must be there when the key is unset and must be
    // absent when it was installed.
    EXPECT_EQ(HasLogLine(lines, missing + "\"BlowfishDefaultKey\"; that key stays unset."), !c.blowfish);
    EXPECT_EQ(HasLogLine(lines, missing + "\"DaemonClientKey\"; that key stays unset."), !c.client);
  }
}

TEST_F(BundledDefaultsTest, TheShippedDefaultsHoldBothKeysAndTheRunInstallsThemFirst) {
  // This is the product's own file, copied into the test's bundle. An entry lost from it fails
  // here and not only in the finished product.
  ASSERT_TRUE(test::WriteFileAt(Resources() + "/defaults.plist", test::ReadTestFile(TCS_DEFAULTS_PLIST)));
  int cipherKey = 0, clientKey = 0;
  app.runApplication = [&] {
    // The lengths are read inside the run, which shows that the keys are in place before the event
    // loop starts.
    cipherKey = Ryx::Crypto::Blowfish::GetDefaultKey().Length();
    clientKey = Ryx::Networking::GetDaemonClientKey().Length();
    return 0;
  };
  EXPECT_EQ(app.Execute(""), 0);
  EXPECT_EQ(cipherKey, 16);
  EXPECT_EQ(clientKey, Ryx::Networking::kDaemonClientKeyLength);
}

TEST_F(ApplicationTest, OneDaemonClientWithTheLogAndTheBundlesDaemonFolder) {
  ASSERT_TRUE(app.MakeBundle());
  EXPECT_EQ(Utf8(app.GetDaemonFolder()), Resources() + "/Daemon");
  // Made before logging starts, it is handed the log when it does.
  Ryx::Networking::DaemonClient& client = app.GetDaemonClient();
  // The client is made at the first request and kept, so later requests give the same object.
  EXPECT_EQ(&app.GetDaemonClient(), &client);
  EXPECT_EQ(Utf8(client.GetDaemonFolder()), Resources() + "/Daemon");
  EXPECT_TRUE(client.GetLog().IsNull());
  EXPECT_FALSE(client.IsInstalled());
  app.PrepareWithoutRun();
  ASSERT_FALSE(app.GetLog().IsNull());
  EXPECT_EQ(Utf8(client.GetLog().GetPath()), Utf8(app.GetLog().GetPath()));

  // A client installed by a test replaces it; a null one is made again.
  auto replacement = std::make_unique<Ryx::Networking::DaemonClient>(Ryx::LogFile(), "/elsewhere");
  // The address is taken before ownership moves to the application, and serves only to recognise
  // the object. The reference to the first client must not be used once it has been replaced.
  Ryx::Networking::DaemonClient* installed = replacement.get();
  app.SetDaemonClient(std::move(replacement));
  EXPECT_EQ(&app.GetDaemonClient(), installed);
  app.SetDaemonClient(nullptr);
  // The client made after the null one gets the log at once, because logging has already started
  // by now.
  EXPECT_EQ(Utf8(app.GetDaemonClient().GetDaemonFolder()), Resources() + "/Daemon");
  EXPECT_EQ(Utf8(app.GetDaemonClient().GetLog().GetPath()), Utf8(app.GetLog().GetPath()));
}

}  // namespace
