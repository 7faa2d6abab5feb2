// The sim_router program serves the router of a world's LAN until SIGTERM.
// It runs on the real clock in a process of its own, so the waits here are
// real ones, bounded generously.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "sim/world/SimRoot.h"
#include "sim/world/SimWorldBuilder.h"
#include "tests/sim/router/RouterTestSupport.h"
#include "tests/support/TempRoots.h"

extern char** environ;

namespace router_test {
namespace {

using Outcome = test::RawHttpAnswer::Outcome;

// Returns the child's pid, or -1 when it could not be started, so callers check for a pid above 0.
// argv only borrows the characters of the arguments, which outlive the call, and ends in the null
// pointer posix_spawn needs. The first argument must be a path, as PATH is not searched.
pid_t Spawn(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Blocks until the child ends and reaps it. Death by a signal gives 128 plus its number, so a
// program that SIGTERM (15) simply kills gives 143 and cannot pass for a clean exit with 0.
int ExitCode(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(RouterProgram, ServesTheWorldsRouterUntilTold) {
  test::TempRoots roots;
  const std::string network = test::ProcessNetwork(0);
  sim::SimWorldBuilder builder;
  sim::WorldLan& lan = builder.Lan("home", network + ".0/24");
  lan.peer = "router";
  const std::string root = roots.Root() + "/sim";
  std::string error;
  ASSERT_TRUE(builder.CreateRoot(root, error)) << error;
  const std::string configFile = roots.Root() + "/router.json";
  // The network names checked below follow from this serial: its last five characters, QQ7ZZ,
  // after "Tovel". The two restart phases add up to one real second.
  ASSERT_TRUE(test::WriteTestFile(configFile, R"({"serialNumber": "13B10C2QQ7ZZ", "restart": {"downMs": 500, "notReadyMs": 500}})"));

  const pid_t pid = Spawn({TCS_SIM_ROUTER_PROGRAM, "--root", root, "--config", configFile});
  ASSERT_GT(pid, 0);
  test::RawHttpConnection probe;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The spawned program needs time before it listens, so refusals are retried every 20 ms. If the
  // deadline passes, the loop just ends and the calls below fail.
  while (probe.Connect(network + ".1", 80) != Outcome::Answered && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  OmraAnswer info = OmraClient(network + ".1").Call("core", "GetDeviceInfo");
  EXPECT_EQ(info.body["output"]["serialNumber"], "13B10C2QQ7ZZ");
  EXPECT_EQ(OmraClient(network + ".1").Call("core", "CheckAdminPassword", json::object(), "pelto").Result(), "OK");

  // Its networks are in the world's air.
  std::vector<std::string> names;
  sim::SimRoot(root).Read([&](const sim::State& state) {
    for (const sim::WorldBss& bss : state.air)
      if (bss.owner == "router") names.push_back(bss.ssid);
  });
  EXPECT_EQ(names, (std::vector<std::string>{"TovelQQ7ZZ", "TovelQQ7ZZ"}));

  // On the real clock the router comes back by itself after a restart.
  OmraClient client(network + ".1");
  // The password is changed first so that the reset has something to undo: "pelto" can only be
  // accepted again at the end if factory state came back.
  ASSERT_EQ(client.Call("core", "SetAdminPassword", {{"adminPassword", "changed"}}, "pelto").Result(), "OK");
  ASSERT_EQ(client.Call("core", "FactoryReset", json::object(), "changed").Result(), "OK");
  std::string result;
  const auto back = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Result() is "" while the port refuses and "_ErrorNotReady" in the next phase; both keep the
  // loop going. The method polled needs no password.
  while ((result = client.Call("core", "IsAdminPasswordDefault").Result()) != "OK" && std::chrono::steady_clock::now() < back)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(result, "OK");
  EXPECT_EQ(client.Call("core", "CheckAdminPassword", json::object(), "pelto").Result(), "OK");

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // Waiting for the exit before the last probe makes sure the process no longer holds the port.
  EXPECT_EQ(ExitCode(pid), 0);
  EXPECT_EQ(probe.Connect(network + ".1", 80), Outcome::Refused);
}

// The two failures have their own exit codes: 2 when the arguments name no root, 1 when the named
// root does not exist.
TEST(RouterProgram, RefusesWhatItCannotServe) {
  const pid_t noRoot = Spawn({TCS_SIM_ROUTER_PROGRAM, "--peer", "router"});
  ASSERT_GT(noRoot, 0);
  EXPECT_EQ(ExitCode(noRoot), 2);
  const pid_t noWorld = Spawn({TCS_SIM_ROUTER_PROGRAM, "--root", "/nonexistent/sim/root"});
  ASSERT_GT(noWorld, 0);
  EXPECT_EQ(ExitCode(noWorld), 1);
}

}  // namespace
}  // namespace router_test
