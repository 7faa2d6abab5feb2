#pragma once
// Helpers of the simulated router's tests: the bundled factory password, a
// plain Omra client on raw sockets (nothing of the kit), and fixtures with a
// virtual clock and a router on a loopback LAN of this test process.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "port/clock/Clock.h"
#include "sim/router/SimRouter.h"
#include "tests/support/RawHttp.h"
#include "tests/support/SimHostFixture.h"

namespace router_test {

using nlohmann::json;
using sim::router::RouterConfig;

// A router configuration with the factory password read from the bundled defaults.
RouterConfig DefaultConfig();

// "Basic " and base64 of "user:password", written here on its own.
std::string BasicCredentials(const std::string& user, const std::string& password);

struct OmraAnswer {
  test::RawHttpAnswer http;
  json body;  // null unless the answer was JSON
  std::string Result() const;  // "" when there is none
};

class OmraClient {
 public:
  OmraClient(std::string address, uint16_t port = 80) : m_address(std::move(address)), m_port(port) {}
  // POST /OMRA/ with the quoted action of module/method; credentials only when a password is given.
  OmraAnswer Call(const std::string& module, const std::string& method, const json& body = json::object(),
                  const std::optional<std::string>& password = std::nullopt, const std::string& user = "admin");
  // The same with headers and body as given.
  OmraAnswer Raw(const std::string& httpMethod, const std::string& target,
                 const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body);
  static std::string Action(const std::string& module, const std::string& method);

 private:
  std::string m_address;
  uint16_t m_port;
};

// A router without a world on 127.A.B.1:80, A and B this process's own.
class RouterTest : public ::testing::Test {
 protected:
  ~RouterTest() override;
  // Starts the router of config; false (with the reason as a failure) when it cannot.
  bool StartRouter();
  sim::router::Router& Core() { return router->Core(); }
  OmraClient Client() { return OmraClient(gateway); }
  // Calls with the router's current administrator password.
  OmraAnswer Admin(const std::string& module, const std::string& method, const json& body = json::object());

  host::VirtualClock clock{400000000.0};
  host::ScopedClock scopedClock{clock};
  RouterConfig config = DefaultConfig();
  std::string gateway = test::ProcessNetwork(1) + ".1";
  std::unique_ptr<sim::router::SimRouter> router;
};

// A router serving a LAN of a simulated world (builder: add what else the
// test needs before StartRouter). The LAN is "home" (peer "router") at this
// process's own 127.A.B.0/24; the computer's Wi-Fi is en1.
class RouterWorldTest : public test::SimHostTest {
 protected:
  RouterWorldTest();
  ~RouterWorldTest() override;
  bool StartRouter();
  sim::router::Router& Core() { return router->Core(); }
  OmraClient Client() { return OmraClient(Core().GatewayAddress()); }
  OmraAnswer Admin(const std::string& module, const std::string& method, const json& body = json::object());
  // The networks of the router in the air, as the world has them.
  std::vector<sim::WorldBss> RouterAir() const;

  std::string network = test::ProcessNetwork(2);
  sim::WorldLan& home;
  sim::WorldService& wifi;
  RouterConfig config = DefaultConfig();
  std::unique_ptr<sim::router::SimRouter> router;
};

}  // namespace router_test
