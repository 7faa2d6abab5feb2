// The finalize step's desktop files (the settings summary and the web
// shortcut) and the web service's addresses.

#include <sys/stat.h>

#include <string>

#include "app/ApplicationBase.h"
#include "platform/system/File.h"
#include "platform/system/FileStream.h"
#include "platform/system/Folder.h"
#include "platform/system/Path.h"
#include "platform/system/PlistSettings.h"
#include "setup/FinalizeSetup.h"
#include "setup/RouterOperations.h"
#include "setup/SetupLog.h"
#include "setup/SetupUtilities.h"

using Ryx::Path;
using Ryx::String;
using Ryx::LogLevel::Error;
using Ryx::LogLevel::Info;

namespace {

constexpr const char* kHomeUrlSetting = "WebServiceHomeUrl";
constexpr int kLabelGap = 5;

// Without an application object the string's name itself is returned, so the callers still have a
// text to show.
String Localized(const char* name) {
  ApplicationBase* application = ApplicationBase::Instance();
  return application != nullptr ? application->GetLocalizedString(name) : String(name);
}

// A count of zero or less gives an empty string, which is what an empty title or a label without
// padding needs.
String Repeated(char32_t c, int count) {
  String text;
  for (int i = 0; i < count; ++i) text = text + c;
  return text;
}


}  // namespace

String DesktopSettingsText(const DesktopSettings& s) {
  const String rule = Repeated(U'=', s.title.Length());
  // The widest label is found first because every line needs the same width. With labels of 4, 10
  // and 8 units it becomes 10, and the gap makes it 15.
  int width = s.ssidLabel.Length();
  if (s.wirelessPasswordLabel.Length() > width) width = s.wirelessPasswordLabel.Length();
  if (s.routerPasswordLabel.Length() > width) width = s.routerPasswordLabel.Length();
  width += kLabelGap;
  // The padding counts from the label's own length: at width 15 a label of 4 units gets 11 spaces
  // and one of 10 gets 5, so the values start in one column. The width must stay at least as large
  // as each label.
  const auto line = [width](const String& label, const String& value) {
    return label + Repeated(U' ', width - label.Length()) + value + "\n";
  };
  return rule + "\n" + s.title + "\n" + rule + "\n" + "\n" + line(s.ssidLabel, s.ssid) +
         line(s.wirelessPasswordLabel, s.wirelessPassword) + line(s.routerPasswordLabel, s.routerPassword) + "\n" +
         s.homeUrl;
}

bool WriteDesktopSettingsFile(const String& path, const String& text) {
  // Passwords go in: the file is the user's alone from its first byte.
  if (Ryx::File::Exists(path) && !Ryx::File::Delete(path)) return false;
  // Deleting the old file first matters for the mode: 0600 is given when a file is created, while
  // a file written over in place would keep the permissions it had.
  Ryx::FileStream file = Ryx::FileStream::CreateNew(path, 0600);
  if (file.IsNull()) return false;
  // The text's bytes without a terminating zero.
  const std::string bytes = text.ToUtf8String();
  const uint8_t mark[] = {0xEF, 0xBB, 0xBF};
  // The length is that of the UTF-8 bytes, not of the text's units; a text with accented letters
  // has more bytes than units.
  const int length = static_cast<int>(bytes.size());
  // The steps run left to right and stop at the first failure: the three bytes of the mark, then
  // the text, then the flush. An empty text skips its write and still counts as written.
  const bool written = file.Write(mark, 3) == 3 && (length == 0 || file.Write(bytes.data(), length) == length) &&
                       file.Flush() == 0;
  return written;
}

// Empty when there is no application object.
String GetWebServiceHomeUrl() {
  ApplicationBase* application = ApplicationBase::Instance();
  if (application == nullptr) return String();
  return application->GetBundledSetting(kHomeUrlSetting);
}

// The password is encoded because characters such as a space, "#" or "%" would otherwise break the
// address or change its meaning.
String CreateAccountUrl(const String& home, const String& routerPassword) {
  return home + "/ui/create-account.html#rp=" + Base64Text(routerPassword);
}

// Gathers labels and values, then leaves the layout to DesktopSettingsText and the writing to
// WriteDesktopSettingsFile. It reads the network name and passwords from the router operations, so
// these must already hold the final values. A failure is logged and not returned: the setup
// succeeds without this file.
void FinalizeSetupWorker::CreateDesktopSettings() {
  DesktopSettings settings;
  settings.title = Localized("IDS_SUCCESS_ROUTER_SETTINGS_TITLE");
  settings.ssidLabel = Localized("IDS_SUCCESS_SSID_TITLE");
  settings.wirelessPasswordLabel = Localized("IDS_SUCCESS_WIRELESS_PASSWORD_TITLE");
  settings.routerPasswordLabel = Localized("IDS_SUCCESS_ROUTER_PASSWORD_TITLE");
  settings.ssid = m_router->routerSsid;
  settings.wirelessPassword = m_router->routerWirelessKey;
  settings.routerPassword = m_router->adminPassword;
  settings.homeUrl = GetWebServiceHomeUrl();
  const String path = Path::Combine(Ryx::Folder::GetDesktop(), kDesktopSettingsFileName);
  if (!WriteDesktopSettingsFile(path, DesktopSettingsText(settings))) {
    SetupLog().Write(Error, "CreateDesktopSettings: File creation failed!");
    return;
  }
  SetupLog().Write(Info, "CreateDesktopSettings: succeeded!");
}

// Prepares the shortcut in the application's support folder, then copies it from there to the
// user's folders. The results of the copies are not checked, so a missing shortcut does not stop
// the setup.
void FinalizeSetupWorker::CreateShortcut() {
  ApplicationBase* application = ApplicationBase::Instance();
  if (application == nullptr) return;
  const String support = ApplicationBase::GetApplicationSupportFolder();
  Ryx::Folder::Create(support);
  const String icon = Path::Combine(support, kShortcutIconName);
  const String shortcut = Path::Combine(support, kShortcutFileName);
  Ryx::File::Copy(Path::Combine(application->GetImagesFolder(), kShortcutIconName), icon);
  Ryx::File::Copy(Path::Combine(application->GetResourcesFolder(), kShortcutResourceName), shortcut);
  // The lock and the mode are set before the loop below, so the copies are made from a file that
  // is already unlocked and has its final mode.
  Ryx::File::SetLocked(shortcut, false);
  // Readable by all, written by the owner only; never executable.
  chmod(shortcut.ToUtf8String().c_str(), 0644);
  // Linux has no way to give a file its own icon.
  SetupLog().Write(Error, "FinalizeSetupWorker::CreateShortcut - failed to set the icon image");
  // The user's own folders only: nothing goes into a folder every user shares.
  for (const String& folder : {Ryx::Folder::GetDesktop(), Ryx::Folder::GetUserApplications()}) {
    if (!folder.IsEmpty()) Ryx::File::Copy(shortcut, Path::Combine(folder, kShortcutFileName));
  }
}
