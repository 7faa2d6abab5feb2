#include "lib/elements/WEXButton.h"

namespace wex {

Ref<WEXBaseElement> WEXButton::create() { return makeRef<WEXButton>(); }

Ref<WEXDefaults> WEXButton::elementDefaults() const {
  static const Ref<WEXDefaults> defaults = defaultsOver(WEXDefaults::defaultsWithValuesAndKeys({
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
