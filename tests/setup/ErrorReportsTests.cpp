/*
 * Covers the zip archives made from the log folder when a setup run fails: their names, their
 * contents and the answer when one cannot be created. The fixture sets up an application with a
 * real log under temporary roots and keeps the resulting paths as UTF-8 strings. The tests fill
 * that log or folder, call ZipErrorLogs, and open the archive through minizip directly, so the
 * writer is not checked by its own code.
 */
#include "setup/ErrorReports.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <map>
#include <string>
#include <vector>

#include "app/ApplicationBase.h"
#include "codes/SetupError.h"
#include "platform/system/File.h"
#include "platform/system/Path.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

using namespace SetupError;
using Ryx::Path;
using test::Utf8;

// Entry name to content, read with minizip on its own.
std::map<std::string, std::string> ReadZip(const std::string& path) {
  std::map<std::string, std::string> entries;
  unzFile unz = unzOpen(path.c_str());
  // The failure recorded here is non-fatal and the map comes back empty, so the callers' own
  // checks on emptiness or size decide whether the test goes on.
  if (unz == nullptr) {
    ADD_FAILURE() << "not a zip archive: " << path;
    return entries;
  }
  for (int status = unzGoToFirstFile(unz); status == UNZ_OK; status = unzGoToNextFile(unz)) {
    char name[512] = {};
    unz_file_info info{};
    // One byte less than the buffer is offered, so the zeroed last byte still ends a name that
    // fills the rest.
    unzGetCurrentFileInfo(unz, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
    unzOpenCurrentFile(unz);
    std::string data;
    char buffer[4096];
    // The call returns 0 at the end of the entry and a negative value on an error; both end the
    // loop, keeping what was read before.
    for (int got; (got = unzReadCurrentFile(unz, buffer, sizeof buffer)) > 0;) data.append(buffer, got);
    unzCloseCurrentFile(unz);
    entries[name] = data;
  }
  unzClose(unz);
  return entries;
}

class ErrorReportsTest : public ::testing::Test {
 protected:
  ErrorReportsTest() : app(roots.Root() + "/dist"), published(&app) {
    app.MakeBundle();
    app.PrepareWithoutRun();
    // The tests read the log while it is still open, so its lines must reach the disk as they are
    // written.
    Ryx::LogFile::SetFlushEveryLine();
    log = Utf8(app.GetLog().GetPath());
    logFolder = Utf8(Path::GetParent(app.GetLog().GetPath()));
    reports = Utf8(ApplicationBase::GetErrorReportsFolder());
  }
  ~ErrorReportsTest() override { app.ShutdownLogging(); }

  // The log file's name with "-current" before its extension.
  std::string CurrentCopyName() const {
    // For a path ending in "/Setup.log" this gives "Setup-current.log". The name must hold a dot:
    // without one the second substr throws.
    const std::string name = log.substr(log.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    return name.substr(0, dot) + "-current" + name.substr(dot);
  }

  // The order matters: app takes its path from roots, and published takes the address of app.
  // Destruction runs the other way, so the temporary roots go last.
  test::TempRoots roots;
  test::TestApplication app;
  ApplicationBase::ScopedInstance published;
  std::string log, logFolder, reports;
};

TEST_F(ErrorReportsTest, ArchivesAreNumberedPerErrorName) {
  EXPECT_EQ(Utf8(MakeErrorReportPath(S_E_WAN_CABLE_UNPLUGGED)), reports + "/S_E_WAN_CABLE_UNPLUGGED.zip");
  ASSERT_TRUE(ZipErrorLogs(nullptr, S_E_WAN_CABLE_UNPLUGGED));
  ASSERT_TRUE(ZipErrorLogs(nullptr, S_E_WAN_CABLE_UNPLUGGED));
  ASSERT_TRUE(ZipErrorLogs(nullptr, S_E_WRONG_ROUTER_PASSWORD));
  for (const char* name : {"S_E_WAN_CABLE_UNPLUGGED.zip", "S_E_WAN_CABLE_UNPLUGGED (1).zip",
                           "S_E_WRONG_ROUTER_PASSWORD.zip"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ReadZip(reports + "/" + name).empty());
  }
  EXPECT_EQ(Utf8(MakeErrorReportPath(S_E_WAN_CABLE_UNPLUGGED)), reports + "/S_E_WAN_CABLE_UNPLUGGED (2).zip");
}

TEST_F(ErrorReportsTest, ArchiveHoldsTheOtherLogsAndACopyOfTheCurrentOne) {
  ASSERT_TRUE(test::WriteTestFile(logFolder + "/Setup-earlier.log", "an earlier run\n"));
  app.GetLog().Write(Ryx::LogLevel::Info, "the failing run");
  // Taken before archiving, because the log may still grow during the call; that is why only this
  // length of the archived copy is compared below.
  const std::string current = test::ReadTestFile(log);
  ASSERT_NE(current.find("the failing run"), std::string::npos);

  ASSERT_TRUE(ZipErrorLogs(nullptr, S_E_WAN_CABLE_UNPLUGGED));
  const std::map<std::string, std::string> entries = ReadZip(reports + "/S_E_WAN_CABLE_UNPLUGGED.zip");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries.at("Setup-earlier.log"), "an earlier run\n");
  ASSERT_EQ(entries.count(CurrentCopyName()), 1u);
  EXPECT_EQ(entries.at(CurrentCopyName()).substr(0, current.size()), current);
  // The copy does not stay in the log folder.
  EXPECT_FALSE(Ryx::File::Exists(Ryx::String::FromUtf8((logFolder + "/" + CurrentCopyName()).c_str())));
}

// A copy left behind by a run that ended early neither blocks the new copy
// nor goes into the archive twice.
TEST_F(ErrorReportsTest, StaleCopyOfTheCurrentLogIsReplaced) {
  ASSERT_TRUE(test::WriteTestFile(logFolder + "/" + CurrentCopyName(), "stale"));
  app.GetLog().Write(Ryx::LogLevel::Info, "this run");
  ASSERT_TRUE(ZipErrorLogs(nullptr, S_E_WAN_CABLE_UNPLUGGED));
  const std::map<std::string, std::string> entries = ReadZip(reports + "/S_E_WAN_CABLE_UNPLUGGED.zip");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_NE(entries.at(CurrentCopyName()).find("this run"), std::string::npos);
}

TEST_F(ErrorReportsTest, ArchiveThatCannotBeCreatedIsLoggedAndAnsweredFalse) {
  // A file where the folder should be.
  ASSERT_TRUE(test::WriteFileAt(reports, "not a folder"));
  EXPECT_FALSE(ZipErrorLogs(nullptr, S_E_WAN_CABLE_UNPLUGGED));
  EXPECT_TRUE(test::HasLogLine(test::LogLines(app.GetLog()), "ZipErrorLogs() - could not create a zip file at \"" +
                                                                   reports + "/S_E_WAN_CABLE_UNPLUGGED.zip\""));
}

}  // namespace
