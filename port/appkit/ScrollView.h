#pragma once
// A scroll view: a clip view showing part of a document view, a vertical and/or
// horizontal scroller of the legacy kind (always shown, 15 points wide), and a
// border (the bezel is 1 point).

#include "port/appkit/View.h"

namespace ns {

enum class BorderType { NoBorder = 0, LineBorder = 1, BezelBorder = 2, GrooveBorder = 3 };
enum class ScrollerStyle { Legacy = 0, Overlay = 1 };

// The clip view shares its document view's orientation, so scrolling keeps the top in place.
class ClipView : public View {
 public:
  using View::View;
  View* documentView() const { return subviews().empty() ? nullptr : subviews().front().get(); }
  bool isFlipped() const override { return documentView() ? documentView()->isFlipped() : false; }
  // The bounds origin, kept inside the document.
  void scrollToPoint(Point point);
  Point constrainScrollPoint(Point point) const;
  void drawRect(const Rect& dirtyRect) override;
  Color backgroundColor = Color::whiteColor();
  bool drawsBackground = true;
};

class ScrollView : public View {
 public:
  static constexpr float kScrollerWidth = 15;
  static constexpr float kBezelWidth = 1;

  explicit ScrollView(const Rect& frame = Rect{});

  // The frame a scroll view needs to show `contentSize` with these settings.
  static Size frameSizeForContentSize(Size contentSize, bool hasHorizontalScroller, bool hasVerticalScroller,
                                      BorderType borderType);
  static Size contentSizeForFrameSize(Size frameSize, bool hasHorizontalScroller, bool hasVerticalScroller,
                                      BorderType borderType);

  bool isFlipped() const override { return true; }
  ClipView* contentView() const { return m_clip.get(); }
  View* documentView() const { return m_clip->documentView(); }
  void setDocumentView(const Ref<View>& view);
  Size contentSize() const;
  Rect documentVisibleRect() const;
  bool hasVerticalScroller() const { return m_vertical; }
  bool hasHorizontalScroller() const { return m_horizontal; }
  void setHasVerticalScroller(bool flag);
  void setHasHorizontalScroller(bool flag);
  BorderType borderType() const { return m_border; }
  void setBorderType(BorderType type);
  ScrollerStyle scrollerStyle() const { return ScrollerStyle::Legacy; }
  void setScrollerStyle(ScrollerStyle) {}  // our scrollers are always shown
  float verticalLineScroll() const { return m_lineScroll; }
  void setVerticalLineScroll(float value) { m_lineScroll = value; }

  // Scrolls so that `rect` of `view` (a view inside the document) shows, as little as needed.
  void scrollRectToVisibleOfView(const Rect& rect, const View* view);
  void tile();
  Rect verticalScrollerFrame() const;

  void resizeSubviewsWithOldSize(Size oldSize) override;
  void drawRect(const Rect& dirtyRect) override;
  void scrollWheel(const Event& event) override;
  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;

 private:
  void scrollerTrack(Point location);
  Ref<ClipView> m_clip;
  bool m_vertical = false;
  bool m_horizontal = false;
  BorderType m_border = BorderType::NoBorder;
  float m_lineScroll = 10;
  bool m_draggingScroller = false;
};

}  // namespace ns
