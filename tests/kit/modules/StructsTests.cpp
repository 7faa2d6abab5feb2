// The generated Omra classes, their accessors and the list templates: bodies
// written from them and answers read through them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/modules/OmraStructs.h"
#include "tests/kit/modules/ModulesTestSupport.h"

namespace {

using modules_test::CountMembers;
using modules_test::ReadResponse;
using modules_test::RequestBody;

// Passed to RequestBody and ReadResponse together with a method number, so the same helpers serve
// requests and answers of several Omra services.
const VASK_CLIENT_Module* omra() { return VASK_Module_Tovel_omra(); }

TEST(OmraStructs, GoldenSetRadioSettingsBody) {
  using namespace Vask::Tovel_omra_wirelessap;
  RadioSettingsStruct settings;
  // Set out of schema order: the writer follows the schema.
  settings.SetSecurity(4);  // WPA2-Personal
  settings.SetSsid("Home \"Net\"");
  settings.SetChannel(6);
  settings.SetChannelWidth(0);  // Auto
  settings.SetMode(10);         // 802.11bgn
  settings.SetBroadcastSSID(true);
  settings.SetIsEnabled(true);
  WPAPersonalSettingsStruct wpa;
  wpa.SetPassphrase("secret pass");
  // Nested setters store a copy, as NestedSetterStoresACopyAndReturnsItsView shows, so the request
  // is built from the inside out: wpa is complete before it goes into settings, settings before
  // radio, radio before the list, and the list before the request.
  settings.SetWpaPersonalSettings(wpa);
  NewRadioSettingsStruct radio;
  radio.SetSettings(settings);
  radio.SetRadioID("RADIO_2.4GHz");
  Vask::StructArray<NewRadioSettingsStruct, 323> radios;
  radios.Append(radio);
  SetRadioSettingsStruct request;
  request.SetRadios(radios);

  // Starts at a value other than 0, so the check for success below cannot pass unless RequestBody
  // really writes the result.
  VASK_CLIENT_Result result = 99;
  std::string body = RequestBody(omra(), VASK_Tovel_omra_Method_SetRadioSettings, request, VASK_XML_SERIALIZE_JSON,
                                 &result);
  EXPECT_EQ(result, 0);
  // Without the compact flag each member gets its own line, with no indentation. Enum numbers come
  // out as their schema names (mode 10 as "802.11bgn", channelWidth 0 as "Auto"), while channel is
  // a plain number and stays 6. The quotes inside the SSID are escaped.
  EXPECT_EQ(body,
            "{\n"
            "\"radios\": [\n"
            "{\n"
            "\"radioID\": \"RADIO_2.4GHz\",\n"
            "\"settings\": {\n"
            "\"isEnabled\": true,\n"
            "\"mode\": \"802.11bgn\",\n"
            "\"ssid\": \"Home \\\"Net\\\"\",\n"
            "\"broadcastSSID\": true,\n"
            "\"channelWidth\": \"Auto\",\n"
            "\"channel\": 6,\n"
            "\"security\": \"WPA2-Personal\",\n"
            "\"wpaPersonalSettings\": {\n"
            "\"passphrase\": \"secret pass\"\n"
            "}\n"
            "}\n"
            "}\n"
            "]\n"
            "}");
}

TEST(OmraStructs, RequestsWithoutMembersAndMissingRequiredMembers) {
  Vask::Tovel_omra_core::GetDeviceInfoStruct empty;
  // A request with no members is the bare pair of braces, without a line break between them even
  // though the compact flag is not set.
  EXPECT_EQ(RequestBody(omra(), VASK_Tovel_omra_Method_GetDeviceInfo, empty, VASK_XML_SERIALIZE_JSON), "{}");
  // SetTimeSettings needs both members.
  Vask::Tovel_omra_locale::SetTimeSettingsStruct partial;
  partial.SetTimeZoneID("Europe/Zurich");
  VASK_CLIENT_Result result = 0;
  // Only the result matters here, so the returned text is ignored: with autoAdjustForDST absent
  // the call must report 1.
  RequestBody(omra(), VASK_Tovel_omra_Method_SetTimeSettings, partial, VASK_XML_SERIALIZE_JSON, &result);
  EXPECT_EQ(result, 1);
  // The value is false on purpose: a required member has to be present, not true, so this is
  // enough to turn the result from 1 into 0.
  partial.SetAutoAdjustForDST(false);
  EXPECT_EQ(RequestBody(omra(), VASK_Tovel_omra_Method_SetTimeSettings, partial,
                        VASK_XML_SERIALIZE_JSON | VASK_XML_SERIALIZE_COMPACT, &result),
            "{\"timeZoneID\":\"Europe/Zurich\",\"autoAdjustForDST\":false}");
  EXPECT_EQ(result, 0);
}

// The two radios complement each other. The first has wpaPersonalSettings and no wepSettings, the
// second the reverse, so reading both radios also reads one absent nested struct in each. The
// empty lists and empty key strings must pass validation as well.
const char kRadioInfoAnswer[] = R"({
  "result": "OK",
  "output": {
    "radios": [
      {
        "radioID": "RADIO_2.4GHz",
        "physicalRadioID": "wl0",
        "bssid": "00:11:22:33:44:55",
        "band": "2.4GHz",
        "supportedModes": ["802.11b", "802.11bgn"],
        "supportedChannels": [1, 6, 11],
        "supportedWideChannels": [],
        "supportedSecurityTypes": ["None", "WPA2-Personal"],
        "maxRADIUSSharedKeyLength": 64,
        "settings": {
          "isEnabled": true, "mode": "802.11bgn", "ssid": "Home", "broadcastSSID": true,
          "channelWidth": "Auto", "channel": 6, "security": "WPA2-Personal",
          "wpaPersonalSettings": {"passphrase": "secret"}
        }
      },
      {
        "radioID": "RADIO_5GHz",
        "physicalRadioID": "wl1",
        "bssid": "00:11:22:33:44:56",
        "band": "5GHz",
        "supportedModes": [],
        "supportedChannels": [36],
        "supportedWideChannels": [],
        "supportedSecurityTypes": [],
        "maxRADIUSSharedKeyLength": 64,
        "settings": {
          "isEnabled": false, "mode": "802.11a", "ssid": "Home-5", "broadcastSSID": false,
          "channelWidth": "Wide", "channel": 36, "security": "WEP",
          "wepSettings": {"encryption": "WEP-128", "key1": "k1", "key2": "", "key3": "", "key4": "", "txKey": 1}
        }
      }
    ]
  }
})";

TEST(OmraStructs, GetRadioInfoAnswerReadThroughTheIterators) {
  using namespace Vask::Tovel_omra_wirelessap;
  GetRadioInfoResponseStruct response;
  // ASSERT rather than EXPECT, because the reads below mean nothing if the answer was not
  // accepted.
  ASSERT_EQ(ReadResponse(omra(), VASK_Tovel_omra_Method_GetRadioInfo, kRadioInfoAnswer, response), 0);
  EXPECT_EQ(response.GetResult(), 0);
  EXPECT_FALSE(response.HasSideEffects());
  auto radios = response.GetOutput().GetRadios();
  struct Seen {
    std::string id, ssid;
    int security;
    std::string passphrase, key1;
  };
  std::vector<Seen> seen;
  // The loop header has no step: the body's *it++ reads the current item and moves on. The end is
  // written as a default-constructed iterator, which compares equal to a position past the last
  // item.
  for (auto it = radios.Begin(); it != decltype(radios)::StructArrayIter();) {
    RadioInfoStruct radio = *it++;
    RadioSettingsStruct s = radio.GetSettings();
    // Getters can be chained through a struct that is not there: the second radio has no
    // wpaPersonalSettings, and GetPassphrase then gives null instead of failing.
    const char* pass = s.GetWpaPersonalSettings().GetPassphrase();
    const char* key1 = s.GetWepSettings().GetKey1();
    // A std::string must not be built from a null pointer, so an absent passphrase or key is
    // recorded as "-". The id and SSID need no such guard because both radios in the answer carry
    // them.
    seen.push_back({radio.GetRadioID(), s.GetSsid(), s.GetSecurity(), pass ? pass : "-", key1 ? key1 : "-"});
  }
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].id, "RADIO_2.4GHz");
  EXPECT_EQ(seen[0].ssid, "Home");
  // The name "WPA2-Personal" reads back as 4, the same number that the request test above writes
  // out as that name.
  EXPECT_EQ(seen[0].security, 4);
  EXPECT_EQ(seen[0].passphrase, "secret");
  EXPECT_EQ(seen[0].key1, "-");
  EXPECT_EQ(seen[1].id, "RADIO_5GHz");
  EXPECT_EQ(seen[1].security, 1);
  EXPECT_EQ(seen[1].passphrase, "-");
  EXPECT_EQ(seen[1].key1, "k1");
  RadioInfoStruct first = *radios.Begin();
  // The text is parsed into octets, the last pair "55" becoming 0x55 in octets[5]. The blank flag
  // is what tells a real address from an empty one, so it is checked first.
  Vask::MACAddress bssid = first.GetBssid();
  EXPECT_FALSE(bssid.blank);
  EXPECT_EQ(bssid.octets[5], 0x55);
  // 0 is a real enum value here, "2.4GHz", which is why an absent or unknown enum has to read as
  // -1.
  EXPECT_EQ(first.GetBand(), 0);
}

TEST(OmraStructs, ErrorResultValidatesWithoutOutput) {
  using namespace Vask::Tovel_omra_wirelessap;
  // code is what ReadResponse returns, and result is what GetResult gives afterwards. They are
  // separate: an answer can be valid and still report a failed call.
  struct Case {
    const char* body;
    VASK_CLIENT_Result code;
    int result;
  };
  // An unknown result name is still a valid answer, with code 0, but reads as -1. In the fourth
  // row "OK" reads as -1 too, although it normally reads as 0: after a failed validation the
  // response does not show the result it was sent.
  const Case cases[] = {
      {R"({"result": "_ErrorNotReady", "error": "busy"})", 0, 5},
      {R"({"result": "Error"})", 0, 1},
      {R"({"result": "SomethingNew"})", 0, -1},
      {R"({"result": "OK"})", 2, -1},          // success needs the output
      {R"({"error": "no result"})", 2, -1},    // result is always required
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // A fresh response for each case, so nothing read for an earlier row can satisfy a later one.
    GetRadioInfoResponseStruct response;
    EXPECT_EQ(ReadResponse(omra(), VASK_Tovel_omra_Method_GetRadioInfo, c.body, response), c.code);
    EXPECT_EQ(response.GetResult(), c.result);
  }
  GetRadioInfoResponseStruct response;
  ReadResponse(omra(), VASK_Tovel_omra_Method_GetRadioInfo, cases[0].body, response);
  EXPECT_STREQ(response.GetError(), "busy");
  EXPECT_FALSE(response.HasOutput());
  using RadioIter = Vask::StructArray<RadioInfoStruct, 324>::StructArrayIter;
  // Output is absent here, yet the chain down to the list still works and gives an empty range:
  // Begin already equals the default iterator, so a loop over it would run zero times.
  EXPECT_TRUE(response.GetOutput().GetRadios().Begin() == RadioIter());
}

TEST(OmraStructs, GettersOfAnAbsentMemberGiveDefaults) {
  Vask::Tovel_omra_router::GetWANStatusResponseStruct response;
  // Nothing was read into the response, so this output has a null node. Each getter must then fall
  // back by type: null for strings, -1 for enums, false for flags, 0 for numbers, and blank or
  // zero for addresses and IDs.
  auto output = response.GetOutput();
  EXPECT_EQ(output.GetNode(), nullptr);
  EXPECT_EQ(output.GetWanStatus(), -1);
  EXPECT_EQ(output.GetDetectedWANType(), -1);
  EXPECT_FALSE(output.GetIsDetectingWANType());
  Vask::IPAddress ip = output.GetWanConnection().GetIpAddress();
  EXPECT_TRUE(ip.blank);
  EXPECT_EQ(ip.octets[0], 0);
  EXPECT_EQ(output.GetWanConnection().GetMtu(), 0);
  // A struct can also be built directly on a null node; it behaves like an absent member,
  // including for the unit nested inside it.
  Vask::Tovel_omra_devicelist::DeviceStruct device(nullptr);
  EXPECT_TRUE(device.GetDeviceID().IsZero());
  EXPECT_EQ(device.GetUnit().GetSerialNumber(), nullptr);
  EXPECT_FALSE(device.GetUnit().HasSerialNumber());
  EXPECT_EQ(response.GetResult(), -1);
  EXPECT_TRUE(response.GetSideEffects().Begin() == response.GetSideEffects().End());
}

TEST(OmraStructs, StringSetTwiceKeepsOneMember) {
  Vask::Tovel_omra_core::SetAdminPasswordStruct request;
  request.SetAdminPassword("first");
  request.SetAdminPassword("second");
  // The members are counted in the node itself, since a getter returns one value and would not
  // reveal a leftover duplicate.
  EXPECT_EQ(CountMembers(request.GetNode(), VASK_Tovel_omra_core_adminPassword), 1);
  EXPECT_STREQ(VASK_XML_Get_String(request.GetNode(), VASK_Tovel_omra_core_adminPassword), "second");
}

TEST(OmraStructs, AddressSettersKeepOneMemberOfTheElement) {
  using Vask::Tovel_omra_router::SetMACAddressCloneSettingsStruct;
  const int32_t element = VASK_Tovel_omra_router_macAddress;
  // Returns the type of the first member with this element, or -99 if there is none. The public
  // getter hides this difference, so the list is walked directly.
  auto typeOf = [&](const Vask::Struct& s) {
    for (const VASK_XML_Member* m = s.GetNode()->value.list.head; m; m = m->next)
      if (m->element == element) return m->type;
    return -99;
  };
  SetMACAddressCloneSettingsStruct request;
  request.SetIsMACAddressCloneEnabled(false);
  // A blank address and a real one are stored under the same element with different types. The
  // setter therefore has to replace by element alone; matching on type as well would leave two
  // members after a change. The calls go blank, blank, real, blank to cover a repeat and a change
  // in both directions.
  request.SetMacAddress(Vask::MACAddress());  // blank
  request.SetMacAddress(Vask::MACAddress());
  EXPECT_EQ(CountMembers(request.GetNode(), element), 1);
  EXPECT_EQ(typeOf(request), VASK_XML_TYPE_BLANK);
  request.SetMacAddress(Vask::MACAddress(0, 0x11, 0x22, 0x33, 0x44, 0x55));
  EXPECT_EQ(CountMembers(request.GetNode(), element), 1);
  EXPECT_EQ(typeOf(request), VASK_XML_TYPE_MACADDRESS);
  EXPECT_EQ(request.GetMacAddress().octets[5], 0x55);
  request.SetMacAddress(Vask::MACAddress());
  EXPECT_EQ(CountMembers(request.GetNode(), element), 1);
  EXPECT_EQ(typeOf(request), VASK_XML_TYPE_BLANK);
  // One member per element, so the request stays valid; the blank is written as "".
  VASK_CLIENT_Result result = 99;
  EXPECT_EQ(RequestBody(omra(), VASK_Tovel_omra_Method_SetMACAddressCloneSettings, request,
                        VASK_XML_SERIALIZE_JSON | VASK_XML_SERIALIZE_COMPACT, &result),
            "{\"isMACAddressCloneEnabled\":false,\"macAddress\":\"\"}");
  EXPECT_EQ(result, 0);

  Vask::Tovel_omra_router::SetLANSettingsStruct lan;
  lan.SetIpAddress(Vask::IPAddress(192, 168, 1, 1));
  // Here both addresses are real, so the type stays the same and only the value is replaced: the
  // first octet goes from 192 to 10.
  lan.SetIpAddress(Vask::IPAddress(10, 0, 0, 1));
  EXPECT_EQ(CountMembers(lan.GetNode(), VASK_Tovel_omra_router_ipAddress), 1);
  EXPECT_EQ(lan.GetIpAddress().octets[0], 10);
}

TEST(OmraStructs, NestedSetterStoresACopyAndReturnsItsView) {
  using namespace Vask::Tovel_omra_router;
  PPPoESettingsStruct pppoe;
  pppoe.SetUsername("user");
  SetWANSettingsStruct request;
  // The returned struct does not own its node; it points at the copy inside the request, so it
  // must not be used after the request is gone.
  PPPoESettingsStruct stored = request.SetPppoeSettings(pppoe);
  ASSERT_NE(stored.GetNode(), nullptr);
  EXPECT_FALSE(stored.IsOwning());
  pppoe.SetUsername("changed");
  stored.SetServiceName("isp");  // fills the stored copy further
  // Fetched anew from the request, to prove that the change made through stored reached the
  // request and that the later change to pppoe did not.
  PPPoESettingsStruct view(VASK_XML_Get_Struct(request.GetNode(), VASK_Tovel_omra_router_pppoeSettings));
  EXPECT_STREQ(VASK_XML_Get_String(view.GetNode(), VASK_Tovel_omra_router_username), "user");
  EXPECT_STREQ(view.GetServiceName(), "isp");
  EXPECT_EQ(pppoe.GetServiceName(), nullptr);
  // Setting it again replaces the member.
  request.SetPppoeSettings(pppoe);
  EXPECT_EQ(CountMembers(request.GetNode(), VASK_Tovel_omra_router_pppoeSettings), 1);
}

// The response object taking its own output (the setup engine keeps only that
// part): the output must outlive the assignment.
TEST(OmraStructs, ResponseAssignedItsOwnOutputKeepsIt) {
  using namespace Vask::Tovel_omra_core;
  GetDeviceInfoResponseStruct response;
  ASSERT_EQ(ReadResponse(omra(), VASK_Tovel_omra_Method_GetDeviceInfo,
                         R"({"result": "OK", "output": {"manufacturer": "Tovel", "modelNumber": "Z9",
    "hardwareVersion": "1", "description": "router", "serialNumber": "SN1", "firmwareVersion": "2.0",
    "firmwareDate": "2012-06-01T12:00:00Z", "services": []}})",
                         response),
            0);
  // The assignment goes through the base type because the response and its output are different
  // generated classes.
  Vask::Struct& kept = response;
  // The right side is part of the tree the left side holds. If that tree were let go before the
  // output was taken over, there would be nothing left to read.
  kept = response.GetOutput();
  // The response's node is now the output itself, so it is wrapped as an output struct;
  // response.GetOutput() would look one level too deep.
  GetDeviceInfoOutputStruct output(response.GetNode());
  EXPECT_STREQ(output.GetSerialNumber(), "SN1");
  EXPECT_STREQ(output.GetDescription(), "router");
}

// A sideEffects list built by hand: items, and members of other elements between them.
struct SideEffectsFixture : ::testing::Test {
  Vask::Tovel_omra_core::SetAdminPasswordResponseStruct response;
  VASK_XML_Struct* list = nullptr;
  // The list becomes part of the response's tree, so list is only a borrowed pointer into it.
  // Items added through list are what response.GetSideEffects() walks.
  void SetUp() override { list = VASK_XML_Append_Struct(response.GetNode(), VASK_Tovel_omra_core_sideEffects); }
};

TEST_F(SideEffectsFixture, StringItemsInOrderSkippingOtherElements) {
  // A foreign member comes first and another sits between the items, so both Begin and the
  // increment have to skip: the four members yield two strings.
  VASK_XML_Append_String(list, VASK_Tovel_omra_core_error, "not an item");
  VASK_XML_Append_String(list, VASK_Tovel_omra_core_string, "DeviceRestart");
  VASK_XML_Append_Int(list, VASK_Tovel_omra_core_result, 3);
  VASK_XML_Append_String(list, VASK_Tovel_omra_core_string, "WiredInterruption");
  EXPECT_TRUE(response.HasSideEffects());
  std::vector<std::string> texts;
  auto effects = response.GetSideEffects();
  for (auto it = effects.Begin(); it != effects.End();) texts.push_back(*it++);
  EXPECT_EQ(texts, (std::vector<std::string>{"DeviceRestart", "WiredInterruption"}));
}

TEST_F(SideEffectsFixture, PostfixIncrementReturnsThePositionBeforeTheStep) {
  VASK_XML_Append_String(list, VASK_Tovel_omra_core_string, "a");
  VASK_XML_Append_String(list, VASK_Tovel_omra_core_string, "b");
  auto it = response.GetSideEffects().Begin();
  auto before = it++;
  EXPECT_STREQ(*before, "a");
  EXPECT_STREQ(*it, "b");
  EXPECT_TRUE(before != it);
  // From "b", the last item, this step reaches the end.
  it++;
  EXPECT_TRUE(it == Vask::StringArray<36>::StringArrayIter());
  it++;  // stays at the end
  EXPECT_TRUE(it == Vask::StringArray<36>::StringArrayIter());
}

TEST_F(SideEffectsFixture, ItemsOfTheWrongTypeReadAsNull) {
  // The element is right but the type is not: a struct where a string is expected must give null,
  // not some misread text.
  VASK_XML_Append_Struct(list, VASK_Tovel_omra_core_string);
  EXPECT_EQ(*response.GetSideEffects().Begin(), nullptr);
  // The reverse case on the same node: the list is cleared and given a string, and reading that
  // item as a struct must yield one with a null node.
  Vask::StructArray<Vask::Tovel_omra_devicelist::PropertyStruct, 36> asStructs(list);
  VASK_XML_Struct_Clear(list);
  VASK_XML_Append_String(list, VASK_Tovel_omra_core_string, "text");
  EXPECT_EQ((*asStructs.Begin()).GetNode(), nullptr);
}

TEST(OmraArrays, AppendedItemsAreIndependentCopies) {
  using namespace Vask::Tovel_omra_devicelist;
  Vask::StructArray<PropertyStruct, 46> list;
  PropertyStruct item;
  item.SetName("colour");
  item.SetValue("red");
  // Append stores a copy and returns a struct that refers to it. Renaming first therefore changes
  // the list to "shade=red", while turning item blue afterwards touches neither entry, and the
  // second stays "colour=red".
  PropertyStruct first = list.Append(item);
  list.Append(item);
  item.SetValue("blue");
  first.SetName("shade");
  std::vector<std::string> seen;
  for (auto it = list.Begin(); it != list.End();) {
    PropertyStruct p = *it++;
    seen.push_back(std::string(VASK_XML_Get_String(p.GetNode(), VASK_Tovel_omra_devicelist_name)) + "=" +
                   VASK_XML_Get_String(p.GetNode(), VASK_Tovel_omra_devicelist_value));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"shade=red", "colour=red"}));

  SetDevicePropertiesStruct request;
  // A default UUID is written out as zeros, unlike a blank MAC address, which is written as an
  // empty string.
  request.SetDeviceID(Vask::UUID());
  request.SetPropertiesToModify(list);
  EXPECT_EQ(RequestBody(omra(), VASK_Tovel_omra_Method_SetDeviceProperties, request,
                        VASK_XML_SERIALIZE_JSON | VASK_XML_SERIALIZE_COMPACT),
            "{\"deviceID\":\"00000000-0000-0000-0000-000000000000\",\"propertiesToModify\":"
            "[{\"name\":\"shade\",\"value\":\"red\"},{\"name\":\"colour\",\"value\":\"red\"}]}");
  // A view of nothing appends nothing.
  Vask::StructArray<PropertyStruct, 46> none(nullptr);
  EXPECT_EQ(none.Append(item).GetNode(), nullptr);
}

}  // namespace
