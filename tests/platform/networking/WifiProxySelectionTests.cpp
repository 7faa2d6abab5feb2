// Which Wi-Fi back end a wireless adapter gets: the world's OS version x the
// CoreWLAN framework present x its version number. The OS version is read
// once per process, so every case runs in a child process of its own; the
// parent never asks for it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/networking/Mac10_5WifiProxy.h"
#include "platform/networking/MacCoreWLan1Proxy.h"
#include "platform/networking/MacCoreWLan2Proxy.h"
#include "platform/networking/WifiProxy.h"
#include "platform/networking/WirelessIpAdapter.h"
#include "port/host/Frameworks.h"
#include "tests/platform/networking/NetworkingTestSupport.h"
#include "tests/support/CaseNames.h"

namespace Ryx::Networking {
namespace {

using Strings = std::vector<std::string>;

// A wireless adapter whose record can be looked at.
class Probe : public WirelessIpAdapter {
 public:
  // Copies an adapter, back end included: the later test that compares pointers shows a copy
  // storing the same one. The two getters read what is stored without asking for a back end, so
  // looking changes nothing.
  explicit Probe(const WirelessIpAdapter& adapter) : WirelessIpAdapter(adapter) {}
  WifiProxy* StoredProxy() const { return GetWifiProxy(); }
  WifiApiLoader* StoredLoader() const { return GetWifiApiLoader(); }
};

// Null and the shared null back end are told apart by pointer before the casts: "none" means
// nothing has been stored, "NullWifiProxy" that a choice was made and kept. A class outside the
// list gives "another", which no expected list contains, so such a case fails.
std::string ClassOf(WifiProxy* proxy) {
  if (proxy == nullptr) return "none";
  if (proxy == NullWifiProxy::Instance()) return "NullWifiProxy";
  if (dynamic_cast<Mac10_5WifiProxy*>(proxy)) return "Mac10_5WifiProxy";
  if (dynamic_cast<MacCoreWLan1Proxy*>(proxy)) return "MacCoreWLan1Proxy";
  if (dynamic_cast<MacCoreWLan2Proxy*>(proxy)) return "MacCoreWLan2Proxy";
  return "another";
}

// Puts the whole state of a record on one line, such as "MacCoreWLan1Proxy, version 108, loaded",
// so that one string comparison covers back end, version and handle. The loader is tested for null
// before its version or handle is asked for.
std::string Describe(const Probe& probe) {
  WifiApiLoader* loader = probe.StoredLoader();
  std::string text = ClassOf(probe.StoredProxy());
  if (loader == nullptr) return text + ", no loader";
  char version[32];
  // %g drops trailing zeros and keeps six significant digits: 200.18 stays "200.18", 300.0 becomes
  // "300" and 0 becomes "0". The expected strings rely on this form.
  snprintf(version, sizeof version, "%g", loader->GetVersion());
  return text + ", version " + version + (loader->GetHandle() != nullptr ? ", loaded" : ", not loaded");
}

class WifiProxySelection : public test::NetworkingTest {
 protected:
  // Runs body in a child process and returns the lines it reported.
  Strings InChild(const std::function<void(Strings&)>& body) {
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return {"no pipe"};
    const pid_t pid = fork();
    if (pid == 0) {
      close(report[0]);
      Strings lines;
      // The child works on its own copy of the fixture, so whatever body changes there is lost to
      // the parent. The lines sent through the pipe and the exit status are what comes back.
      body(lines);
      std::string text;
      for (const std::string& line : lines) text += line + "\n";
      // The whole report goes out in one write, and a short write counts as a failure. It turns
      // into exit status 1, which the parent reports as an extra line.
      const bool written = write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
      // _exit skips the exit handlers and leaves the stdio buffers copied by fork unflushed; a
      // plain exit could print the parent's pending gtest output a second time.
      _exit(written ? 0 : 1);
    }
    // The parent has to give up its own write end before reading. While it stays open, read would
    // never see the end of the data and the loop below would hang.
    close(report[1]);
    std::string found;
    char buffer[512];
    // Reading to the end comes before waitpid: a child that fills the pipe blocks until someone
    // reads, and a parent already waiting for it would wait forever.
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) found.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Strings lines;
    size_t start = 0;
    // Each line ends with a newline, so "a\nb\n" gives {"a", "b"} with no empty entry at the end.
    // Text after the last newline is not reported.
    for (size_t end; (end = found.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(found.substr(start, end - start));
    // A crash, a signal or a failed write shows up as a line that no case expects, so the
    // comparison in the parent fails even when the earlier lines were right.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) lines.push_back("child did not finish");
    return lines;
  }

  // The world of one case: its OS and its CoreWLAN framework.
  void World(const char* os, bool framework, bool versionSymbol = true, double version = 200.0) {
    // These settings are made in the parent before InChild forks, so the child inherits them.
    // Start() is called in the child alone, which keeps the OS version unread in the parent.
    builder.Base().osVersion = os;
    builder.Base().coreWlan.present = framework;
    builder.Base().coreWlan.hasVersion = versionSymbol;
    builder.Base().coreWlan.version = version;
    wifiId = builder.Wifi("en1").id;
  }

  // Two calls through the adapter, then what its record holds and the trace.
  void TwoCalls(Strings& lines) {
    if (!Start()) return lines.push_back("no host");
    // Looked up by the id that World stored, as the record under test. Nothing has asked it for a
    // back end yet, so the first IsAvailable below makes the choice.
    Probe adapter(WirelessIpAdapter::FromServiceId(String::FromUtf8(wifiId.c_str())));
    lines.push_back(adapter.IsAvailable() ? "available" : "not available");
    // The second call shows whether the first result was kept. On 10.4 the null back end is stored
    // and its message appears once; on 10.6 without the framework nothing is stored, so the
    // attempt and its message come twice.
    adapter.IsAvailable();
    lines.push_back(Describe(adapter));
    for (const std::string& line : Traces()) lines.push_back(line);
  }

  std::string wifiId;
};

constexpr const char* kNoProxy =
    "1 No Wireless API proxy found!  All WirelessIpAdapter calls will return the default failure/false values!";
constexpr const char* kEnsureFailed = "0 Failed to EnsureWifiProxy!!!";

// One row of the table. The fields from os to version are handed to World unchanged; what names
// the case and is printed when it fails. The expected lines follow the order of TwoCalls:
// availability, the described record, then the traces.
struct Case {
  const char* what;
  const char* os;
  bool framework;
  bool versionSymbol;
  double version;
  Strings expected;
};

// WithParamInterface only adds the parameter, because the fixture already brings the gtest base
// class with it.
class SelectionTable : public WifiProxySelection, public testing::WithParamInterface<Case> {};

TEST_P(SelectionTable, GivesTheBackEndOfTheSystem) {
  const Case& c = GetParam();
  World(c.os, c.framework, c.versionSymbol, c.version);
  // The comparison is made in the parent: a failed expectation inside the child would be recorded
  // in the child's copy of gtest and vanish with it.
  EXPECT_EQ(InChild([&](Strings& lines) { TwoCalls(lines); }), c.expected) << c.what;
}

// The rows fix the version ranges: 150 gets the first CoreWLAN back end, 200.18 and 299.99 the
// second, while 0, 99.9 and 300 get the null one. Without a version symbol the number is derived
// from the OS, 10.6.8 giving 108 and 10.6.2 giving 102; a symbol that holds 0 is taken as 0. Null
// rows after 10.5 still say "loaded", since the framework was opened to read its number.
INSTANTIATE_TEST_SUITE_P(
    OsFrameworkAndVersion, SelectionTable,
    testing::Values(
        Case{"10.5: the tools", "10.5.8", false, true, 0,
             {"available", "Mac10_5WifiProxy, version 0, not loaded"}},
        Case{"10.5 never loads a framework", "10.5.8", true, true, 200.18,
             {"available", "Mac10_5WifiProxy, version 0, not loaded"}},
        Case{"10.4: nothing, said once", "10.4.11", false, true, 0,
             {"not available", "NullWifiProxy, version 0, not loaded", kNoProxy}},
        Case{"10.6 without the framework: tried and said on every call", "10.6.8", false, true, 0,
             {"not available", "none, version 0, not loaded", kEnsureFailed, kEnsureFailed}},
        Case{"10.6.8 without the version number: 108", "10.6.8", true, false, 0,
             {"available", "MacCoreWLan1Proxy, version 108, loaded"}},
        Case{"10.6.2 without it: 102", "10.6.2", true, false, 0,
             {"available", "MacCoreWLan1Proxy, version 102, loaded"}},
        Case{"a 1xx version", "10.6.8", true, true, 150.0,
             {"available", "MacCoreWLan1Proxy, version 150, loaded"}},
        Case{"a 2xx version", "10.7.5", true, true, 200.18,
             {"available", "MacCoreWLan2Proxy, version 200.18, loaded"}},
        Case{"the top of the 2xx family", "10.8.5", true, true, 299.99,
             {"available", "MacCoreWLan2Proxy, version 299.99, loaded"}},
        Case{"300: nothing, kept in the record", "10.8.5", true, true, 300.0,
             {"not available", "NullWifiProxy, version 300, loaded", kNoProxy}},
        Case{"below 100", "10.8.5", true, true, 99.9,
             {"not available", "NullWifiProxy, version 99.9, loaded", kNoProxy}},
        Case{"a version number of 0 after 10.5", "10.6.8", true, true, 0,
             {"not available", "NullWifiProxy, version 0, loaded", kNoProxy}}),
                         test::NameBy(&Case::what));

// A failed load must not be remembered: the same adapter answers "not available" first and gets
// its back end on the next call, once the framework can be found. The single failure message
// belongs to the first call.
TEST_F(WifiProxySelection, AFrameworkThatAppearsLaterGivesTheBackEnd) {
  World("10.7.4", true, true, 200.18);
  const Strings lines = InChild([&](Strings& out) {
    if (!Start()) return out.push_back("no host");
    // Take the framework away until the second call.
    const std::string library = host::ResolveFramework(WifiApiLoader::kFrameworkPath);
    // The library path has to be resolved before this, because the registration further down needs
    // it to bring the same framework back.
    host::UnregisterFramework(WifiApiLoader::kFrameworkPath);
    Probe adapter(WirelessIpAdapter::FromServiceId(String::FromUtf8(wifiId.c_str())));
    out.push_back(adapter.IsAvailable() ? "available" : "not available");
    out.push_back(Describe(adapter));
    host::RegisterFramework(WifiApiLoader::kFrameworkPath, library);
    out.push_back(adapter.IsAvailable() ? "available" : "not available");
    out.push_back(Describe(adapter));
    // A copy shares the back end; an adapter made anew has its own.
    Probe copy(adapter);
    Probe fresh(WirelessIpAdapter::FromServiceId(String::FromUtf8(wifiId.c_str())));
    // This call gives the new adapter a back end. Without it the stored pointer would still be
    // null, and the comparison below would succeed without proving anything.
    fresh.IsAvailable();
    out.push_back(copy.StoredProxy() == adapter.StoredProxy() ? "copy shares" : "copy does not share");
    out.push_back(fresh.StoredProxy() != adapter.StoredProxy() ? "fresh has its own" : "fresh shares");
    for (const std::string& line : Traces()) out.push_back(line);
  });
  EXPECT_EQ(lines, (Strings{"not available", "none, version 0, not loaded", "available",
                            "MacCoreWLan2Proxy, version 200.18, loaded", "copy shares", "fresh has its own",
                            kEnsureFailed}));
}

// Records share the one null back end, so destroying a record must leave it alone. The inner block
// ends the life of the adapter that held it before the instance is used again.
TEST_F(WifiProxySelection, TheSharedNullBackEndOutlivesTheRecordsThatHeldIt) {
  World("10.4.11", false);
  const Strings lines = InChild([&](Strings& out) {
    if (!Start()) return out.push_back("no host");
    {
      Probe adapter(WirelessIpAdapter::FromServiceId(String::FromUtf8(wifiId.c_str())));
      adapter.IsAvailable();
      out.push_back(Describe(adapter));
    }
    // Freed with its record it would be gone now (the sanitizer would tell).
    out.push_back(NullWifiProxy::Instance()->IsAvailable() ? "available" : "not available");
    // A new adapter for the same service starts with "none", though an earlier one had stored the
    // null back end: the choice is kept with the adapter's record, not with the service id.
    out.push_back(ClassOf(Probe(WirelessIpAdapter::FromServiceId(String::FromUtf8(wifiId.c_str()))).StoredProxy()));
  });
  EXPECT_EQ(lines, (Strings{"NullWifiProxy, version 0, not loaded", "not available", "none"}));
}

TEST_F(WifiProxySelection, AServiceTheSystemCallsWirelessGetsAWirelessRecord) {
  World("10.7.5", true, true, 200.18);
  const Strings lines = InChild([&](Strings& out) {
    if (!Start()) return out.push_back("no host");
    const Adapter adapter = Adapter::FromServiceId(String::FromUtf8(wifiId.c_str()));
    out.push_back(std::to_string(adapter.GetType()));
    // The extra parentheses matter: without them this line would declare a function named view
    // with a parameter named adapter.
    Probe view((WirelessIpAdapter(adapter)));
    out.push_back(view.IsAvailable() ? "available" : "not available");
    const Array<WirelessIpAdapter> all = WirelessIpAdapter::Enumerate();
    // The array and vector forms must agree, hence "1 1" for the single wireless service. The
    // expected list stops there, so a trace from any of these calls would fail the test.
    out.push_back(std::to_string(all.Size()) + " " + std::to_string(WirelessIpAdapter::EnumerateToVector().size()));
    for (const std::string& line : Traces()) out.push_back(line);
  });
  EXPECT_EQ(lines, (Strings{"129", "available", "1 1"}));
}

TEST_F(WifiProxySelection, TheLoaderOpensReadsAndClosesTheFramework) {
  World("10.6.8", true, true, 150.25);
  // One symbol is left out of an otherwise complete framework, so a null from GetSymbol can be
  // checked while the framework is open, next to a symbol that is found.
  builder.Base().coreWlan.missingSymbols = {"kCWScanKeySSID"};
  const Strings lines = InChild([&](Strings& out) {
    if (!Start()) return out.push_back("no host");
    auto loaded = [] { return host::IsFrameworkLoaded(WifiApiLoader::kFrameworkPath) ? "framework loaded" : "framework closed"; };
    WifiApiLoader loader;
    out.push_back(loader.GetSymbol("kCWScanKeyMerge") == nullptr ? "nothing before loading" : "a symbol before loading");
    out.push_back(loader.Load() ? "loads" : "does not load");
    // std::to_string prints six decimals, so 150.25 appears as "150.250000" here, unlike the %g
    // form in Describe.
    out.push_back(std::to_string(loader.GetVersion()) + " " + loaded());
    out.push_back(loader.GetSymbol("kCWScanKeyMerge") != nullptr ? "merge key" : "no merge key");
    out.push_back(loader.GetSymbol("kCWScanKeySSID") == nullptr ? "the SSID key is missing" : "an SSID key");
    out.push_back(loader.GetSymbol(nullptr) == nullptr ? "no name, nothing" : "something for no name");
    out.push_back(loader.Load() ? "loads again" : "does not load again");  // the first handle is closed first
    // Two loads are undone by one unload. A handle left over from the first Load would keep the
    // framework open, and the next line would then not say "framework closed".
    out.push_back(loader.Unload() ? "unloads" : "does not unload");
    out.push_back(std::to_string(loader.GetVersion()) + " " + loaded() +
                  (loader.GetHandle() == nullptr ? " no handle" : " a handle"));
    // Unload succeeds when no handle is held, so callers may repeat it.
    out.push_back(loader.Unload() ? "nothing to unload" : "fails with nothing held");
  });
  EXPECT_EQ(lines, (Strings{"nothing before loading", "loads", "150.250000 framework loaded", "merge key",
                            "the SSID key is missing", "no name, nothing", "loads again", "unloads",
                            "0.000000 framework closed no handle", "nothing to unload"}));
}

TEST_F(WifiProxySelection, TheLoaderLoadsNothingBefore106) {
  // The framework is present with a usable version, so the refusal below comes from the OS version
  // and not from a missing library.
  World("10.5.8", true, true, 200.0);
  const Strings lines = InChild([&](Strings& out) {
    if (!Start()) return out.push_back("no host");
    WifiApiLoader loader;
    out.push_back(loader.Load() ? "loads" : "does not load");
    // Returning false is not enough: the framework must not have been opened along the way either.
    out.push_back(host::IsFrameworkLoaded(WifiApiLoader::kFrameworkPath) ? "framework loaded" : "framework closed");
  });
  EXPECT_EQ(lines, (Strings{"does not load", "framework closed"}));
}

}  // namespace
}  // namespace Ryx::Networking
