#pragma once
// Owns a window for an object that manages it (a palette or a developer
// window): the controller is the window's next responder, so events no view
// takes (mouse moves among them) reach it; it shows the window, and closes it
// when the controller goes.

#include "port/appkit/Window.h"

namespace ns {

class WindowController : public Responder {
 public:
  explicit WindowController(const Ref<Window>& window = nullptr) { setWindow(window); }
  ~WindowController() override {
    if (!m_window) return;
    if (m_window->nextResponder() == this) m_window->setNextResponder(nullptr);
    if (m_window->isVisible()) m_window->close();
  }

  Window* window() const { return m_window.get(); }
  void setWindow(const Ref<Window>& window) {
    if (m_window && m_window->nextResponder() == this) m_window->setNextResponder(nullptr);
    m_window = window;
    if (m_window) m_window->setNextResponder(this);
  }
  void showWindow() {
    if (m_window) m_window->makeKeyAndOrderFront();
  }
  void close() {
    if (m_window) m_window->close();
  }

 private:
  Ref<Window> m_window;
};

}  // namespace ns
