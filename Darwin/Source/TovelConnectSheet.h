#pragma once
// A sheet's element tree: its own root, an optional nine-grid background and
// a content panel styled from the wizard's frame, holding the sheet file's
// body and, for a dialog, a right-aligned row of its buttons. The sheet is
// the host of its tree and hands most questions to the wizard's host.
// Running the sheet modally over the wizard builds on this.

#include "lib/public/WEXHost.h"
#include "lib/public/WEXParser.h"
#include "platform/core/String.h"

class TovelConnectSheet : public wex::WEXHost {
 public:
  // `templatePath` and `backgroundPath` may be empty; `disableElement` (the
  // wizard's root, not owned) sizes the sheet to its window. The content's
  // texts go through `localizer` (not owned) when one is given.
  TovelConnectSheet(const Ryx::String& contentPath, const Ryx::String& templatePath,
                    const Ryx::String& backgroundPath, wex::WEXHost* host, wex::WEXElement* disableElement,
                    wex::Localizer* localizer = nullptr);
  ~TovelConnectSheet() override;

  wex::WEXElement* rootElement() const { return m_sheetElement.get(); }
  // False when the sheet's file could not be read: such a sheet is answered
  // as cancelled, never shown.
  bool hasContent() const { return m_hasContent; }

  // The details grid as text: one "label value" line per row of exactly two
  // children; empty when there is no grid or no such row.
  static Ryx::String detailsText(wex::WEXElement* grid);
  // The Text of the element's first visible child, else its own.
  static Ryx::String visibleText(wex::WEXElement* element);

  // WEXHost: forwarded to the wizard's host, but for the sheet's own window
  // and updates.
  void scheduleUpdate() override {}
  bool windowElementShouldClose(wex::WEXElement*) override { return true; }
  bool handleFocusChangedWithFocus(wex::WEXElement* element, bool focus) override;
  bool canElementChangeTextTo(wex::WEXElement* element, const Ryx::String& text) override;
  bool handleKeystrokeInElement(const Ryx::String& keystroke, wex::WEXElement* element) override;
  void controlDoubleClicked(wex::WEXElement* element) override;
  void controlHit(wex::WEXElement* element) override;
  wex::Value resolveBinding(const Ryx::String& identifier) override;
  Ryx::String resourceFileWithName(const Ryx::String& name) override;
  Ryx::String imageByNameIsFile(const Ryx::String& name, bool isFile) override;
  std::vector<Ryx::String> resourcesURLs() override;

 private:
  wex::WEXHost* m_host;              // the wizard; not owned
  wex::WEXElement* m_disableElement;  // not owned
  ns::Ref<wex::WEXParser> m_parser;
  ns::Ref<wex::WEXElement> m_sheetElement;
  bool m_hasContent = false;
};
