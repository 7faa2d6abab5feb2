/*
 * Builds and starts routers for the tests and talks to them over raw sockets, with credentials and
 * headers put together by hand. A call goes through Call, which adds the headers, to Raw, which
 * sends it and parses the reply; Result then reduces that to one string. Both fixtures hand their
 * config to the router in StartRouter, so tests change it before that. On destruction they expect
 * the router to have no answer problems, then stop it.
 */
#include "tests/sim/router/RouterTestSupport.h"

#include "sim/world/Air.h"

namespace router_test {

// A failed load is recorded as a test failure but still returns the config.
RouterConfig DefaultConfig() {
  RouterConfig config;
  std::string error;
  EXPECT_TRUE(sim::router::LoadRouterDefaults(TCS_DEFAULTS_PLIST, config, error)) << error;
  return config;
}

// Each three bytes form a 24-bit block that is read as four 6-bit indexes: "a:b" is 0x613A62,
// giving 24, 19, 41, 34 and so "YTpi". A short last group is filled with zero bits and padded:
// "a:" gives "YTo=".
std::string BasicCredentials(const std::string& user, const std::string& password) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::string plain = user + ":" + password;
  std::string encoded;
  for (size_t i = 0; i < plain.size(); i += 3) {
    const size_t n = std::min<size_t>(3, plain.size() - i);
    uint32_t block = 0;
    // Without the cast, a byte above 127 could be negative and its sign bits would overwrite the
    // bytes already in the block.
    for (size_t j = 0; j < 3; ++j) block = block << 8 | (j < n ? static_cast<unsigned char>(plain[i + j]) : 0u);
    for (size_t j = 0; j < 4; ++j) encoded += j <= n ? alphabet[(block >> (18 - 6 * j)) & 63] : '=';
  }
  return "Basic " + encoded;
}

std::string OmraAnswer::Result() const {
  // The key is checked first because indexing a const json with an absent key is undefined.
  return body.is_object() && body.contains("result") && body["result"].is_string() ? body["result"].get<std::string>()
                                                                                   : std::string();
}

std::string OmraClient::Action(const std::string& module, const std::string& method) {
  return "\"http://" TCS_TEST_PROTOCOL_HOST "/omra/" + module + "/" + method + "\"";
}

OmraAnswer OmraClient::Raw(const std::string& httpMethod, const std::string& target,
                           const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body) {
  OmraAnswer answer;
  answer.http = test::RawRequest(m_address, m_port, httpMethod, target, headers, body);
  if (answer.http.outcome == test::RawHttpAnswer::Outcome::Answered) {
    // The false turns exceptions off: bad JSON gives a discarded value, made null here so that it
    // reads like a missing answer.
    answer.body = json::parse(answer.http.body, nullptr, false);
    if (answer.body.is_discarded()) answer.body = json();
  }
  return answer;
}

OmraAnswer OmraClient::Call(const std::string& module, const std::string& method, const json& body,
                            const std::optional<std::string>& password, const std::string& user) {
  std::vector<std::pair<std::string, std::string>> headers = {{"Content-Type", "application/json; charset=\"utf-8\""},
                                                              {"X-OMRA-Action", Action(module, method)}};
  // An empty password still sends the header, with "admin:" encoded; only nullopt leaves it out.
  if (password) headers.emplace_back("X-OMRA-Authorization", BasicCredentials(user, *password));
  return Raw("POST", "/OMRA/", headers, body.dump());
}

// ---- RouterTest

RouterTest::~RouterTest() {
  if (router) {
    EXPECT_EQ(router->Core().AnswerProblems(), std::vector<std::string>());
    router->Stop();
  }
}

bool RouterTest::StartRouter() {
  sim::router::RouterLan lan;
  lan.id = "home";
  lan.gateway = gateway;
  lan.mac = "02:7f:00:00:00:01";
  const std::string network = gateway.substr(0, gateway.size() - 2);
  lan.poolFirst = network + ".100";
  lan.poolLast = network + ".199";
  router = std::make_unique<sim::router::SimRouter>(config, lan, nullptr);
  std::string error;
  if (!router->Start(error)) {
    ADD_FAILURE() << "the router does not start: " << error;
    // Leaves no half-started router behind for the destructor to question.
    router.reset();
    return false;
  }
  return true;
}

OmraAnswer RouterTest::Admin(const std::string& module, const std::string& method, const json& body) {
  // Takes the password from the router's state at each call, so it keeps working after a change or
  // a reset. The router must be running.
  return Client().Call(module, method, body, Core().State().adminPassword);
}

// ---- RouterWorldTest

RouterWorldTest::RouterWorldTest()
    : home(builder.Lan("home", network + ".0/24")), wifi(builder.Wifi("en1")) {
  home.peer = "router";
  home.gatewayMac = "02:7f:00:00:00:01";
}

RouterWorldTest::~RouterWorldTest() {
  if (router) {
    EXPECT_EQ(router->Core().AnswerProblems(), std::vector<std::string>());
    router->Stop();
  }
}

bool RouterWorldTest::StartRouter() {
  // The world has to exist first, because ForPeer finds the router's LAN under its root path.
  if (!Start()) return false;
  std::string error;
  router = sim::router::SimRouter::ForPeer(SimRootPath(), "router", config, error);
  if (!router || !router->Start(error)) {
    ADD_FAILURE() << "the router does not start: " << error;
    router.reset();
    return false;
  }
  return true;
}

OmraAnswer RouterWorldTest::Admin(const std::string& module, const std::string& method, const json& body) {
  return Client().Call(module, method, body, Core().State().adminPassword);
}

std::vector<sim::WorldBss> RouterWorldTest::RouterAir() const {
  std::vector<sim::WorldBss> air;
  // The world's air may hold networks of other owners.
  for (const sim::WorldBss& bss : simHost->Air())
    if (bss.owner == "router") air.push_back(bss);
  return air;
}

}  // namespace router_test
