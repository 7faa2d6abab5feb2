#pragma once
// The hyperlink: a horizontal panel whose first child is its text, with an
// optional icon as two Image children around the text (one collapsed by the
// layout direction; a picture four times as wide as high is a strip of four
// states, of which the first shows). Its view is a borderless button that
// takes the clicks and the focus. The text takes the hover colour while the
// pointer is over the link; a click opens an http or https Target itself,
// else it is the host's controlHit.

#include "lib/elements/WEXPanels.h"
#include "lib/public/WEXMouseTarget.h"
#include "port/graphics/Image.h"

namespace wex {

class QVButton;
class WEXImage;

class WEXHyperLink : public WEXHorizontalPanel, public WEXMouseTarget {
 public:
  static ns::Ref<WEXBaseElement> create();
  ~WEXHyperLink() override;
  Ryx::String elementName() const override { return "HyperLink"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
  Ryx::String embeddedTextEquivalent() const override { return "Text"; }
  WEXViewClass viewClass() const override;
  // A character element is wrapped into a Text element of its own.
  int addChild(WEXElement* child) override;

  void initializeView(ns::View* view) override;
  void updateView(ns::View* view) override;
  bool handlePropertyChanged(const Ryx::String& property) override;
  void controlAction(ns::Object* sender);
  void mouseEntered(const ns::Event& event) override;
  void mouseExited(const ns::Event& event) override;
  bool isFocusable() override { return !isTrueDisabled(); }
  ns::View* focusProxy() override { return outerContentView(); }

  void ensureIconLoadedAndSet();
  bool ensureIconLoaded();
  bool ensureImageSet();
  // Quarter `state` (0 to 3) of a four-state strip.
  static cg::Image iconStateFromImage(int state, const cg::Image& image);

  const cg::Image& icon() const { return m_icon; }
  WEXBaseElement* childText() const { return m_childText; }
  WEXImage* childImageLeft() const { return m_childImageLeft.get(); }
  WEXImage* childImageRight() const { return m_childImageRight.get(); }

 private:
  QVButton* button() const;
  cg::Image m_icon;
  WEXBaseElement* m_childText = nullptr;  // a child: the tree keeps it
  ns::Ref<WEXImage> m_childImageLeft;
  ns::Ref<WEXImage> m_childImageRight;
};

}  // namespace wex
