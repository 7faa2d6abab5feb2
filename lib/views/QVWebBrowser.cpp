/*
 * Filters addresses on their way to the web view and draws a placeholder while no page is shown.
 * The last address asked for decides whether the placeholder appears, what it says and what its
 * link opens. Drawing, clicking and the cursor share showsPlaceholder and linkRect, so the link
 * reacts exactly where it is painted.
 */
#include "lib/views/QVWebBrowser.h"

#include "port/appkit/Workspace.h"
#include "port/graphics/Context.h"

namespace wex {
namespace {

constexpr float kInset = 8;

ns::TextAttributes PlaceholderAttributes(bool link) {
  ns::TextAttributes attributes;
  // Size 0 asks for the system's default size.
  attributes.font = ns::Font::systemFontOfSize(0);
  attributes.foregroundColor = link ? ns::Color::blueColor() : ns::Color::darkGrayColor();
  if (link) attributes.underlineStyle = cg::UnderlineStyleSingle;
  return attributes;
}

}  // namespace

QVWebBrowser::QVWebBrowser(const ns::Rect& frame) : ns::WebView(frame), m_helper(WEXViewHelper::helperForView(this)) {}

bool QVWebBrowser::isLoadableURL(const Ryx::String& url) {
  const Ryx::String lower = url.ToLowerAscii();
  return lower.StartsWith(Ryx::String("http://")) || lower.StartsWith(Ryx::String("https://")) ||
         lower.StartsWith(Ryx::String("file:"));
}

void QVWebBrowser::goToURL(const Ryx::String& url) {
  if (url == m_lastURLRequest) return;
  // The address is kept as asked for, even when the blank page loads instead, so repeating a
  // refused one also ends at the test above.
  m_lastURLRequest = url;
  ns::WebView::goToURL(isLoadableURL(url) ? url : Ryx::String(kBlankPage));
}

ns::Rect QVWebBrowser::linkRect() const {
  const ns::AttributedString address(m_lastURLRequest, PlaceholderAttributes(false));
  const ns::AttributedString link(kOpenInBrowser, PlaceholderAttributes(true));
  // An address 14 high puts the link at 8 + 14 + 4 = 26; without an address it starts at 8.
  const float top = kInset + (m_lastURLRequest.IsEmpty() ? 0 : address.size().height + 4);
  return ns::MakeRect(kInset, top, link.size().width, link.size().height);
}

bool QVWebBrowser::showsPlaceholder() const {
  return isLoadableURL(m_lastURLRequest) && (!page() || pageFailed());
}

void QVWebBrowser::mouseUp(const ns::Event& event) {
  const ns::Point p = convertPointFromView(event.locationInWindow(), nullptr);
  // showsPlaceholder requires a loadable address, so a refused one is not handed to the workspace.
  if (showsPlaceholder() && ns::PointInRect(p, linkRect()))
    ns::Workspace::sharedWorkspace().openURL(m_lastURLRequest);
}

void QVWebBrowser::drawRect(const ns::Rect& dirtyRect) {
  m_helper->drawRect(dirtyRect);
  cg::Context* c = ns::GraphicsContext::currentContext();
  if (!c) return;
  c->setFillColor(ns::Color::whiteColor());
  c->fillRect(bounds());
  if (!showsPlaceholder()) return;  // a blank page, or the engine's page lies over it
  ns::AttributedString(m_lastURLRequest, PlaceholderAttributes(false))
      .drawInRect(*c, ns::InsetRect(bounds(), kInset, kInset));
  ns::AttributedString(kOpenInBrowser, PlaceholderAttributes(true)).drawInRect(*c, linkRect());
}

void QVWebBrowser::resetCursorRects() {
  m_helper->resetCursorRects();
  // The hand cursor is added only while the link is there to be clicked.
  if (showsPlaceholder()) addCursorRect(linkRect(), ns::Cursor::pointingHandCursor());
}

}  // namespace wex
