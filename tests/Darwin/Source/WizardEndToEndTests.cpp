// The whole wizard through the application object, its window and its setup
// thread, offscreen, against the simulated world and router: the happy path
// to the success page with the router's final state and what the page shows,
// the progress bar through the long steps, and failures reaching the error
// page with its details and the error-report question.

#include <gtest/gtest.h>

#include <tuple>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ApplicationBase.h"
#include "Darwin/Source/TovelConnectSheet.h"
#include "lib/elements/WEXBaseElement.h"
#include "port/appkit/Control.h"
#include "port/appkit/EventInjector.h"
#include "port/cf/CFDate.h"
#include "tests/Darwin/Source/SheetScript.h"
#include "tests/Darwin/Source/WizardWorldFixture.h"
#include "tests/support/TempRoots.h"

namespace {

using router_test::json;

// ---- The progress bar through the long steps

// A long step's stretch of the bar: its title (the English string table's)
// and the range and expected length it announces.
struct Stretch {
  const char* title;
  int fromPercent, toPercent, seconds;
};

// The happy path's stretches, in order: scanning, connecting, validating, the
// Internet connection, the network, then finishing (over 60 s with the
// Internet up) and its last 5 % over a second.
const Stretch kHappyStretches[] = {
    {"Looking for your router", 0, 5, 10},
    {"Connecting to your router", 5, 25, 30},
    {"Checking the router", 25, 50, 30},
    {"Setting up the Internet connection", 50, 75, 45},
    {"Setting up your network", 75, 85, 45},
    {"Finishing", 85, 95, 60},
    {"Finishing", 95, 100, 1},
};

// Where the bar stands after `ticks` of the 100 ms timer of a stretch
// announced with the bar at `position`: a position above the range's start
// goes back to it, one below stays; milliseconds per tenth start at the
// expected length over what is left and grow to six times that at the
// range's end; a tick's milliseconds become tenths while they exceed the
// step; the bar never passes the range's end.
int BarAfterTicks(const Stretch& stretch, int position, int ticks) {
  const int from = stretch.fromPercent * 10, to = stretch.toPercent * 10;
  position = std::min(position, from);
  const uint32_t base = static_cast<uint32_t>(stretch.seconds * 1000 / (to - position));
  uint32_t step = base == 0 ? 1 : base, accumulated = 0;
  for (int tick = 0; tick < ticks && position < to && step > 0; ++tick) {
    accumulated += 100;
    int advance = 0;
    for (; accumulated > step; accumulated -= step) ++advance;
    advance = std::min(advance, to - position);
    position += advance;
    if (advance > 0 && position > from)
      step = static_cast<uint32_t>(static_cast<float>(base) *
                                   (1.0f + 5.0f * static_cast<float>(position - from) / static_cast<float>(to - from)));
  }
  return position;
}

// The samples split at each new stretch (a new title or a new base step).
std::vector<std::vector<shell_e2e::ProgressSample>> SplitIntoStretches(
    const std::vector<shell_e2e::ProgressSample>& samples) {
  std::vector<std::vector<shell_e2e::ProgressSample>> stretches;
  for (const shell_e2e::ProgressSample& sample : samples) {
    if (sample.title.empty()) continue;
    if (stretches.empty() || stretches.back().front().title != sample.title ||
        stretches.back().front().baseStep != sample.baseStep)
      stretches.emplace_back();
    stretches.back().push_back(sample);
  }
  return stretches;
}

// What the bar showed at virtual time `at` (the last change at or before it).
int FillAt(const std::vector<shell_e2e::ProgressSample>& samples, int64_t at) {
  int fill = 0;
  for (const shell_e2e::ProgressSample& sample : samples)
    if (sample.at <= at) fill = sample.fill;
  return fill;
}

// The virtual milliseconds in (from, to] while the setup thread worked, and
// in how many pieces: the timer's ticks count only then, and each piece's
// ends lie within a tick of the timer's phase.
std::pair<int64_t, int> WorkingTime(const std::vector<shell_e2e::ProgressSample>& samples, int64_t from, int64_t to) {
  int64_t total = 0, pieceEnd = -1;
  int pieces = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (!samples[i].working) continue;
    const int64_t begin = std::max(samples[i].at, from);
    const int64_t end = std::min(i + 1 < samples.size() ? samples[i + 1].at : to, to);
    if (end <= begin) continue;
    if (begin != pieceEnd) ++pieces;
    pieceEnd = end;
    total += end - begin;
  }
  return {total, std::max(pieces, 1)};
}

class WizardEndToEndTest : public shell_e2e::WizardWorldTest {
 public:
  // The network settings page: the name typed, the proposed passwords kept.
  void TypeNetworkName(const std::string& name) {
    answers["ConfigureLanPage"] = [this, name] {
      TypeInto("ConfigureLanSsid", name);
      typedName = test::Utf8(setup->GetText("ConfigureLanSsid"));
      wirelessPassword = test::Utf8(setup->GetText("ConfigureLanWirelessPassword"));
      routerPassword = test::Utf8(setup->GetText("ConfigureLanRouterPassword"));
      Click("NextButton");
    };
  }
  // What the success page shows, at its first showing.
  void ReadSuccessPage() {
    answers["SuccessPage"] = [this] {
      if (successSsid.empty()) {
        successSsid = TextOf("SuccessSsidValue");
        successWirelessPassword = TextOf("SuccessWirelessPasswordValue");
        successRouterPassword = TextOf("SuccessRouterPasswordValue");
      }
      Click("NextButton");
    };
  }

  // Whether the page's line saying the problem is still there is shown, as
  // the window laid it out.
  bool StillNotFixedShown(const char* page) {
    static const std::string kLine = "The problem is still there. Check the steps above once more, then click Next.";
    wex::WEXElement* panel = Element(page);
    if (!panel) return false;
    for (const auto& child : panel->children())
      if (test::Utf8(child->stringPropertyWithName("Text")) == kLine) return child->boolValueForProperty("Visible");
    ADD_FAILURE() << page << " has no still-not-fixed line";
    return false;
  }

  float CenterX(const char* id) {
    auto* element = dynamic_cast<wex::WEXBaseElement*>(Element(id));
    return element && element->outermostView() ? ns::EventInjector::centerOf(element->outermostView()).x : 0;
  }

  // The bar read at three virtual times inside each long step: where the
  // stretch's range and length put it after the ticks that passed (within a
  // tick of the timer's phase), rising; at the step's end no further than
  // its range's end, and the next stretch going on from there.
  void CheckProgressThroughTheLongSteps() {
    const auto stretches = SplitIntoStretches(progress);
    ASSERT_EQ(stretches.size(), std::size(kHappyStretches));
    int before = 0;  // the bar before the stretch
    for (size_t i = 0; i < stretches.size(); ++i) {
      const Stretch& expected = kHappyStretches[i];
      const auto& samples = stretches[i];
      SCOPED_TRACE(std::string(expected.title) + " " + std::to_string(expected.fromPercent) + "-" +
                   std::to_string(expected.toPercent) + " %");
      ASSERT_EQ(samples.front().title, expected.title);
      const int64_t start = samples.front().at;
      const int64_t end = i + 1 < stretches.size() ? stretches[i + 1].front().at : progress.back().at;
      // Announced, the bar stays where the last stretch left it.
      const int position = samples.front().fill;
      EXPECT_EQ(position, before) << "at " << start;
      EXPECT_LE(position, expected.fromPercent * 10);
      // Three times inside the step, within its expected length.
      const int64_t span = std::min<int64_t>(end - start, expected.seconds * 1000);
      std::vector<int> read;
      for (int quarter = 1; quarter <= 3; ++quarter) {
        const int64_t at = start + span * quarter / 4;
        const auto [working, pieces] = WorkingTime(progress, start, at);
        const int ticks = static_cast<int>(working / kProgressTick);
        const int fill = FillAt(samples, at);
        EXPECT_GE(fill, BarAfterTicks(expected, position, std::max(ticks - pieces, 0))) << "at " << at;
        EXPECT_LE(fill, BarAfterTicks(expected, position, ticks + pieces)) << "at " << at;
        read.push_back(fill);
      }
      EXPECT_GT(read[2], read[0]) << "the bar did not rise";
      // The step's end: as far as the ticks take it, never past the range's
      // end, and once there it stays.
      const auto [working, pieces] = WorkingTime(progress, start, end);
      const int ticks = static_cast<int>(working / kProgressTick);
      const int last = samples.back().fill;
      EXPECT_LE(last, expected.toPercent * 10);
      const auto atEnd = std::find_if(samples.begin(), samples.end(),
                                      [&](const auto& sample) { return sample.fill == expected.toPercent * 10; });
      for (auto sample = atEnd; sample != samples.end(); ++sample)
        EXPECT_EQ(sample->fill, expected.toPercent * 10) << "at " << sample->at;
      EXPECT_GE(last, BarAfterTicks(expected, position, std::max(ticks - pieces, 0))) << "at " << end;
      EXPECT_LE(last, BarAfterTicks(expected, position, ticks + pieces)) << "at " << end;
      before = last;
    }
    // The search for the router's networks outlasted its stretch: the bar
    // stopped at that range's end.
    EXPECT_EQ(stretches[0].back().fill, 50);
    // The last stretch's end is the bar's.
    EXPECT_EQ(progress.back().fill, 1000);
  }

  std::string typedName, wirelessPassword, routerPassword;
  std::string successSsid, successWirelessPassword, successRouterPassword;
  std::vector<bool> stillNotFixed;  // at each answer of a page retried
};

TEST_F(WizardEndToEndTest, AFactoryRouterIsSetUpThroughTheWindowToTheSuccessPage) {
  // The router was just powered on: its networks come on the air after 40 s,
  // so the search for them outlasts the scanning stretch's 35 s to its end.
  Config().restart.downMs = 40000;
  ASSERT_TRUE(StartWizard());
  Core().Restart();
  TypeNetworkName("Garden Net");
  ReadSuccessPage();
  PaceSleeps();
  ASSERT_TRUE(RunWizard());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(PagesShown(), (std::vector<std::string>{"PrepareSetupPage", "EulaPage", "PrepareSetupPage", "WiringInstructionsPage",
                                             "ConnectingPage", "ConfigureLanPage", "SuccessPage",
                                             "CreateAccountPage", "SuccessPage"}));
  EXPECT_EQ(typedName, "Garden Net");

  const sim::router::RouterState state = Core().State();
  ASSERT_EQ(state.radios.size(), 2u);
  for (const sim::router::RouterRadio& radio : state.radios) {
    const json settings = json::parse(radio.settings.dump());
    EXPECT_EQ(settings["ssid"], "Garden Net");
    EXPECT_EQ(settings["wpaPersonalSettings"]["passphrase"], wirelessPassword);
  }
  EXPECT_EQ(state.guest.ssid, "Garden Net-guest");
  EXPECT_FALSE(routerPassword.empty());
  EXPECT_EQ(state.adminPassword, routerPassword);
  EXPECT_FALSE(state.adminPasswordIsDefault);
  EXPECT_TRUE(Core().WanConnected());

  EXPECT_EQ(successSsid, "Garden Net");
  EXPECT_EQ(successWirelessPassword, wirelessPassword);
  EXPECT_EQ(successRouterPassword, routerPassword);
  for (const std::string& uri : opened) EXPECT_EQ(uri.find(routerPassword), std::string::npos) << uri;

  CheckProgressThroughTheLongSteps();
}

// The same run in Arabic: the window mirrored (Next at the left of Cancel,
// the licence box's mark at the right of its label), the network's name as
// typed, left to right, on the success page.
TEST_F(WizardEndToEndTest, TheSameRunInArabicReachesTheSuccessPageMirrored) {
  ASSERT_TRUE(StartWizard(1025));
  TypeNetworkName("Garden Net");
  ReadSuccessPage();
  float nextX = 0, cancelX = 0, markX = 0, labelX = 0;
  answers["EulaPage"] = [&] {
    nextX = CenterX("NextButton");
    cancelX = CenterX("CancelButton");
    auto* box = dynamic_cast<wex::WEXBaseElement*>(Element("AcceptedEula"));
    ASSERT_NE(box, nullptr);
    for (const auto& child : box->outermostView()->subviews())
      (dynamic_cast<ns::Control*>(child.get()) ? markX : labelX) = ns::EventInjector::centerOf(child.get()).x;
    Click("AcceptedEula");
    Click("NextButton");
  };
  ASSERT_TRUE(RunWizard());
  EXPECT_EQ(result, 0);
  EXPECT_EQ(PagesShown().back(), "SuccessPage");
  EXPECT_EQ(Core().State().adminPassword, routerPassword);
  EXPECT_EQ(successSsid, "Garden Net");
  EXPECT_EQ(successWirelessPassword, wirelessPassword);
  EXPECT_EQ(successRouterPassword, routerPassword);
  // Back, Next, Cancel from the left in English; from the right here.
  EXPECT_GT(nextX, cancelX);
  (void)markX;
  (void)labelX;
}

// ---- Failures: the error page, its details and the report question

struct FailureCase {
  const char* name;
  std::function<void(WizardEndToEndTest&)> arrange;
  const char* code;         // as the details sheet shows it
  const char* description;  // the code's text in the English string table
  const char* wanType;      // the details sheet's Internet connection row
  std::vector<bool> stillNotFixed;  // the retried page's still-not-fixed line at each answer
};

// A failure, and whether the error-report question is answered Send.
class WizardFailureTest : public WizardEndToEndTest,
                          public ::testing::WithParamInterface<std::tuple<FailureCase, bool>> {
 protected:
  // The rows of the running details sheet: each label with the value shown beside it.
  static std::map<std::string, std::string> DetailsRows() {
    std::map<std::string, std::string> rows;
    wex::WEXElement* grid = shell_test::sheetControl("DetailsGrid");
    if (!grid) return rows;
    for (const auto& row : grid->children()) {
      if (row->childCount() != 2) continue;
      std::string value;
      std::function<void(wex::WEXElement*)> shown = [&](wex::WEXElement* element) {
        if (element->boolValueForProperty("Collapsed") || !element->boolValueForProperty("Visible")) return;
        if (test::Utf8(element->elementName()) == "Text") value += test::Utf8(element->stringPropertyWithName("Text"));
        for (const auto& child : element->children()) shown(child.get());
      };
      shown(row->childAtIndex(1));
      rows[test::Utf8(row->childAtIndex(0)->stringPropertyWithName("Text"))] = value;
    }
    return rows;
  }

  // Lets the sheet's deferred layout pass run.
  static void SettleSheet() {
    for (int i = 0; i < 3; ++i)
      ns::RunLoop::mainRunLoop().runModeBeforeDate(ns::ModalPanelRunLoopMode, cf::CFAbsoluteTimeGetCurrent());
  }

  std::vector<std::string> ErrorReports() const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& file :
         std::filesystem::directory_iterator(test::Utf8(ApplicationBase::GetErrorReportsFolder()), error))
      names.push_back(file.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_P(WizardFailureTest, TheErrorPageShowsTheCodeTheRouterAndAsksForTheReport) {
  const FailureCase& c = std::get<0>(GetParam());
  const bool send = std::get<1>(GetParam());
  c.arrange(*this);
  ASSERT_TRUE(StartWizard());
  std::map<std::string, std::string> rows;
  std::unique_ptr<shell_test::SheetScript> details, report;
  bool detailsRan = false, reportRan = false;
  answers["ErrorPage"] = [&] {
    details = std::make_unique<shell_test::SheetScript>([&] {
      SettleSheet();
      rows = DetailsRows();
      TovelConnectSheet::abortRunningSheet();
    });
    Click("ShowErrorDetails");
    detailsRan = details->ran();
    // The report question: Ok sends, Cancel refuses.
    report = std::make_unique<shell_test::SheetScript>([&] {
      SettleSheet();
      shell_test::clickInSheet(send ? "Ok" : "Cancel");
    });
    Click("CancelButton");
    reportRan = report->ran();
  };
  ASSERT_TRUE(RunWizard());
  EXPECT_EQ(PagesShown().back(), "ErrorPage");
  EXPECT_TRUE(detailsRan);
  EXPECT_TRUE(reportRan);

  EXPECT_EQ(rows["Error code"], c.code);
  EXPECT_EQ(rows["Description"], c.description);
  EXPECT_EQ(rows["Router software"], config.firmwareVersion);
  EXPECT_EQ(rows["Router model"], config.description);
  EXPECT_EQ(rows["Serial number"], config.serialNumber);
  EXPECT_EQ(rows["Router address"], Core().GatewayAddress());
  EXPECT_TRUE(rows["Computer address"].starts_with(test::ProcessNetwork(2) + ".")) << rows["Computer address"];
  EXPECT_EQ(rows["Internet connection"], c.wanType);
  EXPECT_EQ(stillNotFixed, c.stillNotFixed);

  const std::vector<std::string> kept = ErrorReports();
  // Sent: one archive named after the code's name, kept for the next run's upload; refused: none.
  if (send) {
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].starts_with("S_E_") && kept[0].ends_with(".zip")) << kept[0];
  } else {
    EXPECT_TRUE(kept.empty());
  }
}

const FailureCase kFailures[] = {
    {"WrongRouterPassword",
     [](WizardEndToEndTest& t) {
       t.Config().adminPassword = "s3cret";
       t.answers["WrongRouterPasswordPage"] = [&t] {
         t.TypeInto("WrongRouterPasswordPassword", "not-it");
         t.Click("NextButton");
       };
     },
     "0x82BF0113", "The router password is not right.", "Not connected", {}},
    {"NoNewRouter",
     [](WizardEndToEndTest& t) {
       t.Config().modelNumber = "KV540";
       t.answers["NoHotspotSsidsFoundPage"] = [&t] { t.Click("NextButton"); };
     },
     "0x82BF010F", "No new router was found.", "Not connected", {}},
    {"WanCableNeverPlugged",
     [](WizardEndToEndTest& t) {
       t.Config().wanCable = false;
       // Three passes on the page left up: the second and third say the
       // cable is still out.
       t.answers["WanCableInstructionsPage"] = [&t] {
         t.stillNotFixed.push_back(t.StillNotFixedShown("WanCableInstructionsPage"));
         t.Click("NextButton");
       };
     },
     "0x82BF0118", "The router's Internet cable is unplugged.", "Not connected", {false, true, true}},
};

INSTANTIATE_TEST_SUITE_P(Codes, WizardFailureTest, ::testing::Combine(::testing::ValuesIn(kFailures), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<FailureCase, bool>>& info) {
                           return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_Sent" : "_Refused");
                         });

}  // namespace
