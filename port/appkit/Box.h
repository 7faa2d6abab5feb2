#pragma once
// A box: a titled rectangle drawn around whatever lies under it, with no
// content of its own (a debugging aid marks an element of a window with one).
// The title sits inside the top edge; the border is one point of the border
// colour.

#include "port/appkit/ScrollView.h"
#include "port/appkit/View.h"

namespace ns {

enum class TitlePosition { NoTitle = 0, AboveTop = 1, AtTop = 2 };

class Box : public View {
 public:
  static constexpr float kTitleFontSize = 10;

  explicit Box(const Rect& frame = Rect{});

  const Ryx::String& title() const { return m_title; }
  void setTitle(const Ryx::String& title);
  TitlePosition titlePosition() const { return m_titlePosition; }
  void setTitlePosition(TitlePosition position);
  BorderType borderType() const { return m_borderType; }
  void setBorderType(BorderType type);
  Color borderColor() const { return m_borderColor; }
  void setBorderColor(const Color& color);
  // The rectangle the title is drawn in, in the box's coordinates (empty without one).
  Rect titleRect() const;

  bool isFlipped() const override { return true; }
  // A box marks, it never takes the mouse from the views under it.
  View* hitTest(Point) override { return nullptr; }
  void drawRect(const Rect& dirtyRect) override;

 private:
  Ryx::String m_title;
  TitlePosition m_titlePosition = TitlePosition::AtTop;
  BorderType m_borderType = BorderType::LineBorder;
  Color m_borderColor = Color::RGBA(0.86, 0.12, 0.12);
};

}  // namespace ns
