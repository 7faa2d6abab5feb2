#pragma once
// Elements whose content view is a toolkit control: the control's action
// reaches the element (and the host's controlHit), its enabled state follows
// Disabled, and the element measures as the control's cell asks. DropDown is
// the one such kind of the markup: a pop-up whose items are its visible
// DropDownItem children and whose choice is SelectedIndex.

#include "lib/elements/WEXBaseElement.h"
#include "lib/views/QVPopUpButton.h"

namespace wex {

class WEXControl : public WEXBaseElement {
 public:
  void initializeView(ns::View* view) override;
  void updateView(ns::View* view) override;
  ns::Size desiredContentSizeWithMax(ns::Size size) override;
  bool handlePropertyChanged(const Ryx::String& property) override;
  virtual void controlAction(ns::Object* sender);

 protected:
  void wireControl(ns::View* view);
};

class WEXDropDown : public WEXControl {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "DropDown"; }
  WEXViewClass viewClass() const override;
  int maxChildren() const override { return UnlimitedChildren; }
  void initializeView(ns::View* view) override;
  void updateView(ns::View* view) override;
  bool handlePropertyChanged(const Ryx::String& property) override;
  // A choice other than the selected item becomes SelectedIndex and a controlHit.
  void controlAction(ns::Object* sender) override;
  QVPopUpButton* popupButton() const { return m_popupButton; }
  bool isFocusable() override { return !isDisabled(); }
  ns::View* focusProxy() override { return m_popupButton; }

 private:
  void selectIndex(int index);
  QVPopUpButton* m_popupButton = nullptr;  // not owned: the content view
};

class WEXDropDownItem : public WEXBaseElement {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "DropDownItem"; }
};

}  // namespace wex
