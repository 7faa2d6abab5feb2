// The wireless-settings step through the script driver: the proposals on the
// page, the page's hints and rules, and the router after the step (radios,
// guest network, device and host name, administrator password, time zone),
// with cancel and Back inside the section that cannot be interrupted.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codes/SetupError.h"
#include "platform/core/TimeZone.h"
#include "tests/setup/ConfigureStepFixture.h"

namespace {

using namespace SetupError;
using router_test::json;
using sim::router::RouterFault;
using test::Utf8;

// The proposals of the scripted bytes below, typed from the shipped lists and
// the password alphabet.
constexpr const char* kProposedName = "AmberAcorn";        // first lines of both lists
// The alphabet has no i and no l, so index 8 is j, index 9 is k and the router password starts
// with m.
constexpr const char* kProposedWireless = "abcdefghjk";    // alphabet 0..9
constexpr const char* kProposedRouter = "mnopqrstuv";      // alphabet 10..19
constexpr const char* kProposedGuestPassword = "BerryBasket";  // lines 2 and 3

// Twenty-eight bytes in the order the step draws its proposals: two word indexes of two bytes each
// for the network name, ten bytes for the wireless password, ten for the router password, and two
// more indexes for the guest password. The values 0 to 19 lie below the alphabet's size, so each
// gives one character and none is drawn again. A change to the drawing order shifts the proposals
// that come after it.
std::vector<int> ProposalBytes() {
  std::vector<int> bytes = {0, 0, 0, 0};
  for (int i = 0; i < 20; ++i) bytes.push_back(i);
  for (int b : {0, 1, 0, 2}) bytes.push_back(b);
  return bytes;
}

// Runs the wireless-settings step against the simulated router while the script driver answers the
// page. A test fills config where it needs to, calls Start, scripts the page and any timed events,
// and then calls Run. What it checks afterwards is the step's result, the recorded writes and the
// state the router is left in.
class ConfigureLanTest : public configure_test::ConfigureStepTest {
 protected:
  // The computer at +09:00 all year round.
  ConfigureLanTest() { EXPECT_TRUE(Ryx::TimeZone::SetDefaultName("Asia/Tokyo")); }
  // The default zone is set through a static call, so the constructor's choice would otherwise
  // carry over into tests that run later in the same process.
  ~ConfigureLanTest() override { Ryx::TimeZone::SetDefaultName(Ryx::String()); }

  // Hides the base version and calls it first, then switches ConfigureLan to the engine's step.
  void Start() {
    configure_test::ConfigureStepTest::Start();
    UseEngineStep(SetupStep::ConfigureLan);
  }

  std::string Text(const char* id) { return Utf8(setup->ElementOf(id).text); }
  // at() throws on a binding the element does not have, so a misspelled name fails the test
  // instead of reading as false.
  bool Hint(const char* hint, const char* binding) { return setup->ElementOf(hint).bindings.at(binding); }
};

// The writes of an undisturbed run, compared in order. The first four are also those that are
// completed before a cancel or Back takes effect in the tests below.
const std::vector<std::string> kWrites = {"SetGuestNetworkSettings", "SetRadioSettings", "SetDeviceProperties",
                                          "SetLANSettings", "SetAdminPassword", "SetTimeSettings"};

TEST_F(ConfigureLanTest, AcceptedProposalsAreWrittenInOrderAndTheComputerJoinsTheNewNetwork) {
  // The router starts in another zone, so finding JST-9 at the end shows that the step changed it.
  config.timeZoneId = "PST8PDT";
  Start();
  // Has to come before Run, since the proposals are drawn while it runs.
  ScriptRandomBytes(ProposalBytes());
  std::vector<std::string> shown;
  // The texts are read before Next and nothing is typed, so shown holds the bare proposals, and
  // the enabled button proves that they already meet the page's rules.
  driver->On("ConfigureLanPage").Focus("ConfigureLanSsid", true).Do([&](test::HeadlessSetup& s) {
    shown = {Text("ConfigureLanSsid"), Text("ConfigureLanWirelessPassword"), Text("ConfigureLanRouterPassword"),
             s.Binding("NextButtonEnabled")};
  }).Next();
  Run();

  EXPECT_EQ(shown, (std::vector<std::string>{kProposedName, kProposedWireless, kProposedRouter, "true"}));
  EXPECT_EQ(stepResult, S_OK);
  EXPECT_EQ(Writes(), kWrites);
  const sim::router::RouterState state = Core().State();
  EXPECT_TRUE(state.guest.enabled);
  EXPECT_EQ(state.guest.ssid, "AmberAcorn-Guest");
  EXPECT_EQ(state.guest.password, kProposedGuestPassword);
  ASSERT_EQ(state.radios.size(), 2u);
  for (const sim::router::RouterRadio& radio : state.radios) {
    const json settings = json::parse(radio.settings.dump());
    EXPECT_EQ(settings["ssid"], kProposedName);
    EXPECT_EQ(settings["security"], "WPA-Mixed-Personal");
    EXPECT_EQ(settings["wpaPersonalSettings"]["passphrase"], kProposedWireless);
  }
  bool named = false;
  for (const sim::router::RouterDevice& device : state.devices)
    if (device.own)
      for (const auto& [key, value] : device.properties) named = key == "userDeviceName" && value == kProposedName;
  EXPECT_TRUE(named);
  EXPECT_EQ(state.hostName, "AmberAcorn");
  EXPECT_EQ(state.adminPassword, kProposedRouter);
  // A call with a different password is now refused, which shows that the router enforces the new
  // one and does not merely store it.
  EXPECT_EQ(Client().Call("core", "CheckAdminPassword", json::object(), std::string("pelto")).Result(),
            "_ErrorUnauthorized");
  // The computer's +09:00 without daylight saving is matched to a router zone, which goes by the
  // router's own id.
  EXPECT_EQ(state.timeZoneId, "JST-9");
  EXPECT_TRUE(IsConnectedToSsid(Wifi(), kProposedName));
  EXPECT_TRUE(setup->LastThread()->routerSecured);
  EXPECT_EQ(setup->PageNamesShown().back(), "SuccessPage");
  EXPECT_EQ(setup->ProgressCalls().front(), "Animate 75 85 45 IDS_PROGRESS_CONFIGURINGNETWORK");
  // The three passwords have to stay out of the log; the network name is not held to this.
  for (const char* secret : {kProposedWireless, kProposedRouter, kProposedGuestPassword})
    EXPECT_FALSE(LogMentions(secret)) << secret;
}

TEST_F(ConfigureLanTest, TypedTextsAreTrimmedForTheRulesAndForTheRouter) {
  Start();
  // Blanks at the ends go and those inside stay. " x " comes down to one character, the least the
  // router password may have.
  driver->On("ConfigureLanPage")
      .Type("ConfigureLanSsid", "  Garden Net  ")
      .Type("ConfigureLanWirelessPassword", " sunny-day ")
      .Type("ConfigureLanRouterPassword", " x ")
      .Next();
  Run();
  EXPECT_EQ(stepResult, S_OK);
  EXPECT_EQ(setup->BindingValues("NextButtonEnabled").back(), "true");
  const sim::router::RouterState state = Core().State();
  EXPECT_EQ(json::parse(state.radios[0].settings.dump())["ssid"], "Garden Net");
  EXPECT_EQ(json::parse(state.radios[1].settings.dump())["wpaPersonalSettings"]["passphrase"], "sunny-day");
  EXPECT_EQ(state.guest.ssid, "Garden Net-Guest");
  // The inner blank turns into a hyphen in the host name, while the network and guest names keep
  // it.
  EXPECT_EQ(state.hostName, "Garden-Net");
  EXPECT_EQ(state.adminPassword, "x");
  EXPECT_TRUE(IsConnectedToSsid(Wifi(), "Garden Net"));
  EXPECT_FALSE(LogMentions("sunny-day"));
}

// One edit of a single field. The other two fields hold valid texts meanwhile, so the expected
// state of Next follows from this field alone.
struct PageCase {
  const char* edit;
  std::string text;
  bool next;            // Next enabled afterwards
  bool length;          // the edit's length rule met
  int letter, digit;    // the advice bindings (-1: none on this edit)
};

TEST_F(ConfigureLanTest, ThePageJudgesEachEditAndDisablesTheOthersWhileOneFails) {
  Start();
  const char* kValid[] = {"HomeNet", "goodpass1", "admin1"};
  const char* kEdits[] = {"ConfigureLanSsid", "ConfigureLanWirelessPassword", "ConfigureLanRouterPassword"};
  const char* kHints[] = {"ConfigureLanSsidInputValidation", "ConfigureLanWirelessPasswordInputValidation",
                          "ConfigureLanRouterPasswordInputValidation"};
  const char* kLength[] = {"Fulfilled1To32CountInputValidation", "Fulfilled8To63CountInputValidation",
                           "Fulfilled1To63CountInputValidation"};
  // The long texts sit on either side of the limits: 32 and 33, 63 and 64. Three blanks trim to
  // nothing, and "  abcdefg  " is eleven characters typed but seven counted. Where the length rule
  // is met and Next is still off, a character is to blame: the accented letter in the name, or one
  // of <, > and / in the wireless password. Letters and digits are advice, so "12345678" passes
  // without a letter.
  const PageCase cases[] = {
      {kEdits[0], std::string(32, 'n'), true, true, -1, -1},
      {kEdits[0], std::string(33, 'n'), false, false, -1, -1},
      {kEdits[0], "   ", false, false, -1, -1},
      {kEdits[0], "Caf\xC3\xA9", false, true, -1, -1},
      {kEdits[1], "abcdefgh", true, true, 1, 0},
      {kEdits[1], "12345678", true, true, 0, 1},
      {kEdits[1], "abcd<efgh", false, true, 1, 0},
      {kEdits[1], "abcd>efgh", false, true, 1, 0},
      {kEdits[1], "abcd/efgh", false, true, 1, 0},
      {kEdits[1], "  abcdefg  ", false, false, 1, 0},
      {kEdits[1], std::string(63, 'w'), true, true, 1, 0},
      {kEdits[1], std::string(64, 'w'), false, false, 1, 0},
      {kEdits[2], "x", true, true, 1, 0},
      {kEdits[2], "", false, false, 0, 0},
      {kEdits[2], std::string(63, '7'), true, true, 0, 1},
      {kEdits[2], std::string(64, '7'), false, false, 0, 1},
  };
  std::vector<std::string> failures;
  driver->On("ConfigureLanPage").Do([&](test::HeadlessSetup& s) {
    EXPECT_EQ(s.Binding("ShowUpArrowInputValidation"), "true");
    EXPECT_TRUE(Hint(kHints[0], "Require1To32CountInputValidation"));
    EXPECT_TRUE(Hint(kHints[1], "ShowNumbersInputValidation"));
    EXPECT_TRUE(Hint(kHints[2], "ShowAlphabetInputValidation"));
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(s.ElementOf(kHints[i]).visible);
      // Each edit starts out valid; otherwise Next could be off because of a field the row does
      // not touch.
      s.SetText(kEdits[i], kValid[i]);
    }
    for (const PageCase& c : cases) {
      // This compares pointers, not text, which works because the rows take their edit from
      // kEdits. A row that spelled out the id as a literal could be taken for field 2.
      const int field = c.edit == kEdits[0] ? 0 : c.edit == kEdits[1] ? 1 : 2;
      const std::string label = std::string(c.edit) + " \"" + c.text + "\"";
      s.SetText(c.edit, Ryx::String::FromUtf8(c.text.c_str()));
      // True means that the page recognizes the edit; the unknown id after the loop gets false.
      EXPECT_TRUE(s.HandleSetupTextChanged(c.edit, Ryx::String::FromUtf8(c.text.c_str()))) << label;
      EXPECT_EQ(s.Binding("NextButtonEnabled"), c.next ? "true" : "false") << label;
      EXPECT_EQ(Hint(kHints[field], kLength[field]), c.length) << label;
      if (c.letter >= 0) {
        EXPECT_EQ(Hint(kHints[field], "FulfilledAlphabetInputValidation"), c.letter == 1) << label;
      }
      if (c.digit >= 0) {
        EXPECT_EQ(Hint(kHints[field], "FulfilledNumbersInputValidation"), c.digit == 1) << label;
      }
      // While a field is being edited its hint shows whether or not the text passes, and the other
      // two edits are locked exactly as long as it fails.
      for (int other = 0; other < 3; ++other) {
        EXPECT_EQ(s.ElementOf(kHints[other]).visible, other == field) << label;
        if (other != field) {
          EXPECT_EQ(s.ElementOf(kEdits[other]).disabled, !c.next) << label;
        }
      }
      // Leaving the edit shows its hint exactly when it fails.
      s.HandleSetupFocusChanged(c.edit, false);
      EXPECT_EQ(s.ElementOf(kHints[field]).visible, !c.next) << label;
      // Back to the valid text, so that the next row starts from a page that passes. After the
      // last row this leaves "admin1", the password expected on the router at the end.
      s.SetText(c.edit, kValid[field]);
      s.HandleSetupTextChanged(c.edit, kValid[field]);
    }
    EXPECT_FALSE(s.HandleSetupTextChanged("SomethingElse", "x"));
  }).Next();
  Run();
  EXPECT_EQ(stepResult, S_OK);
  EXPECT_EQ(Core().State().adminPassword, "admin1");
}

TEST_F(ConfigureLanTest, WithoutARouterZoneAtTheComputersOffsetTheStepStillSucceeds) {
  // These zones lie at -480 and 0 minutes while the computer is at +540, so neither can match.
  config.timeZones = {{"PST8PDT", -480, true, "(GMT-08:00) Pacific"}, {"GMT0", 0, false, "(GMT)"}};
  config.timeZoneId = "PST8PDT";
  Start();
  driver->On("ConfigureLanPage").Next();
  Run();
  EXPECT_EQ(stepResult, S_OK);
  // Without a match SetTimeSettings is left out and the router keeps its zone; the step does not
  // treat this as a failure.
  EXPECT_EQ(Writes(), (std::vector<std::string>{"SetGuestNetworkSettings", "SetRadioSettings", "SetDeviceProperties",
                                                "SetLANSettings", "SetAdminPassword"}));
  EXPECT_EQ(Core().State().timeZoneId, "PST8PDT");
  EXPECT_EQ(setup->PageNamesShown().back(), "SuccessPage");
}

TEST_F(ConfigureLanTest, ACancelDuringTheRadioChangeActsAfterTheDeviceNameAndResetsTheRouter) {
  Start();
  driver->On("ConfigureLanPage").Next();
  // The radio change takes the network off the air for seconds: the cancel
  // comes while the computer rejoins.
  driver->At(1000).Close();
  Run();
  EXPECT_EQ(stepResult, S_E_OPERATION_CANCELLED_BY_USER);
  const std::vector<std::string> writes = Writes();
  // An assertion that stops the test, because the range and the index below would run past the end
  // of a shorter list.
  ASSERT_GE(writes.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(writes.begin(), writes.begin() + 4),
            (std::vector<std::string>{"SetGuestNetworkSettings", "SetRadioSettings", "SetDeviceProperties",
                                      "SetLANSettings"}));
  // The cancel is held back until the host name is written. The reset then comes where
  // SetAdminPassword would have been, and that call does not follow later either.
  EXPECT_EQ(writes[4], "FactoryReset");
  EXPECT_EQ(std::count(writes.begin(), writes.end(), "SetAdminPassword"), 0);
  EXPECT_EQ(setup->Sheets().front(), "ConfirmCancel");
}

TEST_F(ConfigureLanTest, BackDuringTheRadioChangeResetsTheRouterAndStartsAgainWithNewProposals) {
  Start();
  std::vector<int> bytes = ProposalBytes();
  // The second run's 28 bytes. Indexes 1 and 1 pick the second line of both lists, AncientAnchor,
  // so the name tells the runs apart, while the passwords repeat. The first run has to use up
  // exactly its own 28 bytes, or the second name would come out differently.
  for (int b : {0, 1, 0, 1}) bytes.push_back(b);
  for (int i = 0; i < 20; ++i) bytes.push_back(i);
  for (int b : {0, 0, 0, 0}) bytes.push_back(b);
  ScriptRandomBytes(bytes);
  // The connect step of the second run joins the factory network again.
  int connects = 0;
  steps->workers[SetupStep::ConnectToHotspot] = [this, &connects](SetupThread&) {
    // The first call merely reports success. The later one makes a real connection, since the
    // first run moved the computer to a network that the reset does away with.
    if (++connects == 1) return configure_test::Result(S_OK);
    UseAdapter(wifi);
    TovelConnectWifiAdapter adapter = Wifi();
    Ryx::Networking::WLanBeacon beacon;
    return configure_test::Result(
        ops->ConnectToSpecificWirelessNetwork(adapter, Ryx::String::FromUtf8(FactorySsid().c_str()), Ryx::String(),
                                              beacon, false));
  };
  std::vector<std::string> names;
  // Scripts for the same page are used up in turn: this one at the first showing, the one below at
  // the showing after the reset. names therefore gets one proposal from each run.
  driver->On("ConfigureLanPage").Do([&](test::HeadlessSetup&) { names.push_back(Text("ConfigureLanSsid")); }).Next();
  driver->At(1000).Back();
  // The second run's page.
  driver->On("ConfigureLanPage")
      .Do([&](test::HeadlessSetup&) { names.push_back(Text("ConfigureLanSsid")); })
      .Type("ConfigureLanSsid", "Second Run")
      .Next();
  const int64_t start = Now();
  Run();
  EXPECT_EQ(stepResult, S_OK);
  EXPECT_EQ(names, (std::vector<std::string>{kProposedName, "AncientAnchor"}));
  // Two calls show that Back led to a fresh start from an earlier step, not just to the same page
  // again.
  EXPECT_EQ(steps->CallsStartingWith("Worker PrepareSetupUI").size(), 2u);
  const std::vector<std::string> writes = Writes();
  // Splits the writes at the reset. The four before it belong to the section that cannot be
  // interrupted, and the administrator password is not among them.
  const auto reset = std::find(writes.begin(), writes.end(), "FactoryReset");
  ASSERT_NE(reset, writes.end());
  EXPECT_EQ(std::vector<std::string>(writes.begin(), reset),
            (std::vector<std::string>{"SetGuestNetworkSettings", "SetRadioSettings", "SetDeviceProperties",
                                      "SetLANSettings"}));
  // start is taken before Run, so the difference covers both runs and the reset between them.
  EXPECT_GE(Now() - start, 30000);
  EXPECT_TRUE(IsConnectedToSsid(Wifi(), "Second Run"));
  EXPECT_EQ(json::parse(Core().State().radios[0].settings.dump())["ssid"], "Second Run");
}

struct LanFaultCase {
  const char* label;
  const char* method;
  RouterFault fault;
  int count;     // -1: every call
  int32_t code;  // of the step; S_OK: ridden through
  bool reset;    // an earlier write of the run succeeded: the router is reset
};

// The base fixture is not a TestWithParam, so the parameter interface that TEST_P needs is added
// here.
class ConfigureLanFaultTest : public ConfigureLanTest, public ::testing::WithParamInterface<LanFaultCase> {};

TEST_P(ConfigureLanFaultTest, TransientFaultsAreRiddenThroughAndPersistentOnesEndOnTheErrorPage) {
  const LanFaultCase& c = GetParam();
  // A zone other than the computer's makes the step call SetTimeSettings; otherwise the
  // TimeZoneMalformed row would have nothing to fail.
  config.timeZoneId = "PST8PDT";
  Start();
  driver->On("ConfigureLanPage").Next();
  // Injected after Start and before the run, so that a limited count is spent on the calls of the
  // run.
  Core().InjectFault(c.method, c.fault, c.count);
  if (c.code == S_OK) {
    Run();
  } else {
    // The code obtained at the error page has to agree with the step's own result, checked next.
    EXPECT_EQ(RunToTheErrorPage(), c.code);
  }
  EXPECT_EQ(stepResult, c.code);
  const std::vector<std::string> writes = Writes();
  EXPECT_EQ(std::count(writes.begin(), writes.end(), "FactoryReset"), c.reset ? 1 : 0);
  // A refused radio change ends the step at once, unlike a cancel, which still lets the device and
  // host names be written.
  if (std::string(c.method) == "SetRadioSettings" && c.code != S_OK) {
    EXPECT_EQ(std::count(writes.begin(), writes.end(), "SetDeviceProperties"), 0);
  }
  EXPECT_FALSE(LogMentions(kProposedWireless));
}

// Two faults end by themselves: the radio write gets through on its third call, the dropped device
// write on its second. The others last for every call. GuestReadServerError strikes a read ahead
// of the first write, so there is nothing to undo and no reset, whereas RadiosRefused comes after
// the guest settings were written, so the router is reset.
INSTANTIATE_TEST_SUITE_P(
    Faults, ConfigureLanFaultTest,
    ::testing::Values(
        LanFaultCase{"RadiosNotReadyTwice", "SetRadioSettings", RouterFault::Answer("_ErrorNotReady"), 2, S_OK, false},
        LanFaultCase{"DeviceListDroppedOnce", "SetDeviceProperties", RouterFault::Of(RouterFault::Kind::Drop), 1, S_OK,
                     false},
        LanFaultCase{"RadiosRefused", "SetRadioSettings", RouterFault::Answer("ErrorInvalidSSID"), -1,
                     S_E_OMRARESULT_UNEXPECTED, true},
        LanFaultCase{"GuestReadServerError", "GetGuestNetworkSettings", RouterFault::Of(RouterFault::Kind::Status500),
                     -1, S_E_OMRARESULT_UNEXPECTED, false},
        LanFaultCase{"AdminPasswordDropped", "SetAdminPassword", RouterFault::Of(RouterFault::Kind::Drop), -1,
                     S_E_OMRARESULT_UNEXPECTED, true},
        LanFaultCase{"TimeZoneMalformed", "SetTimeSettings", RouterFault::Of(RouterFault::Kind::MalformedJson), -1,
                     S_E_OMRARESULT_UNEXPECTED, true}),
    [](const ::testing::TestParamInfo<LanFaultCase>& info) { return info.param.label; });

}  // namespace
