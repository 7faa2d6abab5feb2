#include "Darwin/Source/screenwalk/ScreenWalkInteractive.h"

#include <cstdio>

#include "port/appkit/Application.h"
#include "port/appkit/Event.h"
#include "port/appkit/Menu.h"

namespace screenwalk {

void runInteractive(TovelConnectShowAllScreensController& controller, const StateList& states) {
  if (states.empty()) return;
  ns::Application& application = ns::Application::sharedApplication();
  size_t index = 0;
  auto show = [&] {
    const auto& [item, state] = states[index];
    std::printf("screenwalk: %zu/%zu %s / %s\n", index + 1, states.size(), item.ToUtf8String().c_str(),
                state.ToUtf8String().c_str());
    std::fflush(stdout);
    controller.loadItemState(item, state);
  };
  ns::Ref<ns::Menu> menu = ns::make<ns::Menu>("Test");
  menu->addItemWithTitle("Back", [&](ns::Object*) {
    index = (index + states.size() - 1) % states.size();
    show();
  }, Ryx::String::FromChar(ns::LeftArrowFunctionKey));
  menu->addItemWithTitle("Forward", [&](ns::Object*) {
    index = (index + 1) % states.size();
    show();
  }, Ryx::String::FromChar(ns::RightArrowFunctionKey));
  menu->addItemWithTitle("Quit", [&](ns::Object*) { application.stop(); }, "q");
  const ns::Ref<ns::Menu> previous(application.mainMenu());
  application.setMainMenu(menu);
  controller.setCloseAction([&] { application.stop(); });
  show();
  application.run();
  controller.setCloseAction({});
  application.setMainMenu(previous);
}

}  // namespace screenwalk
