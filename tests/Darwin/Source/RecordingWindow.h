#pragma once
// A wizard window for tests: a small markup tree parsed for a recording
// host, shown in an offscreen window, recording what the application object
// asks of it. Focus changes reach the host.

#include <string>
#include <vector>

#include "Darwin/Source/WizardWindow.h"
#include "lib/elements/WEXBaseElement.h"
#include "lib/util/WEXParserImp.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/TestHost.h"

namespace test {

class RecordingWindow : public WizardWindow {
 public:
  explicit RecordingWindow(const std::string& markup);
  ~RecordingWindow() override;

  wex::WEXElement* rootElement() override { return m_root.get(); }
  wex::WEXHost* host() override { return &m_host; }
  wex::WEXElement* nextButton() override { return m_root ? m_root->findElementWithId("NextButton") : nullptr; }
  wex::WEXElement* cancelButton() override { return m_root ? m_root->findElementWithId("CancelButton") : nullptr; }
  Ryx::String currentPaneId() override { return m_pane; }
  void showPaneWithId(const Ryx::String& id) override;
  void hideAllPanes() override { calls.push_back("hideAllPanes"); }
  void showWindowCentered() override { calls.push_back("showWindowCentered"); }
  void present() override { calls.push_back("present"); }
  void scheduleUpdate() override { ++updates; }
  void invalidate() override { calls.push_back("invalidate"); }

  wex_test::TestHost& testHost() { return m_host; }
  std::vector<std::string> calls;
  int updates = 0;

 private:
  wex_test::TestHost m_host;
  ns::Ref<wex::WEXParserImp> m_parser;
  wex_test::OffscreenStage m_stage;
  ns::Ref<wex::WEXBaseElement> m_root;
  Ryx::String m_pane;
};

}  // namespace test
