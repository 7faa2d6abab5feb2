#pragma once
// Every name the program relies on in the bundle's resources: files, element
// ids, string keys and the bindings the markup reads. The resources are
// checked against these lists, so a page or a language cannot lose one.

namespace WizardResources {

// ---- Files

inline constexpr const char* FrameFile = "QuenDialogFrame.wex";
inline constexpr const char* ContentFile = "Setup.wex";
inline constexpr const char* StringTableFile = "Strings.wxs";
inline constexpr const char* ModelFile = "model.txt";
// Read in this order: the later file wins where both define an Id.
inline constexpr const char* StyleFiles[] = {"Setup.prc", "QuenBase.prc"};

inline constexpr const char* SetupBackPromptFile = "SetupBackPrompt.wex";
inline constexpr const char* SetupCancelPromptFile = "SetupCancelPrompt.wex";
inline constexpr const char* SendErrorLogsPromptFile = "SendErrorLogsPrompt.wex";
inline constexpr const char* ErrorDetailsFile = "ErrorDetails.wex";
inline constexpr const char* ViewEulaFile = "ViewEula.wex";
inline constexpr const char* CustomerSupportFile = "CustomerSupport.wex";
inline constexpr const char* SheetFiles[] = {SetupBackPromptFile,   SetupCancelPromptFile,
                                                          SendErrorLogsPromptFile, ErrorDetailsFile,
                                                          ViewEulaFile,          CustomerSupportFile};

// The sheet background (the second name is the same picture).
inline constexpr const char* PopupBackgroundImage = "popup.background.png";
inline constexpr const char* PopupBackgroundImageAlias = "popup_mac.png";

// Picture strips and the number of equal slices each holds.
struct ImageStrip {
  const char* name;
  int slices;
};
inline constexpr ImageStrip ImageStrips[] = {{"button.png", 5},
                                                           {"checkbox.png", 8},
                                                           {"radiobutton.png", 8},
                                                           {"hyperlink.icon.png", 4},
                                                           {"progressbar.png", 2}};

// Documents per language, beside the bundle.
inline constexpr const char* FaqDocument = "FAQ.html";
inline constexpr const char* WirelessSoftwareDocument = "Disable3rdPartyWireless.pdf";
inline constexpr const char* LicenseAgreementDocument = "eula.rtf";
inline constexpr const char* AdditionalLicenseDocument = "license.notice.html";

// The word lists of each language.
inline constexpr const char* WordLists[] = {"ssid.first.words.dict", "ssid.second.words.dict",
                                                         "guest.password.first.words.dict",
                                                         "guest.password.second.words.dict"};

// ---- Frame and content

inline constexpr const char* MainLayer = "MainLayer";
inline constexpr const char* DialogContent = "DialogContent";
inline constexpr const char* DialogButtons = "DialogButtons";
inline constexpr const char* PopupLayer = "PopupLayer";
inline constexpr const char* PopupContainer = "PopupContainer";
inline constexpr const char* FrameIds[] = {MainLayer, DialogContent, DialogButtons, PopupLayer,
                                                        PopupContainer};

inline constexpr const char* BackButton = "BackButton";
inline constexpr const char* NextButton = "NextButton";
inline constexpr const char* CancelButton = "CancelButton";
inline constexpr const char* WizardButtons[] = {BackButton, NextButton, CancelButton};

// ---- Ids inside the pages

// A link whose Id is this prefix, one separator and a topic opens the FAQ at
// the topic's anchor.
inline constexpr const char* FaqLinkPrefix = "LaunchHotspotFAQ";

struct PageIds {
  const char* page;  // the pane, or nullptr for "any page"
  const char* id;
};
inline constexpr PageIds PageElementIds[] = {
    {"EulaPage", "AcceptedEula"},
    {"EulaPage", "LocaleList"},
    {"EulaPage", "ViewEula"},
    {"EulaPage", "AdditionalLicenseInfo"},
    {"ErrorPage", "ShowErrorDetails"},
    {"ErrorPage", "ShowCustomerSupport"},
    {"ErrorPage", "VisitSupportSite"},
    {"UnsupportedOperatingSystemPage", "VisitOSSupportSite"},
    {"UnsupportedOperatingSystemPage", "LaunchOSUpdate"},
    {"WiringInstructionsPage", "WanCableDetails"},
    {"WrongSsidOrPasswordPage", "WrongSsidOrPasswordSsid"},
    {"WrongSsidOrPasswordPage", "WrongSsidOrPasswordWirelessPassword"},
    {"WrongSsidOrPasswordPage", "WrongSsidInputValidation"},
    {"WrongSsidOrPasswordPage", "WrongPasswordInputValidation"},
    {"NoHotspotSsidsFoundPage", "AvailableHotspots"},
    {"NoHotspotSsidsFoundPage", "NoHotspotSsidsFoundAlreadyConfigured"},
    {"NoSsidsFoundPage", "LaunchDisableWireless"},
    {"WrongRouterPasswordPage", "WrongRouterPasswordPassword"},
    {"WrongRouterPasswordPage", "WrongRouterPasswordInputValidation"},
    {"WanCableInstructionsPage", "SkipWanConnection"},
    {"PppoeCredentialsPage", "SkipPppoeCredentials"},
    {"PppoeCredentialsPage", "PppoeUsername"},
    {"PppoeCredentialsPage", "PppoePassword"},
    {"PppoeCredentialsPage", "PppoeUsernameInputValidation"},
    {"PppoeCredentialsPage", "PppoePasswordInputValidation"},
    {"ConfigureLanPage", "ConfigureLanSsid"},
    {"ConfigureLanPage", "ConfigureLanWirelessPassword"},
    {"ConfigureLanPage", "ConfigureLanRouterPassword"},
    {"ConfigureLanPage", "ConfigureLanSsidInputValidation"},
    {"ConfigureLanPage", "ConfigureLanWirelessPasswordInputValidation"},
    {"ConfigureLanPage", "ConfigureLanRouterPasswordInputValidation"},
    {"SuccessPage", "SuccessEnableAutomaticUpdates"},
    {"CreateAccountPage", "DeclinedAccountCreation"},
    {"ConnectingPage", "SetupProgress"},
    {"DownloadingUpdatePage", "UpdateProgress"},
    {"NoUsableAdaptersFoundPage", "ShowCustomerSupport"},
    {"SuccessPage", "SuccessSummary"},
};

// The fields the engine focuses and judges: they must be of kind Edit.
inline constexpr const char* ValidatedFields[] = {
    "WrongSsidOrPasswordSsid", "WrongSsidOrPasswordWirelessPassword", "WrongRouterPasswordPassword",
    "PppoeUsername",           "PppoePassword",                       "ConfigureLanSsid",
    "ConfigureLanWirelessPassword", "ConfigureLanRouterPassword"};

// Links the host must see: they carry no web Target.
inline constexpr const char* HostLinks[] = {"ShowCustomerSupport", "VisitSupportSite", "ShowErrorDetails",
                                                         "VisitOSSupportSite",  "LaunchOSUpdate",   "ViewEula",
                                                         "AdditionalLicenseInfo", "WanCableDetails"};

// ---- Sheets

inline constexpr const char* SheetOk = "Ok";
inline constexpr const char* SheetCancel = "Cancel";
inline constexpr const char* ReportDetails = "ReportDetails";
inline constexpr const char* CopyDetails = "CopyDetails";
inline constexpr const char* DetailsGrid = "DetailsGrid";

struct SheetIds {
  const char* sheet;
  const char* id;
};
inline constexpr SheetIds SheetElementIds[] = {
    {SetupBackPromptFile, SheetOk},
    {SetupBackPromptFile, SheetCancel},
    {SetupCancelPromptFile, SheetOk},
    {SetupCancelPromptFile, SheetCancel},
    {SendErrorLogsPromptFile, SheetOk},
    {SendErrorLogsPromptFile, SheetCancel},
    {SendErrorLogsPromptFile, ReportDetails},
    {ErrorDetailsFile, SheetCancel},
    {ErrorDetailsFile, CopyDetails},
    {ErrorDetailsFile, DetailsGrid},
    {ViewEulaFile, SheetOk},
    {ViewEulaFile, SheetCancel},
    {CustomerSupportFile, SheetCancel},
};
// Controls that open a sheet: never inside one.
inline constexpr const char* SheetOpeners[] = {"ViewEula", "ShowCustomerSupport", "ShowErrorDetails"};

// The bindings the details grid shows, one row each.
inline constexpr const char* ErrorDetailsBindings[] = {
    "ErrorCode",         "ErrorDescription", "FirmwareVersion", "ModelDescription", "SerialNumber",
    "ComputerIpAddress", "LanIpAddress",     "WanIpAddress",    "WanType"};

// ---- String keys (besides "IDS_" and each error's name)

inline constexpr const char* StringKeys[] = {
    "IDS_CANCEL",
    "IDS_CLOSE",
    "IDS_NEXT",
    "IDS_LAUNCHTOVELCONNECT",
    "IDS_CONTINUE",
    "IDS_OK",
    "IDS_PROGRESS_SCANNING",
    "IDS_PROGRESS_CONNECTING",
    "IDS_PROGRESS_VALIDATING",
    "IDS_PROGRESS_CONFIGURINGINTERNET",
    "IDS_PROGRESS_CONFIGURINGNETWORK",
    "IDS_PROGRESS_FINISHING",
    "IDS_PROGRESS_DOWNLOADINGUPDATE",
    "IDS_PROGRESS_INSTALLINGUPDATE",
    "IDS_SUCCESS_ROUTER_SETTINGS_TITLE",
    "IDS_SUCCESS_SSID_TITLE",
    "IDS_SUCCESS_WIRELESS_PASSWORD_TITLE",
    "IDS_SUCCESS_WIRELESS_PASSWORD_NONE",
    "IDS_SUCCESS_ROUTER_PASSWORD_TITLE",
    "IDS_GUEST_NETWORK_SSID_SUFFIX",
    "IDS_PROMPT_SEND_ERROR_LOGS_DETAILS_TITLE",
    "IDS_PROMPT_SEND_ERROR_LOGS_DETAILS",
    "IDS_MACMENU_ABOUT",
    "IDS_MACMENU_HIDEAPP",
    "IDS_MACMENU_HIDEOTHERS",
    "IDS_MACMENU_SHOWALL",
    "IDS_MACMENU_QUITAPP",
    "IDS_MACMENU_CUT",
    "IDS_MACMENU_COPY",
    "IDS_MACMENU_PASTE",
    "IDS_MACMENU_DELETE",
    "IDS_MACMENU_SELECTALL",
    "IDS_MACMENU_SPECIALCHARACTERS",
    // The general codes that reach the error text.
    "IDS_80004005",
    "IDS_80004004",
    "IDS_8000FFFF",
};
// The guest network's suffix eats into the 32-unit name: kept this short.
inline constexpr int GuestSuffixMaxLength = 8;

// ---- Bindings the content root and buttons read

inline constexpr const char* AllowUserToClose = "AllowUserToClose";
inline constexpr const char* LayoutDirection = "LayoutDirection";
inline constexpr const char* Title = "Title";

}  // namespace WizardResources
