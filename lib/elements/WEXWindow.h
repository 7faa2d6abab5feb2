#pragma once
// The root of a markup file shown as a window of its own: the element owns a
// top-level window whose content view holds its one child, sizes it to the
// child, colours it by BackgroundColor, titles it by Title, and asks the host
// before it closes.

#include "lib/elements/WEXBaseElement.h"

namespace wex {

class WEXWindow : public WEXBaseElement, public ns::WindowDelegate {
 public:
  static ns::Ref<WEXBaseElement> create();
  ~WEXWindow() override;
  Ryx::String elementName() const override { return "Window"; }
  bool isWindow() const override { return true; }
  int maxChildren() const override { return 1; }
  void initializeView(ns::View* view) override;
  void updateView(ns::View* view) override;
  // BackgroundColor recolours the window at once.
  bool handlePropertyChanged(const Ryx::String& property) override;
  // The first child's element size; zero without a child.
  ns::Size desiredContentSizeWithMax(ns::Size size) override;
  // The host decides.
  bool windowShouldClose(ns::Window* window) override;

 private:
  ns::Window* m_delegating = nullptr;  // not owned: the window this element is the delegate of
};

}  // namespace wex
