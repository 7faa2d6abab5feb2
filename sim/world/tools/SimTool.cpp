// The stand-in for the Mac tools the library runs: ping, arp and dscacheutil.
// The program map starts it with the Mac path as argument 0 and, before the
// caller's arguments, "--sim-root=", "--sim-tool=", "--sim-uid=" (the caller's
// simulated effective user id) and "--sim-now=" (the caller's world time).
// It acts on the simulated world only: it never sends a packet.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim/world/Addresses.h"
#include "sim/world/NetworkModel.h"
#include "sim/world/SimRoot.h"
#include "sim/world/World.h"

namespace {

using sim::State;

struct Call {
  sim::SimRoot root{""};
  sim::World world;
  std::string tool;
  long uid = -1;
  double now = 0;
  std::vector<std::string> arguments;
};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Keys never reach the log.
std::vector<std::string> Redacted(const Call& call) {
  std::vector<std::string> words{call.tool};
  for (const std::string& argument : call.arguments)
    words.push_back(StartsWith(argument, "--password=") ? "--password=<redacted>" : argument);
  return words;
}

int Ping(Call& call) {
  std::string target;
  for (size_t i = 0; i < call.arguments.size(); ++i) {
    const std::string& argument = call.arguments[i];
    if ((argument == "-t" || argument == "-c" || argument == "-i") && i + 1 < call.arguments.size()) ++i;
    else if (!StartsWith(argument, "-")) target = argument;
  }
  uint32_t address = 0;
  if (!sim::ParseIpv4(target, address)) {
    std::fprintf(stderr, "ping: cannot resolve %s: Unknown host\n", target.c_str());
    return 68;
  }
  bool answered = false;
  call.root.Update([&](State& state) {
    state.Count("Pings");
    if (!state.ConsumeFault("PingFails")) answered = sim::BroadcastAnswers(call.world, state, address, call.now);
    return true;
  });
  std::printf("PING %s (%s): 56 data bytes\n", target.c_str(), target.c_str());
  std::printf("\n--- %s ping statistics ---\n1 packets transmitted, %d packets received\n", target.c_str(),
              answered ? 1 : 0);
  return answered ? 0 : 2;
}

int Arp(Call& call) {
  bool remove = false, all = false;
  std::string device;
  for (size_t i = 0; i < call.arguments.size(); ++i) {
    const std::string& argument = call.arguments[i];
    if (argument == "-d") remove = true;
    else if (argument == "-a") all = true;
    else if (argument == "-i" && i + 1 < call.arguments.size()) device = call.arguments[++i];
    else {
      std::fprintf(stderr, "usage: arp [-n] [-i interface] -a\n       arp -d [-i interface] -a\n");
      return 1;
    }
  }
  // The interface option came with Mac OS X 10.6.
  if (!device.empty() && StartsWith(call.world.osVersion, "10.5")) {
    std::fprintf(stderr, "arp: illegal option -- i\n");
    return 1;
  }
  if (!all) {
    std::fprintf(stderr, "usage: arp [-n] [-i interface] -a\n");
    return 1;
  }
  if (remove && call.uid != 0) {
    std::fprintf(stderr, "arp: cannot delete entries: Operation not permitted\n");
    return 1;
  }
  int code = 0;
  std::string warning;
  std::vector<sim::ArpRecord> deleted;
  call.root.Update([&](State& state) {
    if (remove && state.ConsumeFault("ArpExitsWithError")) {
      code = 1;
      return true;
    }
    if (remove && state.ConsumeFault("ArpWritesError")) warning = "arp: writing to routing socket: No such process";
    for (const sim::ArpRecord& record : sim::ArpTable(call.world, state, call.now)) {
      if (!device.empty() && record.device != device) continue;
      deleted.push_back(record);
      if (remove) state.clearedArp.insert(record.Key());
    }
    if (remove) state.Count("ArpClears");
    return true;
  });
  if (code != 0) {
    std::fprintf(stderr, "arp: cannot delete entries: Device busy\n");
    return code;
  }
  for (const sim::ArpRecord& record : deleted) {
    const std::string address = sim::FormatIpv4(record.address);
    if (remove)
      std::printf("%s (%s) deleted\n", address.c_str(), address.c_str());
    else
      std::printf("? (%s) at %s on %s [ethernet]\n", address.c_str(),
                  record.complete ? sim::FormatMac(record.mac).c_str() : "(incomplete)", record.device.c_str());
  }
  if (!warning.empty()) std::fprintf(stderr, "%s\n", warning.c_str());
  return 0;
}

int Dscacheutil(Call& call) {
  if (call.arguments != std::vector<std::string>{"-flushcache"}) {
    std::fprintf(stderr, "Usage: dscacheutil -flushcache\n");
    return 1;
  }
  if (call.uid != 0) {
    std::fprintf(stderr, "Unable to flush the cache: must be root\n");
    return 1;
  }
  bool fails = false;
  call.root.Update([&](State& state) {
    fails = state.ConsumeFault("DnsFlushFails");
    if (!fails) state.Count("DnsFlushes");
    return true;
  });
  if (fails) {
    std::fprintf(stderr, "Unable to flush the cache\n");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Call call;
  std::string rootPath;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string argument = argv[i];
    if (StartsWith(argument, "--sim-root=")) rootPath = argument.substr(11);
    else if (StartsWith(argument, "--sim-tool=")) call.tool = argument.substr(11);
    else if (StartsWith(argument, "--sim-uid=")) call.uid = std::strtol(argument.c_str() + 10, nullptr, 10);
    else if (StartsWith(argument, "--sim-now=")) call.now = std::strtod(argument.c_str() + 10, nullptr);
    else break;
  }
  for (; i < argc; ++i) call.arguments.emplace_back(argv[i]);
  call.root = sim::SimRoot(rootPath);
  std::string error;
  if (rootPath.empty() || !call.root.LoadWorld(call.world, error)) {
    std::fprintf(stderr, "sim tool: no simulated world (%s)\n", error.c_str());
    return 70;
  }
  call.root.AppendToolLog(Redacted(call));
  if (call.tool == "ping") return Ping(call);
  if (call.tool == "arp") return Arp(call);
  if (call.tool == "dscacheutil") return Dscacheutil(call);
  std::fprintf(stderr, "sim tool: unknown tool \"%s\"\n", call.tool.c_str());
  return 70;
}
