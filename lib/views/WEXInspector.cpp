/*
 * Shows an element's ancestors, children, coordinates and loaded properties in tables beside a
 * main window, and draws a box around the element in its own window. A choice made with the mouse
 * or by clicking a row goes through setInspectedElement, which moves the box and calls
 * updateElement. That refills the sections' maps, after which updateViews reloads and stacks the
 * tables. The tables read the maps back through rowNames, whose sorted order decides which element
 * or property a row stands for. Notification observers keep the inspector's window docked to the
 * main one.
 */
#include "lib/views/WEXInspector.h"

#include <algorithm>
#include <cstdio>

#include "lib/public/WEXAssertion.h"
#include "lib/elements/WEXBaseElement.h"
#include "lib/util/WEXPropertyParser.h"
#include "port/appkit/Event.h"
#include "port/graphics/Context.h"

namespace wex {
namespace {

constexpr char kSource[] = "lib/views/WEXInspector";
// Shown as the value of Text while the element's MaskCharacters is true, both when properties are
// loaded and after an edit.
constexpr char kMaskedText[] = "(masked)";
// Indexed by section number, so the titles must stay in the order of the section constants.
const char* const kSectionTitles[WEXInspector::SectionCount] = {"Identifiers", "Children", "Coordinates",
                                                                 "Properties"};
const ns::Color kHeaderBackground = ns::Color::colorWithRGBA(72 / 255.0, 138 / 255.0, 199 / 255.0);

// A section's title bar: white text on its colour, the sections stacking from the top.
class SectionHeader : public ns::View {
 public:
  explicit SectionHeader(const Ryx::String& title) : m_title(title) {}
  const Ryx::String& title() const { return m_title; }
  void setTitle(const Ryx::String& title) {
    m_title = title;
    setNeedsDisplay(true);
  }
  void setBackground(const ns::Color& color) {
    m_background = color;
    setNeedsDisplay(true);
  }
  bool isFlipped() const override { return true; }
  void drawRect(const ns::Rect&) override {
    cg::Context* c = ns::GraphicsContext::currentContext();
    if (!c) return;
    c->setFillColor(m_background);
    c->fillRect(bounds());
    ns::TextAttributes attributes;
    attributes.font = ns::Font::systemFontOfSize(12);
    attributes.foregroundColor = ns::Color::whiteColor();
    ns::AttributedString(m_title, attributes).drawAtPoint(*c, ns::MakePoint(2, 0));
  }

 private:
  Ryx::String m_title;
  ns::Color m_background = kHeaderBackground;
};

// The sections stack from the top of the scroll view's document.
class FlippedView : public ns::View {
 public:
  bool isFlipped() const override { return true; }
};

// One list shared by all inspectors, created at first use. It holds references, so a root stays
// registered until removeWEX takes it out.
std::vector<ns::Ref<WEXElement>>& registeredRoots() {
  static std::vector<ns::Ref<WEXElement>> roots;
  return roots;
}

// The format must take exactly two doubles. Text longer than 95 characters is cut off rather than
// written past the buffer.
Ryx::String decimal(const char* format, double a, double b) {
  char text[96];
  std::snprintf(text, sizeof text, format, a, b);
  return Ryx::String(text);
}

// The number keeps map keys distinct when siblings share a name, and gives compareNatural
// something to order by: the second child named Text might be "4 - Text".
Ryx::String numbered(int number, const Ryx::String& name) {
  return Ryx::String::FromInt(number) + Ryx::String(" - ") + name;
}

// Gives null for a null element and for one that is not a WEXBaseElement, so callers test the
// result.
WEXBaseElement* base(WEXElement* element) { return dynamic_cast<WEXBaseElement*>(element); }

// The element's own view, without making one.
ns::View* outerView(WEXElement* element) {
  WEXBaseElement* b = base(element);
  return b ? b->outermostView() : nullptr;
}

bool isDigit(int unit) { return unit >= '0' && unit <= '9'; }

}  // namespace

// ---- Natural order

int WEXInspector::compareNatural(const Ryx::String& a, const Ryx::String& b) {
  // Walks both strings together, comparing runs of digits by value and other characters by ASCII
  // letters without case. Digits are never converted to a number, so a run of any length works
  // without overflow.
  const int na = a.Length(), nb = b.Length();
  int i = 0, j = 0;
  while (i < na && j < nb) {
    if (isDigit(a.At(i)) && isDigit(b.At(j))) {
      // Marks where each run starts; i and j move to its end. The zero skipping below keeps at
      // least one digit, so "000" still compares as "0".
      int si = i, sj = j;
      while (i < na && isDigit(a.At(i))) ++i;
      while (j < nb && isDigit(b.At(j))) ++j;
      while (si < i - 1 && a.At(si) == '0') ++si;  // leading zeros carry no value
      while (sj < j - 1 && b.At(sj) == '0') ++sj;
      // Without leading zeros, the longer run is the larger number: in "2 - Text" and "10 - Text"
      // the lengths are 1 and 2, so the first sorts earlier. "007" also counts as length 1 and
      // comes before "10".
      if (i - si != j - sj) return (i - si) < (j - sj) ? -1 : 1;
      // With equal lengths the first differing digit decides, as with 12 and 15.
      for (int k = 0; k < i - si; ++k)
        if (a.At(si + k) != b.At(sj + k)) return a.At(si + k) < b.At(sj + k) ? -1 : 1;
      // Both indexes already stand past their runs, so the single-character step below must not be
      // taken.
      continue;
    }
    const char32_t ca = Ryx::String::ToLowerAsciiChar(static_cast<char32_t>(a.At(i)));
    const char32_t cb = Ryx::String::ToLowerAsciiChar(static_cast<char32_t>(b.At(j)));
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  // One string is a prefix of the other under these rules, and the shorter comes first. Strings
  // such as "a07" and "A7" end here as equal although their text differs.
  if (i < na) return 1;
  if (j < nb) return -1;
  return 0;
}

// ---- Making

ns::Ref<WEXInspector> WEXInspector::inspectorWithWEXAttachedTo(WEXElement* root, ns::Window* window) {
  // Attaching comes first so that the window has been placed beside the main one before setWEX
  // fills and lays out the tables.
  ns::Ref<WEXInspector> inspector = ns::make<WEXInspector>();
  inspector->attachTo(window);
  inspector->setWEX(root);
  return inspector;
}

WEXInspector::WEXInspector() {
  ns::Ref<ns::Window> window =
      ns::make<ns::Window>(ns::MakeRect(100, 100, 300, 600), ns::TitledWindowMask | ns::ResizableWindowMask);
  setWindow(window);
  m_scrollView = ns::make<ns::ScrollView>();
  m_documentView = ns::make<FlippedView>();
  m_scrollView->setDocumentView(m_documentView);

  // Only the names are kept. rowNames lists them when Display All is on, which is how properties
  // the element has not loaded get a row.
  for (const auto& [name, type] : WEXPropertyParser::propertyTypeTable()) m_allProperties.push_back(name);

  // Made bottom-most first, kept in display order.
  for (int section = Properties; section >= Identifiers; --section)
    m_sections[section] = makeSection(kSectionTitles[section], m_documentView.get());

  m_showAllButton = ns::make<ns::Button>(ns::MakeRect(0, 0, 100, 20));
  m_showAllButton->setButtonType(ns::ButtonType::Switch);
  ns::TextAttributes small;
  small.font = ns::Font::systemFontOfSize(10);
  small.foregroundColor = ns::Color::whiteColor();  // on the header's colour
  m_showAllButton->setAttributedTitle(ns::AttributedString("Display All", small));
  // The button's state is read in rowNames, so the action only has to refresh.
  m_showAllButton->setAction([this](ns::Object*) { updateElement(); });
  m_sections[Properties].header->addSubview(m_showAllButton);

  m_inspectButton = ns::make<ns::Button>(ns::MakeRect(0, 0, 300, kInspectButtonHeight));
  m_inspectButton->setButtonType(ns::ButtonType::PushOnPushOff);
  m_inspectButton->setTitle("Inspect");
  m_inspectButton->setAction([this](ns::Object*) { toggleInspecting(); });
  m_documentView->addSubview(m_inspectButton);

  window->setContentView(m_scrollView);
  window->makeKeyAndOrderFront();
  // Needs the window, scroll view, both buttons and all sections, so it can't run earlier in the
  // constructor.
  updateViews();
  // Windows don't deliver mouse-moved events unless asked, and mouseMoved depends on them for
  // picking.
  window->setAcceptsMouseMovedEvents(true);

  // These two observers must stay first in m_observers: attachTo keeps the first two entries and
  // drops the rest when the main window changes.
  m_observers.push_back(ns::NotificationCenter::defaultCenter().observe(
      ns::WindowDidMoveNotification, window.get(), [this](const ns::Notification&) { updatePosition(); }));
  m_observers.push_back(ns::NotificationCenter::defaultCenter().observe(
      ns::WindowDidResizeNotification, window.get(), [this](const ns::Notification&) {
        updatePosition();
        updateViews();
      }));
}

WEXInspector::~WEXInspector() {
  // The handlers capture this, so they go before anything else is taken down.
  m_observers.clear();
  removeBorder();
  for (SectionRecord& section : m_sections)
    if (section.table) {
      // The tables and buttons point back at this object. Clearing those links keeps a view that
      // is still held elsewhere from calling into a destroyed inspector.
      section.table->setDataSource(nullptr);
      section.table->setDelegate(nullptr);
    }
  if (m_showAllButton) m_showAllButton->setAction(nullptr);
  if (m_inspectButton) m_inspectButton->setAction(nullptr);
}

WEXInspector::SectionRecord WEXInspector::makeSection(const Ryx::String& title, ns::View* view) {
  SectionRecord record;
  record.header = ns::make<SectionHeader>(title);
  record.table = ns::make<ns::TableView>();
  // The order matters: updateViews and rowsOfSection take column 0 as the name and column 1 as the
  // value. Both start read-only; updateLoadedProperties later opens the Value column of the
  // Properties table.
  for (const char* identifier : {"Name", "Value"}) {
    ns::Ref<ns::TableColumn> column = ns::make<ns::TableColumn>(identifier);
    column->setEditable(false);
    column->setFont(ns::Font::systemFontOfSize(10));
    record.table->addTableColumn(column);
  }
  record.table->setAllowsColumnReordering(false);
  record.table->setRowHeight(12);
  record.table->setUsesAlternatingRowBackgroundColors(true);
  record.table->setGridStyleMask(ns::TableViewSolidHorizontalGridLineMask);
  record.table->setDataSource(this);
  record.table->setDelegate(this);
  view->addSubview(record.header);
  view->addSubview(record.table);
  return record;
}

// ---- What is inspected

void WEXInspector::setWEX(WEXElement* root) {
  m_root = root;
  // Forgets the root used for picking, so the next search under the mouse starts again from the
  // new m_root.
  m_attachedRoot = nullptr;
  setInspectedElement(nullptr);
  // Called explicitly because setInspectedElement returns early when nothing was inspected before,
  // which would leave the tables without a refresh.
  updateElement();
}

void WEXInspector::attachTo(ns::Window* main) {
  // Observations of an earlier window end with their tokens; our own window's two stay.
  m_observers.resize(std::min<size_t>(m_observers.size(), 2));
  // A null window just detaches: the observers of the old one are already gone, and updatePosition
  // does nothing without a main window.
  m_mainWindow = main;
  if (!main) return;
  ns::NotificationCenter& center = ns::NotificationCenter::defaultCenter();
  m_observers.push_back(
      center.observe(ns::WindowDidMoveNotification, main, [this](const ns::Notification&) { updatePosition(); }));
  m_observers.push_back(center.observe(ns::WindowDidResizeNotification, main, [this](const ns::Notification&) {
    updatePosition();
    updateViews();
  }));
  m_observers.push_back(
      center.observe(ns::WindowWillCloseNotification, main, [this](const ns::Notification&) { mainWindowWillClose(); }));
  // Docks at once instead of waiting for the main window's first move or resize.
  updatePosition();
}

void WEXInspector::mainWindowWillClose() {
  removeBorder();
  if (window()) window()->close();
}

void WEXInspector::setInspectedElement(WEXElement* element) {
  // Mouse moves within one element end here, which spares rebuilding the tables on every event.
  // Null is a valid argument: it removes the box and empties the sections.
  if (element == m_element.get()) return;
  m_element = element;
  setBorderAroundElement(element);
  updateElement();
}

void WEXInspector::toggleInspecting() {
  // The flag alone decides whether mouseMoved picks elements; clicking rows works in either mode.
  // The button's state is set from the flag below so that the two agree.
  m_inspecting = !m_inspecting;
  window()->setTitle(m_inspecting ? "Inspecting Under Cursor" : "Observing element");
  window()->makeKeyAndOrderFront();
  m_inspectButton->setState(m_inspecting ? ns::OnState : ns::OffState);
}

// ---- Registered roots

void WEXInspector::addWEX(WEXElement* root) {
  // Null and roots already in the list are ignored, so a root added twice needs only one
  // removeWEX.
  if (!root) return;
  auto& roots = registeredRoots();
  for (const auto& known : roots)
    if (known.get() == root) return;
  roots.push_back(root);
}

void WEXInspector::removeWEX(WEXElement* root) {
  // Removing a root that was not registered leaves the list as it is.
  auto& roots = registeredRoots();
  roots.erase(std::remove_if(roots.begin(), roots.end(), [root](const auto& known) { return known.get() == root; }),
              roots.end());
}

// Returns a copy, so a caller can keep iterating while roots are added or removed.
std::vector<ns::Ref<WEXElement>> WEXInspector::wexEnumerator() { return registeredRoots(); }

// ---- Refresh

void WEXInspector::updateElement() {
  // The maps are filled first and updateViews runs last, because it reloads the tables and stacks
  // them by the heights their rows give.
  updateIdentifiers();
  updateCoordinates();
  updateLoadedProperties();
  updateViews();
}

void WEXInspector::updateIdentifiers() {
  auto* header = static_cast<SectionHeader*>(m_sections[Identifiers].header.get());
  std::map<Ryx::String, Ryx::String>& identifiers = m_sections[Identifiers].data;
  std::map<Ryx::String, Ryx::String>& children = m_sections[Children].data;
  identifiers.clear();
  children.clear();
  // Both maps are already cleared, so without an element the two tables are empty and the header
  // returns to its plain title and colour.
  if (!m_element) {
    header->setTitle(kSectionTitles[Identifiers]);
    header->setBackground(kHeaderBackground);
    return;
  }
  header->setTitle(Ryx::String("(") + m_element->elementName() + Ryx::String(") ") + m_element->elementId());
  header->setBackground(ns::Color::blackColor());
  // Level 1 is the parent, and the inspected element itself is not listed.
  // tableViewSelectionDidChange relies on this: row 0 is level 1, row 1 is level 2.
  int level = 1;
  for (WEXElement* ancestor = m_element->parent(); ancestor; ancestor = ancestor->parent(), ++level)
    identifiers[numbered(level, ancestor->elementName())] = ancestor->elementId();
  // Numbers follow child order from 1, so the sorted row equals the child's index. The map alone
  // would put "10 - " before "2 - "; rowNames restores the numeric order.
  int number = 1;
  for (const ns::Ref<WEXElement>& child : m_element->children())
    children[numbered(number++, child->elementName())] = child->elementId();
}

void WEXInspector::updateCoordinates() {
  std::map<Ryx::String, Ryx::String>& data = m_sections[Coordinates].data;
  data.clear();
  ns::View* view = m_element ? outerView(m_element.get()) : nullptr;
  // An element that has no view yet gets an empty section instead of having a view made for it.
  if (!view) return;
  const ns::Rect frame = view->frame();
  data["Content Local"] = decimal("%0.2f, %0.2f", frame.origin.x, frame.origin.y) +
                          decimal("  [%0.2f, %0.2f]", frame.size.width, frame.size.height);
  // A null target view means window coordinates, whereas the frame above is relative to the
  // superview.
  const ns::Point origin = view->convertRectToView(view->bounds(), nullptr).origin;
  data["Content Window"] = decimal("%0.2f, %0.2f", origin.x, origin.y);
}

void WEXInspector::updateLoadedProperties() {
  std::map<Ryx::String, Ryx::String>& data = m_sections[Properties].data;
  data.clear();
  if (m_element) {
    // Read once before the loop; it affects only the property named Text.
    const bool masked = m_element->boolValueForProperty("MaskCharacters");
    for (const Ryx::String& property : m_element->loadedPropertiesEnumerator())
      data[property] = masked && property == Ryx::String("Text")
                           ? Ryx::String(kMaskedText)
                           : m_element->valueForPropertyUseGlobalDefault(property, false).stringValue();
  }
  // Runs without an element too. An edit is then refused by
  // tableViewSetObjectValueForTableColumnRow.
  for (const ns::Ref<ns::TableColumn>& column : m_sections[Properties].table->tableColumns())
    column->setEditable(column->identifier() == Ryx::String("Value"));
}

void WEXInspector::updateViews() {
  const ns::Rect content = window()->frame();
  m_scrollView->setHasVerticalScroller(true);
  m_scrollView->setVerticalLineScroll(15);
  m_scrollView->setFrame(ns::MakeRect(0, 0, content.size.width, content.size.height));
  // Read after the scroll view got its scroller and frame, since both affect the room left for the
  // document.
  const float width = m_scrollView->contentSize().width;
  m_inspectButton->setFrame(ns::MakeRect(0, 0, width, kInspectButtonHeight));
  // The running top edge in the flipped document: each section adds its header and its table, and
  // the next one begins there.
  float y = kInspectButtonHeight;
  for (SectionRecord& section : m_sections) {
    section.header->setFrame(ns::MakeRect(0, y, width, kHeaderHeight));
    section.header->setHidden(false);
    section.table->reloadData();
    section.table->setFrameSize({width, 0});
    section.table->tableColumns()[0]->setWidth(kNameColumnWidth);
    // A window narrower than the name column would otherwise give a negative width.
    section.table->tableColumns()[1]->setWidth(std::max(0.0f, width - kNameColumnWidth));
    section.table->sizeToFit();
    // Measured only after the reload and sizeToFit, so it matches the current rows.
    const float height = section.table->frame().height();
    section.table->setFrame(ns::MakeRect(0, y + kHeaderHeight, width, height));
    y += kHeaderHeight + height;
  }
  // The final y is the total height, which lets the scroll view reach the last row.
  m_documentView->setFrame(ns::MakeRect(0, 0, width, y));
  const ns::Rect header = m_sections[Properties].header->frame();
  // Coordinates are those of the header, the button's superview. With a header 300 wide, the
  // button starts at x = 200.
  m_showAllButton->setFrame(ns::MakeRect(header.width() - 100, 0, 100, header.height()));
  window()->setViewsNeedDisplay(true);
}

// ---- Placing

void WEXInspector::updatePosition() {
  if (!m_mainWindow || !window()) return;
  const ns::Rect main = m_mainWindow->frame();
  // Takes the main window's right edge, bottom and height but keeps its own width: beside a main
  // window at (100, 50) of 800 by 600, an inspector 300 wide goes to (900, 50) at 300 by 600.
  const ns::Rect wanted = ns::MakeRect(main.maxX(), main.minY(), window()->frame().width(), main.height());
  // The inspector's own move and resize observers lead back here, so the frame is set only when it
  // differs; otherwise placing the window could keep triggering itself.
  if (wanted != window()->frame()) window()->setFrame(wanted, true);
  window()->orderFront();
}

// ---- The box

void WEXInspector::setBorderAroundElement(WEXElement* element) {
  ns::View* view = element ? outerView(element) : nullptr;
  ns::Window* elementWindow = view ? view->window() : nullptr;
  // Covers a null element, an element without a view and a view outside any window.
  if (!elementWindow) {
    // Nothing to mark: no box stays behind in any window.
    removeBorder();
    return;
  }
  const ns::Rect frame = view->frame();
  const ns::Point origin = view->convertRectToView(view->bounds(), nullptr).origin;
  // Leaves 3 points to the left and below, 4 to the right and 14 above. A view of 100 by 20 at
  // (50, 50) gets a box of 107 by 37 at (47, 47).
  const ns::Rect rect = ns::MakeRect(origin.x - 3, origin.y - 3, frame.size.width + 7, frame.size.height + 17);
  // The box is reused while elements share a window. A box belongs to one window's content view,
  // so another window needs a new one.
  if (!m_fakeBorder || m_fakeBorder->window() != elementWindow) {
    removeBorder();
    m_fakeBorder = ns::make<ns::Box>(rect);
    m_fakeBorder->setBorderType(ns::BorderType::LineBorder);
    elementWindow->contentView()->addSubview(m_fakeBorder);
  }
  m_fakeBorder->setHidden(false);
  m_fakeBorder->setTitle(element->elementName());
  m_fakeBorder->setFrame(rect);
  // The whole window is redrawn because the box's previous place has to be cleared as well.
  elementWindow->setViewsNeedDisplay(true);
}

void WEXInspector::removeBorder() {
  if (!m_fakeBorder) return;
  // The window must be asked for before the box leaves its superview, as afterwards it has none to
  // report.
  if (ns::Window* old = m_fakeBorder->window()) old->setViewsNeedDisplay(true);
  m_fakeBorder->removeFromSuperview();
  m_fakeBorder = nullptr;
}

// ---- Picking under the mouse

void WEXInspector::mouseMoved(const ns::Event& event) {
  if (!m_inspecting || !m_root || !window()) return;
  // The event is relative to the inspector's window, while the elements live in others, so the
  // point goes through screen coordinates. With the inspector at (900, 50), an event at (-200,
  // 300) is (700, 350) on screen, and (600, 300) in a window at (100, 50).
  const ns::Point screen = {event.locationInWindow().x + window()->frame().origin.x,
                            event.locationInWindow().y + window()->frame().origin.y};
  // Converts the screen point to the window of the element's view. Returns false and leaves the
  // point alone when there is no such window.
  auto inWindowOf = [&](WEXElement* element, ns::Point& point) {
    ns::View* view = element ? element->view() : nullptr;
    ns::Window* w = view ? view->window() : nullptr;
    if (!w) return false;
    point = {screen.x - w->frame().origin.x, screen.y - w->frame().origin.y};
    return true;
  };

  WEXElement* start = nullptr;
  ns::Point point;
  // While the mouse is still inside the inspected element, the search starts at its parent, which
  // covers its siblings and descendants without walking the whole tree. A root without a parent
  // starts at itself.
  if (m_element && inWindowOf(m_element.get(), point)) {
    ns::View* view = outerView(m_element.get());
    if (view && view->mouseInRect(view->convertPointFromView(point, nullptr), view->bounds()))
      start = m_element->parent() ? m_element->parent() : m_element.get();
  }
  if (!start) {
    if (!m_attachedRoot) m_attachedRoot = m_root;
    ns::Window* sheet = m_mainWindow ? m_mainWindow->attachedSheet() : nullptr;
    // An open sheet has a root of its own among the registered ones. Once found it is kept while
    // the sheet stays open; until then each move looks again.
    if (sheet && m_attachedRoot == m_root) {
      for (const ns::Ref<WEXElement>& registered : registeredRoots()) {
        ns::View* view = registered->view();
        if (view && view->window() == sheet) {
          m_attachedRoot = registered;
          break;
        }
      }
    } else if (!sheet) {
      // With the sheet gone, picking returns to the main root.
      m_attachedRoot = m_root;
    }
    start = m_attachedRoot.get();
  }
  // Computed again because the earlier call may have set the point for the inspected element's
  // window, or not at all.
  if (!inWindowOf(m_attachedRoot ? m_attachedRoot.get() : m_root.get(), point)) return;
  // Finding nothing passes null, which clears the tables and removes the box.
  setInspectedElement(findTopMostElementInForPoint(start, point));
}

WEXElement* WEXInspector::findTopMostElementInForPoint(WEXElement* element, ns::Point point) {
  WEXBaseElement* b = base(element);
  // An invisible element hides its whole subtree from picking.
  if (!b || !b->isVisible()) return nullptr;
  ns::View* view = b->outermostView();
  // A view that misses the point rules out its children too. An element without a view can't be
  // picked itself, yet its children are still tried.
  if (view && !view->mouseInRect(view->convertPointFromView(point, nullptr), view->bounds())) return nullptr;
  const std::vector<ns::Ref<WEXElement>> children = element->children();
  // Goes from last to first, so where siblings overlap the later one wins. Children are tried
  // before the element, which makes the deepest hit the answer.
  for (auto child = children.rbegin(); child != children.rend(); ++child)
    if (WEXElement* found = findTopMostElementInForPoint(child->get(), point)) return found;
  return view ? element : nullptr;
}

// ---- Tables

int WEXInspector::sectionOfTable(const ns::TableView* table) const {
  // Tables are told apart by identity. The result may be -1, so it must be checked before it is
  // used as an index.
  for (int section = 0; section < SectionCount; ++section)
    if (m_sections[section].table.get() == table) return section;
  return -1;
}

std::vector<Ryx::String> WEXInspector::rowNames(int section) const {
  // Built afresh on each call, and the only mapping from row number to name. Methods that take a
  // row must go through it, or they would act on a different entry than the one displayed.
  std::vector<Ryx::String> names;
  if (section == Properties && m_showAllButton && m_showAllButton->state() == ns::OnState) {
    names = m_allProperties;
    // Adds loaded properties that the property table doesn't know, so switching Display All on
    // never hides a row.
    for (const auto& [name, value] : m_sections[section].data)
      if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  } else {
    for (const auto& [name, value] : m_sections[section].data) names.push_back(name);
  }
  // Stable, so names that compare as equal, such as two differing only in case, keep their order
  // from call to call.
  std::stable_sort(names.begin(), names.end(),
                   [](const Ryx::String& a, const Ryx::String& b) { return compareNatural(a, b) < 0; });
  return names;
}

std::vector<std::pair<Ryx::String, Ryx::String>> WEXInspector::rowsOfSection(Section section) {
  std::vector<std::pair<Ryx::String, Ryx::String>> rows;
  // Asks the same data source methods the table uses, so the result includes masking, sorting and
  // the Display All state.
  ns::TableView* table = tableOfSection(section);
  const int count = numberOfRowsInTableView(table);
  for (int row = 0; row < count; ++row)
    rows.emplace_back(tableViewObjectValueForTableColumnRow(table, table->tableColumns()[0].get(), row),
                      tableViewObjectValueForTableColumnRow(table, table->tableColumns()[1].get(), row));
  return rows;
}

Ryx::String WEXInspector::headerTitleOfSection(Section section) const {
  // The cast holds because makeSection puts nothing but a SectionHeader there.
  return static_cast<SectionHeader*>(m_sections[section].header.get())->title();
}

int WEXInspector::numberOfRowsInTableView(ns::TableView* table) {
  const int section = sectionOfTable(table);
  if (section < 0) {
    WEX_REPORT(kSource, "Unhandled section in numberOfRowsInTableView");
    return 0;
  }
  return static_cast<int>(rowNames(section).size());
}

Ryx::String WEXInspector::tableViewObjectValueForTableColumnRow(ns::TableView* table, ns::TableColumn* column,
                                                                int row) {
  const int section = sectionOfTable(table);
  if (section < 0) {
    char text[80];
    std::snprintf(text, sizeof text, "Unhandled section in objectValueForTableColumn %p", static_cast<void*>(table));
    WEX_REPORT(kSource, Ryx::String(text));
    return Ryx::String();
  }
  const std::vector<Ryx::String> names = rowNames(section);
  // A row outside the current names gives an empty string, as can happen if the table asks about
  // rows that have since gone.
  if (row < 0 || row >= static_cast<int>(names.size())) return Ryx::String();
  if (column->identifier() == Ryx::String("Name")) return names[row];
  if (column->identifier() == Ryx::String("Value")) {
    const auto found = m_sections[section].data.find(names[row]);
    // Under Display All a name may have no entry because the element has not loaded that property;
    // its value then shows as empty.
    return found == m_sections[section].data.end() ? Ryx::String() : found->second;
  }
  WEX_REPORT(kSource, "Unhandled column in objectValueForTableColumn");
  return Ryx::String();
}

void WEXInspector::tableViewSetObjectValueForTableColumnRow(ns::TableView* table, const Ryx::String& value,
                                                            ns::TableColumn*, int row) {
  if (!m_element) {
    WEX_REPORT(kSource, "Editing a nil element");
    return;
  }
  if (sectionOfTable(table) != Properties) {
    WEX_REPORT(kSource, "Can only edit properties!");
    return;
  }
  const std::vector<Ryx::String> names = rowNames(Properties);
  if (row < 0 || row >= static_cast<int>(names.size())) return;
  m_element->setPropertyForName(Value(value), names[row]);
  // Asked after the new value is set, so the answer reflects the element's state following the
  // edit.
  const bool secret = names[row] == Ryx::String("Text") && m_element->boolValueForProperty("MaskCharacters");
  // Updates the one entry instead of reloading everything. Under Display All this may add a key,
  // but its name already had a row, so no row moves.
  m_sections[Properties].data[names[row]] = secret ? Ryx::String(kMaskedText) : value;
  table->setNeedsDisplay(true);
}

void WEXInspector::tableViewSelectionDidChange(ns::TableView* table) {
  const int section = sectionOfTable(table);
  // Read before deselectAll clears it. Deselecting lets a click on the same row count as a new
  // selection.
  const int row = table->selectedRow();
  table->deselectAll();
  if (!m_element || row < 0) return;
  if (section == Identifiers) {
    WEXElement* ancestor = m_element.get();
    // Climbs row + 1 times: row 0 gives the parent, row 2 the third ancestor. The climb stops
    // early if the chain is shorter.
    for (int level = 0; ancestor && level <= row; ++level) ancestor = ancestor->parent();
    if (ancestor) setInspectedElement(ancestor);  // a row above the root inspects nothing
  } else if (section == Children) {
    // The child count is checked again because the children may have changed since the table was
    // filled.
    if (row < m_element->childCount()) setInspectedElement(m_element->childAtIndex(static_cast<unsigned>(row)));
  }
  // Also reached from rows that select no element, where the click simply reads the current values
  // again.
  updateElement();
}

}  // namespace wex
