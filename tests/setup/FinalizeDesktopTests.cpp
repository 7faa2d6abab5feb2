/*
 * Checks what the finalize step leaves for the user outside the setup window: a text summary of
 * the router settings, a web shortcut with its icon, and the address of the account page. Layout
 * and address are compared as plain strings. The file tests run under a fixture with temporary
 * roots and a published application, call single worker methods with a null thread and a
 * RouterOperations that talks to no router, then read contents and permission bits back from disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/ApplicationBase.h"
#include "platform/system/File.h"
#include "platform/system/Folder.h"
#include "platform/system/PlistSettings.h"
#include "platform/system/Path.h"
#include "setup/FinalizeSetup.h"
#include "setup/RouterOperations.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

using test::Utf8;

Ryx::String Text(const std::string& text) { return Ryx::String::FromUtf8(text.c_str()); }

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits, at most
// 0x0FFF. The 0xFFFF for a failed stat therefore never equals a real mode.
unsigned ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFF;
}

// Values start five columns after the longest label: 13 + 5 = 18, so "SSID" is followed by 14
// spaces. The rules above and below are as long as the title, and no newline follows the address.
TEST(DesktopSettingsTextTest, ValuesStartInOneColumnAfterTheLongestLabelAndTheTitleIsRuled) {
  DesktopSettings s;
  s.title = "Your router's settings";  // 22 units
  s.ssidLabel = "SSID";                // 4
  s.wirelessPasswordLabel = "Wi-Fi key";   // 9
  s.routerPasswordLabel = "Router passwd";  // 13: the width is 18
  s.ssid = "HomeNet";
  s.wirelessPassword = "secret key";
  s.routerPassword = "admin pw";
  s.homeUrl = "https://www.tovel.example";
  EXPECT_EQ(Utf8(DesktopSettingsText(s)),
            "======================\n"
            "Your router's settings\n"
            "======================\n"
            "\n"
            "SSID              HomeNet\n"
            "Wi-Fi key         secret key\n"
            "Router passwd     admin pw\n"
            "\n"
            "https://www.tovel.example");
  // An odd length shows that the rule follows the title exactly: 21 signs and the newline make the
  // 22 characters compared.
  s.title = "Router settings title";  // 21 units
  EXPECT_EQ(Utf8(DesktopSettingsText(s)).substr(0, 22), std::string(21, '=') + "\n");
}

class FinalizeDesktopTest : public ::testing::Test {
 protected:
  FinalizeDesktopTest() : app(roots.Root() + "/dist"), published(&app) {
    app.MakeBundle();
    app.PrepareWithoutRun();
    Ryx::LogFile::SetFlushEveryLine();
  }
  ~FinalizeDesktopTest() override { app.ShutdownLogging(); }

  test::TempRoots roots;
  test::TestApplication app;
  ApplicationBase::ScopedInstance published;
};

TEST_F(FinalizeDesktopTest, SummaryFileHasAMarkAndModeOwnerOnlyAlsoWhenItReplacesOne) {
  const std::string path = roots.Root() + "/summary.txt";
  // The old file is longer than the new text and open to everyone, so a leftover tail or an
  // inherited mode would show up below.
  ASSERT_TRUE(test::WriteTestFile(path, "an older summary that is longer"));
  chmod(path.c_str(), 0666);
  ASSERT_TRUE(WriteDesktopSettingsFile(Text(path), Text("a\nb")));
  // The literal is split after the byte order mark because "a" is a hex digit and would otherwise
  // be read as part of the \xBF escape.
  EXPECT_EQ(test::ReadTestFile(path), "\xEF\xBB\xBF" "a\nb");
  EXPECT_EQ(ModeOf(path), 0600u);
  // A missing parent folder is answered with false.
  EXPECT_FALSE(WriteDesktopSettingsFile(Text(roots.Root() + "/missing/summary.txt"), Text("a")));
}

TEST_F(FinalizeDesktopTest, WorkerWritesTheSummaryFromTheRouterCacheToTheDesktop) {
  app.strings = {{"IDS_SUCCESS_ROUTER_SETTINGS_TITLE", "Settings"},
                 {"IDS_SUCCESS_SSID_TITLE", "Name"},
                 {"IDS_SUCCESS_WIRELESS_PASSWORD_TITLE", "Key"},
                 {"IDS_SUCCESS_ROUTER_PASSWORD_TITLE", "Admin"}};
  ASSERT_TRUE(Ryx::PlistFile::SetString(app.GetBundledDefaultsFile(), "WebServiceHomeUrl", "https://home.example"));
  RouterOperations router;
  router.routerSsid = "HomeNet";
  router.routerWirelessKey = "wifi-Secret-1";
  router.adminPassword = "admin-Secret-2";
  FinalizeSetupWorker(nullptr, &router).CreateDesktopSettings();
  const std::string path = Utf8(Ryx::Path::Combine(Ryx::Folder::GetDesktop(), kDesktopSettingsFileName));
  // The longest label is now "Admin", so the values start at column 5 + 5 = 10. The byte order
  // mark comes from writing the file; the text function does not add it.
  EXPECT_EQ(test::ReadTestFile(path),
            "\xEF\xBB\xBF" "========\nSettings\n========\n\nName      HomeNet\nKey       wifi-Secret-1\n"
            "Admin     admin-Secret-2\n\nhttps://home.example");
  EXPECT_EQ(ModeOf(path), 0600u);
  const std::vector<std::string> log = test::LogLines(app.GetLog());
  EXPECT_TRUE(test::HasLogLine(log, "CreateDesktopSettings: succeeded!"));
  EXPECT_FALSE(test::AnyLogLineMentions(log, "wifi-Secret-1"));
  EXPECT_FALSE(test::AnyLogLineMentions(log, "admin-Secret-2"));
}

TEST_F(FinalizeDesktopTest, ShortcutGoesToTheUsersFoldersOnlyReadableByAll) {
  const std::string resources = test::Utf8(app.GetResourcesFolder());
  ASSERT_TRUE(test::WriteFileAt(resources + "/KestrunLumenWi-Fi.webloc", test::ReadTestFile(TCS_RESOURCES_DIR "/KestrunLumenWi-Fi.webloc")));
  ASSERT_TRUE(test::WriteFileAt(resources + "/images/vrel.icns", test::ReadTestFile(TCS_RESOURCES_DIR "/images/vrel.icns")));
  // With the source at 0444, a copy that simply kept its mode would fail the 0644 check below.
  chmod((resources + "/KestrunLumenWi-Fi.webloc").c_str(), 0444);  // a locked resource
  RouterOperations router;
  FinalizeSetupWorker(nullptr, &router).CreateShortcut();

  const std::string support = Utf8(ApplicationBase::GetApplicationSupportFolder());
  const std::string copies[] = {support + "/Kestrun Lumen Wi-Fi.webloc",
                                Utf8(Ryx::Folder::GetDesktop()) + "/Kestrun Lumen Wi-Fi.webloc",
                                Utf8(Ryx::Folder::GetUserApplications()) + "/Kestrun Lumen Wi-Fi.webloc"};
  for (const std::string& copy : copies) {
    SCOPED_TRACE(copy);
    EXPECT_NE(test::ReadTestFile(copy).find("<key>URL</key>"), std::string::npos);
    EXPECT_EQ(ModeOf(copy), 0644u);
  }
  EXPECT_EQ(test::ReadTestFile(support + "/vrel.icns").substr(0, 4), "icns");
  EXPECT_FALSE(Ryx::File::Exists(Ryx::Path::Combine(Ryx::Folder::GetSystemApplications(), kShortcutFileName)));
  // Setting the icon image is expected to fail in this environment, and the three copies checked
  // above must exist all the same.
  EXPECT_TRUE(test::HasLogLine(test::LogLines(app.GetLog()),
                               "FinalizeSetupWorker::CreateShortcut - failed to set the icon image"));
}

// The password is encoded as Base64 of its UTF-8 bytes: "pw" gives "cHc=", and the umlaut counts
// as two bytes, so five bytes become eight characters. A browser does not send the part after "#"
// to the server.
TEST(CreateAccountUrlTest, PasswordTravelsInTheFragment) {
  EXPECT_EQ(Utf8(CreateAccountUrl("https://www.tovel.example", "pw")),
            "https://www.tovel.example/ui/create-account.html#rp=cHc=");
  EXPECT_EQ(Utf8(CreateAccountUrl("https://www.tovel.example", Ryx::String::FromUtf8("p\xC3\xA4ss"))),
            "https://www.tovel.example/ui/create-account.html#rp=cMOkc3M=");
}

}  // namespace
