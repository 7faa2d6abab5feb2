/*
 * Implements check boxes and radio buttons as a one-cell matrix for the mark beside a label child.
 * initializeView makes the matrix and cuts the state images, updateView copies the properties into
 * the cell, and a click runs the cell's action into controlAction, where the subclass writes
 * Checked before the base tells the host. Two marks are kept: the cell's on or off state and the
 * image chosen from the strip. Radio buttons also enter a group table held by their root, and
 * checking one clears the others by writing their Checked.
 */
#include "lib/elements/WEXComplexButton.h"

#include <algorithm>
#include <cmath>

#include "lib/public/WEXAssertion.h"
#include "port/appkit/Window.h"
#include "port/graphics/Context.h"

namespace wex {

namespace {

constexpr const char* kSource = "lib/elements/WEXComplexButton";

// The matrix of a toggle: the arrows go to its element (radio groups), the
// rest as the toolkit's matrix does.
class ToggleMatrix : public ns::Matrix {
 public:
  ToggleMatrix(const ns::Rect& frame, WEXComplexButton* element) : ns::Matrix(frame, 1, 1), m_element(element) {}
  void forget() { m_element = nullptr; }
  void keyDown(const ns::Event& event) override {
    const Ryx::String& chars = event.characters();
    if (m_element && chars.Length() == 1) {
      const char16_t c = chars.At(0);
      const bool rtl = m_element->isRightToLeft();
      int step = 0;
      if (c == ns::UpArrowFunctionKey || c == ns::DownArrowFunctionKey) step = c == ns::UpArrowFunctionKey ? -1 : 1;
      // Right to left swaps these two: Left gives -1 in a left-to-right layout and 1 in a
      // right-to-left one, while Up and Down keep their sign.
      if (c == ns::LeftArrowFunctionKey || c == ns::RightArrowFunctionKey)
        step = (c == ns::LeftArrowFunctionKey) != rtl ? -1 : 1;
      if (step != 0 && m_element->buttonType() == ns::ButtonType::Radio) {
        // The move clicks another button and so runs host code, which may drop this matrix. The
        // key is used up even at the end of a group, where nothing moves.
        const ns::Ref<ToggleMatrix> keep(this);
        m_element->moveInGroup(step);
        return;
      }
    }
    ns::Matrix::keyDown(event);
  }

 private:
  WEXComplexButton* m_element;  // not owned: the element clears it
};

// The picture an image Id names: "file:" and a path, or a resource name.
cg::Image imageForId(WEXBaseElement& element, Ryx::String imageId) {
  if (imageId.IsEmpty()) {
    WEX_REPORT(kSource, "imageId is nil");
    return {};
  }
  const bool isFile = imageId.StartsWith(Ryx::String("file:"));
  // Cuts the five-character prefix: "file:/a/b.png" becomes "/a/b.png". The host still turns it
  // into the final path, so without a host no image loads either way.
  if (isFile) imageId = imageId.Substring(5);
  WEXHost* host = element.host();
  const Ryx::String path = host ? host->imageByNameIsFile(imageId, isFile) : Ryx::String();
  if (path.IsEmpty()) {
    WEX_REPORT(kSource, "imageURL is nil");
    return {};
  }
  cg::Image image = cg::Image::FromPNGFile(path.ToUtf8String());
  if (!image) WEX_REPORT(kSource, "image is nil");
  return image;
}

WEXBaseElement* firstChild(WEXBaseElement& element) {
  return element.childCount() > 0 ? dynamic_cast<WEXBaseElement*>(element.childAtIndex(0)) : nullptr;
}

}  // namespace

// ---- The shared toggle

WEXComplexButton::~WEXComplexButton() {
  // The view tree may hold the matrix longer than the element lives, so both ways back are cut:
  // the pointer used for arrow keys and the cell's target used for clicks.
  if (auto* matrix = dynamic_cast<ToggleMatrix*>(m_matrix.get())) {
    matrix->forget();
    if (ns::ButtonCell* cell = button()) {
      cell->setTarget(nullptr);
      cell->setAction(nullptr);
    }
  }
}

void WEXComplexButton::initializeView(ns::View* view) {
  WEXBaseElement::initializeView(view);
  if (!view) return;
  if (m_matrix) {
    WEX_REPORT(kSource, "Recreating m_button");
    static_cast<ToggleMatrix*>(m_matrix.get())->forget();
    m_matrix->removeFromSuperview();
  }
  m_matrix = ns::make<ToggleMatrix>(ns::MakeRect(0, 0, 25, 25), this);
  m_matrix->setAutosizesCells(true);
  ns::ButtonCell* cell = button();
  cell->setButtonType(buttonType());
  cell->setTarget(this);
  // The click reaches the element through the cell's target, which the
  // element clears when it goes.
  cell->setAction([](ns::Object* sender) {
    auto* matrix = dynamic_cast<ns::Matrix*>(sender);
    ns::ButtonCell* from = matrix ? matrix->cellAtRowColumn(0, 0) : nullptr;
    if (auto* element = from ? dynamic_cast<WEXComplexButton*>(from->target()) : nullptr) {
      const ns::Ref<WEXComplexButton> keep(element);
      element->controlAction(sender);
    }
  });
  view->addSubview(m_matrix);
  loadStateImages();
  // A toggle without a label shows its mark alone.
  if (WEXBaseElement* label = firstChild(*this); label && label->intValueForProperty("VerticalAlignment") != 1)
    label->setValueForProperty("Center", "VerticalAlignment");
}

void WEXComplexButton::loadStateImages() {
  // Emptied first, so a missing or unreadable strip leaves no images and updateStateImage then
  // does nothing.
  m_images.clear();
  const cg::Image strip = imageForId(*this, stringValueForProperty("BackgroundImageId"));
  if (!strip) return;
  // An eighth of the strip. For one 203 wide this is 25.375, cut to a width of 25, and the slices
  // start at 0, 25, 50, 76 and so on to 177, so the last ends at 202, inside the strip.
  const float sliceWidth = static_cast<float>(strip.width()) * 0.125f;
  const int width = static_cast<int>(sliceWidth);
  const int height = strip.height();
  if (width <= 0) return;
  m_matrix->setFrame(ns::MakeRect(0, 0, sliceWidth, static_cast<float>(height)));
  for (int i = 0; i < 8; ++i) {
    // Each state image keeps an empty point around its slice.
    cg::Context context = cg::Context::CreateBitmap(width + 2, height + 2);
    cg::ImageDrawOptions options;
    options.source = ns::MakeRect(std::floor(i * sliceWidth), 0, static_cast<float>(width), static_cast<float>(height));
    options.filter = cg::InterpolationQuality::None;
    context.drawImage(ns::MakeRect(1, 1, static_cast<float>(width), static_cast<float>(height)), strip, options);
    m_images.push_back(context.makeImage());
  }
}

void WEXComplexButton::updateStateImage() {
  ns::ButtonCell* cell = button();
  if (!cell || m_images.size() != 8) return;
  const bool on = boolValueForProperty("Selected") || boolValueForProperty("Checked");
  // Enabled uses slices 0 (off) and 1 (on), disabled 6 and 7: a disabled, checked box gives 6 + 1
  // = 7. Selected counts as on just as Checked does.
  const size_t index = (isTrueDisabled() ? 6 : 0) + (on ? 1 : 0);
  cell->setImage(m_images[index]);
  m_matrix->setNeedsDisplay(true);
}

void WEXComplexButton::updateView(ns::View* view) {
  WEXBaseElement::updateView(view);
  ns::ButtonCell* cell = button();
  if (!cell) return;
  cell->setImagePosition(isRightToLeft() ? ns::CellImagePosition::ImageRight : ns::CellImagePosition::ImageLeft);
  cell->setAttributedTitle(attributedText());
  m_matrix->setEnabled(!isTrueDisabled());
  updateStateImage();
}

bool WEXComplexButton::handlePropertyChanged(const Ryx::String& property) {
  const bool handled = WEXBaseElement::handlePropertyChanged(property);
  if (property == Ryx::String("Checked") || property == Ryx::String("Visible") || property == Ryx::String("Selected") ||
      property == Ryx::String("Disabled"))
    updateStateImage();
  return handled;
}

void WEXComplexButton::controlAction(ns::Object*) {
  // The host may release the element inside controlHit, and the image is updated after that call.
  // Updating last also shows whatever the host wrote to Checked or Disabled.
  const ns::Ref<WEXComplexButton> keep(this);
  if (WEXHost* h = host()) h->controlHit(this);
  updateStateImage();
}

// Starts the layout pass: the limit and the mark's size are saved here for
// maxLayoutSizeForNextChild and desiredContentSizeWithMax, which must run after it.
void WEXComplexButton::beginUpdatingChildSizesWithMax(ns::Size size) {
  m_layoutMax = size;
  m_buttonSize = m_matrix ? m_matrix->cellSizeForBounds(ns::Rect{}) : ns::Size{};
}

ns::Size WEXComplexButton::maxLayoutSizeForNextChild() {
  return ns::MakeSize(std::max(0.0f, m_layoutMax.width - m_buttonSize.width), m_layoutMax.height);
}

ns::Size WEXComplexButton::desiredContentSizeWithMax(ns::Size) {
  // Widths add up and the height is the larger one: a 20 x 18 mark and a 60 x 14 label make 80 x
  // 18. A collapsed label adds nothing.
  ns::Size size = m_buttonSize;
  for (const ns::Ref<WEXElement>& child : children()) {
    auto* element = dynamic_cast<WEXBaseElement*>(child.get());
    if (!element || element->isCollapsed()) continue;
    size.width += element->elementSize().width;
    size.height = std::max(size.height, element->elementSize().height);
  }
  return size;
}

void WEXComplexButton::arrangeChildrenInRect(const ns::Rect& r) {
  if (!m_matrix) return;
  const ns::Size cell = m_matrix->cellSizeForBounds(r);
  // The mark sits at the top: at x 0 left to right, at the right edge right to left.
  const float x = isRightToLeft() ? r.origin.x + r.size.width - cell.width : 0;
  // y grows upwards, so the top is the origin plus the height less the mark's height: in a rect 40
  // high at 0, a mark 18 high goes to y 22.
  m_matrix->setFrame(ns::MakeRect(x, r.origin.y + r.size.height - cell.height, cell.width, cell.height));
  if (WEXBaseElement* label = firstChild(*this)) {
    const float labelX = isRightToLeft() ? r.origin.x : r.origin.x + cell.width;
    label->setElementFrame(
        ns::MakeRect(labelX, r.origin.y, std::max(0.0f, r.size.width - cell.width), r.size.height));
  }
}

// ---- Check box

ns::Ref<WEXBaseElement> WEXCheckBox::create() { return ns::make<WEXCheckBox>(); }

ns::Ref<WEXDefaults> WEXCheckBox::elementDefaults() const {
  static const ns::Ref<WEXDefaults> defaults =
      defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({{"BackgroundImageId", "checkbox.png"}}),
                   WEXBaseElement::elementDefaults());
  return defaults;
}

void WEXCheckBox::updateButtonState() {
  if (ns::ButtonCell* cell = button()) {
    cell->setState(boolValueForProperty("Checked") ? ns::OnState : ns::OffState);
    matrix()->setNeedsDisplay(true);
  }
}

void WEXCheckBox::updateView(ns::View* view) {
  WEXComplexButton::updateView(view);
  updateButtonState();
}

bool WEXCheckBox::handlePropertyChanged(const Ryx::String& property) {
  const bool handled = WEXComplexButton::handlePropertyChanged(property);
  if (property == Ryx::String("Checked")) updateButtonState();
  return handled;
}

void WEXCheckBox::controlAction(ns::Object* sender) {
  auto* control = dynamic_cast<ns::Control*>(sender);
  // The toolkit has already flipped the cell when its action runs, so the new state is read, not
  // inverted. Checked is written before the base call, so the host sees the new value in
  // controlHit.
  const bool on = control && control->integerValue() == ns::OnState;
  setValueForProperty(on ? "true" : "false", "Checked");
  WEXComplexButton::controlAction(sender);
}

// ---- Radio button

ns::Ref<WEXBaseElement> WEXRadioButton::create() { return ns::make<WEXRadioButton>(); }

ns::Ref<WEXDefaults> WEXRadioButton::elementDefaults() const {
  static const ns::Ref<WEXDefaults> defaults =
      defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({{"BackgroundImageId", "radiobutton.png"}}),
                   WEXBaseElement::elementDefaults());
  return defaults;
}

void WEXRadioButton::addToRadioGroup() {
  WEXRadioGroups* groups = root()->radioGroups();
  if (!groups) return;
  std::vector<WEXRadioGroupMember>& members = (*groups)[stringValueForProperty("RadioGroupId")];
  // Runs on every update, so a button already listed must not be added twice. The list holds its
  // cell weakly: a destroyed button leaves an entry that no longer locks.
  for (const WEXRadioGroupMember& member : members)
    if (member.lock() == m_groupCell) return;
  members.push_back(m_groupCell);
}

std::vector<WEXRadioButton*> WEXRadioButton::othersInGroup() {
  std::vector<WEXRadioButton*> others;
  WEXElement* top = root();
  WEXRadioGroups* groups = top->radioGroups();
  if (!groups) return others;
  const Ryx::String id = stringValueForProperty("RadioGroupId");
  const auto found = groups->find(id);
  if (found == groups->end()) return others;
  // Members that went, left this tree or changed their group are dropped.
  std::vector<WEXRadioGroupMember>& members = found->second;
  // Only the list of this id is pruned. A button that moved from group "a" to "b" stays listed
  // under "a" until someone asks for the others there.
  members.erase(std::remove_if(members.begin(), members.end(),
                               [&](const WEXRadioGroupMember& member) {
                                 const auto cell = member.lock();
                                 auto* radio = cell ? dynamic_cast<WEXRadioButton*>(*cell) : nullptr;
                                 return !radio || radio->root() != top || radio->stringValueForProperty("RadioGroupId") != id;
                               }),
                members.end());
  for (const WEXRadioGroupMember& member : members)
    if (auto* radio = dynamic_cast<WEXRadioButton*>(*member.lock()); radio && radio != this) others.push_back(radio);
  return others;
}

void WEXRadioButton::deselectOthersInGroup() {
  // References are taken for the whole group before the first write, since a change to one button
  // can run code that frees another or alters the group's list.
  std::vector<ns::Ref<WEXRadioButton>> others;
  for (WEXRadioButton* radio : othersInGroup()) others.emplace_back(radio);
  for (const ns::Ref<WEXRadioButton>& radio : others) {
    radio->setValueForProperty("false", "Checked");
    // Needed here because the radio button's property handler sets the cell only when Checked
    // turns true.
    if (ns::ButtonCell* cell = radio->button()) cell->setState(ns::OffState);
    if (radio->matrix()) radio->matrix()->setNeedsDisplay(true);
  }
}

namespace {
// Walks depth first, each button before its own children, which gives the tree order the arrows
// follow. The starting element itself is not tested.
void collectGroup(WEXElement& element, const Ryx::String& id, std::vector<WEXRadioButton*>& out) {
  for (const ns::Ref<WEXElement>& child : element.children()) {
    if (auto* radio = dynamic_cast<WEXRadioButton*>(child.get()); radio && radio->stringValueForProperty("RadioGroupId") == id)
      out.push_back(radio);
    collectGroup(*child, id, out);
  }
}
}  // namespace

std::vector<WEXRadioButton*> WEXRadioButton::reachableMembers() {
  std::vector<WEXRadioButton*> members;
  WEXElement* top = root();
  // A button that is its own root would be missed by collectGroup, so it is the whole answer here.
  if (auto* self = dynamic_cast<WEXRadioButton*>(top); self == this) return {this};
  collectGroup(*top, stringValueForProperty("RadioGroupId"), members);
  members.erase(std::remove_if(members.begin(), members.end(),
                               [this](WEXRadioButton* radio) {
                                 // This button stays in even when hidden or disabled, because
                                 // moveInGroup needs its place in the list to step from.
                                 return radio != this && (!radio->isTrueVisible() || radio->isTrueDisabled() || !radio->matrix());
                               }),
                members.end());
  return members;
}

void WEXRadioButton::moveInGroup(int step) {
  const std::vector<WEXRadioButton*> members = reachableMembers();
  const auto self = std::find(members.begin(), members.end(), this);
  if (self == members.end()) return;
  const long at = (self - members.begin()) + step;
  // No wrapping: in a group of three, one step on from index 1 gives 2, but from 2 it gives 3 and
  // nothing happens.
  if (at < 0 || at >= static_cast<long>(members.size())) return;
  const ns::Ref<WEXRadioButton> next(members[static_cast<size_t>(at)]);
  ns::Matrix* mark = next->matrix();
  if (ns::Window* window = mark->window()) window->makeFirstResponder(mark);
  // Checked as a click would.
  next->button()->performClick(mark);
  mark->setNeedsDisplay(true);
}

void WEXRadioButton::initializeView(ns::View* view) {
  addToRadioGroup();
  WEXComplexButton::initializeView(view);
}

void WEXRadioButton::updateView(ns::View* view) {
  WEXComplexButton::updateView(view);
  addToRadioGroup();  // back in a tree, back in its group
  if (ns::ButtonCell* cell = button()) {
    // As the state image: Checked or Selected, so the mark and the strip agree.
    const bool on = boolValueForProperty("Checked") || boolValueForProperty("Selected");
    cell->setState(on ? ns::OnState : ns::OffState);
  }
}

bool WEXRadioButton::handlePropertyChanged(const Ryx::String& property) {
  const bool handled = WEXComplexButton::handlePropertyChanged(property);
  // Only turning on clears the others. They are set to false, which skips this branch, so the
  // buttons do not call each other endlessly.
  if (property == Ryx::String("Checked") && boolValueForProperty("Checked")) {
    const ns::Ref<WEXRadioButton> keep(this);
    deselectOthersInGroup();
    if (ns::ButtonCell* cell = button()) cell->setState(ns::OnState);
  }
  return handled;
}

void WEXRadioButton::controlAction(ns::Object* sender) {
  const ns::Ref<WEXRadioButton> keep(this);
  // Written as true whatever the cell says: clicking a checked radio button leaves it checked, and
  // the host is still told.
  setValueForProperty("true", "Checked");
  WEXComplexButton::controlAction(sender);
}

}  // namespace wex
