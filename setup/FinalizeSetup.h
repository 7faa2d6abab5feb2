#pragma once
// The last step: waits for the router's Internet connection, installs a
// newer router firmware when one is available, leaves a settings summary
// and a web shortcut on the desktop, shows the success page, offers the
// maker's router web service (account creation, remote management) and the
// automatic firmware updates, and shows the success page again as the page
// the user closes the application from.

#include <cstdint>

#include "platform/core/String.h"
#include "setup/SetupUI.h"

class RouterOperations;
class SetupThread;

class FinalizeSetupUI : public SetupUI {
 public:
  // router: the process's router operations when null.
  explicit FinalizeSetupUI(Setup* setup, RouterOperations* router = nullptr);

  void RegisterPages() override;
  bool OnSetupThreadMessage(SetupMessage id, void* data) override;
  bool OnPageShown() override;
  bool OnNext() override;
  bool OnClose(bool* accept) override;

 private:
  void OnShowSuccess(const ShowSuccessRecord& record);
  RouterOperations* m_router;  // not owned
  bool m_firstShowing = false;
};

// The firmware states PollForFirmwareUpdateStateChange reports, one bit each.
namespace FirmwareState {
inline constexpr uint32_t Idle = 1;
inline constexpr uint32_t UpdateReady = 2;
inline constexpr uint32_t Checking = 4;
inline constexpr uint32_t Downloading = 8;
inline constexpr uint32_t Installing = 16;
inline constexpr uint32_t Rebooting = 32;
inline constexpr uint32_t CheckFailed = 64;
inline constexpr uint32_t DownloadFailed = 128;
inline constexpr uint32_t InstallFailed = 256;
}  // namespace FirmwareState

class FinalizeSetupWorker {
 public:
  // router: the process's router operations when null.
  explicit FinalizeSetupWorker(SetupThread* thread, RouterOperations* router = nullptr);

  int32_t Execute();
  // 0 Internet reached, 1 not, negative on failure, cancel or Back.
  int32_t WaitForInternet(bool keepTrying);
  int32_t CheckForFirmwareUpdateAvailable(bool& available, uint32_t& state);
  int32_t PollForFirmwareUpdateAvailable(bool& available);
  int32_t PerformFirmwareUpdate();
  void CreateShortcut();
  void CreateDesktopSettings();

 private:
  SetupThread* m_thread;      // not owned
  RouterOperations* m_router;  // not owned
};

// ---- The desktop files
inline constexpr const char* kDesktopSettingsFileName = "Kestrun Lumen Wi-Fi.txt";
inline constexpr const char* kShortcutResourceName = "KestrunLumenWi-Fi.webloc";
inline constexpr const char* kShortcutFileName = "Kestrun Lumen Wi-Fi.webloc";
inline constexpr const char* kShortcutIconName = "vrel.icns";

struct DesktopSettings {
  Ryx::String title;
  Ryx::String ssidLabel;
  Ryx::String wirelessPasswordLabel;
  Ryx::String routerPasswordLabel;
  Ryx::String ssid;
  Ryx::String wirelessPassword;
  Ryx::String routerPassword;
  Ryx::String homeUrl;
};
// The summary's text: the title between two "=" lines of its length, an
// empty line, the three labels padded to the longest one plus 5 with their
// values, an empty line and the home address; LF line ends, none at the end.
Ryx::String DesktopSettingsText(const DesktopSettings& settings);
// Writes the text with a UTF-8 byte-order mark into a new file of mode 0600
// (an existing file is replaced); false when it cannot be written.
bool WriteDesktopSettingsFile(const Ryx::String& path, const Ryx::String& text);

// ---- The web service
// The setting "WebServiceHomeUrl".
Ryx::String GetWebServiceHomeUrl();
// The home address with the account page; the router password travels in
// the fragment, which the browser never sends.
Ryx::String CreateAccountUrl(const Ryx::String& home, const Ryx::String& routerPassword);
