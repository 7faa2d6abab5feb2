/*
 * Hands out, one per call, the rectangles in which a picture is drawn, with each axis following
 * its own mode. The constructor fixes the tile size; nextObject places the tile from the current
 * column and row, then increment moves on, columns before rows. The first call gives a rectangle
 * in every mode.
 */
#include "lib/views/NSTileEnumerator.h"

#include <algorithm>

namespace wex {
namespace {

bool fills(int mode) { return mode == WEXStretchStretch || mode == WEXStretchNineGrid; }

}  // namespace

NSTileEnumerator::NSTileEnumerator(ns::Size frame, ns::Size view, int horizontal, int vertical)
    : m_frameSize(frame), m_viewSize(view), m_horizontalMode(horizontal), m_verticalMode(vertical) {
  m_stretchedSize =
      ns::MakeSize(fills(horizontal) ? view.width : frame.width, fills(vertical) ? view.height : frame.height);
}

std::optional<ns::Rect> NSTileEnumerator::nextObject() {
  if (m_finished) return std::nullopt;
  const float w = m_stretchedSize.width, h = m_stretchedSize.height;
  float x = 0, y = 0;
  // A centred picture wider than the view starts at 0, so its right side is cut.
  if (m_horizontalMode == WEXStretchTile)
    x = static_cast<float>(m_col) * w;
  else if (!fills(m_horizontalMode))
    x = std::max(0.0f, m_viewSize.width * 0.5f - w * 0.5f);
  if (m_verticalMode == WEXStretchTile) {
    y = static_cast<float>(m_row) * h;
  } else if (!fills(m_verticalMode)) {
    // Taller than the view: the top edge stays in sight.
    y = m_viewSize.height * 0.5f - h * 0.5f;
    // A view 100 high and a picture 140 high give -20, moved to -40 so the top lands at 100.
    if (y < 0) y = m_viewSize.height - h;
  }
  const ns::Rect tile = ns::MakeRect(x, y, w, h);
  increment();
  return tile;
}

void NSTileEnumerator::increment() {
  const float w = m_stretchedSize.width, h = m_stretchedSize.height;
  // With a view 100 wide and tiles 40 wide, columns start at 0, 40 and 80; the next, at 120, wraps
  // to column 0 and falls through to the row step.
  if (m_horizontalMode == WEXStretchTile) {
    ++m_col;
    // A tile without width would never reach the edge.
    if (!(w > 0) || m_viewSize.width <= static_cast<float>(m_col) * w)
      m_col = 0;
    else
      return;
  }
  if (m_verticalMode == WEXStretchTile) {
    ++m_row;
    if (h > 0 && !(m_viewSize.height <= static_cast<float>(m_row) * h)) return;
  }
  m_finished = true;
}

}  // namespace wex
