/*
 * Checks how a software update is found, fetched, verified and unpacked, using a simulated update
 * service on loopback. The fixture holds a signed package and a key pair; a test adjusts the
 * settings, calls Prepare and then runs the check and, through Download, the worker. The check
 * fills uri and checksum, which are handed to the worker, and a good run ends with updateFolder
 * set. Order counts: debug settings are written before Prepare, and changed peer settings must
 * reach the peer through peer.Set before a request. Name, address and table rules are tested
 * without the fixture.
 */
#include "setup/PrepareSetup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "platform/system/File.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"
#include "platform/system/PlistSettings.h"
#include "setup/SetupThread.h"
#include "setup/WebTransfer.h"
#include "sim/http/TestCertificates.h"
#include "sim/redirect/RedirectPeer.h"
#include "sim/update/UpdatePackage.h"
#include "sim/update/UpdatePeer.h"
#include "tests/support/ScriptedSteps.h"
#include "tests/support/SimHostFixture.h"
#include "tests/support/TestApplication.h"

namespace {

using namespace SetupError;
using Ryx::Path;
using sim::update::CheckAnswer;
using sim::update::PackageEntry;
using sim::update::SignatureFile;
using test::HasLogLine;
using test::Utf8;

Ryx::String Text(const std::string& text) { return Ryx::String::FromUtf8(text.c_str()); }

// A setup thread that only answers the interruption check (nobody cancels).
class QuietThread : public SetupThread {
 public:
  QuietThread() : SetupThread(std::make_shared<test::ScriptedSteps>(), std::make_shared<test::ScriptedSteps>()) {}

 protected:
  bool PostToMainThread(SetupMessage, void*) override { return false; }
};

// The check and the download against the simulated update service, on the
// simulated Mac (10.8), with the signing key in the bundled defaults.
class PrepareSetupTest : public test::SimHostTest {
 protected:
  // published holds a pointer to app and is declared after it, so it is made later and destroyed
  // earlier.
  PrepareSetupTest() : app(roots.Root() + "/dist"), published(&app) {}
  // Runs before the members and the base fixture with its folders are torn down, so logging is
  // shut down while both still exist.
  ~PrepareSetupTest() override { app.ShutdownLogging(); }

  // Neither writes the key nor prepares the application. That is left to Prepare, so that a test
  // can write debug settings or leave the key out first.
  void SetUp() override {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(app.MakeBundle());
    ASSERT_TRUE(peer.Start());
    key = sim::update::MakeSigningKey();
    ASSERT_FALSE(key.publicPem.empty());
    settings.package = sim::update::MakeZip(sim::update::BundleEntries());
    settings.signature = sim::update::SignSha256(settings.package, key.privatePem);
  }

  // Settings and log as a run has them; the key unless told otherwise.
  void Prepare(bool withKey = true) {
    // A failed ASSERT in this helper leaves the helper, not the test that called it. The key is
    // written before PrepareWithoutRun so that the run starts with it.
    if (withKey) {
      ASSERT_TRUE(Ryx::PlistFile::SetString(app.GetBundledDefaultsFile(), "UpdateSigningPublicKey", Text(key.publicPem)));
    }
    app.PrepareWithoutRun();
    Ryx::LogFile::SetFlushEveryLine();
  }
  void WriteDebugSetting(const std::string& key, const std::string& value) {
    ASSERT_TRUE(Ryx::Folder::Create(ApplicationBase::GetApplicationSupportFolder()));
    ASSERT_TRUE(Ryx::PlistFile::SetString(ApplicationBase::GetDebugFile(), Text(key), Text(value)));
  }

  // The check with the application's locale and model.
  bool Check(const std::string& model = "KV430", const std::string& mac = "") {
    // The result lands in the members uri and checksum, which Download passes on. The locale de_AT
    // is what the request test finds again as "de" and "AT".
    return CheckForSoftwareUpdate(Text(peer.EndpointUrl()), Ryx::Locale::FromName("de_AT"), Text(model), Text(mac),
                                  uri, checksum);
  }
  // The check answered, then the download: the worker's result.
  int32_t Download(PrepareSetupWorker& worker) {
    // Hands the current settings to the peer first, so a test may change them up to this call. -1
    // marks a check that found no update, which keeps it apart from the worker's own results.
    peer.Set(settings);
    if (!Check()) return -1;
    worker.downloadUri = uri;
    worker.checksum = checksum;
    return worker.DownloadAndExtractUpdate();
  }
  std::string TemporaryRoot() const { return Utf8(Path::Combine(Ryx::Folder::GetTemporary(), "Tovel Systems")); }
  std::vector<std::string> Log() const { return test::LogLines(app.GetLog()); }

  test::TestApplication app;
  ApplicationBase::ScopedInstance published;
  sim::update::UpdatePeer peer;
  sim::update::PeerSettings settings;
  sim::update::SigningKey key;
  std::shared_ptr<QuietThread> thread = std::make_shared<QuietThread>();
  Ryx::String uri;
  int32_t checksum = 0;
};

// Models match by exact case, so "kv430" is as unknown as "KV999". Releases 5 to 8 give their
// number less one, so 8 becomes 7, while 0, 4 and 9 give -1.
TEST(PrepareTablesTest, ModelsAndReleasesGiveTheServiceValues) {
  const std::pair<const char*, int> models[] = {{"KV210", 0}, {"KV320", 1}, {"KV430", 2}, {"KV540", 3},
                                                {"KV650", 4}, {"KV999", -1}, {"kv430", -1}, {"", -1}};
  for (const auto& [model, value] : models) EXPECT_EQ(InstalledSoftwareTypeForModel(model), value) << model;
  const std::pair<int, int> releases[] = {{4, -1}, {5, 4}, {6, 5}, {7, 6}, {8, 7}, {0, -1}, {9, -1}};
  for (const auto& [release, value] : releases) EXPECT_EQ(OsNameForRelease(release), value) << release;
}

struct NameCase {
  const char* name;
  const char* uri;
  const char* baseName;
  const char* fileName;
};

// The case by its name, in test listings.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class UpdateNamesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(UpdateNamesTest, NamesComeFromAPlainLastSegmentOnly) {
  const NameCase& c = GetParam();
  // The query is cut off before the last slash is looked for: "pkg.zip?next=/x/y.tar" gives pkg,
  // not y. The segment is then split at its last dot, so "TovelConnectSetup-2.1.zip" keeps the 2.1
  // in its base name.
  const UpdateNames names = UpdateNamesFromUri(c.uri);
  EXPECT_EQ(Utf8(names.baseName), c.baseName);
  EXPECT_EQ(Utf8(names.fileName), c.fileName);
}

// The base name becomes a folder under TemporaryRoot, so a segment that could mean another place,
// such as ".." or one with %2F, is not used. Those rows, and the ones with a blank, a leading dot,
// no dot or no slash, get the fixed name Update.TovelConnectSetup. The dot in mac.v2 does not
// count, as it stands before the last slash.
INSTANTIATE_TEST_SUITE_P(
    Prepare, UpdateNamesTest,
    ::testing::Values(
        NameCase{"TwoDots", "https://dl.tovel.example/mac/TovelConnectSetup-2.1.zip", "TovelConnectSetup-2.1",
                 "TovelConnectSetup-2.1.zip"},
        NameCase{"NoDotAfterLastSlash", "https://dl.tovel.example/mac.v2/package", "Update.TovelConnectSetup",
                 "Update.TovelConnectSetup.zip"},
        NameCase{"DotDotSegment", "https://dl.tovel.example/mac/..", "Update.TovelConnectSetup",
                 "Update.TovelConnectSetup.zip"},
        NameCase{"LeadingDot", "https://dl.tovel.example/mac/.hidden.zip", "Update.TovelConnectSetup",
                 "Update.TovelConnectSetup.zip"},
        NameCase{"EscapedSlash", "https://dl.tovel.example/mac/a%2F..%2Fb.zip", "Update.TovelConnectSetup",
                 "Update.TovelConnectSetup.zip"},
        NameCase{"Blank", "https://dl.tovel.example/mac/my update.zip", "Update.TovelConnectSetup",
                 "Update.TovelConnectSetup.zip"},
        NameCase{"QueryIgnored", "https://dl.tovel.example/mac/pkg.zip?next=/x/y.tar", "pkg", "pkg.zip"},
        NameCase{"NoSlash", "pkg.zip", "Update.TovelConnectSetup", "Update.TovelConnectSetup.zip"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// Plain http is allowed for numeric 127.x.x.x addresses, not just 127.0.0.1. "127.0.0.1.example"
// begins alike but is a host name, so a comparison of the first characters would not do.
TEST(UpdateAddressTest, HttpsOrLoopbackHttpOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"https://dl.tovel.example/a.zip", true}, {"HTTPS://dl.tovel.example/a.zip", true},
      {"http://127.0.0.1:8080/a.zip", true},    {"http://127.1.2.3/a.zip", true},
      {"http://dl.tovel.example/a.zip", false}, {"http://127.0.0.1.example/a.zip", false},
      {"http://192.168.1.1/a.zip", false},      {"ftp://127.0.0.1/a.zip", false},
      {"file:///tmp/a.zip", false},              {"", false}};
  for (const auto& [uri, allowed] : cases) EXPECT_EQ(IsAllowedUpdateAddress(uri), allowed) << uri;
}

TEST_F(PrepareSetupTest, RequestCarriesModelSystemLocaleAndTheOverriddenMac) {
  WriteDebugSetting("UpdateMacAddressOverride", "00:1a:2b:3c:4d:5e");
  Prepare();
  EXPECT_EQ(Utf8(GetUpdateMacAddressOverride()), "00:1a:2b:3c:4d:5e");
  // With this answer Check returns false each time, yet the peer still records the request, which
  // is what the test looks at.
  settings.answer = CheckAnswer::NoUpdate;
  peer.Set(settings);
  EXPECT_FALSE(Check("KV430", "00:1a:2b:3c:4d:5e"));
  EXPECT_FALSE(Check("KV430", "not a mac"));
  EXPECT_FALSE(Check("KV430", ""));
  EXPECT_FALSE(Check("KV999", ""));

  const std::vector<sim::update::CheckRequest> checks = peer.Checks();
  ASSERT_EQ(checks.size(), 4u);
  for (const auto& check : checks) {
    ASSERT_TRUE(check.parsed);
    // Members without a value are sent too and count towards the 22, like SerialNumber here.
    EXPECT_EQ(check.members.size(), 22u);
    EXPECT_EQ(check.members.at("OSName"), "OSX_10_8");
    EXPECT_EQ(check.members.at("LanguageCode"), "de");
    EXPECT_EQ(check.members.at("CountryCode"), "AT");
    EXPECT_EQ(check.members.at("SerialNumber"), "");
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(checks[i].members.at("InstalledSoftwareType"), "Z9-KV430");
  // The kit writes the enumeration's -1 (an unknown model) as an empty element.
  EXPECT_EQ(checks[3].members.at("InstalledSoftwareType"), "");
  // A readable address is sent in upper case. "not a mac" and an empty address lead to the same
  // value, so text that cannot be read as an address is treated as if none were given.
  EXPECT_EQ(checks[0].members.at("MacAddress"), "00:1A:2B:3C:4D:5E");
  EXPECT_EQ(checks[1].members.at("MacAddress"), checks[2].members.at("MacAddress"));
  EXPECT_NE(checks[1].members.at("MacAddress"), checks[0].members.at("MacAddress"));
  const std::vector<std::string> log = Log();
  EXPECT_EQ(test::CountLogLines(log, "No software update is available."), 4);
  EXPECT_TRUE(HasLogLine(log, "Checking for software updates at \"" + peer.EndpointUrl() + "\"..."));
}

struct CheckCase {
  const char* name;
  CheckAnswer answer;
  const char* logLine;  // the start of the logged line's message
};

// The case by its name, in test listings.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class PrepareCheckTest : public PrepareSetupTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(PrepareCheckTest, FailedChecksMeanNoUpdate) {
  Prepare();
  settings.answer = GetParam().answer;
  peer.Set(settings);
  EXPECT_FALSE(Check());
  // A failed check leaves no address behind that a caller could take for an update.
  EXPECT_TRUE(uri.IsEmpty());
  bool found = false;
  for (const std::string& line : Log()) found = found || line.find(GetParam().logLine) != std::string::npos;
  EXPECT_TRUE(found) << GetParam().logLine;
}

// The last two rows expect the line without its error number, so they pass whatever number the
// client reports.
INSTANTIATE_TEST_SUITE_P(
    Prepare, PrepareCheckTest,
    ::testing::Values(CheckCase{"NoMembers", CheckAnswer::NoUpdate, "No software update is available."},
                      CheckCase{"Fault500", CheckAnswer::Fault, "Software update check request failed with Vask client error 3"},
                      CheckCase{"InvalidXml", CheckAnswer::InvalidXml, "Software update check request failed with Vask client error"},
                      CheckCase{"OverTheAllowance", CheckAnswer::Oversized, "Software update check request failed with Vask client error"}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST_F(PrepareSetupTest, SignedPackageUnpacksToTheBundleTheRelaunchStarts) {
  Prepare();
  PrepareSetupWorker worker(thread.get());
  ASSERT_EQ(Download(worker), S_OK);
  EXPECT_TRUE(HasLogLine(Log(), "A software update is available at \"" + peer.PackageUrl() + "\"."));
  const std::string folder = TemporaryRoot() + "/TovelConnectSetup-2.1";
  EXPECT_EQ(Utf8(worker.updateFolder), folder);
  struct stat info {};
  ASSERT_EQ(stat((folder + "/TovelConnectSetup.app/Contents/MacOS/Setup").c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries. Setup has to stay executable, as
  // the relaunch starts it.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_TRUE(Ryx::Folder::Exists(Text(folder + "/TovelConnectSetup.app/Contents/Resources/Daemon")));
  EXPECT_TRUE(Ryx::File::Exists(Text(TemporaryRoot() + "/TovelConnectSetup-2.1.zip")));
  // Each file is fetched once, the package ahead of its signature.
  EXPECT_EQ(peer.Downloads(), (std::vector<std::string>{settings.packagePath, settings.packagePath + ".sig"}));
  EXPECT_TRUE(HasLogLine(Log(), "Downloaded software update was successfully unzipped to \"" + folder + "\"."));
}

struct DownloadCase {
  const char* name;
  void (*change)(sim::update::PeerSettings& settings);
  int32_t result;
  const char* logLine;
};

// The case by its name, in test listings.
void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.name; }

class PrepareDownloadTest : public PrepareSetupTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(PrepareDownloadTest, FaultyPackagesAreNeitherUnpackedNorKept) {
  const DownloadCase& c = GetParam();
  Prepare();
  c.change(settings);
  PrepareSetupWorker worker(thread.get());
  EXPECT_EQ(Download(worker), c.result);
  // Stays empty on failure, so no half-made folder can be passed on as the place to relaunch from.
  EXPECT_TRUE(worker.updateFolder.IsEmpty());
  EXPECT_FALSE(Ryx::Folder::Exists(Text(TemporaryRoot() + "/TovelConnectSetup-2.1")));
  bool found = false;
  for (const std::string& line : Log()) found = found || line.find(c.logLine) != std::string::npos;
  EXPECT_TRUE(found) << c.logLine;
  // Nothing of a refused entry lands beside the folder.
  EXPECT_FALSE(Ryx::File::Exists(Text(TemporaryRoot() + "/evil")));
}

// The extra entries go last, behind the genuine ones, so part of the bundle can already be
// unpacked when a refused entry is met.
std::string Repack(std::vector<PackageEntry> extra) {
  std::vector<PackageEntry> entries = sim::update::BundleEntries();
  entries.insert(entries.end(), extra.begin(), extra.end());
  return sim::update::MakeZip(entries);
}

// A wrong CRC, a missing, oversized or bad signature and a foreign key all end in
// S_E_UPDATE_CRC_FAILED, so the log line is what tells them apart. The signature rows leave the
// CRC correct to get past that check. Truncated pins the CRC to the full package and then sends
// half the bytes, so the two cannot agree. RedirectOffLoopback and RedirectToPlainHttp start from
// an allowed address and are refused at the redirect, NotHttps at the first address.
INSTANTIATE_TEST_SUITE_P(
    Prepare, PrepareDownloadTest,
    ::testing::Values(
        DownloadCase{"CrcMismatch", [](auto& s) { s.checksumOverride = 12345; }, S_E_UPDATE_CRC_FAILED,
                     "Downloaded software update failed CRC check."},
        DownloadCase{"NotFound", [](auto& s) { s.packageStatus = 404; }, S_E_UPDATE_DOWNLOAD_FAILED,
                     "failed with HTTP status 404."},
        DownloadCase{"Truncated", [](auto& s) { s.checksumOverride = sim::update::Crc32(s.package); s.truncateTo = s.package.size() / 2; },
                     S_E_UPDATE_CRC_FAILED, "Downloaded software update failed CRC check."},
        DownloadCase{"SignatureMissing", [](auto& s) { s.signatureFile = SignatureFile::Missing; },
                     S_E_UPDATE_CRC_FAILED, "Downloaded software update failed its signature check."},
        DownloadCase{"SignatureBad", [](auto& s) { s.signatureFile = SignatureFile::Bad; }, S_E_UPDATE_CRC_FAILED,
                     "Downloaded software update failed its signature check."},
        DownloadCase{"SignatureOversized", [](auto& s) { s.signatureFile = SignatureFile::Oversized; },
                     S_E_UPDATE_CRC_FAILED, "is longer than 2048 bytes."},
        DownloadCase{"SignedByAnotherKey",
                     [](auto& s) { s.signature = sim::update::SignSha256(s.package, sim::update::MakeSigningKey(true).privatePem); },
                     S_E_UPDATE_CRC_FAILED, "Downloaded software update failed its signature check."},
        DownloadCase{"RedirectOffLoopback",
                     [](auto& s) { s.packageRedirect = "https://192.0.2.1/TovelConnectSetup-2.1.zip"; },
                     S_E_UPDATE_DOWNLOAD_FAILED, "only loopback addresses are allowed"},
        DownloadCase{"RedirectToPlainHttp",
                     [](auto& s) { s.packageRedirect = "http://dl.tovel.example/TovelConnectSetup-2.1.zip"; },
                     S_E_UPDATE_DOWNLOAD_FAILED, "Refused to request"},
        DownloadCase{"NotHttps", [](auto& s) { s.downloadUri = "http://dl.tovel.example/TovelConnectSetup-2.1.zip"; },
                     S_E_UPDATE_DOWNLOAD_FAILED, "is neither https nor loopback"}),
    [](const ::testing::TestParamInfo<DownloadCase>& info) { return std::string(info.param.name); });

// Entries that would leave the folder: signed and with the right CRC, still refused.
TEST_F(PrepareSetupTest, RefusedEntriesFailTheUnpackAndRemoveThePartlyUnpackedFolder) {
  Prepare();
  // One path climbs out with "..", one is absolute, and one is a link to /etc, through which later
  // entries could be written elsewhere.
  const std::vector<PackageEntry> refused[] = {
      {{"../evil", "outside", 0644, false}},
      {{"/tmp/evil-absolute", "outside", 0644, false}},
      {{"TovelConnectSetup.app/Contents/link", "/etc", 0777, true}},
  };
  for (const auto& extra : refused) {
    SCOPED_TRACE(extra[0].name);
    settings.package = Repack(extra);
    // Signed anew, and with no checksum override, so the package passes both checks and the
    // refusal comes from the unpacking.
    settings.signature = sim::update::SignSha256(settings.package, key.privatePem);
    PrepareSetupWorker worker(thread.get());
    EXPECT_EQ(Download(worker), S_E_UPDATE_EXTRACT_FAILED);
    EXPECT_TRUE(worker.updateFolder.IsEmpty());
    // The folder is gone again although the genuine entries came first, so the next row starts
    // without leftovers.
    EXPECT_FALSE(Ryx::Folder::Exists(Text(TemporaryRoot() + "/TovelConnectSetup-2.1")));
    EXPECT_FALSE(Ryx::File::Exists(Text(TemporaryRoot() + "/evil")));
  }
  EXPECT_EQ(test::CountLogLines(Log(), "Downloaded software update could not be unzipped."), 3);
}

TEST_F(PrepareSetupTest, WithoutASigningKeyNothingIsDownloaded) {
  Prepare(false);
  EXPECT_TRUE(GetUpdateSigningPublicKey().IsEmpty());
  PrepareSetupWorker worker(thread.get());
  // The check itself still succeeds, or Download would return -1. The missing key stops the worker
  // before it asks for the package.
  EXPECT_EQ(Download(worker), S_E_UPDATE_DOWNLOAD_FAILED);
  EXPECT_TRUE(peer.Downloads().empty());
  EXPECT_TRUE(HasLogLine(Log(), "No update signing key is configured; the software update is not downloaded."));
}

TEST_F(PrepareSetupTest, KeyInTheDebugSettingsIsNotTaken) {
  WriteDebugSetting("UpdateSigningPublicKey", key.publicPem);
  // Prepare(false) leaves the key out of the bundled defaults, so the debug file holds the one
  // copy this test writes. Unlike UpdateMacAddressOverride, the key is not accepted from there.
  Prepare(false);
  EXPECT_TRUE(GetUpdateSigningPublicKey().IsEmpty());
}

TEST_F(PrepareSetupTest, PackageOverTheLimitIsAbandoned) {
  Prepare();
  peer.Set(settings);
  const std::string path = roots.Root() + "/package.zip";
  EXPECT_FALSE(DownloadSoftwareUpdate(Text(peer.PackageUrl()), Text(path), 100));
  EXPECT_TRUE(HasLogLine(Log(), "Downloading software update \"" + peer.PackageUrl() +
                                    "\" abandoned: it is larger than 100 bytes."));
  const std::string other = roots.Root() + "/whole.zip";
  // A package of exactly the limit is accepted; the limit is the largest size allowed, not the
  // first one refused.
  EXPECT_TRUE(DownloadSoftwareUpdate(Text(peer.PackageUrl()), Text(other),
                                     static_cast<int64_t>(settings.package.size())));
  EXPECT_EQ(test::ReadTestFile(other), settings.package);
}

}  // namespace

namespace {

// The check and the download over https against a peer whose certificate
// the test's own authority signed (for 127.0.0.1 only).
class PrepareTlsTest : public PrepareSetupTest {
 protected:
  // The CA file is set through a static function and so is not tied to this fixture; it is set
  // anew after each test. gtest calls TearDown even when the test body failed.
  void TearDown() override { WebTransfer::SetCaFileForTesting(""); }
  sim::TestCertificates certificates;
};

TEST_F(PrepareTlsTest, HttpsCheckAndDownloadVerifyThePeerAndRefuseACertificateForAnotherHost) {
  ASSERT_TRUE(certificates.Ok());
  WebTransfer::SetCaFileForTesting(certificates.caFile);
  Prepare();
  const sim::TlsServerConfig tls{certificates.serverCertificateFile, certificates.serverKeyFile, "", false, 0};
  for (const char* address : {"127.0.0.1", "127.0.0.2"}) {
    SCOPED_TRACE(address);
    const bool rightHost = std::string(address) == "127.0.0.1";
    sim::update::UpdatePeer secure(address, tls);
    ASSERT_TRUE(secure.Start());
    secure.Set(settings);
    ASSERT_EQ(secure.PackageUrl().rfind("https://", 0), 0u);
    Ryx::String link;
    int32_t crc = 0;
    EXPECT_EQ(CheckForSoftwareUpdate(Text(secure.EndpointUrl()), Ryx::Locale::FromName("en_US"), "KV430", "", link, crc),
              rightHost);
    PrepareSetupWorker worker(thread.get());
    // Filled in by hand and not from link and crc, so that the download is tried even for the host
    // whose check has failed.
    worker.downloadUri = Text(secure.PackageUrl());
    worker.checksum = static_cast<int32_t>(sim::update::Crc32(settings.package));
    EXPECT_EQ(worker.DownloadAndExtractUpdate(), rightHost ? S_OK : S_E_UPDATE_DOWNLOAD_FAILED);
    // The refused host saw no request of either kind.
    if (!rightHost) {
      EXPECT_TRUE(secure.Requests().empty());
    }
  }
}

}  // namespace

namespace {

// The redirect host sends the check on with a 307; the client keeps its POST.
TEST_F(PrepareSetupTest, RedirectHostSendsTheCheckOnToTheUpdateService) {
  Prepare();
  peer.Set(settings);
  sim::redirect::RedirectPeer redirect;
  ASSERT_TRUE(redirect.Start());
  redirect.SetUpdateEndpoint(peer.EndpointUrl());
  EXPECT_TRUE(CheckForSoftwareUpdate(Text(redirect.Url("/redir/update/dorvo/hubfront/?bt=shp")),
                                     Ryx::Locale::FromName("en_US"), "KV430", "", uri, checksum));
  EXPECT_EQ(Utf8(uri), peer.PackageUrl());
  const std::vector<sim::HttpRequest> requests = peer.Requests();
  // One request at the peer, because the first went to the redirect host. The method and, as the
  // last line shows, the body both survive the 307.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, sim::update::UpdatePeer::kEndpointPath);
  EXPECT_EQ(peer.Checks().at(0).members.at("InstalledSoftwareType"), "Z9-KV430");
}

}  // namespace
