/*
 * Lays out panels in two passes. Measuring folds each included child's size into one block through
 * addChildSizeToLayoutSize; arranging resizes the filling children, aligns the block in the given
 * rectangle and asks getOriginForNextChildOfSizeInRect for each origin. Subclasses supply those
 * steps, so the horizontal, vertical and overlapping forms share one algorithm. The measured block
 * and the counts of filling children are kept between the passes, so a measure has to come before
 * arranging. The include element gets its child from another markup file, and the bulleted list
 * keeps left padding for bullet strings that it builds and caches.
 */
#include "lib/elements/WEXPanels.h"

#include <cstdio>

#include "lib/public/WEXAssertion.h"
#include "lib/public/WEXParser.h"
#include "lib/views/WEXBulletedListView.h"
#include "lib/views/WEXTextLayout.h"
#include "platform/core/StringBuilder.h"

namespace wex {
namespace {

float atLeastZero(float value) { return value > 0 ? value : 0; }

// What a step of measuring leaves after a child and the padding that follows it.
float remainingAfter(float space, float child, float padding) {
  // The result is never negative. With a space of 100 and padding of 10, a child of 60 leaves 40
  // and then 30; a child of 95 leaves 5, which is less than the padding, so the answer is 0.
  const float left = space - child;
  return left > padding ? left - padding : 0;
}

// Wraps a plain value as an ns::Object so that the layout cache can hold it. Readers cast back to
// the same CachedValue<T>, so the type stored under a key and the type asked for must match, or
// the value is built anew.
template <class T>
class CachedValue : public ns::Object {
 public:
  explicit CachedValue(T value) : value(std::move(value)) {}
  T value;
};

}  // namespace

// ---- The panel

ns::Size WEXPanel::desiredContentSizeWithMax(ns::Size) {
  // The counts start again with each measure. Without this, repeated measuring would add to them
  // and make each share in fillExtraSpaceInLayout too small.
  m_childrenFillingHoriz = 0;
  m_childrenFillingVert = 0;
  ns::Size block{};
  for (const ns::Ref<WEXElement>& item : children()) {
    auto* child = static_cast<WEXBaseElement*>(item.get());
    if (!includeChildInLayout(child)) continue;
    block = addChildSizeToLayoutSize(child->elementSize(), block);
    if (child->fillHorizontal()) ++m_childrenFillingHoriz;
    if (child->fillVertical()) ++m_childrenFillingVert;
  }
  // The stored block is the children's alone; the paddings go only into the returned size.
  m_childLayoutSize = block;
  const WEXPadding layout = layoutPadding();
  const WEXPadding inner = innerPadding();
  return ns::MakeSize(block.width + layout.left + layout.right + inner.left + inner.right,
                      block.height + layout.top + layout.bottom + inner.top + inner.bottom);
}

ns::Size WEXPanel::fillExtraSpaceInLayout(ns::Size layout) {
  // Both differences are negative when the layout is smaller than the measured block.
  const float extraWidth = layout.width - m_childLayoutSize.width;
  const float extraHeight = layout.height - m_childLayoutSize.height;
  const bool shareWidth = distributeExtraWidth();
  const bool shareHeight = distributeExtraHeight();
  ns::Size used = m_childLayoutSize;
  float widthShare = 0, heightShare = 0;
  if (m_childrenFillingHoriz > 0) {
    // Once a child fills, the block takes the whole layout width, so aligning it later finds no
    // slack on this axis.
    used.width = layout.width;
    // A block of 200 in a layout of 260 with two filling children gives each 30 more; in a layout
    // of 180 each gets -10 and shrinks.
    if (shareWidth) widthShare = extraWidth / static_cast<float>(m_childrenFillingHoriz);
  }
  if (m_childrenFillingVert > 0) {
    used.height = layout.height;
    if (shareHeight) heightShare = extraHeight / static_cast<float>(m_childrenFillingVert);
  }
  for (const ns::Ref<WEXElement>& item : children()) {
    auto* child = static_cast<WEXBaseElement*>(item.get());
    if (!includeChildInLayout(child)) continue;
    ns::Size size = child->elementSize();
    // A negative share shrinks the filling children, to nothing at most.
    if (child->fillHorizontal()) size.width = shareWidth ? atLeastZero(size.width + widthShare) : used.width;
    // On an axis that is not shared, a filling child takes all of it: in a horizontal panel it
    // becomes as tall as the layout.
    if (child->fillVertical()) size.height = shareHeight ? atLeastZero(size.height + heightShare) : used.height;
    // Only the size counts here. The origin is zero until arrangeChildrenInRect places the child.
    placeChildWithFrameAllowRTL(child, ns::Rect{{}, size}, true);
  }
  return used;
}

void WEXPanel::arrangeChildrenInRect(const ns::Rect& rect) {
  const ns::Size used = fillExtraSpaceInLayout(rect.size);
  // The block is aligned as a whole first. The loop then passes it by address, so each child can
  // take its slice and leave the rest to the next one.
  ns::Rect block = alignChildRectInLayoutRect(ns::Rect{rect.origin, used}, rect);
  for (const ns::Ref<WEXElement>& item : children()) {
    auto* child = static_cast<WEXBaseElement*>(item.get());
    if (!includeChildInLayout(child)) continue;
    placeChildWithOriginAllowRTL(child, getOriginForNextChildOfSizeInRect(child->elementSize(), &block), true);
  }
}

// ---- Horizontal

ns::Ref<WEXBaseElement> WEXHorizontalPanel::create() { return ns::make<WEXHorizontalPanel>(); }

ns::Size WEXHorizontalPanel::addChildSizeToLayoutSize(ns::Size child, ns::Size block) {
  // Padding goes between children, so a block that still has no width adds none. Children of 40
  // and 30 with padding of 5 give 40, then 75.
  const float padding = block.width > 0 ? paddingBetweenChildren() : 0;
  return ns::MakeSize(block.width + padding + child.width, std::max(block.height, child.height));
}

ns::Size WEXHorizontalPanel::subtractChildSizeFromLayoutSize(ns::Size child, ns::Size layout) {
  return ns::MakeSize(remainingAfter(layout.width, child.width, paddingBetweenChildren()), layout.height);
}

ns::Point WEXHorizontalPanel::getOriginForNextChildOfSizeInRect(ns::Size child, ns::Rect* remaining) {
  const ns::Rect aligned = applyVerticalAlignmentToChildRectInParentRect(intValueForProperty("VerticalAlignment"),
                                                                        ns::Rect{{}, child}, *remaining);
  // Only y comes from the alignment; x is the left edge of what remains, so children follow one
  // another in order.
  const ns::Point origin{remaining->origin.x, aligned.origin.y};
  const float advance = child.width + paddingBetweenChildren();
  // The left edge moves right by as much as the width shrinks, which keeps the right edge in
  // place.
  remaining->origin.x += advance;
  remaining->size.width -= advance;
  return origin;
}

// ---- Vertical

ns::Ref<WEXBaseElement> WEXVerticalPanel::create() { return ns::make<WEXVerticalPanel>(); }

ns::Size WEXVerticalPanel::addChildSizeToLayoutSize(ns::Size child, ns::Size block) {
  const float padding = block.height > 0 ? paddingBetweenChildren() : 0;
  return ns::MakeSize(std::max(block.width, child.width), block.height + padding + child.height);
}

ns::Size WEXVerticalPanel::subtractChildSizeFromLayoutSize(ns::Size child, ns::Size layout) {
  return ns::MakeSize(layout.width, remainingAfter(layout.height, child.height, paddingBetweenChildren()));
}

ns::Point WEXVerticalPanel::getOriginForNextChildOfSizeInRect(ns::Size child, ns::Rect* remaining) {
  const ns::Rect aligned = applyHorizontalAlignmentToChildRectInParentRect(
      intValueForProperty("HorizontalAlignment"), ns::Rect{{}, child}, *remaining);
  // The child hangs from the top of what remains.
  const ns::Point origin{aligned.origin.x, remaining->origin.y + remaining->size.height - child.height};
  // Only the height changes, because y grows upward and the bottom edge stays put. With 50 left
  // from y 0, a child of 20 and padding of 5, the child sits at y 30 and 25 remain below.
  remaining->size.height -= child.height + paddingBetweenChildren();
  return origin;
}

// ---- Overlap, container, include

ns::Ref<WEXBaseElement> WEXOverlapPanel::create() { return ns::make<WEXOverlapPanel>(); }

// What remains is left untouched, so each child is aligned in the whole block and they lie over
// one another.
ns::Point WEXOverlapPanel::getOriginForNextChildOfSizeInRect(ns::Size child, ns::Rect* remaining) {
  return alignChildRectInLayoutRect(ns::Rect{remaining->origin, child}, *remaining).origin;
}

ns::Ref<WEXBaseElement> WEXContainer::create() { return ns::make<WEXContainer>(); }
ns::Ref<WEXBaseElement> WEXInclude::create() { return ns::make<WEXInclude>(); }
ns::Ref<WEXBaseElement> WEXScrollPanel::create() { return ns::make<WEXScrollPanel>(); }
ns::Ref<WEXBaseElement> WEXQuenDialog::create() { return ns::make<WEXQuenDialog>(); }
ns::Ref<WEXBaseElement> WEXQuenWizard::create() { return ns::make<WEXQuenWizard>(); }

void WEXInclude::finishCreateElement() {
  const ns::Ref<WEXParser> parser = WEXParser::parserWithHost(host());
  // Without a host the path is empty, just as when no file is found. An empty path skips the load
  // and ends in the report below, and the include stays without this child.
  const Ryx::String path = host() ? host()->resourceFileWithName(stringValueForProperty("ResourceId")) : Ryx::String();
  const ns::Ref<WEXElement> root = path.IsEmpty() ? nullptr : parser->loadFile(path);
  if (root) {
    addChild(root.get());
    return;
  }
  WEX_REPORT("lib/elements/WEXInclude", "Include failed to parse reference wex file");
  std::fputs("Include failed to parse reference wex file\n", stderr);
}

// ---- Bulleted list

ns::Ref<WEXBaseElement> WEXBulletedList::create() { return ns::make<WEXBulletedList>(); }

ns::Ref<WEXDefaults> WEXBulletedList::elementDefaults() const {
  static const ns::Ref<WEXDefaults> defaults =
      defaultsOver(WEXDefaults::defaultsWithProperties({{"BulletFormat", Value(Ryx::String::FromChar(U'\u2022'))}}),
                   WEXVerticalPanel::elementDefaults());
  return defaults;
}

WEXViewClass WEXBulletedList::viewClass() const { return WEXViewClass::of<WEXBulletedListView>("WEXBulletedListView"); }

// Copies the format in pieces between "#" signs and drops the blanks that begin each piece, so "a
// # b" gives "a 1b" for index 0. Blanks at the end of a piece are kept.
Ryx::String WEXBulletedList::bulletText(const Ryx::String& format, int index) {
  Ryx::StringBuilder text;
  const int length = format.Length();
  int at = 0;
  while (at < length) {
    // Each scanned piece starts after blanks and line breaks.
    while (at < length && Ryx::String::IsWhiteSpace(static_cast<char32_t>(format.At(at)))) ++at;
    const int start = at;
    while (at < length && format.At(at) != '#') ++at;
    if (at > start) text.Append(format.Substring(start, at - start));
    if (at >= length) break;
    // Signs are paired from the left, so "###" gives "#1" for the first item.
    if (at + 1 < length && format.At(at + 1) == '#') {
      text.Append(U'#');
      at += 2;
    } else {
      text.Append(Ryx::String::FromInt(index + 1));
      at += 1;
    }
  }
  return text.ToString();
}

std::vector<cg::AttributedString> WEXBulletedList::bullets() {
  using Cached = CachedValue<std::vector<cg::AttributedString>>;
  if (auto* cached = dynamic_cast<Cached*>(cachedLayoutObject("CachedBullets").get())) return cached->value;
  std::vector<cg::AttributedString> bullets;
  const Ryx::String format = stringValueForProperty("BulletFormat");
  const cg::TextAttributes attributes = textAttributes();
  // Numbers follow the child index, so a collapsed child uses one up too.
  for (int i = 0; i < childCount(); ++i) {
    const Ryx::String text = bulletText(format, i);
    bullets.emplace_back(text, attributes);
    // The default bullet comes back unchanged and ends the loop with one entry, while "#." gives
    // "1." and goes on to one entry per child.
    if (text == format) break;  // no number in it: one bullet for every item
  }
  setCachedLayoutObjectForKey(ns::make<Cached>(bullets), "CachedBullets");
  return bullets;
}

float WEXBulletedList::maxBulletWidth() {
  using Cached = CachedValue<float>;
  if (auto* cached = dynamic_cast<Cached*>(cachedLayoutObject("CachedMaxBulletWidth").get())) return cached->value;
  float widest = 0;
  // Going through bullets() fills that cache as well. With no children the width stays 0, and
  // layoutPadding then keeps only the gap.
  for (const cg::AttributedString& bullet : bullets())
    widest = std::max(widest, WEXTextLayout::sizeOfText(bullet).width);
  setCachedLayoutObjectForKey(ns::make<Cached>(widest), "CachedMaxBulletWidth");
  return widest;
}

WEXPadding WEXBulletedList::layoutPadding() {
  // Not mirrored: under right-to-left layout the children are mirrored across
  // the list, which puts this room on their right, where the bullets go.
  return {0, 0, 0, maxBulletWidth() + WEXBulletedListView::kBulletGap};
}

void WEXBulletedList::updateView(ns::View* view) {
  WEXVerticalPanel::updateView(view);
  auto* list = dynamic_cast<WEXBulletedListView*>(view);
  if (!list) return;
  list->setLayoutDirection(intValueForProperty("LayoutDirection"));
  // These are the strings maxBulletWidth measures, so the room kept on the left fits what the view
  // is given.
  list->setBullets(bullets());
}

}  // namespace wex
