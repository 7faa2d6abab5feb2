// The router's own reading of the Omra catalogue, and its schema checks:
// the figures the data file states, and the forms a value may and may not have.
#include "sim/router/Catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sim::router {
namespace {

// These totals must move together with the data file: a method added there changes the 59 and,
// depending on its flags, the counts below as well.
TEST(RouterCatalogue, HoldsTheFiguresOfTheDataFile) {
  const Catalogue& catalogue = Catalogue::Omra();
  EXPECT_EQ(catalogue.Methods().size(), 59u);
  EXPECT_EQ(catalogue.Modules().size(), 10u);
  size_t services = 0;
  for (const CatalogueModule& module : catalogue.Modules()) services += module.services.size();
  EXPECT_EQ(services, 13u);
  // std::count_if returns a signed count, which is why the expected numbers below are plain ints
  // while the container sizes above are compared with unsigned literals.
  const auto count = [&](auto predicate) {
    return std::count_if(catalogue.Methods().begin(), catalogue.Methods().end(), predicate);
  };
  EXPECT_EQ(count([](const CatalogueMethod& m) { return m.calledByEngine; }), 27);
  // With 24 methods open to calls without credentials, the other 35 of the 59 need them.
  EXPECT_EQ(count([](const CatalogueMethod& m) { return !m.NeedsCredentials(); }), 24);
  EXPECT_EQ(count([](const CatalogueMethod& m) { return m.disallowedAction; }), 7);
  // A method's row equals its position in the list, so a row number can be used as an index into
  // Methods().
  for (size_t row = 0; row < catalogue.Methods().size(); ++row) EXPECT_EQ(catalogue.Methods()[row].row, int(row));
}

TEST(RouterCatalogue, MethodsKnowTheirModuleCredentialsAndResults) {
  const Catalogue& catalogue = Catalogue::Omra();
  const CatalogueMethod* check = catalogue.Find("CheckAdminPassword");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->module, "core");
  EXPECT_TRUE(check->NeedsCredentials());
  EXPECT_FALSE(check->hasOutput);
  const CatalogueMethod* radios = catalogue.Find("GetRadioInfo");
  ASSERT_TRUE(radios);
  EXPECT_EQ(radios->module, "wirelessap");
  EXPECT_TRUE(radios->NeedsCredentials());
  EXPECT_FALSE(catalogue.Find("GetDeviceInfo")->NeedsCredentials());
  EXPECT_EQ(catalogue.Find("GetRemoteSetting")->module, "ui");

  const CatalogueMethod* reset = catalogue.Find("FactoryReset");
  // The comparison covers order as well as content: the plain results come first, then those that
  // start with an underscore.
  EXPECT_EQ(reset->Results(),
            (std::vector<std::string>{"OK", "Error", "ErrorDeviceBusy", "ErrorDisallowedRemoteCall",
                                      "_ErrorAbortedAction", "_ErrorDisallowedAction", "_ErrorInvalidInput",
                                      "_ErrorInvalidOutput", "_ErrorNotReady", "_ErrorSessionVerification",
                                      "_ErrorUnauthorized", "_ErrorUnexpected", "_ErrorUnknownAction",
                                      "_ErrorUnknownSession"}));
  // HasResult answers for one method at a time, so an error name that does not belong to this
  // method is refused even though it looks like a proper result.
  EXPECT_TRUE(catalogue.Find("SetAdminPassword")->HasResult("ErrorInvalidAdminPassword"));
  EXPECT_FALSE(catalogue.Find("SetAdminPassword")->HasResult("ErrorInvalidSSID"));
  EXPECT_EQ(catalogue.Find("NoSuchMethod"), nullptr);
  // Enumerations are looked up by a negative code, and the position of a name is its value.
  // WPA-Mixed-Personal is at position 6 here, the number the kit's end-to-end test passes to
  // SetSecurity to get that name in the router's state.
  EXPECT_EQ(*catalogue.Enum(-79),
            (std::vector<std::string>{"None", "WEP", "WPA-Personal", "WPA-Enterprise", "WPA2-Personal",
                                      "WPA2-Enterprise", "WPA-Mixed-Personal", "WPA-Mixed-Enterprise"}));
  EXPECT_EQ(catalogue.Enum(-57)->at(2), "6rd Tunnel");
}

TEST(RouterCatalogue, SchemasNestAsTheDataFileIndents) {
  const CatalogueMethod* info = Catalogue::Omra().Find("GetDeviceInfo");
  std::vector<std::string> names;
  // Just the direct children are collected, so whatever is nested deeper would not show up among
  // these names.
  for (const SchemaMember& member : info->output.children) names.push_back(member.name);
  EXPECT_EQ(names, (std::vector<std::string>{"manufacturer", "modelNumber", "hardwareVersion", "description",
                                             "serialNumber", "firmwareVersion", "firmwareDate", "services"}));
  EXPECT_TRUE(info->output.Child("services")->IsArray());
  const SchemaMember* radios = Catalogue::Omra().Find("SetRadioSettings")->input.Child("radios");
  ASSERT_TRUE(radios && radios->IsArray());
  // An array's schema keeps the description of its element as its first child, and that child is
  // the one marked as repeated. To reach a member of an entry, code has to go through children[0]
  // first.
  const SchemaMember& entry = radios->children[0];
  EXPECT_TRUE(entry.repeated);
  const SchemaMember* wep = entry.Child("settings")->Child("wepSettings");
  ASSERT_TRUE(wep);
  EXPECT_TRUE(wep->optional);
  EXPECT_EQ(wep->Child("txKey")->type, "Int");
  // The member refers to its enumeration by code; -79 is the list of security names checked in the
  // test above.
  EXPECT_EQ(entry.Child("settings")->Child("security")->enumCode, -79);
}

// Each case: a body for SetRadioSettings and what the check says ("" : fits).
struct BodyCase {
  const char* body;
  const char* problem;
};

// A problem text starts with the path to the offending place, built from the method name, member
// names after dots and array positions in brackets, and ends with the value found, written as
// JSON. The texts are compared exactly, so rewording one in the catalogue means changing it here.
TEST(RouterCatalogue, RequestChecksFindEveryKindOfMisfit) {
  const Catalogue& catalogue = Catalogue::Omra();
  const CatalogueMethod& method = *catalogue.Find("SetRadioSettings");
  // The fragment has no surrounding braces and leaves out "security", so that each body built from
  // it can close the object with a security value of its own.
  const std::string settings =
      R"("isEnabled": true, "mode": "802.11bgn", "ssid": "Net", "broadcastSSID": true, "channelWidth": "Auto", "channel": 0)";
  const std::string good = R"({"radios": [{"radioID": "R", "settings": {)" + settings + R"(, "security": "None"}}]})";
  // An empty array fits, since no entry is there to be checked, whereas an empty object in its
  // place is a wrong type. A missing member, a wrong type, an extra member and a fault inside an
  // entry each have their own wording.
  const BodyCase cases[] = {
      {R"({"radios": []})", ""},
      {"{}", "SetRadioSettings: missing member \"radios\""},
      {R"({"radios": {}})", "SetRadioSettings.radios: not an array ({})"},
      {R"({"radios": [], "extra": 1})", "SetRadioSettings: unexpected member \"extra\""},
      {R"({"radios": [{"radioID": 7, "settings": {}}]})", "SetRadioSettings.radios[0].radioID: not a string (7)"},
  };
  EXPECT_EQ(catalogue.CheckRequest(method, Json::parse(good)), "");
  for (const BodyCase& c : cases) EXPECT_EQ(catalogue.CheckRequest(method, Json::parse(c.body)), c.problem) << c.body;
  // "Open" has the right JSON type, a string, but is not in enumeration -79. The value is printed
  // as JSON, which is why the expected text has quotation marks around it.
  const std::string bad = R"({"radios": [{"radioID": "R", "settings": {)" + settings + R"(, "security": "Open"}}]})";
  EXPECT_EQ(catalogue.CheckRequest(method, Json::parse(bad)),
            "SetRadioSettings.radios[0].settings.security: not a value of the enum (\"Open\")");
  const std::string fraction =
      R"({"radios": [{"radioID": "R", "settings": {"isEnabled": true, "mode": "802.11bgn", "ssid": "Net",
          "broadcastSSID": 1, "channelWidth": "Auto", "channel": 0.5, "security": "None"}}]})";
  // The check returns one problem, not a list: the number given for broadcastSSID is named, and
  // the fractional channel further on gets no mention.
  EXPECT_EQ(catalogue.CheckRequest(method, Json::parse(fraction)),
            "SetRadioSettings.radios[0].settings.broadcastSSID: not a boolean (1)");
}

TEST(RouterCatalogue, ValueFormsOfTheProtocolTypes) {
  const Catalogue& catalogue = Catalogue::Omra();
  const CatalogueMethod& lan = *catalogue.Find("SetMACAddressCloneSettings");
  // The lambda takes a Json value rather than a string so that null can be tried too. It returns
  // the problem text, with an empty text meaning that the address was accepted.
  const auto mac = [&](const Json& value) {
    return catalogue.CheckRequest(lan, Json{{"isMACAddressCloneEnabled", true}, {"macAddress", value}});
  };
  EXPECT_EQ(mac("02:16:cb:00:00:01"), "");
  // Hex digits may be upper or lower case. The next two lines show that an empty string and null
  // are accepted as well, so code that reads a checked address must still be ready for one that is
  // blank.
  EXPECT_EQ(mac("0A:1B:2C:3D:4E:5F"), "");
  EXPECT_EQ(mac(""), "");
  EXPECT_EQ(mac(nullptr), "");
  // Five groups are too few, and hyphens do not replace colons.
  EXPECT_NE(mac("02:16:cb:00:00"), "");
  EXPECT_NE(mac("02-16-cb-00-00-01"), "");
  const CatalogueMethod& device = *catalogue.Find("SetDeviceProperties");
  // The hyphens of a UUID are required: the same 32 hex digits without them are refused below. The
  // body has no other member, so deviceID alone is enough for this request to fit.
  EXPECT_EQ(catalogue.CheckRequest(device, Json{{"deviceID", "7a1d5c3e-2b4f-4e6a-9c8d-1f2e3d4c5b6a"}}), "");
  EXPECT_NE(catalogue.CheckRequest(device, Json{{"deviceID", "7a1d5c3e2b4f4e6a9c8d1f2e3d4c5b6a"}}), "");
  const CatalogueMethod& window = *catalogue.Find("SetFirmwareUpdateSettings");
  // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit integer can hold, so the
  // value is refused for its size although it is a whole number.
  EXPECT_NE(catalogue.CheckRequest(window, Json{{"updatePolicy", "Manual"},
                                                {"autoUpdateWindow", {{"startMinute", 4294967296LL}, {"durationMinutes", 1}}}}),
            "");
  const CatalogueMethod& wan = *catalogue.Find("GetFirmwareUpdateStatus");
  // The time is a member of an output, so it has to be tested through CheckResponse, wrapped in an
  // answer whose result is OK.
  const auto status = [&](const char* time) {
    return catalogue.CheckResponse(wan, Json{{"result", "OK"}, {"output", {{"lastSuccessfulCheckTime", time}}}});
  };
  EXPECT_EQ(status("2012-06-01T12:00:00Z"), "");
  // Fractions of a second and a numeric offset are both allowed, but a space in place of the
  // letter T is not, as the next line shows.
  EXPECT_EQ(status("2012-06-01T14:00:00.250+02:00"), "");
  EXPECT_NE(status("2012-06-01 12:00:00"), "");
}

// The result decides about the output: OK requires it from a method that has one, and an error
// forbids it. The path in a problem text starts with the method name followed by "Response", which
// tells it apart from a problem in a request.
TEST(RouterCatalogue, AnswerChecksFollowTheResultRule) {
  const Catalogue& catalogue = Catalogue::Omra();
  const CatalogueMethod& method = *catalogue.Find("IsAdminPasswordDefault");
  const auto check = [&](const char* body) { return catalogue.CheckResponse(method, Json::parse(body)); };
  EXPECT_EQ(check(R"({"result": "OK", "output": {"isAdminPasswordDefault": true}})"), "");
  EXPECT_EQ(check(R"({"result": "OK"})"), "IsAdminPasswordDefaultResponse: missing member \"output\"");
  EXPECT_EQ(check(R"({"result": "_ErrorNotReady"})"), "");
  EXPECT_EQ(check(R"({"result": "_ErrorNotReady", "output": {"isAdminPasswordDefault": true}})"),
            "IsAdminPasswordDefaultResponse: output on an answer without one");
  // The name is well formed, but it is not among the results of this method, so the answer is
  // refused.
  EXPECT_EQ(check(R"({"result": "ErrorInvalidSSID"})"),
            "IsAdminPasswordDefaultResponse: \"ErrorInvalidSSID\" is no result of the method");
  // An error text and a list of side effects may accompany a result without being declared in the
  // method's schema; another undeclared member, such as "more" below, is refused.
  EXPECT_EQ(check(R"({"result": "Error", "error": "x", "sideEffects": ["DHCPRestart"]})"), "");
  EXPECT_EQ(check(R"({"result": "OK", "output": {"isAdminPasswordDefault": true}, "more": 1})"),
            "IsAdminPasswordDefaultResponse: unexpected member \"more\"");
  EXPECT_EQ(check(R"({"result": "OK", "output": {}})"),
            "IsAdminPasswordDefaultResponse.output: missing member \"isAdminPasswordDefault\"");
}

// Parse returns false and puts the reason into the error text, with lines counted from 1.
TEST(RouterCatalogue, ATextThatDoesNotReadIsRefusedWithItsLine) {
  Catalogue catalogue;
  std::string error;
  EXPECT_FALSE(Catalogue::Parse("[methods]\n    - stray: Int\n", catalogue, error));
  EXPECT_EQ(error, "line 2: a member outside a method");
  // The unknown type stands on the sixth line: section, module row, section, method row, input
  // heading, member. The error variable still holds the first message at this point, and the exact
  // comparison below shows that it is replaced, not extended.
  EXPECT_FALSE(Catalogue::Parse("[modules]\n| 0 | core | /omra/core/ | 32 | 0-0 | - |\n[methods]\n"
                                "- Row 0 A: flags 0x0D\n  - Input:\n    - x: Float\n",
                                catalogue, error));
  EXPECT_EQ(error, "line 6: unknown type \"Float\"");
}

}  // namespace
}  // namespace sim::router
