// The usage metrics: the store and its keys, and the report as the simulated
// redirect host decodes it on this process's loopback network.

#include "setup/Metrics.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/system/File.h"
#include "platform/system/PlistSettings.h"
#include "port/host/Identity.h"
#include "sim/redirect/RedirectPeer.h"
#include "tests/support/RawHttp.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace {

using sim::redirect::MetricsAnswer;
using sim::redirect::MetricsReport;
using test::Utf8;

// Tests the metrics store through the keys it writes to a property list, and the report through
// what a simulated redirect host receives. Facts are recorded on the Metrics singleton, which
// saves them in the store; Send turns them into the query of a single address. A Complete report
// that gets through deletes the store, while a failed one keeps it and adds the address under
// MetricsCached. The fixture sends the traffic to the local peer by changing the scheme and the
// host override before any test body runs.
Ryx::String Text(const std::string& text) { return Ryx::String::FromUtf8(text.c_str()); }

// Metrics is a process-wide singleton, so it is dropped on both sides of a test to keep one test's
// facts out of the next. Resetting the identity undoes the architecture some tests set.
class MetricsTest : public ::testing::Test {
 protected:
  MetricsTest() : app(roots.Root() + "/dist"), published(&app) {
    app.MakeBundle();
    app.PrepareWithoutRun();
    // The tests read the log file while the application still has it open, so each line has to
    // reach the file at once.
    Ryx::LogFile::SetFlushEveryLine();
    Metrics::DropForTesting();
  }
  ~MetricsTest() override {
    Metrics::DropForTesting();
    host::ResetIdentity();
    app.ShutdownLogging();
  }
  void SetUp() override {
    // The peer starts first because its domain goes into the override below.
    ASSERT_TRUE(peer.Start());
    // The maker's services take plain http only to a loopback literal: here.
    ASSERT_TRUE(Ryx::PlistFile::SetString(Text(app.ResourcesPath() + "/defaults.plist"), "RedirectServiceScheme", "http"));
    ASSERT_TRUE(Ryx::PlistFile::SetString(ApplicationBase::GetDebugFile(), "RedirDomainOverride", Text(peer.Domain())));
  }
  // Reads the file itself rather than asking Metrics, so it shows what was really saved. A missing
  // key and an empty value both come back as "", so tests that care about the difference use
  // ContainsKey.
  std::string Stored(const std::string& key) const {
    return Utf8(Ryx::PlistFile::GetString(Metrics::GetStorePath(), Text(key), Ryx::String()));
  }
  bool StoreExists() const { return Ryx::File::Exists(Metrics::GetStorePath()); }
  bool Logged(const std::string& line) const { return test::HasLogLine(test::LogLines(app.GetLog()), line); }

  test::TempRoots roots;
  test::TestApplication app;
  ApplicationBase::ScopedInstance published;
  sim::redirect::RedirectPeer peer{test::ProcessNetwork(3) + ".81"};
};

// The two lists are matched by position: the first name came twice and the second once, hence
// "2,1".
TEST_F(MetricsTest, ErrorNamesAreCountedInTheOrderTheyFirstCame) {
  Metrics& metrics = Metrics::Instance();
  metrics.RecordSetupError("S_E_WRONG_ROUTER_PASSWORD");
  metrics.RecordSetupError("S_E_WRONG_ROUTER_PASSWORD");
  metrics.RecordSetupError("S_E_NO_GATEWAY_FOUND");
  EXPECT_EQ(Stored("en"), "S_E_WRONG_ROUTER_PASSWORD,S_E_NO_GATEWAY_FOUND");
  EXPECT_EQ(Stored("ef"), "2,1");
  // Lists of unequal length: both go, nothing else happens.
  metrics.SetString(MetricsId::ErrorCounts, "2");
  metrics.RecordSetupError("S_E_NO_GATEWAY_FOUND");
  EXPECT_EQ(Stored("en"), "");
  EXPECT_EQ(Stored("ef"), "");
  EXPECT_FALSE(Ryx::PlistFile::ContainsKey(Metrics::GetStorePath(), "en"));
  // A count that is no number counts 0.
  metrics.SetString(MetricsId::ErrorNames, "S_E_FAIL");
  metrics.SetString(MetricsId::ErrorCounts, "x");
  metrics.RecordSetupError("S_E_FAIL");
  // The unreadable "x" stands for 0, and the error just recorded makes it 1.
  EXPECT_EQ(Stored("ef"), "1");
}

// A write of the wrong kind, or to an unknown id, is dropped without creating a key. Reading is
// less strict: GetValue gives a number key's value as text.
TEST_F(MetricsTest, WritersKeepToTheirKinds) {
  Metrics& metrics = Metrics::Instance();
  metrics.SetString(MetricsId::SetupTime, "12");   // a number key
  metrics.SetNumber(MetricsId::ModelNumber, 7);    // a text key
  metrics.SetString(14, "nothing");                // no such id
  EXPECT_FALSE(Ryx::PlistFile::ContainsKey(Metrics::GetStorePath(), "st"));
  EXPECT_FALSE(Ryx::PlistFile::ContainsKey(Metrics::GetStorePath(), "mn"));
  metrics.SetBool(MetricsId::SetupInstalled, true);
  metrics.SetWanType(2);
  EXPECT_TRUE(metrics.IsTrue(MetricsId::SetupInstalled));
  // A number key is never true, even though GetValue below succeeds for it.
  EXPECT_FALSE(metrics.IsTrue(MetricsId::SetupTime));
  EXPECT_EQ(Stored("wt"), "PPPoE");
  Ryx::String value;
  EXPECT_TRUE(metrics.GetValue(MetricsId::SetupTime, value));  // a missing number is 0
  EXPECT_EQ(Utf8(value), "0");
  EXPECT_FALSE(metrics.GetValue(MetricsId::FirmwareVersion, value));  // an empty text is absent
}

// Only 10.4 to 10.8 have release names here; other versions become "osx" with major and minor. The
// third part, 2 in each case, never shows in the name.
TEST(MetricsOsNameTest, ReleaseNamesAndTheRest) {
  struct Case {
    uint16_t major, minor;
    const char* name;
  };
  const Case cases[] = {{10, 4, "tiger"},         {10, 5, "leopard"}, {10, 6, "snowleopard"},
                        {10, 7, "lion"},          {10, 8, "mountainlion"}, {10, 9, "osx10.9"},
                        {10, 3, "osx10.3"},       {11, 0, "osx11.0"}};
  for (const Case& c : cases) EXPECT_EQ(Utf8(Metrics::GetOsNameOf(Ryx::OsVersion(c.major, c.minor, 2))), c.name);
}

TEST_F(MetricsTest, TheReportCarriesEveryPresentFactInTableOrderAndDeletesTheStore) {
  host::SetSystemArchitecture(99);  // neither Intel nor PowerPC: sent empty
  Metrics& metrics = Metrics::Instance();
  metrics.RecordSetupError("S_E_NO_GATEWAY_FOUND");
  metrics.SetString(MetricsId::FirmwareVersion, "1.0.2 build 7");
  metrics.SetString(MetricsId::SerialNumber, "KV5X12345");
  metrics.SetString(MetricsId::NetworkId, "KV5X12345");
  // The third unit is U+0141, whose low byte 0x41 is "A", so the report must carry "KVA-5".
  metrics.SetString(MetricsId::ModelNumber, Ryx::String::FromUtf16(u"KV\u0141-5", 5));
  metrics.SetString(MetricsId::SoftwareLcid, "1033");
  metrics.SetWanType(1);
  metrics.SetBool(MetricsId::SetupInstalled, true);
  metrics.SetNumber(MetricsId::SetupTime, 95);
  // Read before Send, because a delivered report deletes the store that holds the id.
  const std::string cpuid = Utf8(metrics.GetComputerId());

  ASSERT_TRUE(metrics.Send(MetricsEvent::Complete));
  ASSERT_EQ(peer.Reports().size(), 1u);
  const MetricsReport report = peer.Reports()[0];
  // The fields follow the table, not the order of the calls above: the serial number was set
  // before the model number but comes after it. The ids, the build type and the system fields are
  // there although the test never set them.
  EXPECT_EQ(report.Names(), (std::vector<std::string>{"appid", "phase", "bt", "cpuid", "ef", "en", "fv", "lcid",
                                                      "swlcid", "mn", "netid", "osv1", "osv2", "osarch", "sn", "sv",
                                                      "wt", "swi", "st"}));
  EXPECT_EQ(report.Field("appid"), "dorvosetup");
  EXPECT_EQ(report.Field("phase"), "complete");
  EXPECT_EQ(report.Field("bt"), "shp");
  EXPECT_EQ(report.Field("cpuid"), cpuid);
  EXPECT_EQ(report.Field("en"), "S_E_NO_GATEWAY_FOUND");
  EXPECT_EQ(report.Field("ef"), "1");
  EXPECT_EQ(report.Field("fv"), "1.0.2 build 7");
  EXPECT_EQ(report.Field("mn"), "KVA-5");  // the unit above 255 keeps its low byte
  EXPECT_EQ(report.Field("osv1"), "mountainlion");
  EXPECT_EQ(report.Field("osv2"), "5");
  EXPECT_EQ(report.Field("osarch"), "");
  EXPECT_EQ(report.Field("wt"), "DHCP");
  EXPECT_EQ(report.Field("swi"), "true");
  EXPECT_EQ(report.Field("st"), "95");
  EXPECT_EQ(report.userAgent, "Mozilla/4.0 (compatible; MSIE 5.5; Win32)");
  EXPECT_EQ(report.contentType, "text/xml; charset=\"utf-8\"");
  const std::string target = peer.Requests()[0].target;
  // The encoding goes further than a query needs: full stops become %2E as well as spaces %20.
  EXPECT_NE(target.find("&fv=1%2E0%2E2%20build%207&"), std::string::npos) << target;
  // Finding the text at position 0, with the search limited to that position, is a prefix test.
  EXPECT_EQ(target.rfind("/redir/metrics/dorvo/dorvosetup?appid=dorvosetup&phase=complete&bt=shp&", 0), 0u);

  EXPECT_FALSE(StoreExists());
  metrics.SetString(MetricsId::ModelNumber, "later");  // ignored: the store is gone
  EXPECT_FALSE(StoreExists());
  EXPECT_TRUE(Logged("SendMetricsHttp : Metrics sent successfully: \"http://" + peer.Domain() + target + "\""));
}

TEST_F(MetricsTest, TheComputerIdIs36UpperCaseCharactersAndNewAfterASentReport) {
  const std::string first = Utf8(Metrics::Instance().GetComputerId());
  ASSERT_EQ(first.size(), 36u);
  // The length of 36 fits 32 hexadecimal digits and 4 hyphens. The loop checks which characters
  // occur, not where the hyphens stand.
  for (char c : first) EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F') || c == '-') << first;
  EXPECT_EQ(Utf8(Metrics::Instance().GetComputerId()), first);  // stored
  ASSERT_TRUE(Metrics::Instance().Send(MetricsEvent::Complete));
  // After a delivered report the old object ignores writes, so a new one is needed to create and
  // store another id.
  Metrics::DropForTesting();  // the next run of the application
  EXPECT_NE(Utf8(Metrics::Instance().GetComputerId()), first);
}

// Success depends on the final answer, not the first: the redirect is followed, and the second
// request goes to the path it named.
TEST_F(MetricsTest, ARedirectToAnAnswerCountsAsSent) {
  peer.SetMetricsAnswer(MetricsAnswer::RedirectThenOk);
  EXPECT_TRUE(Metrics::Instance().Send(MetricsEvent::Complete));
  ASSERT_EQ(peer.Requests().size(), 2u);
  EXPECT_EQ(peer.Requests()[1].target, sim::redirect::kReceivedPath);
  EXPECT_FALSE(StoreExists());
}

// Curl error 52 is an empty reply and 1 an unsupported protocol. The expected text stops at the
// bracket, so the library's own wording of the error isn't part of the test.
struct FailureCase {
  const char* name;
  MetricsAnswer answer;
  std::string line;  // the start of the failure's log line, after the address
};

TEST_F(MetricsTest, AReportThatFailsKeepsEveryFactAndTheAddress) {
  const FailureCase cases[] = {
      {"500", MetricsAnswer::ServerError, "\" failed with HTTP status 500."},
      {"dropped", MetricsAnswer::Drop, "\" failed with curl error 52 ("},
      {"redirect off loopback", MetricsAnswer::RedirectOffLoopback, "\" failed with curl error 1 ("},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    Metrics::DropForTesting();
    Metrics& metrics = Metrics::Instance();
    peer.SetMetricsAnswer(c.answer);
    metrics.SetString(MetricsId::SerialNumber, "KV5X12345");
    metrics.SetNumber(MetricsId::SetupTime, 40);
    // Built before Send, so one value can be held against both the cached address and the log
    // line. That also shows the facts were the same in all three places.
    const std::string address = Utf8(metrics.BuildUrl(MetricsEvent::Complete));
    EXPECT_FALSE(metrics.Send(MetricsEvent::Complete));
    EXPECT_TRUE(StoreExists());
    EXPECT_EQ(Stored("sn"), "KV5X12345");
    EXPECT_EQ(Stored("MetricsCached"), address);
    EXPECT_TRUE(test::AnyLogLineMentions(test::LogLines(app.GetLog()), address + c.line)) << address + c.line;
  }
  // Only the first hop of the redirect was sent anything.
  for (const sim::HttpRequest& request : peer.Requests())
    EXPECT_EQ(request.target.rfind(sim::redirect::kMetricsPath, 0), 0u) << request.target;
}

TEST_F(MetricsTest, FactsNeverTravelInTheClearOffLoopback) {
  // Only the host changes; the scheme is still the plain http from SetUp, the combination that has
  // to be refused.
  ASSERT_TRUE(Ryx::PlistFile::SetString(ApplicationBase::GetDebugFile(), "RedirDomainOverride", "redirect.example.test"));
  Metrics& metrics = Metrics::Instance();
  metrics.SetString(MetricsId::SerialNumber, "KV5X12345");
  const std::string address = Utf8(metrics.BuildUrl(MetricsEvent::Complete));
  EXPECT_EQ(address.rfind("http://redirect.example.test/", 0), 0u);
  EXPECT_FALSE(metrics.Send(MetricsEvent::Complete));
  EXPECT_TRUE(peer.Requests().empty());
  // A refusal before any request is treated like a failed delivery: the address is kept.
  EXPECT_EQ(Stored("MetricsCached"), address);
  // The shipped scheme is https.
  ASSERT_TRUE(test::WriteFileAt(app.ResourcesPath() + "/defaults.plist", test::ReadTestFile(TCS_DEFAULTS_PLIST)));
  // The address is only built here, never sent. The serial number set above is missing from it
  // because a Start event names just the application and the phase.
  EXPECT_EQ(Utf8(metrics.BuildUrl(MetricsEvent::Start)),
            "https://redirect.example.test/redir/metrics/dorvo/dorvosetup?appid=dorvosetup&phase=start");
}

TEST_F(MetricsTest, WithoutTheArchitectureTheFieldIsLeftOut) {
  // No value at all differs from an unknown one: an unrecognised architecture such as 99 is sent
  // as an empty field, while nullopt drops the field.
  host::SetSystemArchitecture(std::nullopt);
  ASSERT_TRUE(Metrics::Instance().Send(MetricsEvent::Complete));
  ASSERT_EQ(peer.Reports().size(), 1u);
  EXPECT_FALSE(peer.Reports()[0].Has("osarch"));
  EXPECT_EQ(peer.Reports()[0].Field("st"), "0");  // always sent
}

// Delivery alone doesn't clear the store; the event has to be Complete. After Start the serial
// number stays for a later report, and the store also notes that something was sent.
TEST_F(MetricsTest, OtherEventsCarryNoFactsAndKeepTheStore) {
  Metrics::Instance().SetString(MetricsId::SerialNumber, "KV5X12345");
  ASSERT_TRUE(Metrics::Instance().Send(MetricsEvent::Start));
  EXPECT_EQ(peer.Reports()[0].Names(), (std::vector<std::string>{"appid", "phase"}));
  EXPECT_EQ(peer.Reports()[0].Field("phase"), "start");
  EXPECT_TRUE(StoreExists());
  EXPECT_FALSE(Stored("MetricsLastSent").empty());
}

}  // namespace
