// The router's wire form, pinned by answers written out by hand; the request
// form it accepts; credentials; and every method's answer against its schema.
#include <gtest/gtest.h>

#include "tests/sim/router/RouterTestSupport.h"

namespace router_test {
namespace {

using Outcome = test::RawHttpAnswer::Outcome;

// A hand-written answer with HOST standing for the protocol host.
json Fixture(std::string text) {
  // Each pass searches from the start again and replaces four characters, until no HOST is left.
  // The loop ends only because the protocol host does not itself contain that word.
  for (size_t at; (at = text.find("HOST")) != std::string::npos;) text.replace(at, 4, TCS_TEST_PROTOCOL_HOST);
  return json::parse(text);
}

class RouterWire : public RouterTest {
 protected:
  // The router starts before each test body, so tests of this fixture run with the default config.
  // A failed assertion here keeps the test body from running.
  void SetUp() override { ASSERT_TRUE(StartRouter()); }
};

TEST_F(RouterWire, DeviceInformation) {
  OmraAnswer answer = Client().Call("core", "GetDeviceInfo");
  EXPECT_EQ(answer.http.status, 200);
  EXPECT_EQ(answer.http.Header("Content-Type"), "application/json");
  // One request a connection, unless the configuration keeps them open.
  EXPECT_TRUE(answer.http.closed);
  // The whole body is compared, so an extra or missing member fails as well, and so does a service
  // listed out of order.
  EXPECT_EQ(answer.body, Fixture(R"({"result": "OK", "output": {
    "manufacturer": "Tovel", "modelNumber": "KV430", "hardwareVersion": "1",
    "description": "Tovel wireless router", "serialNumber": "13B10C27AB3C",
    "firmwareVersion": "1.0.02.104", "firmwareDate": "2012-06-01T12:00:00Z",
    "services": ["http://HOST/omra/core/Core", "http://HOST/omra/devicelist/DeviceList",
                 "http://HOST/omra/firmwareupdate/FirmwareUpdate", "http://HOST/omra/guestnetwork/GuestNetwork",
                 "http://HOST/omra/locale/Locale", "http://HOST/omra/locale/Locale2",
                 "http://HOST/omra/ownednetwork/OwnedNetwork", "http://HOST/omra/router/Router",
                 "http://HOST/omra/ui/Settings", "http://HOST/omra/wirelessap/AdvancedWirelessAP",
                 "http://HOST/omra/wirelessap/WPSServer", "http://HOST/omra/wirelessap/WPSServer2",
                 "http://HOST/omra/wirelessap/WirelessAP"]}})"));
  EXPECT_EQ(Client().Call("core", "IsAdminPasswordDefault").body,
            Fixture(R"({"result": "OK", "output": {"isAdminPasswordDefault": true}})"));
}

TEST_F(RouterWire, FactoryRadios) {
  // A wide channel is numbered by the middle of the two channels it joins: 3 lies between 1 and 5,
  // and 9 between 7 and 11, which gives the range 3 to 9.
  const json radio = json::parse(R"({
    "radioID": "RADIO_2.4GHz", "physicalRadioID": "wl0", "bssid": "02:7f:00:00:00:02", "band": "2.4GHz",
    "supportedModes": ["802.11b", "802.11g", "802.11n", "802.11bg", "802.11gn", "802.11bgn"],
    "supportedChannels": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11],
    "supportedWideChannels": [3, 4, 5, 6, 7, 8, 9],
    "supportedSecurityTypes": ["None", "WEP", "WPA-Personal", "WPA2-Personal", "WPA-Mixed-Personal",
                               "WPA-Enterprise", "WPA2-Enterprise", "WPA-Mixed-Enterprise"],
    "maxRADIUSSharedKeyLength": 64,
    "settings": {"isEnabled": true, "mode": "802.11bgn", "ssid": "Tovel7AB3C", "broadcastSSID": true,
                 "channelWidth": "Auto", "channel": 0, "security": "None"}})");
  // The same rule gives 38 for 36 and 40, 46 for 44 and 48, 151 for 149 and 153, and 159 for 157
  // and 161; 165 has no partner. WEP is missing on this band, and the factory mode is 802.11an
  // although 802.11ac is supported.
  const json radio5 = json::parse(R"({
    "radioID": "RADIO_5GHz", "physicalRadioID": "wl1", "bssid": "02:7f:00:00:00:03", "band": "5GHz",
    "supportedModes": ["802.11a", "802.11n", "802.11an", "802.11ac", "802.11anac"],
    "supportedChannels": [0, 36, 40, 44, 48, 149, 153, 157, 161, 165],
    "supportedWideChannels": [38, 46, 151, 159],
    "supportedSecurityTypes": ["None", "WPA-Personal", "WPA2-Personal", "WPA-Mixed-Personal",
                               "WPA-Enterprise", "WPA2-Enterprise", "WPA-Mixed-Enterprise"],
    "maxRADIUSSharedKeyLength": 64,
    "settings": {"isEnabled": true, "mode": "802.11an", "ssid": "Tovel7AB3C", "broadcastSSID": true,
                 "channelWidth": "Auto", "channel": 0, "security": "None"}})");
  // The inner braces make an array because radio and radio5 are objects. The outer ones make
  // objects because each element is a pair that starts with a string.
  EXPECT_EQ(Admin("wirelessap", "GetRadioInfo").body, (json{{"result", "OK"}, {"output", {{"radios", {radio, radio5}}}}}));
}

TEST_F(RouterWire, WanStatusWhileDetectingAndOnceConnected) {
  // During detection, detectedWANType and wanConnection are left out altogether, not sent as null
  // or empty.
  EXPECT_EQ(Client().Call("router", "GetWANStatus").body, Fixture(R"({"result": "OK", "output": {
    "supportedWANTypes": ["DHCP", "PPPoE", "PPTP", "L2TP", "Static"], "isDetectingWANType": true,
    "wanStatus": "Connecting", "wanIPv6Status": "Disconnected", "macAddress": "02:7f:00:00:00:06"}})"));
  // Detection (5 s), then the DHCP address (3 s more).
  clock.Advance(8000);
  EXPECT_EQ(Client().Call("router", "GetWANStatus").body, Fixture(R"({"result": "OK", "output": {
    "supportedWANTypes": ["DHCP", "PPPoE", "PPTP", "L2TP", "Static"], "isDetectingWANType": false,
    "detectedWANType": "DHCP", "wanStatus": "Connected",
    "wanConnection": {"wanType": "DHCP", "ipAddress": "127.254.0.20", "networkPrefixLength": 24,
                      "gateway": "127.254.0.1", "mtu": 1500, "dhcpLeaseMinutes": 1440, "dnsServer1": "127.254.0.1"},
    "wanIPv6Status": "Disconnected", "macAddress": "02:7f:00:00:00:06"}})"));
}

TEST_F(RouterWire, ErrorAnswersCarryOnlyResultAndError) {
  // An error has neither output nor sideEffects, only the code and its text.
  EXPECT_EQ(Admin("core", "SetAdminPassword", {{"adminPassword", ""}}).body,
            Fixture(R"({"result": "ErrorInvalidAdminPassword",
                        "error": "the password must have 1 to 63 printable ASCII characters"})"));
  EXPECT_EQ(Admin("locale", "SetTimeSettings", {{"timeZoneID", ""}, {"autoAdjustForDST", false}}).body,
            Fixture(R"({"result": "ErrorUnknownTimeZone", "error": "no supported time zone has that ID"})"));
  // An empty list of radios is no error: the router accepts it and still announces an
  // interruption.
  EXPECT_EQ(Admin("wirelessap", "SetRadioSettings", {{"radios", json::array()}}).body,
            Fixture(R"({"result": "OK", "sideEffects": ["WirelessInterruption"]})"));
}

// The order of the requests matters, since the log is read by index at the end. The first four
// fail at the HTTP level with a status; the later ones are answered with a result code in the
// body.
TEST_F(RouterWire, TheRequestFormItAccepts) {
  OmraClient client = Client();
  const std::string action = OmraClient::Action("core", "GetDeviceInfo");
  // Path and action are right, so only the HTTP method can cause the 405.
  EXPECT_EQ(client.Raw("GET", "/OMRA/", {{"X-OMRA-Action", action}}, "").http.status, 405);
  // The path is compared with its case: /omra/ is not /OMRA/.
  EXPECT_EQ(client.Raw("POST", "/omra/", {{"X-OMRA-Action", action}}, "{}").http.status, 404);
  EXPECT_EQ(client.Raw("POST", "/OMRA/", {}, "{}").http.status, 400);
  // The action's value includes its double quotes. Cutting one character from each end removes
  // them, and the router then treats the header as malformed, not as an unknown action.
  EXPECT_EQ(client.Raw("POST", "/OMRA/", {{"X-OMRA-Action", action.substr(1, action.size() - 2)}}, "{}").http.status,
            400);
  const auto result = [&](const std::string& header, const std::string& body) {
    return client.Raw("POST", "/OMRA/", {{"X-OMRA-Action", header}}, body).Result();
  };
  EXPECT_EQ(result(action, "{}"), "OK");
  EXPECT_EQ(result(OmraClient::Action("core", "GetDeviceInformation"), "{}"), "_ErrorUnknownAction");
  // The method exists, but in another module; the name alone is not enough to find it.
  EXPECT_EQ(result(OmraClient::Action("router", "GetDeviceInfo"), "{}"), "_ErrorUnknownAction");
  // The path is the right one and only the host differs, so the host counts as part of the action.
  EXPECT_EQ(result("\"http://elsewhere.example/omra/core/GetDeviceInfo\"", "{}"), "_ErrorUnknownAction");
  EXPECT_EQ(result(action, "not json"), "_ErrorInvalidInput");
  OmraAnswer extra = client.Raw("POST", "/OMRA/", {{"X-OMRA-Action", action}}, R"({"verbose": true})");
  EXPECT_EQ(extra.body, json::parse(R"({"result": "_ErrorInvalidInput",
                                       "error": "GetDeviceInfo: unexpected member \"verbose\""})"));

  std::vector<sim::router::RequestRecord> log = Core().Requests();
  // Four raw requests, five through result and the one with the extra member make ten.
  ASSERT_EQ(log.size(), 10u);
  EXPECT_EQ(log[0].outcome, "http 405");
  EXPECT_EQ(log[4].method, "GetDeviceInfo");
  EXPECT_EQ(log[4].result, "OK");
  EXPECT_TRUE(log[4].bodyParsed);
  EXPECT_EQ(log[5].method, "GetDeviceInformation");
  EXPECT_EQ(log[5].result, "_ErrorUnknownAction");
  // Index 8 is the "not json" request. Index 9 below did parse and was refused for its content, so
  // its body is kept.
  EXPECT_FALSE(log[8].bodyParsed);
  EXPECT_EQ(log[9].problem, "GetDeviceInfo: unexpected member \"verbose\"");
  EXPECT_EQ(log[9].body, json::parse(R"({"verbose": true})"));
}

// Each case: credentials sent (user, password; null: none) and whether they pass.
struct CredentialCase {
  const char* header;  // the X-OMRA-Authorization value; null: absent
  bool valid;
};

TEST_F(RouterWire, CredentialsAreCheckedOnlyWhereTheMethodCarriesThem) {
  // The table below holds pointers into these strings, so they must live as long as it does. The
  // wrong password differs only in the case of one letter, which shows that case counts.
  const std::string right = BasicCredentials("admin", "pelto");
  const std::string wrongPassword = BasicCredentials("admin", "Pelto");
  const std::string wrongUser = BasicCredentials("root", "pelto");
  // Apart from wrong accounts, the cases spoil the form: missing padding, characters outside the
  // Base64 alphabet, another scheme, and a header that is empty or absent.
  const CredentialCase cases[] = {
      {nullptr, false},
      {right.c_str(), true},
      {wrongPassword.c_str(), false},
      {wrongUser.c_str(), false},
      {"Basic YWRtaW46cGVsdG8", false},  // unpadded
      {"Basic !!!!", false},
      {"Digest YWRtaW46cGVsdG8=", false},
      {"", false},
  };
  OmraClient client = Client();
  for (const CredentialCase& c : cases) {
    SCOPED_TRACE(c.header ? c.header : "(no header)");
    std::vector<std::pair<std::string, std::string>> headers;
    // An empty value is still sent as a header; only null leaves it out.
    if (c.header) headers.emplace_back("X-OMRA-Authorization", c.header);
    // The action goes in last, so headers.back() can be pointed at another method below while the
    // credentials stay the same.
    headers.emplace_back("X-OMRA-Action", OmraClient::Action("core", "CheckAdminPassword"));
    EXPECT_EQ(client.Raw("POST", "/OMRA/", headers, "{}").Result(), c.valid ? "OK" : "_ErrorUnauthorized");
    headers.back().second = OmraClient::Action("core", "IsAdminPasswordDefault");
    // A wrong credential does no harm on a method that needs none: the answer is OK in every case.
    EXPECT_EQ(client.Raw("POST", "/OMRA/", headers, "{}").Result(), "OK");
    // A refused credential costs nothing: the method is not done.
    headers.back().second = OmraClient::Action("core", "SetAdminPassword");
    // The accepted call sets the password that is already in force, so the cases after it are
    // judged against the same account.
    OmraAnswer set = client.Raw("POST", "/OMRA/", headers, R"({"adminPassword": "pelto"})");
    EXPECT_EQ(set.Result(), c.valid ? "OK" : "_ErrorUnauthorized");
  }
  std::vector<sim::router::RequestRecord> log = Core().Requests();
  // Each case sends three requests, so case i has the records 3i, 3i + 1 and 3i + 2; eight cases
  // make 24.
  ASSERT_EQ(log.size(), 3 * std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Null and the empty string both count as no credentials; the null test must come first,
    // before the dereference.
    EXPECT_EQ(log[3 * i].credentialsPresent, cases[i].header && *cases[i].header) << i;
    EXPECT_EQ(log[3 * i].credentialsValid, cases[i].valid) << i;
    // The router records whether the credentials were right even for a method that does not ask
    // for them.
    EXPECT_EQ(log[3 * i + 1].credentialsValid, cases[i].valid) << i;
  }
  // Only the accepted SetAdminPassword changed anything.
  EXPECT_FALSE(Core().State().adminPasswordIsDefault);
}

TEST_F(RouterWire, EveryMethodAnswersWithinItsSchema) {
  // Every method that can be called without input members, with credentials;
  // the fixture checks afterwards that the router found no answer of its own
  // outside the schema.
  const sim::router::Catalogue& catalogue = Core().GetCatalogue();
  // Counted so that the test cannot pass by skipping nearly everything.
  int answered = 0;
  for (const sim::router::CatalogueMethod& method : catalogue.Methods()) {
    // A factory reset takes the router down until the clock moves, and this loop never moves it,
    // so the methods after it could not be tested.
    if (method.name == "FactoryReset" || method.name == "Reboot") continue;
    // One required member is enough to skip a method; a method without input members is called.
    if (std::any_of(method.input.children.begin(), method.input.children.end(),
                    [](const sim::router::SchemaMember& member) { return !member.optional; }))
      continue;
    OmraAnswer answer = Admin(method.module, method.name);
    // Any result the catalogue lists for the method will do, including an error.
    EXPECT_TRUE(method.HasResult(answer.Result())) << method.name << ": " << answer.http.body;
    // The answer's text is parsed again into the router's own Json type, which the check takes. An
    // empty string means that the check found nothing wrong.
    EXPECT_EQ(catalogue.CheckResponse(method, sim::router::Json::parse(answer.http.body)), "") << method.name;
    ++answered;
  }
  EXPECT_GE(answered, 30);
}

}  // namespace
}  // namespace router_test
