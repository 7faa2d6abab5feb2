#include "tests/Darwin/Source/WizardWorldFixture.h"

#include <thread>

#include "Darwin/Source/ProductSetup.h"
#include "app/TovelConnectWifiAdapter.h"
#include "lib/elements/WEXBaseElement.h"
#include "platform/system/LogFile.h"
#include "port/appkit/Application.h"
#include "port/appkit/Control.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/Window.h"
#include "port/appkit/Workspace.h"
#include "port/cf/CFDate.h"
#include "port/host/Identity.h"
#include "setup/EngineSteps.h"
#include "setup/Metrics.h"
#include "tests/support/RawHttp.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TestApplication.h"

namespace shell_e2e {

namespace {

const std::string kContents = std::string(TCS_BUNDLE_RESOURCES_FOLDER) + "/..";

// Seconds of real time under the sanitizers on a loaded machine; the bound
// only catches a flow that is stuck. A paced run lays the window out at
// every tick of the bar, some hundreds of times.
constexpr auto kRealBound = std::chrono::seconds(180);
constexpr auto kPacedRealBound = std::chrono::seconds(600);

Ryx::String Text(const std::string& text) { return Ryx::String::FromUtf8(text.c_str()); }

}  // namespace

WizardWorldTest::WizardWorldTest() {
  host::SetUserName("tester");
  builder.CoreWlan(200.18);
  // Short restarts keep the run's virtual time small.
  config.restart = {20000, 5000};
  Metrics::DropForTesting();
  ns::Workspace::sharedWorkspace().setOpener([this](const std::string& uri) {
    opened.push_back(uri);
    return true;
  });
  answers["EulaPage"] = [this] {
    Click("AcceptedEula");
    Click("NextButton");
  };
  for (const char* page : {"WiringInstructionsPage", "ConfigureLanPage", "SuccessPage", "CreateAccountPage"})
    answers[page] = [this] { Click("NextButton"); };
}

WizardWorldTest::~WizardWorldTest() {
  StopPacing();
  WaitForThreadEnd();
  published.reset();
  setup.reset();
  ns::Application::sharedApplication().setMainMenu(nullptr);
  ns::Workspace::sharedWorkspace().setOpener(nullptr);
  ops.reset();
  if (internet) internet->Stop();
  ResetAdapterListsForTesting();
  Metrics::DropForTesting();
  host::ResetIdentity();
}

bool WizardWorldTest::StartWizard(unsigned long lcid) {
  if (!StartRouter()) return false;
  Ryx::LogFile::SetFlushEveryLine();
  if (!RouterOperations::LoadFactoryAdminPassword(Text(kContents + "/Resources/defaults.plist"))) {
    ADD_FAILURE() << "the bundle's factory password does not load";
    return false;
  }
  ResetAdapterListsForTesting();
  internet = std::make_unique<sim::internet::InternetCheckPeer>([this] { return Core().WanConnected(); },
                                                                 sim::internet::Offline::Refuse,
                                                                 test::ProcessNetwork(3) + ".80");
  if (!internet->Start()) {
    ADD_FAILURE() << "the Internet-check page does not start";
    return false;
  }
  ops = std::make_unique<RouterOperations>();
  setup = std::make_unique<CountingSetup>(std::make_shared<EngineSteps>(ops.get()), std::make_shared<EngineServices>(ops.get()));
  published = std::make_unique<ApplicationBase::ScopedInstance>(setup.get());
  setup->SetRouterFactsSource([this] { return RouterFactsOf(*ops); });
  setup->SetBundleLocator(std::make_unique<FixedBundleLocator>(Text(kContents + "/MacOS/Setup")));
  // Every service of the maker's on loopback: the Internet check answers,
  // the others are refused at once.
  const std::string nobody = test::ProcessNetwork(3) + ".81";
  setup->SetServiceSettings({{"InternetCheckUrl", internet->Url()},
                             {"RedirectServiceHost", nobody},
                             {"RedirectServiceScheme", "http"},
                             {"UploadServiceHost", "http://" + nobody},
                             {"WebServiceHomeUrl", "http://" + nobody + "/"}});
  auto client = std::make_unique<test::InProcessDaemonClient>();
  daemon = client.get();
  setup->SetDaemonClient(std::move(client));
  setup->OpenSettings();
  setup->InitializeLogging();
  setup->UseLocale(Ryx::Locale::FromLcid(lcid));
  setup->SetDaemonInstaller([] { return 0; });
  setup->SetSystemCheck([] { return true; });
  return true;
}

bool WizardWorldTest::RunWizard() {
  const auto bound = std::chrono::steady_clock::now() + (m_paced ? kPacedRealBound : kRealBound);
  setup->SetEventLoop(
      [this, bound] {
        if (m_paced) {
          clock.StartPacing();
          m_pacing = true;
        }
        while (!m_quit && std::chrono::steady_clock::now() < bound) {
          Turn();
          AnswerWhenReady();
        }
        StopPacing();
        return 0;
      },
      [this] {
        m_quit = true;
        StopPacing();
      });
  result = setup->RunApplication();
  StopPacing();
  const bool ended = m_quit;
  if (!ended) {
    // Where, with the log's last lines.
    const std::vector<std::string> lines = test::LogLines(setup->GetLog());
    std::string tail;
    for (size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i) tail += lines[i] + "\n";
    ADD_FAILURE() << "the run got stuck on " << m_last << " (showing " << setup->shows << ", answered "
                  << m_answered << ", Next " << (m_nextOn ? "on" : "off")
                  << ")\n" << tail;
  }
  WaitForThreadEnd();
  return ended;
}

void WizardWorldTest::Turn() {
  // While the setup thread waits for the user, time passes as the user reads
  // (the pages' own timers fire).
  const bool reading = setup->GetThread() && !setup->GetBoolBinding("Working");
  // Paced, the time moves only here: the loop and the samples below run at
  // one time, and the sleepers it reached go on after them.
  if (m_pacing) {
    if (reading)
      clock.Advance(20);
    else
      clock.Pace(kProgressTick);
  }
  ns::RunLoop::mainRunLoop().runModeBeforeDate(ns::DefaultRunLoopMode, cf::CFAbsoluteTimeGetCurrent());
  if (m_thread.expired() && setup->GetThread()) m_thread = setup->GetThread()->shared_from_this();
  const std::string page = setup->GetWizard() ? PageName() : std::string();
  m_last = page;
  // As the page stood: the application's end turns Next off.
  m_nextOn = setup->GetBoolBinding("NextButtonEnabled");
  SampleProgress();
  if (m_pacing)
    clock.Release();
  else if (reading)
    clock.Advance(20);
  // The setup thread works in virtual time; the main thread gives it the processor.
  std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void WizardWorldTest::StopPacing() {
  if (!m_pacing) return;
  m_pacing = false;
  clock.StopPacing();
  if (clock.PacingLapses() > 0)
    ADD_FAILURE() << clock.PacingLapses() << " sleeps of the setup thread went on without the loop";
}

void WizardWorldTest::AnswerWhenReady() {
  if (m_last.empty()) return;
  // A ShowPage message for the page already shown shows nothing again, yet
  // the setup thread waits on that page anew: a wait that follows a resume
  // after the answer is answered again.
  const bool waitsAgain = setup->resumes != m_resumesAtAnswer && setup->GetPendingMessage() != Message::None;
  if (m_answered == setup->shows && !waitsAgain) return;
  const auto answer = answers.find(m_last);
  if (answer == answers.end() || !answer->second) return;
  // A page takes its answer once the setup thread waits for it and, unless
  // the answer itself enables Next, once Next is enabled.
  if (setup->GetBoolBinding("Working")) return;
  if (!setup->GetBoolBinding("NextButtonEnabled") && !answeredWithNextOff.count(m_last)) return;
  Settle();
  m_answered = setup->shows;
  m_resumesAtAnswer = setup->resumes;
  answer->second();
  // What the answer's own loop runs did (a stretch the setup thread announced
  // at once), at the time they ran.
  SampleProgress();
}

void WizardWorldTest::SampleProgress() {
  wex::WEXElement* bar = Element("SetupProgress");
  if (!bar) return;
  ProgressSample sample{host::MonotonicMilliseconds(), bar->intPropertyWithName("Progress"),
                        Binding("ProgressBarTitleText"), m_last, setup->GetBoolBinding("Working"),
                        setup->GetAnimator().BaseStep()};
  if (!progress.empty()) {
    const ProgressSample& last = progress.back();
    if (last.fill == sample.fill && last.title == sample.title && last.working == sample.working &&
        last.baseStep == sample.baseStep)
      return;
  }
  progress.push_back(sample);
}

void WizardWorldTest::WaitForThreadEnd() {
  const std::shared_ptr<SetupThread> thread = m_thread.lock();
  if (!thread || thread->WaitUntilFinished(0)) return;
  // Left waiting by a run that got stuck (already a failure): cancelled and
  // resumed until it ends, so that it is gone before the world it uses.
  thread->RequestCancel();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!thread->WaitUntilFinished(10)) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the setup thread did not end";
      return;
    }
    ns::RunLoop::mainRunLoop().runModeBeforeDate(ns::DefaultRunLoopMode, cf::CFAbsoluteTimeGetCurrent());
    thread->Resume();
  }
}

wex::WEXElement* WizardWorldTest::Element(const char* id) {
  return setup->GetWizard() ? setup->GetWizard()->rootElement()->findElementWithId(id) : nullptr;
}

std::vector<std::string> WizardWorldTest::PagesShown() const {
  static const std::string kShown = "Transitioning from page '";
  std::vector<std::string> shown;
  for (const std::string& line : test::LogLines(setup->GetLog())) {
    const size_t at = line.find(kShown);
    if (at == std::string::npos) continue;
    const size_t to = line.find("' to page '", at + kShown.size());
    if (to == std::string::npos) continue;
    const size_t begin = to + 11;
    const std::string page = line.substr(begin, line.find('\'', begin) - begin);
    if (shown.empty() || shown.back() != page) shown.push_back(page);
  }
  return shown;
}

std::string WizardWorldTest::PageName() { return test::Utf8(setup->GetWizard()->currentPaneId()); }

void WizardWorldTest::Settle() {
  for (int i = 0; i < 3; ++i)
    ns::RunLoop::mainRunLoop().runModeBeforeDate(ns::DefaultRunLoopMode, cf::CFAbsoluteTimeGetCurrent());
}

ns::View* ControlIn(ns::View* view) {
  if (dynamic_cast<ns::Control*>(view)) return view;
  for (const auto& child : view->subviews())
    if (ns::View* found = ControlIn(child.get())) return found;
  return nullptr;
}

void WizardWorldTest::Click(const char* id) {
  auto* element = dynamic_cast<wex::WEXBaseElement*>(Element(id));
  ASSERT_NE(element, nullptr) << id << " on " << m_last;
  ASSERT_NE(element->outermostView(), nullptr) << id;
  ns::View* control = ControlIn(element->outermostView());
  ns::EventInjector(setup->GetWizard()->rootElement()->window())
      .clickView(control ? control : element->outermostView());
  Settle();
}

void WizardWorldTest::TypeInto(const char* id, const std::string& text) {
  Click(id);
  ns::EventInjector keys(setup->GetWizard()->rootElement()->window());
  keys.key("a", 0, ns::CommandKeyMask);
  keys.typeText(Text(text));
  Settle();
}

std::string WizardWorldTest::TextOf(const char* id) {
  wex::WEXElement* element = Element(id);
  return element ? test::Utf8(element->stringPropertyWithName("Text")) : std::string();
}

std::string WizardWorldTest::Binding(const char* name) {
  const std::optional<Ryx::String> value = setup->GetBindingValue(Text(name));
  return value ? test::Utf8(*value) : std::string();
}

}  // namespace shell_e2e
