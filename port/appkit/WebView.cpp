/*
 * Remembers the address and user-agent name the view was given, so that a page made later, or
 * remade for another window, can be brought to the same state. The setters store a value first and
 * forward it only if a page exists; viewDidMoveToWindow replays what was stored. The view's own
 * drawing shows the last address and does not depend on the page.
 */
#include "port/appkit/WebView.h"

#include "port/appkit/Application.h"
#include "port/appkit/Window.h"
#include "port/appkit/WindowBackend.h"
#include "port/graphics/Context.h"

namespace ns {

WebView::~WebView() = default;

void WebView::goToURL(const Ryx::String& url) {
  // A repeat returns before the failed flag is cleared, so asking again for the same address does
  // not retry it.
  if (url == m_last) return;
  m_last = url;
  m_loaded.push_back(url);
  m_pageFailed = false;
  if (m_page) m_page->loadURL(url);
  setNeedsDisplay(true);
}

void WebView::setApplicationNameForUserAgent(const Ryx::String& name) {
  if (name == m_applicationName) return;
  m_applicationName = name;
  if (m_page) m_page->setApplicationNameForUserAgent(name);
}

void WebView::setPageFailed(bool failed) {
  if (failed == m_pageFailed) return;
  m_pageFailed = failed;
  setNeedsDisplay(true);
}

void WebView::viewDidMoveToWindow() {
  if (window() == m_pageWindow) return;
  // The old page goes before its replacement is made, and the new one gets the name before the
  // address, so the name is in place when loading starts.
  m_page.reset();
  m_pageWindow = window();
  m_pageFailed = false;
  if (!m_pageWindow) return;
  m_page = Application::sharedApplication().backend().createWebPage(m_pageWindow, this);
  if (!m_page) return;
  m_page->setApplicationNameForUserAgent(m_applicationName);
  if (!m_last.IsEmpty()) m_page->loadURL(m_last);
}

bool WebView::becomeFirstResponder() {
  if (m_page) m_page->focus(true);
  return true;
}

bool WebView::resignFirstResponder() {
  if (m_page) m_page->focus(false);
  return true;
}

void WebView::drawRect(const Rect&) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c) return;
  c->setFillColor(cg::Color::White(0.96));
  c->fillRect(bounds());
  c->setStrokeColor(Color::lightGrayColor());
  c->setLineWidth(1);
  c->strokeRect(InsetRect(bounds(), 0.5f, 0.5f));
  TextAttributes attributes;
  attributes.font = Font::systemFontOfSize(0);
  attributes.foregroundColor = Color::darkGrayColor();
  AttributedString(m_last, attributes).drawInRect(*c, InsetRect(bounds(), 8, 8));
}

}  // namespace ns
