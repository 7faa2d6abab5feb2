/*
 * Builds a fixed-width panel from a title, a message and up to three buttons, and runs it until
 * one is pressed. GetAlertPanel measures the texts first, derives the panel's height from them,
 * then places the texts from the top down and the buttons from the right edge leftwards. A
 * button's action just stops the modal run with that button's code, which RunAlertPanel gets back
 * from runModalForWindow.
 */
#include "port/appkit/Alert.h"

#include <algorithm>

#include "port/appkit/Application.h"
#include "port/appkit/Control.h"

namespace ns {

namespace {
constexpr float kWidth = 420;
constexpr float kMargin = 20;
constexpr float kButtonHeight = 28;
}  // namespace

Ref<Panel> GetAlertPanel(const Ryx::String& title, const Ryx::String& message, const Ryx::String& defaultButton,
                         const Ryx::String& alternateButton, const Ryx::String& otherButton) {
  auto titleLabel = make<Label>(Rect{}, title);
  titleLabel->setFont(Font::boldSystemFontOfSize(0));
  auto messageLabel = make<Label>(Rect{}, message);
  const float textWidth = kWidth - 2 * kMargin;
  const float titleHeight = title.IsEmpty() ? 0 : titleLabel->textSizeForWidth(textWidth).height;
  const float messageHeight = message.IsEmpty() ? 0 : messageLabel->textSizeForWidth(textWidth).height;
  // A title 16 high and a message 30 high give 20 + 16 + 8 + 30 + 20 + 28 + 20 = 142. An empty
  // title also drops its gap of 8.
  const float height = kMargin + titleHeight + (titleHeight > 0 ? 8 : 0) + messageHeight + kMargin + kButtonHeight + kMargin;

  Ref<Panel> panel = make<Panel>(MakeRect(0, 0, kWidth, height), TitledWindowMask);
  panel->setTitle(title);
  View* content = panel->contentView();
  titleLabel->setFrame(MakeRect(kMargin, height - kMargin - titleHeight, textWidth, titleHeight));
  messageLabel->setFrame(MakeRect(kMargin, titleLabel->frame().minY() - (titleHeight > 0 ? 8 : 0) - messageHeight,
                                  textWidth, messageHeight));
  content->addSubview(titleLabel);
  content->addSubview(messageLabel);

  struct Choice {
    Ryx::String text;
    int code;
  };
  std::vector<Choice> choices{{defaultButton.IsEmpty() ? Ryx::String("OK") : defaultButton, AlertDefaultReturn}};
  if (!alternateButton.IsEmpty()) choices.push_back({alternateButton, AlertAlternateReturn});
  if (!otherButton.IsEmpty()) choices.push_back({otherButton, AlertOtherReturn});
  float right = kWidth - kMargin;
  for (const Choice& choice : choices) {
    auto button = make<Button>(Rect{});
    button->setTitle(choice.text);
    // A title needing 90 points gets a button 106 wide; short ones get 80, so the first then
    // starts at 400 - 80 = 320.
    const float width = std::max(80.0f, button->cellSizeForBounds(Rect{}).width + 16);
    button->setFrame(MakeRect(right - width, kMargin, width, kButtonHeight));
    right -= width + 8;
    // The action outlives this loop, so it captures the number and not the choice.
    const int code = choice.code;
    button->setAction([code](Object*) { Application::sharedApplication().stopModalWithCode(code); });
    if (code == AlertDefaultReturn) button->setKeyEquivalent("\r");
    content->addSubview(button);
  }
  panel->center();
  return panel;
}

int RunAlertPanel(const Ryx::String& title, const Ryx::String& message, const Ryx::String& defaultButton,
                  const Ryx::String& alternateButton, const Ryx::String& otherButton) {
  Ref<Panel> panel = GetAlertPanel(title, message, defaultButton, alternateButton, otherButton);
  const int code = Application::sharedApplication().runModalForWindow(panel.get());
  // Ending the modal run does not hide the window.
  panel->orderOut();
  return code;
}

void ReleaseAlertPanel(Panel* panel) {
  if (panel) panel->orderOut();
}

}  // namespace ns
