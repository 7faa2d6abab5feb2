#pragma once
// The view of a grid: its helper's drawing, then the border lines the grid
// computed, one point wide.

#include <vector>

#include "lib/public/WEXView.h"
#include "lib/views/WEXViewHelper.h"
#include "port/graphics/Path.h"

namespace wex {

// A straight line from one point to another in one colour.
class GridBorder : public ns::Object {
 public:
  static ns::Ref<GridBorder> gridBorderFromToWithColor(ns::Point from, ns::Point to, const ns::Color& color);
  GridBorder(ns::Point from, ns::Point to, const ns::Color& color);

  ns::Point from() const { return m_from; }
  ns::Point to() const { return m_to; }
  const ns::Color& color() const { return m_color; }
  // Strokes the line in the current context.
  void draw() const;

 private:
  ns::Point m_from, m_to;
  cg::Path m_path;
  ns::Color m_color;
};

class WEXGridView : public ns::View, public WEXView {
 public:
  explicit WEXGridView(const ns::Rect& frame = ns::Rect{});

  WEXViewHelper* viewHelper() const override { return m_helper.get(); }
  void setBorders(std::vector<ns::Ref<GridBorder>> borders);
  const std::vector<ns::Ref<GridBorder>>& borders() const { return m_borders; }

  void drawRect(const ns::Rect& dirtyRect) override;
  void drawBordersInRect(const ns::Rect& dirtyRect);
  void resetCursorRects() override { m_helper->resetCursorRects(); }

 private:
  ns::Ref<WEXViewHelper> m_helper;
  std::vector<ns::Ref<GridBorder>> m_borders;
};

}  // namespace wex
