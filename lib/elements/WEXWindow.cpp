/*
 * Ties a markup element to the native window around its view. Setup makes the element the window's
 * delegate, updates copy colour, title and closability to it, and a request to close is passed on
 * to the host. The window is found through a view, so without one these steps are skipped.
 */
#include "lib/elements/WEXWindow.h"

namespace wex {

ns::Ref<WEXBaseElement> WEXWindow::create() { return ns::make<WEXWindow>(); }

WEXWindow::~WEXWindow() {
  // The element withdraws only itself; a delegate that has since taken its place is left alone.
  if (m_delegating && m_delegating->delegate() == this) m_delegating->setDelegate(nullptr);
}

void WEXWindow::initializeView(ns::View* view) {
  WEXBaseElement::initializeView(view);
  ns::Window* window = view ? view->window() : nullptr;
  if (!window) return;
  window->setBackgroundColor(valueForProperty("BackgroundColor").color());
  window->setDelegate(this);
  m_delegating = window;
}

void WEXWindow::updateView(ns::View* view) {
  WEXBaseElement::updateView(view);
  ns::Window* window = view ? view->window() : nullptr;
  if (!window) return;
  window->setBackgroundColor(valueForProperty("BackgroundColor").color());
  window->setTitle(stringValueForProperty("Title"));
  // Whether the window may be closed follows CanClose at every update.
  const unsigned closable = boolValueForProperty("CanClose") ? ns::ClosableWindowMask : 0u;
  // The closable bit is cleared and then set again from CanClose, so it can be switched off as
  // well as on, while the other style bits stay as they were.
  window->setStyleMask((window->styleMask() & ~static_cast<unsigned>(ns::ClosableWindowMask)) | closable);
}

bool WEXWindow::handlePropertyChanged(const Ryx::String& property) {
  const bool handled = WEXBaseElement::handlePropertyChanged(property);
  if (property == Ryx::String("BackgroundColor") && childCount() > 0) {
    // The window is reached through the first child's view. Without a child the new colour waits
    // for the next updateView().
    auto* child = dynamic_cast<WEXBaseElement*>(childAtIndex(0));
    ns::View* childView = child ? child->outermostView() : nullptr;
    if (ns::Window* window = childView ? childView->window() : nullptr)
      window->setBackgroundColor(valueForProperty("BackgroundColor").color());
  }
  return handled;
}

ns::Size WEXWindow::desiredContentSizeWithMax(ns::Size) {
  auto* child = childCount() > 0 ? dynamic_cast<WEXBaseElement*>(childAtIndex(0)) : nullptr;
  return child ? child->elementSize() : ns::Size{};
}

bool WEXWindow::windowShouldClose(ns::Window*) { return host() ? host()->windowElementShouldClose(this) : true; }

}  // namespace wex
