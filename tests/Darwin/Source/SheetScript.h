#pragma once
// Steps a test queues before it runs a sheet: they run inside the sheet's
// modal run and work it the way a user would (clicks and keys through the
// event injector). A sheet the steps leave running is aborted and the test
// fails, so that no test waits for ever; steps that never ran are dropped.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Darwin/Source/TovelConnectSheet.h"
#include "lib/public/WEXElement.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/View.h"

namespace shell_test {

class SheetScript {
 public:
  explicit SheetScript(std::function<void()> steps) : m_ran(std::make_shared<bool>(false)) {
    m_number = ns::RunLoop::mainRunLoop().perform(
        [steps = std::move(steps), ran = m_ran] {
          *ran = true;
          steps();
          if (TovelConnectSheet* sheet = TovelConnectSheet::runningSheet(); sheet && sheet->isRunning()) {
            ADD_FAILURE() << "the steps left the sheet running";
            TovelConnectSheet::abortRunningSheet();
          }
        },
        0, {ns::ModalPanelRunLoopMode});
  }
  ~SheetScript() { ns::RunLoop::cancelPerform(m_number); }
  SheetScript(const SheetScript&) = delete;
  SheetScript& operator=(const SheetScript&) = delete;

  bool ran() const { return *m_ran; }

 private:
  uint64_t m_number;
  std::shared_ptr<bool> m_ran;
};

// The running sheet's control with the Id.
inline wex::WEXElement* sheetControl(const char* id) {
  TovelConnectSheet* sheet = TovelConnectSheet::runningSheet();
  return sheet ? sheet->rootElement()->findElementWithId(id) : nullptr;
}

// A click in the middle of the element's view, in the running sheet's panel.
inline void clickInSheet(wex::WEXElement* element) {
  TovelConnectSheet* sheet = TovelConnectSheet::runningSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(element, nullptr);
  ASSERT_NE(element->view(), nullptr);
  ns::EventInjector(sheet->window()).clickView(element->view());
}

inline void clickInSheet(const char* id) { clickInSheet(sheetControl(id)); }

}  // namespace shell_test
