// The WAN as a setup meets it: cable, detection, the ISP's kind (DHCP,
// PPPoE with its one account, the unknown states), MAC cloning and PPPoE
// settings that make it start over, and the values the router refuses.
#include <gtest/gtest.h>

#include "tests/sim/router/RouterTestSupport.h"

namespace router_test {
namespace {

using sim::router::Isp;

// Tests that need a special WAN fill config before StartRouter. After that, time passes through
// clock.Advance, so each wait is exact to the millisecond.
class RouterWan : public RouterTest {
 protected:
  // Asked through Client(), without credentials, because the router gives its WAN status to
  // anyone.
  json Status() { return Client().Call("router", "GetWANStatus").body["output"]; }
  // wanStatus, with "+detecting" while detecting and the detected type after a slash.
  std::string Summary() {
    // One answer feeds the whole text, so its parts cannot come from different moments.
    json s = Status();
    // wanStatus is required: if it is missing, get throws and the test fails. The members below
    // are optional and are added only when present, so comparing the whole text also proves which
    // ones are absent.
    std::string text = s["wanStatus"].get<std::string>();
    if (s["isDetectingWANType"] == true) text += "+detecting";
    if (s.contains("detectedWANType")) text += "/" + s["detectedWANType"].get<std::string>();
    if (s.contains("state")) text += " " + s["state"].get<std::string>();
    if (s.contains("wanConnection")) text += " " + s["wanConnection"]["ipAddress"].get<std::string>();
    return text;
  }
  // A complete, acceptable SetWANSettings body. The same object is later compared with what
  // GetWANSettings returns, so a member lost in storage would show.
  json Pppoe(const std::string& user, const std::string& password) {
    return {{"wanType", "PPPoE"},
            {"pppoeSettings",
             {{"username", user}, {"password", password}, {"serviceName", "isp-service"}, {"behavior", "KeepAlive"},
              {"maxIdleMinutes", 1}, {"reconnectAfterSeconds", 20}}},
            {"mtu", 1454}};
  }
};

// Detection ends at 4000 ms and connecting takes another 2000 ms, so the address is there at 6000
// ms. The step to 3999 ms pins the first boundary.
TEST_F(RouterWan, DhcpDetectsThenConnects) {
  config.wanDetectMs = 4000;
  config.wanConnectMs = 2000;
  ASSERT_TRUE(StartRouter());
  EXPECT_EQ(Summary(), "Connecting+detecting");
  clock.Advance(3999);
  EXPECT_EQ(Summary(), "Connecting+detecting");
  clock.Advance(1);
  EXPECT_EQ(Summary(), "Connecting/DHCP");
  clock.Advance(2000);
  EXPECT_EQ(Summary(), "Connected/DHCP 127.254.0.20");
  EXPECT_TRUE(Core().WanConnected());
}

TEST_F(RouterWan, DetectionMayLastForEver) {
  // A detection time of -1 means no end; even an hour on the clock leaves the state unchanged.
  config.wanDetectMs = -1;
  ASSERT_TRUE(StartRouter());
  clock.Advance(3600000);
  EXPECT_EQ(Summary(), "Connecting+detecting");
}

TEST_F(RouterWan, AnUnpluggedCableIsDisconnectedUntilPluggedIn) {
  config.wanCable = false;
  ASSERT_TRUE(StartRouter());
  clock.Advance(60000);
  // No "+detecting" here: without a cable, detection does not even begin, however long the wait.
  EXPECT_EQ(Summary(), "Disconnected");
  EXPECT_FALSE(Core().WanConnected());
  Core().SetWanCable(true);
  EXPECT_EQ(Summary(), "Connecting+detecting");
  // The minute spent unplugged counts for nothing. Detection (5 s) and the DHCP address (3 s) run
  // in full from the moment the cable goes in.
  clock.Advance(8000);
  EXPECT_EQ(Summary(), "Connected/DHCP 127.254.0.20");
}

TEST_F(RouterWan, TheUnknownStates) {
  config.isp = Isp::Indeterminate;
  ASSERT_TRUE(StartRouter());
  clock.Advance(60000);
  EXPECT_EQ(Summary(), "Indeterminate");
  // The second kind needs a router started with the changed config, so the first one is stopped
  // and released before isp is set again.
  router->Stop();
  router.reset();
  config.isp = Isp::Limited;
  ASSERT_TRUE(StartRouter());
  clock.Advance(8000);
  EXPECT_EQ(Summary(), "LimitedConnection/DHCP 127.254.0.20");
  // An address and a detected type are not enough: a limited connection still does not count as a
  // connected WAN.
  EXPECT_FALSE(Core().WanConnected());
}

TEST_F(RouterWan, PppoeConnectsOnlyWithTheConfiguredAccount) {
  config.isp = Isp::Pppoe;
  // Both requests below use the same user name, so the password alone decides between failure and
  // connection.
  config.ispPassword = "isp-secret";
  ASSERT_TRUE(StartRouter());
  clock.Advance(60000);
  // The kind is detected but no account is stored yet, so there is no PPPoE state to show and the
  // WAN stays at Connecting.
  EXPECT_EQ(Summary(), "Connecting/PPPoE");
  OmraAnswer wrong = Admin("router", "SetWANSettings", Pppoe("isp-user", "guess"));
  // Storing a wrong password succeeds. The failure appears later, in the state that GetWANStatus
  // reports.
  EXPECT_EQ(wrong.body, json::parse(R"({"result": "OK", "sideEffects": ["WANInterruption"]})"));
  clock.Advance(60000);
  EXPECT_EQ(Summary(), "Connecting/PPPoE AuthenticationFailure");
  ASSERT_EQ(Admin("router", "SetWANSettings", Pppoe("isp-user", "isp-secret")).Result(), "OK");
  // New settings start the login again at once, without a new detection; the connection then takes
  // 3 s.
  EXPECT_EQ(Summary(), "Connecting/PPPoE Connecting");
  clock.Advance(3000);
  EXPECT_EQ(Summary(), "Connected/PPPoE Connected 127.254.0.20");
  EXPECT_EQ(Status()["wanConnection"]["wanType"], "PPPoE");
  // The connection takes its MTU from the stored settings.
  EXPECT_EQ(Status()["wanConnection"]["mtu"], 1454);
  // The settings as stored, service name and MTU with them.
  EXPECT_EQ(Admin("router", "GetWANSettings").body["output"], Pppoe("isp-user", "isp-secret"));
}

TEST_F(RouterWan, StoredPppoeSettingsComeBackAsConfigured) {
  config.wanType = "PPPoE";
  config.pppoeServiceName = "provider";
  config.pppoeUsername = "someone";
  config.pppoePassword = "old";
  config.mtu = 1492;
  ASSERT_TRUE(StartRouter());
  json stored = Admin("router", "GetWANSettings").body["output"];
  EXPECT_EQ(stored["pppoeSettings"]["serviceName"], "provider");
  EXPECT_EQ(stored["mtu"], 1492);
  // GetWANSettings carries credentials: not without them.
  EXPECT_EQ(Client().Call("router", "GetWANSettings").Result(), "_ErrorUnauthorized");
}

// Cloning acts like a new device on the line: the connection is dropped and the full 8 s pass
// again.
TEST_F(RouterWan, CloningTheMacMakesTheWanDetectAgain) {
  ASSERT_TRUE(StartRouter());
  clock.Advance(8000);
  ASSERT_EQ(Summary(), "Connected/DHCP 127.254.0.20");
  EXPECT_EQ(Client().Call("router", "GetMACAddressCloneSettings").body["output"],
            json::parse(R"({"isMACAddressCloneEnabled": false})"));
  OmraAnswer clone =
      Admin("router", "SetMACAddressCloneSettings", {{"isMACAddressCloneEnabled", true}, {"macAddress", "02:16:CB:00:00:01"}});
  EXPECT_EQ(clone.body, json::parse(R"({"result": "OK", "sideEffects": ["WANInterruption"]})"));
  EXPECT_EQ(Summary(), "Connecting+detecting");
  // The address was sent in upper case. The router keeps it in lower case and shows it both as the
  // WAN's own address and in the clone settings.
  EXPECT_EQ(Status()["macAddress"], "02:16:cb:00:00:01");
  EXPECT_EQ(Client().Call("router", "GetMACAddressCloneSettings").body["output"],
            json::parse(R"({"isMACAddressCloneEnabled": true, "macAddress": "02:16:cb:00:00:01"})"));
  clock.Advance(8000);
  EXPECT_EQ(Summary(), "Connected/DHCP 127.254.0.20");
}

// Each case: a request body and the router's answer.
struct Refusal {
  const char* method;
  json body;
  const char* result;
};

TEST_F(RouterWan, ValuesTheRouterRefuses) {
  ASSERT_TRUE(StartRouter());
  // A body the router would accept. Each variant copies it and spoils one member, so the expected
  // error can only come from that member.
  const json pppoe = Pppoe("isp-user", "x");
  json noService = pppoe;
  // Despite the variable's name the service name is present, but 65 characters long.
  noService["pppoeSettings"]["serviceName"] = std::string(65, 's');
  json slowReconnect = pppoe;
  slowReconnect["pppoeSettings"]["reconnectAfterSeconds"] = 5;
  json noUser = pppoe;
  noUser["pppoeSettings"]["username"] = "";
  json tinyMtu = pppoe;
  tinyMtu["mtu"] = 100;
  // "Telstra" is not a supported type, while "Static" is one and fails only for want of its
  // settings. 01:00:5e:00:00:01 is a multicast address, since the lowest bit of its first byte is
  // set, and cannot belong to one device.
  const Refusal cases[] = {
      {"SetWANSettings", {{"wanType", "PPPoE"}, {"mtu", 0}}, "ErrorMissingPPPoESettings"},
      {"SetWANSettings", {{"wanType", "DHCP"}, {"pppoeSettings", pppoe["pppoeSettings"]}, {"mtu", 0}},
       "ErrorSuperfluousPPPoESettings"},
      {"SetWANSettings", {{"wanType", "Telstra"}, {"mtu", 0}}, "ErrorUnsupportedWANType"},
      {"SetWANSettings", {{"wanType", "Static"}, {"mtu", 0}}, "ErrorMissingStaticSettings"},
      {"SetWANSettings", noService, "ErrorInvalidServiceName"},
      {"SetWANSettings", slowReconnect, "ErrorInvalidReconnectAfterSeconds"},
      {"SetWANSettings", noUser, "ErrorInvalidUsername"},
      {"SetWANSettings", tinyMtu, "ErrorInvalidMTU"},
      {"SetMACAddressCloneSettings", {{"isMACAddressCloneEnabled", true}}, "ErrorMissingMACAddress"},
      {"SetMACAddressCloneSettings", {{"isMACAddressCloneEnabled", false}, {"macAddress", "02:16:cb:00:00:01"}},
       "ErrorSuperfluousMACAddress"},
      {"SetMACAddressCloneSettings", {{"isMACAddressCloneEnabled", true}, {"macAddress", "01:00:5e:00:00:01"}},
       "ErrorInvalidMACAddress"},
      {"SetMACAddressCloneSettings", {{"isMACAddressCloneEnabled", true}, {"macAddress", "00:00:00:00:00:00"}},
       "ErrorInvalidMACAddress"},
  };
  for (const Refusal& c : cases) EXPECT_EQ(Admin("router", c.method, c.body).Result(), c.result) << c.body.dump();
  // Nothing of it was stored.
  EXPECT_EQ(json::parse(Core().State().wanSettings.dump()), json::parse(R"({"wanType": "DHCP", "mtu": 1500})"));
  EXPECT_FALSE(Core().State().macCloneEnabled);
  // An MTU of 0 is accepted with DHCP, so the zeros in the cases above were not the reason for
  // their refusal.
  EXPECT_EQ(Admin("router", "SetWANSettings", {{"wanType", "DHCP"}, {"mtu", 0}}).Result(), "OK");
}

}  // namespace
}  // namespace router_test
