#pragma once
// The process's one application object: its windows, the key window, the
// window backend, modal runs and sheets, and the entry of every input event.

#include <functional>
#include <memory>
#include <vector>

#include "port/appkit/Menu.h"
#include "port/appkit/Window.h"
#include "port/appkit/WindowBackend.h"

namespace ns {

// Answers of a modal run.
inline constexpr int ModalResponseStop = -1000;
inline constexpr int ModalResponseAbort = -1001;
inline constexpr int ModalResponseContinue = -1002;

class Application {
 public:
  static Application& sharedApplication();

  // The backend every window uses (not owned); null puts back the offscreen
  // one, which the application uses until told otherwise. Set it before
  // making windows.
  void setBackend(WindowBackend* backend);
  WindowBackend& backend();

  const std::vector<Window*>& windows() const { return m_windows; }
  Window* keyWindow() const { return m_keyWindow; }
  Menu* mainMenu() const { return m_mainMenu.get(); }
  void setMainMenu(const Ref<Menu>& menu) { m_mainMenu = menu; }
  Window* modalWindow() const { return m_modal.empty() ? nullptr : m_modal.back().window; }

  // Delivers an event to its window (by number; key events to the key window,
  // and to the sheet attached to their window), except where a modal run or an
  // attached sheet blocks that window. A key with Command is offered to the
  // main menu first; before that, every key down goes to the key monitor.
  void sendEvent(const Event& event);

  // Sees every key down that would reach an unblocked window, before the
  // menu and the window do; answering true keeps it from them. Empty removes
  // it. For a tool that steps with keys no control of its window claims.
  using KeyMonitor = std::function<bool(const Event&)>;
  void setKeyDownMonitor(KeyMonitor monitor) { m_keyDownMonitor = std::move(monitor); }

  // Runs the main run loop in the default mode until stop() or terminate().
  void run();
  void stop();
  bool isRunning() const { return m_running; }
  void activateIgnoringOtherApps(bool) {}

  // Shows the window and runs the loop in the modal-panel mode until
  // stopModal / stopModalWithCode / abortModal; nested runs stop innermost first.
  int runModalForWindow(Window* window);
  void stopModal() { stopModalWithCode(ModalResponseStop); }
  void stopModalWithCode(int code);
  void abortModal() { stopModalWithCode(ModalResponseAbort); }

  // Attaches `sheet` to `parent` (which then takes no input) and shows it at
  // the parent's top centre; `didEnd` gets the code given to endSheet.
  void beginSheet(Window* sheet, Window* parent, std::function<void(int returnCode)> didEnd = {});
  void endSheet(Window* sheet, int returnCode = 0);

  // Window bookkeeping.
  void addWindow(Window* window);
  void removeWindow(Window* window);
  void setKeyWindow(Window* window);
  int nextWindowNumber() { return ++m_lastWindowNumber; }

 private:
  Application();
  struct ModalRun {
    Window* window;
    bool stopped;
    int code;
  };
  struct Sheet {
    Window* sheet;
    Window* parent;
    std::function<void(int)> didEnd;
  };
  bool blocks(Window* window) const;

  Ref<Menu> m_mainMenu;
  KeyMonitor m_keyDownMonitor;
  WindowBackend* m_backend = nullptr;  // not owned
  std::unique_ptr<WindowBackend> m_offscreen;
  std::vector<Window*> m_windows;  // not owned: a window leaves when it goes
  Window* m_keyWindow = nullptr;
  std::vector<ModalRun> m_modal;
  std::vector<Sheet> m_sheets;
  bool m_running = false;
  bool m_stopRequested = false;
  int m_lastWindowNumber = 0;
};

}  // namespace ns
