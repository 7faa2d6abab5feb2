#include "lib/elements/WEXButton.h"

namespace wex {

ns::Ref<WEXBaseElement> WEXButton::create() { return ns::make<WEXButton>(); }

ns::Ref<WEXDefaults> WEXButton::elementDefaults() const {
  static const ns::Ref<WEXDefaults> defaults = defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({
                                                            {"VerticalAlignment", "Center"},
                                                            {"HorizontalAlignment", "Left"},
                                                            {"HideBackground", "false"},
                                                            {"BackgroundImageId", "button.png"},
                                                            {"MinWidth", "82"},
                                                            {"HideFocusRect", "false"},
                                                            {"FocusRectInset", "3"},
                                                            {"WordWrap", "false"},
                                                            {"Cursor", "Default"},
                                                        }),
                                                        WEXOverlapPanel::elementDefaults());
  return defaults;
}

}  // namespace wex
