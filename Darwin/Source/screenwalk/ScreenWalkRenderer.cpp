/*
 * Draws the state that the controller has loaded and lists what is wrong with it. renderState
 * takes a snapshot of the window and paints the sheet over it, when one is shown. checkState first
 * turns assertions, log lines and missing resources into fault lines, then compares panes, and
 * last walks the window's and the sheet's element trees. Both walks go through forEachShown, which
 * hands over an element and its rectangle to the tests squeezed, clipped, tooWide and inside, in
 * that order. The first test that fails names the fault, so an element gets at most one line per
 * walk.
 */
#include "Darwin/Source/screenwalk/ScreenWalkRenderer.h"

#include <cairo.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>

#include "lib/elements/WEXBaseElement.h"
#include "lib/elements/WEXTextElements.h"
#include "lib/views/WEXTextLayout.h"
#include "lib/public/WEXElement.h"
#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/View.h"
#include "port/appkit/Window.h"
#include "port/graphics/Context.h"

namespace screenwalk {

namespace {

using wex::WEXElement;

// Half a point either way is rounding, not a fault.
constexpr float kSlack = 0.5f;

std::string describe(WEXElement* element) {
  std::string text = element->elementName().ToUtf8String();
  const std::string id = element->elementId().ToUtf8String();
  // An element without an id is described by its element name alone, so its rectangle in the fault
  // line is what tells it from its siblings.
  if (!id.empty()) text += " '" + id + "'";
  return text;
}

// A shown element that holds text (directly or as a control's label) but
// was given no room: the layout squeezed it out of sight.
bool squeezed(WEXElement* element, const ns::Rect& rect) {
  // Both sides must reach one point: a label of 0.6 x 20 counts as having no room.
  if (rect.size.width >= 1 && rect.size.height >= 1) return false;
  // A single shown child clears the element, whatever its own text is; forEachShown judges the
  // children one by one.
  for (const auto& child : element->children())
    if (child->boolValueForProperty("Visible") && !child->boolValueForProperty("Collapsed")) return false;
  return !element->text().IsEmpty();
}

// The room a shown text element has for its lines; false when it is no
// text element or has no text or no room.
bool textRoom(WEXElement* element, const ns::Rect& rect, wex::WEXText*& text, ns::Rect& content) {
  // A failed cast leaves `text` null, and `content` is written only on the way to true, so callers
  // must not read it after false.
  text = dynamic_cast<wex::WEXText*>(element);
  if (!text || element->text().IsEmpty()) return false;
  if (rect.size.width < 1 || rect.size.height < 1) return false;
  // Lines are measured against the content rectangle and not the element's full one, which would
  // count more room than the text has.
  content = text->contentRectFromBorderSize(rect.size);
  return true;
}

// A text whose lines, laid out at the width it was given, are taller than
// the room it has: the last lines are cut off.
bool clipped(WEXElement* element, const ns::Rect& rect) {
  wex::WEXText* text = nullptr;
  ns::Rect content;
  if (!textRoom(element, rect, text, content)) return false;
  // The width is fixed and the height left open, so the answer is the height that all lines need.
  const ns::Size desired =
      text->desiredContentSizeWithMax(ns::MakeSize(content.size.width, std::numeric_limits<float>::max()));
  // One point is allowed for rounding: in a room 40 high, text that wants 41 passes and 41.5 is
  // reported.
  return desired.height > content.size.height + 1;
}

// U+2028 and U+2029 are the line and paragraph separators. A no-break space is not in the list, so
// it stays part of its word and is measured with it.
bool isSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x2029 || c == 0x2028; }

// A text with a line wider than its element: with word wrapping, a word
// that does not fit the width (the layout breaks it inside); without, a
// line as written (the layout cuts or shortens it). Answers the piece.
std::optional<std::string> tooWide(WEXElement* element, const ns::Rect& rect) {
  wex::WEXText* text = nullptr;
  ns::Rect content;
  if (!textRoom(element, rect, text, content)) return std::nullopt;
  const cg::AttributedString attributed = text->attributedText();
  const Ryx::String& characters = attributed.string();
  // The style at the first character decides for the whole text; without one, word wrapping is
  // assumed.
  const std::optional<cg::ParagraphStyle> style = attributed.attributesAtIndex(0).paragraphStyle;
  const cg::LineBreakMode mode = style ? style->lineBreakMode : cg::LineBreakMode::WordWrapping;
  const bool wraps = mode == cg::LineBreakMode::WordWrapping || mode == cg::LineBreakMode::CharWrapping;
  // Both wrapping modes split at white space, so single words are measured. The other modes split
  // only at line ends, so a whole line is measured with its spaces.
  auto breaks = [&](char16_t c) { return wraps ? isSpace(c) : (c == '\n' || c == '\r' || c == 0x2029 || c == 0x2028); };
  const int length = attributed.length();
  // With wrapping, "ab cd" gives the pieces 0 to 2 and 3 to 5, and the space at 2 is stepped over.
  // A piece starts at a character that is no break, so it holds at least one and the loop moves
  // on.
  for (int start = 0; start < length;) {
    if (breaks(static_cast<char16_t>(characters.At(start)))) {
      ++start;
      continue;
    }
    int end = start;
    while (end < length && !breaks(static_cast<char16_t>(characters.At(end)))) ++end;
    // The piece is cut from the attributed string, so it is measured with its own fonts and not as
    // plain text.
    const cg::AttributedString piece = attributed.attributedSubstringFromRange(cg::Range{start, end - start});
    // Again one point of rounding is allowed. The search stops at the first piece that is too
    // wide, so later ones in the same text are not reported.
    if (wex::WEXTextLayout::sizeOfText(piece).width > content.size.width + 1)
      return piece.string().ToUtf8String();
    start = end;
  }
  return std::nullopt;
}

bool inside(const ns::Rect& inner, const ns::Rect& outer) {
  // With an outer rectangle from 0 to 100, an inner edge at 100.4 still counts as inside and one
  // at 100.6 does not.
  return inner.origin.x >= outer.origin.x - kSlack && inner.origin.y >= outer.origin.y - kSlack &&
         inner.origin.x + inner.size.width <= outer.origin.x + outer.size.width + kSlack &&
         inner.origin.y + inner.size.height <= outer.origin.y + outer.size.height + kSlack;
}

std::string rectText(const ns::Rect& rect) {
  // %g prints at most 13 characters for a finite number, so four numbers and the 9 characters
  // between and around them stay well below 96.
  char text[96];
  std::snprintf(text, sizeof text, "(%g, %g, %g x %g)", rect.origin.x, rect.origin.y, rect.size.width,
                rect.size.height);
  return text;
}

// Every shown element with a view of its own, with its rectangle in the
// coordinates of `top` (the window's when null); what a scroll view holds
// may lie beyond it, so only the scroll view counts.
void forEachShown(WEXElement* element, ns::View* top,
                  const std::function<void(WEXElement*, const ns::Rect&)>& visit) {
  // Hiding covers the whole branch: nothing below a hidden or collapsed element is visited.
  if (!element->boolValueForProperty("Visible") || element->boolValueForProperty("Collapsed")) return;
  ns::View* view = element->view();
  if (view && view->isHiddenOrHasHiddenAncestor()) return;
  // An element without a view is not visited itself, but the walk still goes on to its children.
  if (view) visit(element, view->convertRectToView(view->bounds(), top));
  // The test comes after the visit, so the element met here has been handed over and only its
  // children are left out.
  if (view && view->enclosingScrollView()) return;
  for (const auto& child : element->children()) forEachShown(child.get(), top, visit);
}

// The sheet's tree drawn alone, its top-left pixel at its view's top-left.
cg::Image drawSheet(WEXElement* sheetRoot) {
  ns::View* view = sheetRoot ? sheetRoot->view() : nullptr;
  if (!view) return {};
  const ns::Rect frame = view->frame();
  // Rounded up, so a sheet 300.2 wide gets 301 pixels and keeps its last partial column.
  const int w = static_cast<int>(std::ceil(frame.size.width));
  const int h = static_cast<int>(std::ceil(frame.size.height));
  if (w <= 0 || h <= 0) return {};
  cg::Context context = cg::Context::CreateBitmap(w, h);
  // Cancels the view's place in its parent: a sheet whose frame starts at (40, 20) is drawn from
  // (0, 0), where the bitmap begins.
  context.translateCTM(-frame.origin.x, -frame.origin.y);
  view->drawIntoContext(context);
  return context.bitmap();
}

}  // namespace

cg::Image renderState(TovelConnectShowAllScreensController& controller) {
  ns::Window* window = controller.window();
  ns::OffscreenBackend* backend = ns::OffscreenBackend::current();
  if (!window || !backend) return {};
  cg::Image page = backend->snapshot(window);
  TovelConnectSheet* sheet = controller.cachedSheet();
  // Without a shown sheet the snapshot is the whole picture; a null snapshot is passed on as null.
  if (!page || !sheet || !controller.isSheetShown()) return page;
  const cg::Image panel = drawSheet(sheet->rootElement());
  if (!panel) return page;
  // The panel hangs from the top of the window, centred.
  cairo_t* cr = cairo_create(page.surface());
  // A whole pixel keeps the sheet from being blurred by resampling: a page 801 wide and a panel
  // 300 wide give 250.5, so x is 250. A panel wider than the page gives a negative x and loses
  // both its sides.
  const double x = std::floor((page.width() - panel.width()) / 2.0);
  cairo_set_source_surface(cr, panel.surface(), x, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_mark_dirty(page.surface());
  return page;
}

std::vector<std::string> checkState(TovelConnectShowAllScreensController& controller,
                                    const std::vector<std::string>& logLines,
                                    const std::vector<ns::RecordingAssertionHandler::Failure>& assertions) {
  std::vector<std::string> faults;
  for (const auto& failure : assertions)
    faults.push_back("assertion: " + failure.message.ToUtf8String() + " (" + failure.source + ")");
  // The patterns repeat wording from ShowAllDocument::first and the controller, so a message
  // reworded there must be changed here too. "Multiple matches" is not among them, so it is no
  // fault.
  for (const std::string& line : logLines)
    for (const char* pattern : {"Target element could not be found", "No matches for navigated xpath",
                                "Could not find container element", "The screen walk could not load",
                                "The screen walk has no item"})
      if (line.find(pattern) != std::string::npos) faults.push_back("log: " + line);
  // The controller empties this list at the start of loadItemState; a name missed twice since then
  // gives two lines.
  for (const Ryx::String& name : controller.missingResources())
    faults.push_back("resource not found: '" + name.ToUtf8String() + "'");

  TovelConnectWizard& wizard = controller.wizard();
  // The expected page comes from the state's SetPage, or from a later setting that made a pane
  // visible, as loadSettings moves it.
  const std::string expected = controller.currentPage().ToUtf8String();
  const std::string shown = wizard.currentPaneId().ToUtf8String();
  if (shown != expected) faults.push_back("pane: '" + shown + "' is shown, the state's is '" + expected + "'");
  if (WEXElement* content = wizard.contentPanel()) {
    int open = 0;
    // Adds one for each pane that is not collapsed. The panes share one panel, so two open ones
    // are a fault even when the right one is among them.
    for (const auto& pane : content->children()) open += !pane->boolValueForProperty("Collapsed");
    if (open > 1) faults.push_back("pane: " + std::to_string(open) + " panes are shown");
  }

  ns::Window* window = controller.window();
  if (WEXElement* root = controller.WEX(); root && window && window->contentView()) {
    const ns::Rect content = window->contentView()->frame();
    // Only the size of the content view is taken; the origin is zero because the rectangles below
    // are in the window's coordinates.
    const ns::Rect bounds = ns::MakeRect(0, 0, content.size.width, content.size.height);
    // The frame's tree covers the whole window; else part of it stays empty.
    if (WEXElement* frame = root->childAtIndex(0); frame && frame->view()) {
      const ns::Rect rect = frame->view()->convertRectToView(frame->view()->bounds(), nullptr);
      // Only the sizes are compared; a frame of the right size in the wrong place is left to the
      // walk below.
      if (std::fabs(rect.size.width - bounds.size.width) > kSlack || std::fabs(rect.size.height - bounds.size.height) > kSlack)
        faults.push_back("the frame does not fill the window: " + describe(frame) + " at " + rectText(rect) + " in " +
                         rectText(bounds));
    }
    // The order of the tests matters: an element without room is reported as squeezed out and not
    // also as outside. Empty rectangles skip the last test, as they show nothing.
    forEachShown(root, nullptr, [&](WEXElement* element, const ns::Rect& rect) {
      if (squeezed(element, rect)) faults.push_back("squeezed out: " + describe(element) + " at " + rectText(rect));
      else if (clipped(element, rect)) faults.push_back("clipped: " + describe(element) + " '" + element->text().ToUtf8String() + "' at " + rectText(rect));
      else if (const auto piece = tooWide(element, rect))
        faults.push_back("clipped, too wide for its line: " + describe(element) + " '" + *piece + "' at " + rectText(rect));
      else if (rect.size.width > 0 && rect.size.height > 0 && !inside(rect, bounds))
        faults.push_back("outside the window: " + describe(element) + " at " + rectText(rect) + " in " +
                         rectText(bounds));
    });
  }

  if (TovelConnectSheet* sheet = controller.cachedSheet(); sheet && controller.isSheetShown()) {
    WEXElement* sheetRoot = sheet->rootElement();
    ns::View* top = sheetRoot->view();
    if (top) {
      const ns::Rect frame = top->frame();
      // Zero or less means no limit. With a MaxWidth of 600, a sheet 600.5 wide still passes.
      const int maxWidth = sheetRoot->intValueForProperty("MaxWidth");
      const int maxHeight = sheetRoot->intValueForProperty("MaxHeight");
      if ((maxWidth > 0 && frame.size.width > maxWidth + kSlack) ||
          (maxHeight > 0 && frame.size.height > maxHeight + kSlack))
        faults.push_back("sheet over its largest size: " + rectText(frame) + " for " + std::to_string(maxWidth) +
                         " x " + std::to_string(maxHeight));
      // These are the sheet's own coordinates, matching the rectangles that forEachShown converts
      // to `top`.
      const ns::Rect bounds = top->bounds();
      // The walk starts at the children, since the root is the rectangle they are measured
      // against.
      for (const auto& child : sheetRoot->children())
        forEachShown(child.get(), top, [&](WEXElement* element, const ns::Rect& rect) {
          if (squeezed(element, rect))
            faults.push_back("squeezed out of the sheet: " + describe(element) + " at " + rectText(rect));
          else if (clipped(element, rect))
            faults.push_back("clipped in the sheet: " + describe(element) + " '" + element->text().ToUtf8String() +
                             "' at " + rectText(rect));
          else if (const auto piece = tooWide(element, rect))
            faults.push_back("clipped in the sheet, too wide for its line: " + describe(element) + " '" + *piece +
                             "' at " + rectText(rect));
          else if (rect.size.width > 0 && rect.size.height > 0 && !inside(rect, bounds))
            faults.push_back("outside the sheet: " + describe(element) + " at " + rectText(rect) + " in " +
                             rectText(bounds));
        });
    } else if (sheet->hasContent()) {
      // Reported only for a sheet with content; an empty one has nothing to lay out.
      faults.push_back("sheet: no view was laid out");
    }
  }
  return faults;
}

std::string fileComponent(const std::string& name) {
  std::string safe;
  // "Setup / Start" becomes "Setup___Start". The character is unsigned because isalnum is
  // undefined for negative values. Different names can give the same result, as "a/b" and "a b"
  // do, so callers cannot count on distinct ones.
  for (const unsigned char c : name)
    safe += (std::isalnum(c) || c == '-' || c == '_' || c == '.') ? static_cast<char>(c) : '_';
  // The empty name becomes "_", "." becomes "_." and ".." becomes "_..".
  if (safe.empty() || safe == "." || safe == "..") safe = "_" + safe;
  return safe;
}

}  // namespace screenwalk
