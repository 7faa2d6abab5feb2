#pragma once
// Where an image view draws its picture: one rectangle per axis in Center,
// Stretch and NineGrid mode, a series in Tile mode (rows from the bottom of
// the view upward, each from left to right). View coordinates, y upward.

#include <optional>

#include "port/appkit/Geometry.h"

namespace wex {

// The StretchMode values; any other value is Center.
enum WEXStretchMode { WEXStretchCenter = 0, WEXStretchStretch = 1, WEXStretchTile = 2, WEXStretchNineGrid = 3 };

class NSTileEnumerator {
 public:
  static NSTileEnumerator enumeratorWithFrameSizeViewSizeHorizontalModeVerticalMode(ns::Size frame, ns::Size view,
                                                                                    int horizontal, int vertical) {
    return NSTileEnumerator(frame, view, horizontal, vertical);
  }
  NSTileEnumerator(ns::Size frame, ns::Size view, int horizontal, int vertical);

  // Per axis the view's size for Stretch and NineGrid, else the frame's.
  ns::Size stretchedSize() const { return m_stretchedSize; }
  // The next tile; none when finished.
  std::optional<ns::Rect> nextObject();
  void increment();

 private:
  ns::Size m_frameSize;
  ns::Size m_viewSize;
  int m_horizontalMode;
  int m_verticalMode;
  ns::Size m_stretchedSize;
  int m_row = 0;
  int m_col = 0;
  bool m_finished = false;
};

}  // namespace wex
