/*
 * Drives the error report path from ZipErrorLogs, which leaves archives in the reports folder, to
 * SendErrorLogs, which uploads them to a peer run by the test. The fixture gives the peer and the
 * application's bundled defaults the same access id and key, so a signature can be verified on
 * arrival. Results are judged by the return value, by what the peer received, by which archives
 * remain on disk and, in some tests, by the log. An accepted archive is deleted, while a failed
 * upload ends the sending and keeps the files for a later attempt.
 */
#include "setup/ErrorReportUpload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ApplicationBase.h"
#include "codes/SetupError.h"
#include "platform/system/File.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"
#include "platform/system/PlistSettings.h"
#include "setup/ErrorReports.h"
#include "setup/RouterOperations.h"
#include "sim/upload/UploadPeer.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

using namespace SetupError;
using test::Utf8;

// Used on both sides: the peer checks uploads against this pair, and Configure writes it where the
// application looks for its own.
const char* kAccessId = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
const char* kKey = "AAECAwQFBgcICQoLDA0ODw==";

Ryx::String Text(const std::string& text) { return Ryx::String::FromUtf8(text.c_str()); }

class ErrorReportUploadTest : public ::testing::Test {
 protected:
  ErrorReportUploadTest() : app(roots.Root() + "/dist"), published(&app) {}
  ~ErrorReportUploadTest() override { app.ShutdownLogging(); }

  // The order matters: the bundle has to exist before its defaults file is written, and the peer
  // has to be running before its address is put there. The router is never contacted; its three
  // fields are filled by hand and come back as query values. The blank in the serial number shows
  // that it survives the encoding of the address.
  void SetUp() override {
    ASSERT_TRUE(app.MakeBundle());
    ASSERT_TRUE(peer.Start());
    peer.Set({kAccessId, kKey, 200, ""});
    Configure(peer.HostUrl());
    app.PrepareWithoutRun();
    Ryx::LogFile::SetFlushEveryLine();
    router.modelNumber = "KV430";
    router.firmwareVersion = "1.0.02.104";
    router.serialNumber = "SN 123-A";
  }
  // Only the host varies between callers. A test may call this again after SetUp to replace the
  // host.
  void Configure(const std::string& host) {
    const Ryx::String defaults = app.GetBundledDefaultsFile();
    ASSERT_TRUE(Ryx::PlistFile::SetString(defaults, "UploadServiceHost", Text(host)));
    ASSERT_TRUE(Ryx::PlistFile::SetString(defaults, "UploadAccessId", kAccessId));
    ASSERT_TRUE(Ryx::PlistFile::SetString(defaults, "UploadSigningKey", kKey));
  }
  std::string Reports() const { return Utf8(ApplicationBase::GetErrorReportsFolder()); }
  std::vector<std::string> Log() const { return test::LogLines(app.GetLog()); }

  test::TempRoots roots;
  test::TestApplication app;
  ApplicationBase::ScopedInstance published;
  sim::upload::UploadPeer peer;
  RouterOperations router;
};

// With no blank in the name the extension stays in the code. With " (1)" the cut falls before the
// blank, so the extension goes too.
TEST(ErrorCodeOfArchiveTest, UpToTheFirstBlankElseTheWholeName) {
  EXPECT_EQ(Utf8(ErrorCodeOfArchive("S_E_WAN_CABLE_UNPLUGGED.zip")), "S_E_WAN_CABLE_UNPLUGGED.zip");
  EXPECT_EQ(Utf8(ErrorCodeOfArchive("S_E_WAN_CABLE_UNPLUGGED (1).zip")), "S_E_WAN_CABLE_UNPLUGGED");
}

// The same error is zipped twice, so the second archive gets " (1)" in its name and both exist
// side by side. That is why the two reported codes differ, one with ".zip" and one without.
TEST_F(ErrorReportUploadTest, EveryArchiveIsSignedAcceptedAndDeleted) {
  ASSERT_TRUE(ZipErrorLogs(nullptr, S_E_WAN_CABLE_UNPLUGGED));
  ASSERT_TRUE(ZipErrorLogs(nullptr, S_E_WAN_CABLE_UNPLUGGED));
  EXPECT_TRUE(SendErrorLogs(nullptr, &router));

  std::vector<sim::upload::Upload> uploads = peer.Uploads();
  ASSERT_EQ(uploads.size(), 2u);
  std::vector<std::string> codes;
  for (const sim::upload::Upload& upload : uploads) {
    EXPECT_EQ(upload.answered, 200);
    EXPECT_TRUE(upload.signatureValid);
    EXPECT_EQ(upload.serviceType, "TCLOG");
    EXPECT_EQ(upload.accessId, kAccessId);
    // Vectors compare element by element, so the order of the query keys is checked as well as
    // their names.
    EXPECT_EQ(upload.queryKeys, (std::vector<std::string>{"errorcode", "model", "swversion", "fwversion", "buildtype",
                                                          "osversion", "sn", "lcid"}));
    EXPECT_EQ(upload.query.at("model"), "KV430");
    EXPECT_EQ(upload.query.at("fwversion"), "1.0.02.104");
    EXPECT_EQ(upload.query.at("sn"), "SN 123-A");
    EXPECT_EQ(upload.query.at("lcid"), "1033");
    EXPECT_EQ(upload.partName, upload.fileName);
    EXPECT_FALSE(upload.zipEntries.empty());
    codes.push_back(upload.query.at("errorcode"));
  }
  // Sorted because the order in which the archives are sent is not part of the check.
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<std::string>{"S_E_WAN_CABLE_UNPLUGGED", "S_E_WAN_CABLE_UNPLUGGED.zip"}));
  // The random part of the two base strings differs.
  ASSERT_EQ(uploads[0].baseString.size(), 5u);
  ASSERT_EQ(uploads[1].baseString.size(), 5u);
  EXPECT_NE(uploads[0].baseString[3], uploads[1].baseString[3]);
  EXPECT_FALSE(Ryx::File::Exists(Text(Reports() + "/S_E_WAN_CABLE_UNPLUGGED.zip")));
  EXPECT_FALSE(Ryx::File::Exists(Text(Reports() + "/S_E_WAN_CABLE_UNPLUGGED (1).zip")));

  const std::vector<std::string> log = Log();
  // Neither the signing call, the key nor the random part of a base string may show up in the log.
  EXPECT_FALSE(test::AnyLogLineMentions(log, "CreateUploadAuth"));
  EXPECT_FALSE(test::AnyLogLineMentions(log, kKey));
  EXPECT_FALSE(test::AnyLogLineMentions(log, uploads[0].baseString[3]));
}

// One way the peer turns an upload down, with the log line expected for it. A non-empty redirect
// outweighs the status: the second case sets 200 yet expects a 307 in the log.
struct RefusalCase {
  const char* name;
  int status;
  const char* redirect;
  const char* logLine;
};

// The case by its name, in test listings.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class ErrorReportRefusalTest : public ErrorReportUploadTest, public ::testing::WithParamInterface<RefusalCase> {};

// Two archives wait but the peer sees one upload, which proves that sending stops at the first
// failure. Both files must remain, including the one never tried.
TEST_P(ErrorReportRefusalTest, RefusedUploadKeepsTheArchiveAndStops) {
  peer.Set({kAccessId, kKey, GetParam().status, GetParam().redirect});
  ASSERT_TRUE(ZipErrorLogs(nullptr, S_E_WAN_CABLE_UNPLUGGED));
  ASSERT_TRUE(ZipErrorLogs(nullptr, S_E_WRONG_ROUTER_PASSWORD));
  EXPECT_FALSE(SendErrorLogs(nullptr, &router));
  EXPECT_EQ(peer.Uploads().size(), 1u);
  EXPECT_TRUE(Ryx::File::Exists(Text(Reports() + "/S_E_WAN_CABLE_UNPLUGGED.zip")));
  EXPECT_TRUE(Ryx::File::Exists(Text(Reports() + "/S_E_WRONG_ROUTER_PASSWORD.zip")));
  const std::vector<std::string> log = Log();
  EXPECT_TRUE(test::HasLogLine(log, GetParam().logLine));
  // Either archive may go first, so the expected name is taken from the upload the peer recorded.
  EXPECT_EQ(test::CountLogLines(log, "SendErrorLogs : failed to send error log (" + Reports() + "/" +
                                         Utf8(Ryx::Path::GetFileName(Text(peer.Uploads()[0].fileName))) + ")"),
            1);
}

INSTANTIATE_TEST_SUITE_P(
    Upload, ErrorReportRefusalTest,
    ::testing::Values(RefusalCase{"ServerError", 500, "", "SendErrorLog : Http error - 500"},
                      RefusalCase{"RedirectOffLoopback", 200, "https://upload.elsewhere.example/", "SendErrorLog : Http error - 307"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// The extension is matched by case, so OLD.ZIP is left alone like the text file. Having nothing to
// send still counts as success.
TEST_F(ErrorReportUploadTest, OnlyLowerCaseZipFilesAreSent) {
  ASSERT_TRUE(test::WriteFileAt(Reports() + "/OLD.ZIP", "not sent"));
  ASSERT_TRUE(test::WriteFileAt(Reports() + "/notes.txt", "not sent"));
  EXPECT_TRUE(SendErrorLogs(nullptr, &router));
  EXPECT_TRUE(peer.Uploads().empty());
  EXPECT_TRUE(Ryx::File::Exists(Text(Reports() + "/OLD.ZIP")));
  EXPECT_TRUE(Ryx::File::Exists(Text(Reports() + "/notes.txt")));
}

// Checks Requests rather than Uploads, so even a request that carried no archive would fail the
// test.
TEST_F(ErrorReportUploadTest, NoFolderSendsNothing) {
  EXPECT_TRUE(SendErrorLogs(nullptr, &router));
  EXPECT_TRUE(peer.Requests().empty());
}

// The host is replaced after the application was prepared, so it must be read when sending. The
// refusal comes before any request reaches the peer, and the archive is kept.
TEST_F(ErrorReportUploadTest, PlainHttpToAnotherHostIsNotUsed) {
  Configure("http://upload.tovel.example");
  ASSERT_TRUE(ZipErrorLogs(nullptr, S_E_WAN_CABLE_UNPLUGGED));
  EXPECT_FALSE(SendErrorLogs(nullptr, &router));
  EXPECT_TRUE(peer.Requests().empty());
  EXPECT_TRUE(Ryx::File::Exists(Text(Reports() + "/S_E_WAN_CABLE_UNPLUGGED.zip")));
}

TEST_F(ErrorReportUploadTest, TheDebugListOverridesTheServiceAndItsKeys) {
  // The bundled values name a port nobody listens on and keys the peer refuses.
  const Ryx::String defaults = app.GetBundledDefaultsFile();
  ASSERT_TRUE(Ryx::PlistFile::SetString(defaults, "UploadServiceHost", "http://127.0.0.1:1"));
  ASSERT_TRUE(Ryx::PlistFile::SetString(defaults, "UploadAccessId", "00000000-0000-0000-0000-000000000000"));
  ASSERT_TRUE(Ryx::PlistFile::SetString(defaults, "UploadSigningKey", "AAAAAAAAAAAAAAAAAAAAAA=="));
  // The folder is created first because the debug file is written straight into it.
  ASSERT_TRUE(Ryx::Folder::Create(ApplicationBase::GetApplicationSupportFolder()));
  const Ryx::String debug = ApplicationBase::GetDebugFile();
  ASSERT_TRUE(Ryx::PlistFile::SetString(debug, "UploadServiceHostOverride", Text(peer.HostUrl())));
  ASSERT_TRUE(Ryx::PlistFile::SetString(debug, "UploadAccessIdOverride", kAccessId));
  ASSERT_TRUE(Ryx::PlistFile::SetString(debug, "UploadSigningKeyOverride", kKey));
  ASSERT_TRUE(ZipErrorLogs(nullptr, S_E_WAN_CABLE_UNPLUGGED));
  EXPECT_TRUE(SendErrorLogs(nullptr, &router));
  const std::vector<sim::upload::Upload> uploads = peer.Uploads();
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0].accessId, kAccessId);
  EXPECT_TRUE(uploads[0].signatureValid);
  EXPECT_EQ(uploads[0].answered, 200);

  // Empty overrides leave the bundled values in force.
  ASSERT_TRUE(Ryx::PlistFile::SetString(debug, "UploadServiceHostOverride", ""));
  // The first archive was accepted and deleted, so a new one is needed. With the host override
  // empty, sending falls back to the unreachable bundled host and fails, and the peer's count
  // stays at the 1 from before.
  ASSERT_TRUE(ZipErrorLogs(nullptr, S_E_WAN_CABLE_UNPLUGGED));
  EXPECT_FALSE(SendErrorLogs(nullptr, &router));
  EXPECT_EQ(peer.Uploads().size(), 1u);
}

}  // namespace
