#pragma once
// The screen walk on the screen: the states one after the other in the
// wizard's own window. Left and Right step back and forward, as the Test
// menu's Back and Forward do, except while a text field has the keyboard:
// there the arrows move the caret, and Ctrl+Left and Ctrl+Right step. Ctrl+Q
// or closing the window ends. A sheet is shown as the offscreen walk lays it
// out, not run modally.

#include <utility>
#include <vector>

#include "Darwin/Source/screenwalk/TovelConnectShowAllScreensController.h"
#include "port/appkit/Event.h"
#include "port/appkit/Menu.h"

namespace screenwalk {

using StateList = std::vector<std::pair<Ryx::String, Ryx::String>>;

// While it lives, the application's keys and Test menu step through the
// states; the first is shown at once.
class InteractiveWalk {
 public:
  InteractiveWalk(TovelConnectShowAllScreensController& controller, StateList states);
  ~InteractiveWalk();
  InteractiveWalk(const InteractiveWalk&) = delete;
  InteractiveWalk& operator=(const InteractiveWalk&) = delete;

  // Forward (+1) or back (-1), round the list.
  void step(int by);
  size_t index() const { return m_index; }
  // Whether the key steps (and is taken from the window).
  bool handleKeyDown(const ns::Event& event);

 private:
  void show();

  TovelConnectShowAllScreensController& m_controller;
  StateList m_states;
  size_t m_index = 0;
  ns::Ref<ns::Menu> m_previousMenu;
};

// Runs until the user ends it; the toolkit's backend must be the GTK one.
void runInteractive(TovelConnectShowAllScreensController& controller, const StateList& states);

}  // namespace screenwalk
