#pragma once
// A read-only, scrolling RTF document taken from the resource file RtfFile
// names, loaded once: a later RtfFile keeps the first document, a failed load
// is tried again later, and a failure of any kind leaves the view empty and
// the text nil, with nothing reported. The document never pushes the
// element's size.

#include <optional>

#include "lib/elements/WEXBaseElement.h"

namespace wex {

class WEXRtfViewer : public WEXBaseElement {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "RtfViewer"; }
  WEXViewClass viewClass() const override;
  bool ensureRtfLoaded();
  // Null when no document is held.
  const cg::AttributedString* attributedText();
  // The document's characters; empty (nil) without one.
  Ryx::String text() override;
  void updateView(ns::View* view) override;
  ns::Size desiredContentSizeWithMax(ns::Size) override { return ns::Size{}; }
  bool isFocusable() override { return true; }
  ns::View* focusProxy() override;

 private:
  std::optional<cg::AttributedString> m_attributedText;
};

}  // namespace wex
