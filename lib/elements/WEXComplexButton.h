#pragma once
// Check boxes and radio buttons: a one-cell matrix draws the mark (a state
// image cut from an eight-slice strip, with a one-point margin, or the
// toolkit's mark drawn from the cell's state), and the one child, the label
// made from the element's text, lies beside it. A click writes Checked and is
// the host's controlHit; radio buttons with one RadioGroupId under one root
// clear each other, and the arrows move the focus and the check along a group.

#include <vector>

#include "lib/elements/WEXBaseElement.h"
#include "port/appkit/Control.h"
#include "port/graphics/Image.h"

namespace wex {

class WEXComplexButton : public WEXBaseElement {
 public:
  ~WEXComplexButton() override;
  int maxChildren() const override { return 1; }
  Ryx::String embeddedTextEquivalent() const override { return "Text"; }
  virtual ns::ButtonType buttonType() const { return ns::ButtonType::MomentaryLight; }

  ns::Matrix* matrix() const { return m_matrix.get(); }
  ns::ButtonCell* button() const { return m_matrix ? m_matrix->cellAtRowColumn(0, 0) : nullptr; }
  // The eight state images, or none.
  const std::vector<cg::Image>& stateImages() const { return m_images; }
  void updateStateImage();
  bool isFocusable() override { return !isTrueDisabled(); }
  ns::View* focusProxy() override { return m_matrix.get(); }

  void initializeView(ns::View* view) override;
  void updateView(ns::View* view) override;
  bool handlePropertyChanged(const Ryx::String& property) override;
  virtual void controlAction(ns::Object* sender);
  // The arrow keys on the focused mark: -1 back, +1 on (in the layout's
  // direction); nothing for a check box.
  virtual void moveInGroup(int) {}

  void beginUpdatingChildSizesWithMax(ns::Size size) override;
  ns::Size maxLayoutSizeForNextChild() override;
  void lastChildHasElementSize(ns::Size) override {}
  void doneUpdatingChildSizes() override {}
  ns::Size desiredContentSizeWithMax(ns::Size size) override;
  void arrangeChildrenInRect(const ns::Rect& rect) override;

 private:
  void loadStateImages();
  ns::Ref<ns::Matrix> m_matrix;
  ns::Size m_layoutMax;
  ns::Size m_buttonSize;
  std::vector<cg::Image> m_images;
};

class WEXCheckBox : public WEXComplexButton {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "CheckBox"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
  ns::ButtonType buttonType() const override { return ns::ButtonType::Switch; }
  void updateView(ns::View* view) override;
  bool handlePropertyChanged(const Ryx::String& property) override;
  void controlAction(ns::Object* sender) override;
  void updateButtonState();
};

class WEXRadioButton : public WEXComplexButton {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "RadioButton"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
  ns::ButtonType buttonType() const override { return ns::ButtonType::Radio; }
  void initializeView(ns::View* view) override;
  void updateView(ns::View* view) override;
  bool handlePropertyChanged(const Ryx::String& property) override;
  void controlAction(ns::Object* sender) override;
  void moveInGroup(int step) override;

  // Joins the group of its RadioGroupId on its root (once).
  void addToRadioGroup();
  // The other members still in this root's tree under this group id.
  std::vector<WEXRadioButton*> othersInGroup();
  void deselectOthersInGroup();
  // The group's members in tree order that can take a click.
  std::vector<WEXRadioButton*> reachableMembers();

 private:
  std::shared_ptr<WEXElement* const> m_groupCell = std::make_shared<WEXElement* const>(this);
};

}  // namespace wex
