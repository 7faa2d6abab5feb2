#pragma once
// The push button: an overlap panel that builds its own three children, the
// background Image (a slice of a five-slice strip, stretched as a nine-grid:
// normal, hover, pressed, disabled, default), a panel with the label and a
// panel with the button's one markup child, if it had exactly one. Its view
// is a control view holding one borderless button, the focus proxy. A click
// opens an http or https Target itself, else it is the host's controlHit.

#include <mutex>

#include "lib/elements/WEXPanels.h"
#include "lib/public/WEXMouseTarget.h"
#include "lib/util/WEXAnimatedImage.h"
#include "port/graphics/Image.h"

namespace wex {

class QVButton;
class QVControlView;
class WEXImage;

class WEXButton : public WEXOverlapPanel, public WEXMouseTarget {
 public:
  // The mouse state: 0 normal, 2 hover, the bit 0x10 while pressed.
  static constexpr int StateNormal = 0;
  static constexpr int StateHover = 2;
  static constexpr int StatePushedBit = 0x10;

  static ns::Ref<WEXBaseElement> create();
  ~WEXButton() override;
  Ryx::String elementName() const override { return "Button"; }
  ns::Ref<WEXDefaults> elementDefaults() const override;
  int maxChildren() const override { return 3; }
  WEXViewClass viewClass() const override;

  void initializeView(ns::View* view) override;
  void updateView(ns::View* view) override;
  bool handlePropertyChanged(const Ryx::String& property) override;
  void arrangeChildrenInRect(const ns::Rect& rect) override;
  void controlAction(ns::Object* sender);

  void mouseEntered(const ns::Event& event) override;
  void mouseExited(const ns::Event& event) override;
  void mouseDown(const ns::Event& event) override;
  void mouseUp(const ns::Event& event) override;

  bool isFocusable() override { return !isTrueDisabled(); }
  ns::View* focusProxy() override;

  bool ensureBackgroundLoaded();
  bool parseStatesFromImage(const cg::Image& image);
  void redraw();

  int state() const { return m_state; }
  // The slice now shown (0 to 4), -1 with no background.
  int shownSlice() const;
  WEXImage* backgroundImage() const { return m_bgImage.get(); }
  WEXBaseElement* label() const { return m_txt.get(); }
  WEXBaseElement* labelPanel() const { return m_txtView.get(); }
  WEXBaseElement* contentPanel() const { return m_childView.get(); }
  QVButton* focusButton() const { return m_button.get(); }

 private:
  // Whether the root of this button's tree names it as its EscapeKeyAction.
  bool isEscapeKeyAction();
  void releaseSlices();
  void keepFocusButtonOnTop();
  // The focus proxy covers the whole button, on top.
  void fitFocusButton();
  QVControlView* controlView() const;
  ns::Ref<WEXAnimatedImage> sliceForState();

  ns::Ref<WEXAnimatedImage> m_background;
  ns::Ref<WEXAnimatedImage> m_hoverBackground;
  ns::Ref<WEXAnimatedImage> m_pushedBackground;
  ns::Ref<WEXAnimatedImage> m_disabledBackground;
  ns::Ref<WEXAnimatedImage> m_defaultBackground;
  cg::Image m_sourceImage;
  bool m_fParsedImage = false;
  std::recursive_mutex m_parserLock;
  int m_state = StateNormal;
  ns::Ref<WEXImage> m_bgImage;
  ns::Ref<WEXBaseElement> m_child;
  ns::Ref<WEXBaseElement> m_childView;
  ns::Ref<WEXBaseElement> m_txtView;
  ns::Ref<WEXBaseElement> m_txt;
  ns::Ref<QVButton> m_button;
};

}  // namespace wex
