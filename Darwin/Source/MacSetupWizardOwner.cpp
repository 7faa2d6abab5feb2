// The application object as the wizard window's owner: the window's markup,
// its binding look-ups, and every event of its elements handed to the setup
// engine.
#include "Darwin/Source/MacSetup.h"

using Ryx::String;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;

std::unique_ptr<WizardWindow> MacSetup::MakeWizardWindow(const String& framePath, const String& contentPath) {
  // Both paths are checked before anything is parsed, so the log can name the one file that is
  // missing. A failed load logs both paths, because isLoaded does not tell which file was at
  // fault.
  for (const auto& [name, path] : {std::pair<const char*, const String&>{"QuenDialogFrame.wex", framePath},
                                   std::pair<const char*, const String&>{"Setup.wex", contentPath}}) {
    if (path.IsEmpty()) {
      GetLog().Write(Error, "The wizard's markup file '%1' was not found.", String(name));
      return nullptr;
    }
  }
  auto wizard = std::make_unique<TovelConnectWizard>(*this, framePath, contentPath);
  if (!wizard->isLoaded()) {
    GetLog().Write(Error, "The wizard's markup could not be read from '%1' and '%2'.", framePath, contentPath);
    return nullptr;
  }
  return wizard;
}

wex::Value MacSetup::ResolveBinding(const String& name) {
  const std::optional<String> value = GetBindingValue(name);
  // A name that was never stored gives a default Value, not a text Value holding an empty string.
  return value ? wex::Value(*value) : wex::Value();
}

// Closing the window is ending the application: the engine decides.
bool MacSetup::ShouldTerminate() { return m_delegate.ApplicationShouldTerminate(); }

bool MacSetup::HandleFocusChanged(const String& id, bool focus) { return HandleSetupFocusChanged(id, focus); }

bool MacSetup::HandleTextChanged(const String& id, const String& text) { return HandleSetupTextChanged(id, text); }

bool MacSetup::HandleCheckBoxHit(wex::WEXElement* element) {
  return HandleSetupCheckBoxChecked(element->elementId(), element->boolPropertyWithName("Checked"));
}

bool MacSetup::HandleButtonHit(wex::WEXElement* element) {
  const String id = element->elementId();
  if (id == String("NextButton")) {
    HandleSetupNext();
    return true;
  }
  if (id == String("BackButton")) {
    HandleSetupBack();
    return true;
  }
  if (id == String("CancelButton")) {
    // Handled whatever the engine answers: a refused close changes nothing.
    HandleSetupClose();
    return true;
  }
  // Only for these other ids does the result depend on the engine; the three navigation buttons
  // above count as handled whatever it answers.
  return HandleSetupButtonClicked(id);
}

bool MacSetup::HandleLocaleListHit(wex::WEXElement* element) {
  if (element->elementId() != String("LocaleList")) return false;
  const int index = element->intPropertyWithName("SelectedIndex");
  // The range is checked before the cast below, where -1 would become a huge unsigned index. With
  // three children 0 to 2 pass; anything else counts as handled and changes nothing.
  if (index < 0 || index >= element->childCount()) return true;
  wex::WEXElement* item = element->childAtIndex(static_cast<unsigned>(index));
  if (!item) return true;
  const int lcid = item->intPropertyWithName("Lcid");
  const int current = static_cast<int>(GetLocale().Lcid());
  // Choosing the language already in use stops here, so it does not restart the application.
  if (lcid == current) return true;
  GetLog().Write(Info, "User selected lcid %1 from previous lcid of %2", String::FromInt(lcid), String::FromInt(current));
  // An lcid of zero or less skips the look-up and gives a null locale, so it ends in the same
  // error line as one that FromLcid cannot resolve.
  const Ryx::Locale chosen = lcid > 0 ? Ryx::Locale::FromLcid(static_cast<unsigned long>(lcid)) : Ryx::Locale();
  if (chosen.IsNull()) {
    GetLog().Write(Error, "Selected lcid could not be interpreted as a Ryx::Locale!");
    return true;
  }
  RelaunchWithLocale(chosen);
  return true;
}

// A double click on a network's name acts as Next.
void MacSetup::HandleListDoubleClick(wex::WEXElement* list) {
  if (list->elementId() == String("AvailableHotspots")) HandleSetupNext();
}

// The line goes in as an argument, not as the format, so its own percent signs are not the
// format's placeholders.
void MacSetup::LogInfo(const String& line) { GetLog().Write(Info, "%1", line); }
