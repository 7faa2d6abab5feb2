/*
 * Keeps the windows, modal runs and sheets, sends events to the right window and drives the main
 * run loop. run and runModalForWindow repeat passes of the loop until a flag is set; stop and
 * stopModalWithCode set the flag first and then stop the loop, so that the waiting pass returns
 * and the flag is seen. sendEvent asks blocks, which reads the modal stack and the attached
 * sheets, before input reaches a window.
 */
#include "port/appkit/Application.h"

#include <algorithm>

#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/RunLoop.h"
#include "port/cf/CFRunLoop.h"

namespace ns {

namespace {
// A source that never fires: it keeps the application's modes from being empty,
// so its runs wait for input instead of ending at once.
cf::CFRunLoopSourceRef MakeKeepAliveSource() {
  cf::CFRunLoopSourceContext context{};
  context.perform = [](void*) {};
  cf::CFRunLoopSourceRef source = cf::CFRunLoopSourceCreate(nullptr, 0, &context);
  cf::CFRunLoopRef main = cf::CFRunLoopGetMain();
  // A run loop source counts only in the modes it was added to, hence one call for each mode the
  // application runs in.
  for (RunLoopMode mode : {DefaultRunLoopMode, ModalPanelRunLoopMode, EventTrackingRunLoopMode, ConnectionReplyMode}) {
    cf::CFStringRef name = detail::CreateModeString(mode);
    cf::CFRunLoopAddSource(main, source, name);
    cf::CFRelease(name);
  }
  return source;
}

int32_t RunMainInMode(RunLoopMode mode) {
  cf::CFStringRef name = detail::CreateModeString(mode);
  // The huge time limit means no limit in practice. With true the call returns after one source is
  // handled, which lets the callers test their stop flags in between.
  const int32_t result = cf::CFRunLoopRunInMode(name, 1e12, true);
  cf::CFRelease(name);
  return result;
}
}  // namespace

Application& Application::sharedApplication() {
  // Never destroyed: windows may go during static destruction.
  static Application* const application = new Application;
  return *application;
}

Application::Application() : m_offscreen(std::make_unique<OffscreenBackend>()) {
  static cf::CFRunLoopSourceRef const keepAlive = MakeKeepAliveSource();
  (void)keepAlive;
}

void Application::setBackend(WindowBackend* backend) { m_backend = backend; }

WindowBackend& Application::backend() { return m_backend ? *m_backend : *m_offscreen; }

void Application::addWindow(Window* window) { m_windows.push_back(window); }

void Application::removeWindow(Window* window) {
  m_windows.erase(std::remove(m_windows.begin(), m_windows.end(), window), m_windows.end());
  if (m_keyWindow == window) m_keyWindow = nullptr;
  // A window that goes while it is modal ends its own run with the abort code; otherwise
  // runModalForWindow would keep waiting for an answer nobody can give.
  for (ModalRun& run : m_modal)
    if (run.window == window && !run.stopped) {
      run.window = nullptr;
      run.stopped = true;
      run.code = ModalResponseAbort;
    }
  // A sheet dropped here, with its own window or its parent gone, never gets its didEnd called.
  m_sheets.erase(std::remove_if(m_sheets.begin(), m_sheets.end(),
                                [window](const Sheet& s) { return s.sheet == window || s.parent == window; }),
                 m_sheets.end());
}

void Application::setKeyWindow(Window* window) { m_keyWindow = window; }

bool Application::blocks(Window* window) const {
  if (window->attachedSheet()) return true;
  // Only the innermost run counts. With window A modal, its sheet passes and an unrelated window B
  // is blocked. Once the modal window is gone the entry holds null and blocks nothing.
  if (!m_modal.empty() && m_modal.back().window) {
    Window* modal = m_modal.back().window;
    return window != modal && window->sheetParent() != modal;
  }
  return false;
}

void Application::sendEvent(const Event& event) {
  Window* window = Window::windowWithNumber(event.windowNumber());
  if (window == nullptr && event.isKeyEvent()) window = m_keyWindow;
  if (window == nullptr) return;
  // Keys typed at a window go to the sheet shown over it, as a screen's do.
  if (event.isKeyEvent() || event.type() == EventType::FlagsChanged)
    while (Window* sheet = window->attachedSheet()) window = sheet;
  // Events of other types skip the test and reach their window even during a modal run.
  const bool input = event.isMouseEvent() || event.isKeyEvent() || event.type() == EventType::FlagsChanged;
  if (input && blocks(window)) return;
  if (event.type() == EventType::KeyDown && m_keyDownMonitor) {
    const KeyMonitor monitor = m_keyDownMonitor;  // it may replace itself
    if (monitor(event)) return;
  }
  if (event.type() == EventType::KeyDown && (event.modifierFlags() & CommandKeyMask) && m_mainMenu &&
      m_mainMenu->performKeyEquivalent(event))
    return;
  window->sendEvent(event);
}

void Application::run() {
  m_running = true;
  // Cleared on entry, so a stop() made before run() does not end it.
  m_stopRequested = false;
  while (!m_stopRequested) RunMainInMode(DefaultRunLoopMode);
  m_running = false;
}

void Application::stop() {
  m_stopRequested = true;
  cf::CFRunLoopStop(cf::CFRunLoopGetMain());
}

int Application::runModalForWindow(Window* window) {
  if (window == nullptr) return ModalResponseAbort;
  m_modal.push_back({window, false, 0});
  // The run keeps its position, not a reference: a nested run pushes onto m_modal and may move its
  // storage.
  const size_t depth = m_modal.size();
  window->makeKeyAndOrderFront();
  while (!m_modal[depth - 1].stopped) RunMainInMode(ModalPanelRunLoopMode);
  const int code = m_modal[depth - 1].code;
  m_modal.resize(depth - 1);
  return code;
}

void Application::stopModalWithCode(int code) {
  // Finds the innermost run not yet stopped. With two nested runs, two calls in a row stop the
  // inner and then the outer one.
  for (auto it = m_modal.rbegin(); it != m_modal.rend(); ++it)
    if (!it->stopped) {
      it->stopped = true;
      it->code = code;
      break;
    }
  // The run returns after handling this (even when the stop is taken by a nested run).
  cf::CFRunLoopPerformBlock(cf::CFRunLoopGetMain(), cf::kCFRunLoopCommonModes, [] {});
  cf::CFRunLoopStop(cf::CFRunLoopGetMain());
}

void Application::beginSheet(Window* sheet, Window* parent, std::function<void(int)> didEnd) {
  if (!sheet || !parent || parent->attachedSheet() || sheet == parent) return;
  m_sheets.push_back({sheet, parent, std::move(didEnd)});
  // Both links are needed: the parent's blocks its input and redirects its keys, the sheet's lets
  // it through while its parent is modal.
  parent->setAttachedSheet(sheet);
  sheet->setSheetParent(parent);
  const Rect p = parent->frame();
  const Rect s = sheet->frame();
  // A parent at x 100 and 500 wide with a sheet 301 wide gives 100 + floor(99.5) = 199. The tops
  // of both frames coincide.
  sheet->setFrameOrigin({p.origin.x + std::floor((p.size.width - s.size.width) / 2), p.maxY() - s.size.height});
  backend().attachSheet(sheet, parent);
  sheet->makeKeyAndOrderFront();
  parent->setViewsNeedDisplay(true);
}

void Application::endSheet(Window* sheet, int returnCode) {
  auto it = std::find_if(m_sheets.begin(), m_sheets.end(), [sheet](const Sheet& s) { return s.sheet == sheet; });
  if (it == m_sheets.end()) return;
  // Moved out and erased before anything else runs, because didEnd may begin another sheet and so
  // change m_sheets.
  Sheet ended = std::move(*it);
  m_sheets.erase(it);
  // Cleared before didEnd is called, since beginSheet refuses a parent that still has a sheet.
  ended.parent->setAttachedSheet(nullptr);
  sheet->setSheetParent(nullptr);
  backend().detachSheet(sheet, ended.parent);
  sheet->orderOut();
  ended.parent->setViewsNeedDisplay(true);
  if (ended.parent->isVisible()) ended.parent->makeKeyWindow();
  if (ended.didEnd) ended.didEnd(returnCode);
}

}  // namespace ns
