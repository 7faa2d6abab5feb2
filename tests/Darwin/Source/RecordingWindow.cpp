/*
 * Parses the markup and puts its view on a 400 by 300 offscreen stage for the window's lifetime.
 */
#include "tests/Darwin/Source/RecordingWindow.h"

#include "tests/support/TempRoots.h"

namespace test {

RecordingWindow::RecordingWindow(const std::string& markup)
    : m_parser(ns::make<wex::WEXParserImp>(&m_host)), m_stage(400, 300) {
  const ns::Ref<wex::WEXElement> root = m_parser->loadBytes(markup.data(), markup.size());
  // Stays null if the root is not a WEXBaseElement; the button getters then return null too.
  m_root = ns::Ref<wex::WEXBaseElement>(dynamic_cast<wex::WEXBaseElement*>(root.get()));
  if (m_root) {
    m_root->updateLayoutAll();
    m_stage.content()->addSubview(m_root->view());
  }
}

RecordingWindow::~RecordingWindow() {
  if (m_root) m_root->removeViewFromParent();
}

void RecordingWindow::showPaneWithId(const Ryx::String& id) {
  calls.push_back("showPaneWithId " + Utf8(id));
  m_pane = id;
}

}  // namespace test
