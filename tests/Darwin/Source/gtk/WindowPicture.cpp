#include "tests/Darwin/Source/gtk/WindowPicture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>
#include <unordered_map>

namespace test {

bool XPicture::differsFrom(const XPicture& other, const XRect& area) const {
  if (other.width != width || other.height != height) return true;
  for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, height); ++y)
    for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, width); ++x)
      if (at(x, y) != other.at(x, y)) return true;
  return false;
}

std::vector<unsigned long> CommonColours(const XPicture& picture) {
  std::unordered_map<unsigned long, long> counts;
  for (unsigned long pixel : picture.pixels) ++counts[pixel];
  std::vector<std::pair<long, unsigned long>> byCount;
  for (const auto& [colour, count] : counts) byCount.push_back({count, colour});
  std::sort(byCount.begin(), byCount.end(), std::greater<>());
  std::vector<unsigned long> colours;
  for (const auto& entry : byCount) colours.push_back(entry.second);
  return colours;
}

XRect BoundsOf(const XPicture& picture, unsigned long colour) {
  int left = picture.width, right = -1, top = picture.height, bottom = -1;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      if (picture.at(x, y) == colour) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

std::vector<XRect> Shapes(const XPicture& picture, XRect area) {
  if (area.empty()) area = {0, 0, picture.width, picture.height};
  area.width = std::min(area.width, picture.width - area.x);
  area.height = std::min(area.height, picture.height - area.y);
  std::vector<XRect> shapes;
  if (area.x < 0 || area.y < 0 || area.empty()) return shapes;
  std::unordered_map<unsigned long, long> counts;
  for (int y = area.y; y < area.y + area.height; ++y)
    for (int x = area.x; x < area.x + area.width; ++x) ++counts[picture.at(x, y)];
  const unsigned long background =
      std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
          ->first;
  auto index = [&](int x, int y) { return static_cast<size_t>(y - area.y) * area.width + (x - area.x); };
  std::vector<char> seen(static_cast<size_t>(area.width) * area.height, 0);
  std::vector<std::pair<int, int>> pending;
  for (int y0 = area.y; y0 < area.y + area.height; ++y0)
    for (int x0 = area.x; x0 < area.x + area.width; ++x0) {
      if (seen[index(x0, y0)] || picture.at(x0, y0) == background) continue;
      int left = x0, right = x0, top = y0, bottom = y0;
      seen[index(x0, y0)] = 1;
      pending.assign(1, {x0, y0});
      while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = x + dx, ny = y + dy;
          if (nx < area.x || ny < area.y || nx >= area.x + area.width || ny >= area.y + area.height) continue;
          if (seen[index(nx, ny)] || picture.at(nx, ny) == background) continue;
          seen[index(nx, ny)] = 1;
          pending.push_back({nx, ny});
        }
      }
      shapes.push_back({left, top, right - left + 1, bottom - top + 1});
    }
  return shapes;
}

std::vector<XRect> ButtonShapes(const std::vector<XRect>& shapes) {
  std::vector<XRect> buttons;
  for (const XRect& shape : shapes)
    if (shape.height >= 16 && shape.height <= 48 && shape.width >= 40 && shape.width >= 2 * shape.height) buttons.push_back(shape);
  std::sort(buttons.begin(), buttons.end(), [](const XRect& a, const XRect& b) { return a.x < b.x; });
  return buttons;
}

std::vector<XRect> CheckBoxShapes(const XPicture& picture, const std::vector<XRect>& shapes) {
  auto grey = [](unsigned long p) {
    const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF), b = static_cast<int>(p & 0xFF);
    return std::max({r, g, b}) - std::min({r, g, b}) <= 16;
  };
  std::vector<XRect> boxes;
  for (const XRect& shape : shapes) {
    if (shape.width < 10 || shape.width > 30 || std::abs(shape.width - shape.height) > 2) continue;
    // An empty box: a grey inside of one colour (a letter's has ink and
    // background), within a grey border.
    const unsigned long inside = picture.at(shape.centreX(), shape.centreY());
    bool box = grey(inside);
    for (int y = shape.y; box && y < shape.y + shape.height; ++y)
      for (int x = shape.x; box && x < shape.x + shape.width; ++x) {
        const bool inner = x >= shape.x + 3 && x < shape.x + shape.width - 3 && y >= shape.y + 3 &&
                           y < shape.y + shape.height - 3;
        box = inner ? picture.at(x, y) == inside : grey(picture.at(x, y));
      }
    if (box) boxes.push_back(shape);
  }
  return boxes;
}

}  // namespace test
