#pragma once
// Alert panels drawn by us: a title, a message and up to three buttons; the
// default button answers Return. Run them with Application::runModalForWindow.

#include "port/appkit/Window.h"

namespace ns {

inline constexpr int AlertDefaultReturn = 1;
inline constexpr int AlertAlternateReturn = 0;
inline constexpr int AlertOtherReturn = -1;
inline constexpr int AlertErrorReturn = -2;

// Empty button texts leave those buttons out (the default one is then "OK").
Ref<Panel> GetAlertPanel(const Ryx::String& title, const Ryx::String& message, const Ryx::String& defaultButton,
                         const Ryx::String& alternateButton = Ryx::String(),
                         const Ryx::String& otherButton = Ryx::String());
// Shows it modally and answers the code of the button pressed.
int RunAlertPanel(const Ryx::String& title, const Ryx::String& message, const Ryx::String& defaultButton,
                  const Ryx::String& alternateButton = Ryx::String(), const Ryx::String& otherButton = Ryx::String());
void ReleaseAlertPanel(Panel* panel);

}  // namespace ns
