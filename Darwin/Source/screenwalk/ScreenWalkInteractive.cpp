/*
 * Steps through a list of item and state pairs in a live window, driven by a temporary menu, a key
 * monitor and the application's event loop. The constructor installs the callbacks and shows the
 * first state; menu and plain arrow keys both end in step, which moves the index and has the
 * controller load the new state. Quitting or closing the window stops the loop, after which the
 * destructor puts the application back as it was.
 */
#include "Darwin/Source/screenwalk/ScreenWalkInteractive.h"

#include <cstdio>

#include "port/appkit/Application.h"
#include "port/appkit/TextField.h"
#include "port/appkit/Window.h"

namespace screenwalk {

namespace {

// A text field with the keyboard takes the arrows for its caret.
bool textFieldHasKeyboard() {
  ns::Window* window = ns::Application::sharedApplication().keyWindow();
  return window && dynamic_cast<ns::TextField*>(window->firstResponder()) != nullptr;
}

}  // namespace

InteractiveWalk::InteractiveWalk(TovelConnectShowAllScreensController& controller, StateList states)
    : m_controller(controller), m_states(std::move(states)) {
  ns::Application& application = ns::Application::sharedApplication();
  ns::Ref<ns::Menu> menu = ns::make<ns::Menu>("Test");
  menu->addItemWithTitle("Back", [this](ns::Object*) { step(-1); }, Ryx::String::FromChar(ns::LeftArrowFunctionKey));
  menu->addItemWithTitle("Forward", [this](ns::Object*) { step(1); },
                         Ryx::String::FromChar(ns::RightArrowFunctionKey));
  menu->addItemWithTitle("Quit", [&application](ns::Object*) { application.stop(); }, "q");
  // Taken before setMainMenu replaces it, so that the destructor can restore it.
  m_previousMenu = ns::Ref<ns::Menu>(application.mainMenu());
  application.setMainMenu(menu);
  application.setKeyDownMonitor([this](const ns::Event& event) { return handleKeyDown(event); });
  m_controller.setCloseAction([&application] { application.stop(); });
  show();
}

InteractiveWalk::~InteractiveWalk() {
  ns::Application& application = ns::Application::sharedApplication();
  // The key monitor captures this object, and the application outlives it, so the callbacks must
  // be removed before the object is gone.
  m_controller.setCloseAction({});
  application.setKeyDownMonitor({});
  application.setMainMenu(m_previousMenu);
}

void InteractiveWalk::step(int by) {
  if (m_states.empty()) return;
  const size_t count = m_states.size();
  // The index is unsigned, so count is added before 1 is taken away: from 0 of 5, (0 + 5 - 1) % 5
  // gives 4, the last state.
  m_index = by < 0 ? (m_index + count - 1) % count : (m_index + 1) % count;
  show();
}

bool InteractiveWalk::handleKeyDown(const ns::Event& event) {
  // The plain arrows only: with Ctrl they are the menu's, with Alt or Shift
  // someone else's.
  constexpr unsigned kChords = ns::ShiftKeyMask | ns::ControlKeyMask | ns::AlternateKeyMask | ns::CommandKeyMask;
  if (event.modifierFlags() & kChords) return false;
  const Ryx::String& key = event.charactersIgnoringModifiers();
  if (key.Length() != 1) return false;
  const int by = key.At(0) == ns::LeftArrowFunctionKey ? -1 : key.At(0) == ns::RightArrowFunctionKey ? 1 : 0;
  // False leaves the arrow to the text field, which moves its caret.
  if (by == 0 || textFieldHasKeyboard()) return false;
  step(by);
  return true;
}

void InteractiveWalk::show() {
  if (m_states.empty()) return;
  const auto& [item, state] = m_states[m_index];
  std::printf("screenwalk: %zu/%zu %s / %s\n", m_index + 1, m_states.size(), item.ToUtf8String().c_str(),
              state.ToUtf8String().c_str());
  // Flushed before loading, so the state's name is already out if the load stalls or crashes.
  std::fflush(stdout);
  m_controller.loadItemState(item, state);
}

void runInteractive(TovelConnectShowAllScreensController& controller, const StateList& states) {
  if (states.empty()) return;
  // The walk must live until run returns, since the loop calls into it.
  InteractiveWalk walk(controller, states);
  ns::Application::sharedApplication().run();
}

}  // namespace screenwalk
