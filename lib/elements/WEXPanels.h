#pragma once
// The stack panels: elements that measure their children and place them side
// by side, one above the other, over each other, or alone; the scroll panel
// (one child, no scrolling of its own), the bulleted list, the two frame roots,
// and the include element that loads another markup file as its one child.

#include <vector>

#include "lib/elements/WEXBaseElement.h"
#include "port/graphics/AttributedString.h"

namespace wex {

// Named in no markup; holds no children of its own. Measures the block of its
// included children, shares extra room among the filling ones and places them.
class WEXPanel : public WEXBaseElement {
 public:
  // How one more child grows the block; unchanged here.
  virtual ns::Size addChildSizeToLayoutSize(ns::Size, ns::Size block) { return block; }
  // Whether extra room is shared among the filling children (or each takes all of it).
  virtual bool distributeExtraWidth() { return false; }
  virtual bool distributeExtraHeight() { return false; }
  // Where the next child goes in what remains of the block, which it may shrink.
  virtual ns::Point getOriginForNextChildOfSizeInRect(ns::Size, ns::Rect*) { return ns::Point{}; }
  // A collapsed child is neither measured into the block nor placed.
  virtual bool includeChildInLayout(WEXBaseElement* child) { return !child->isCollapsed(); }

  ns::Size desiredContentSizeWithMax(ns::Size size) override;
  // Sizes the filling children; answers the size used.
  ns::Size fillExtraSpaceInLayout(ns::Size layout);
  void arrangeChildrenInRect(const ns::Rect& rect) override;

  ns::Size childLayoutSize() const { return m_childLayoutSize; }

 private:
  ns::Size m_childLayoutSize;
  int m_childrenFillingHoriz = 0;
  int m_childrenFillingVert = 0;
};

class WEXHorizontalPanel : public WEXPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "HorizontalPanel"; }
  int maxChildren() const override { return UnlimitedChildren; }
  ns::Size addChildSizeToLayoutSize(ns::Size child, ns::Size block) override;
  ns::Size subtractChildSizeFromLayoutSize(ns::Size child, ns::Size layout) override;
  bool distributeExtraWidth() override { return true; }
  ns::Point getOriginForNextChildOfSizeInRect(ns::Size child, ns::Rect* remaining) override;
};

class WEXVerticalPanel : public WEXPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "VerticalPanel"; }
  int maxChildren() const override { return UnlimitedChildren; }
  ns::Size addChildSizeToLayoutSize(ns::Size child, ns::Size block) override;
  ns::Size subtractChildSizeFromLayoutSize(ns::Size child, ns::Size layout) override;
  bool distributeExtraHeight() override { return true; }
  ns::Point getOriginForNextChildOfSizeInRect(ns::Size child, ns::Rect* remaining) override;
};

class WEXOverlapPanel : public WEXPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "OverlapPanel"; }
  int maxChildren() const override { return UnlimitedChildren; }
  ns::Size addChildSizeToLayoutSize(ns::Size child, ns::Size block) override { return WEXMaxSize(child, block); }
  ns::Point getOriginForNextChildOfSizeInRect(ns::Size child, ns::Rect* remaining) override;
};

class WEXContainer : public WEXPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "Container"; }
  int maxChildren() const override { return 1; }
  ns::Size addChildSizeToLayoutSize(ns::Size child, ns::Size) override { return child; }
  ns::Point getOriginForNextChildOfSizeInRect(ns::Size, ns::Rect* remaining) override { return remaining->origin; }
};

// Loads the file named by ResourceId (through its host) once, when it is made.
class WEXInclude : public WEXContainer {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "Include"; }
  void finishCreateElement() override;
};

// A vertical panel of one child; it does not scroll.
class WEXScrollPanel : public WEXVerticalPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "ScrollPanel"; }
  int maxChildren() const override { return 1; }
};

// A vertical panel with a bullet beside each item, made from BulletFormat:
// "#" is the item's number, "##" a "#"; a format without "#" gives one bullet
// that every item shares. The room for the bullets is kept on the left: the
// widest bullet and 5 points.
class WEXBulletedList : public WEXVerticalPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "BulletedList"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
  WEXViewClass viewClass() const override;
  WEXPadding layoutPadding() override;
  void updateView(ns::View* view) override;

  // Kept for one layout pass.
  std::vector<cg::AttributedString> bullets();
  float maxBulletWidth();
  // The bullet text of item `index` (from 0) for a format.
  static Ryx::String bulletText(const Ryx::String& format, int index);
};

// The roots of dialog and wizard frames.
class WEXQuenDialog : public WEXOverlapPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "QuenDialog"; }
};

class WEXQuenWizard : public WEXOverlapPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "QuenWizard"; }
};

}  // namespace wex
