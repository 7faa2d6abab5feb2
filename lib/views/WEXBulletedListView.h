#pragma once
// The view of a bulleted list: draws bullet k beside the k-th visible item
// view (the last bullet serves every item beyond the list), left of the items,
// or 5 points right of each item under right-to-left layout.

#include <memory>
#include <vector>

#include "lib/views/QVView.h"
#include "lib/views/WEXTextLayout.h"
#include "port/graphics/AttributedString.h"

namespace wex {

class WEXBulletedListView : public QVView {
 public:
  // The room between an item and its bullet under right-to-left layout.
  static constexpr float kBulletGap = 5;

  explicit WEXBulletedListView(const ns::Rect& frame = ns::Rect{});

  void setBullets(std::vector<cg::AttributedString> bullets);
  const std::vector<cg::AttributedString>& bullets() const { return m_bullets; }
  // 0 left to right, 1 right to left.
  void setLayoutDirection(int direction);
  int layoutDirection() const { return m_layoutDirection; }

  void drawRect(const ns::Rect& dirtyRect) override;

 private:
  std::vector<cg::AttributedString> m_bullets;
  // Unlimited, so that a wide bullet ("10.") never wraps.
  std::unique_ptr<WEXTextLayout> m_layout;
  int m_layoutDirection = 0;
};

}  // namespace wex
