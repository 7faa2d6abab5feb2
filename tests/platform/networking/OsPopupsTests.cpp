// The Wi-Fi join-prompt settings: their text form and checks, the read rule
// over several Wi-Fi interfaces, the apply to each of them, and SetOsPopups
// with its roll-back, on a simulated host whose commits can be made to fail.

#include "platform/networking/OsPopups.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "port/cf/CFNumber.h"
#include "sim/world/PlistValues.h"
#include "tests/platform/networking/NetworkingTestSupport.h"

namespace Ryx::OsPopups {
namespace {

using Strings = std::vector<std::string>;

// Builds the list as given, without checking keys, values or repeats. The roll-back tests need
// this, as they use the same key more than once and FromString would turn that into an empty list.
Array<PopupKVP> List(std::initializer_list<std::pair<const char*, const char*>> entries) {
  Array<PopupKVP> list;
  for (const auto& [key, value] : entries) list.Append({String(key), String(value)});
  return list;
}

// ---- Text form and checks

struct TextCase {
  const char* text;
  const char* read;  // ToString of FromString; "" for the empty list
};

// Parsing is all or nothing: one bad part empties the whole result, as in "AJMF=Prompt;Other",
// where the valid first entry is lost too. A caller can therefore take an empty list as the sign
// of failure.
TEST(OsPopupsText, FromStringTakesOnlyWholeValidLists) {
  const TextCase cases[] = {
      {"AJMF=Prompt", "AJMF=Prompt"},
      {"AJMF=DoNothing", "AJMF=DoNothing"},
      {"AJMF=Prompt;Other=1", "AJMF=Prompt;Other=1"},  // an unknown key is valid
      {"AJMF=Prompt;AJMF=DoNothing", ""},              // a key twice
      {"AJMF=", ""},
      {"=Prompt", ""},
      {"AJMF=Maybe", ""},
      {"AJMF=prompt", ""},  // case counts
      {"AJMF", ""},
      {"AJMF=Prompt=Automatic", ""},
      {"AJMF=Prompt;", ""},  // an empty last part
      {"AJMF=Prompt;Other", ""},
      {"", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(test::Utf8(ToString(FromString(c.text))), c.read);
  }
  EXPECT_EQ(FromString("AJMF=Prompt").Size(), 1);
}

TEST(OsPopupsText, ToStringJoinsTheEntriesInOrder) {
  EXPECT_EQ(test::Utf8(ToString(List({{"a", "1"}, {"b", "2"}}))), "a=1;b=2");
  EXPECT_EQ(test::Utf8(ToString(List({{"AJMF", "Prompt"}}))), "AJMF=Prompt");
  EXPECT_EQ(test::Utf8(ToString(Array<PopupKVP>())), "");
}

TEST(OsPopupsText, EqualsIgnoresTheOrderButNotTheValues) {
  EXPECT_TRUE(Equals(List({{"a", "1"}, {"b", "2"}}), List({{"b", "2"}, {"a", "1"}})));
  EXPECT_TRUE(Equals(Array<PopupKVP>(), Array<PopupKVP>()));
  EXPECT_FALSE(Equals(List({{"a", "1"}}), List({{"a", "2"}})));
  EXPECT_FALSE(Equals(List({{"a", "1"}}), List({{"b", "1"}})));
  // The first list is wholly contained in the second, so looking up its entries is not enough; the
  // sizes have to agree as well.
  EXPECT_FALSE(Equals(List({{"a", "1"}}), List({{"a", "1"}, {"b", "2"}})));
}

TEST(OsPopupsText, JoinModesAreTheFiveExactly) {
  for (const char* mode : {"Prompt", "DoNothing", "Automatic", "JoinOpen", "KeepLooking"})
    EXPECT_TRUE(IsValidJoinMode(mode)) << mode;
  // Nothing is trimmed or folded: a space at either end or another case makes a mode invalid.
  for (const char* mode : {"", "prompt", "PROMPT", " Prompt", "Prompt ", "Maybe", "Join Open"})
    EXPECT_FALSE(IsValidJoinMode(mode)) << mode;
}

TEST(OsPopupsText, ValidationChecksTheKnownKeyOnly) {
  // An empty list is not a valid setting, which fits FromString, where it stands for failure.
  EXPECT_FALSE(ValidateSettings(Array<PopupKVP>()));
  EXPECT_TRUE(ValidateSettings(List({{"AJMF", "KeepLooking"}, {"Other", "anything"}})));
  // The bad value comes second, after an entry that passes, so the check has to go through the
  // whole list.
  EXPECT_FALSE(ValidateSettings(List({{"Other", "anything"}, {"AJMF", "Maybe"}})));
  EXPECT_TRUE(ValidateSettingForKey("Other", ""));
  EXPECT_FALSE(ValidateSettingForKey("AJMF", ""));
}

struct FallbackCase {
  const char* what;
  cf::CFTypeRef value;  // null: no "JoinModeFallback"
  const char* expected;  // null: none
};

TEST(OsPopupsText, TheJoinModeFallbackOfAConfiguration) {
  // These owners must outlive the loop, because the case table holds only bare pointers to their
  // objects.
  const cf::Owned<cf::CFArrayRef> one = sim::StringArray({"Prompt", "Automatic"});
  const cf::Owned<cf::CFArrayRef> empty = sim::StringArray({});
  const int number = 3;
  const cf::Owned<cf::CFNumberRef> three(cf::CFNumberCreate(nullptr, cf::kCFNumberIntType, &number));
  const cf::CFTypeRef numbers[] = {three.Get()};
  const cf::Owned<cf::CFArrayRef> numberArray(cf::CFArrayCreate(nullptr, numbers, 1, &cf::kCFTypeArrayCallBacks));
  const cf::Owned<cf::CFStringRef> text = sim::Text("JoinOpen");
  const FallbackCase cases[] = {
      {"an array: its first element", one.Get(), "Prompt"},
      {"a plain string", text.Get(), "JoinOpen"},
      {"an empty array", empty.Get(), nullptr},
      {"an array of no strings", numberArray.Get(), nullptr},
      {"no string", three.Get(), nullptr},
      {"no value", nullptr, nullptr},
  };
  for (const FallbackCase& c : cases) {
    SCOPED_TRACE(c.what);
    sim::Dictionary configuration = sim::NewDictionary();
    // JoinMode is a decoy: it is a valid string under a similar key and must never be taken for
    // the fallback.
    sim::SetString(configuration.Get(), "JoinMode", "Automatic");
    if (c.value) sim::SetValue(configuration.Get(), "JoinModeFallback", c.value);
    // The marker shows that a failed lookup leaves the caller's string as it was and does not
    // clear it.
    String value("untouched");
    EXPECT_EQ(GetJoinModeFallback(configuration.Get(), value), c.expected != nullptr);
    EXPECT_EQ(test::Utf8(value), c.expected ? c.expected : "untouched");
  }
  String value;
  EXPECT_FALSE(GetJoinModeFallback(nullptr, value));
}

TEST(OsPopupsText, AnUnknownKeyIsTracedAndCountsAsApplied) {
  test::TraceCapture trace;
  AddTraceCallback(&trace);
  EXPECT_TRUE(ApplySettingsForKey("Other", "on"));
  // The capture is a local object, so the callback has to be removed before the test returns, or
  // the library would keep a pointer to a destroyed object.
  RemoveAllTraceCallbacks();
  // An unknown key is traced at level 1, not at level 0 like a failure, and returns true, so it
  // does not stop the entries that follow it.
  EXPECT_EQ(trace.Utf8Lines(), Strings{"1 ApplySettingsForKey('Other', 'on'): 'Other' is an unexpected key!"});
}

// ---- On a simulated host

// How a Wi-Fi interface's configuration looks in a world.
enum class Shape {
  None,     // the service has no configuration
  NoValue,  // a configuration without "JoinModeFallback"
  Array,    // ["<mode>"], as the system writes it
  Text,     // "<mode>"
};

// The mode matters only for Array and Text; the other two shapes ignore it.
struct Interface {
  Shape shape;
  const char* mode = "";
};

// Tests add their interfaces before Start and then call the library's free functions, which find
// the running host by themselves. The start-up settings are kept by the library between calls, so
// the fixture has to clear them around each test.
class OsPopupsTest : public test::NetworkingTest {
 protected:
  void SetUp() override {
    NetworkingTest::SetUp();
    // Settings kept from an earlier test would otherwise be returned by OriginalSettings as this
    // test's start-up values. Clearing here as well as in TearDown also covers tests that ran
    // without this fixture.
    Testing::ForgetOriginalSettings();
    wired = &builder.Ethernet("en0");  // never counted
  }
  void TearDown() override {
    Testing::ForgetOriginalSettings();
    NetworkingTest::TearDown();
  }

  // A Wi-Fi service on en1, en2 ... in the order added.
  sim::WorldService& Wifi(const Interface& interface) {
    sim::WorldService& service = builder.Wifi("en" + std::to_string(++m_wifis));
    if (interface.shape == Shape::None) return service;
    sim::Dictionary configuration = sim::NewDictionary();
    sim::SetString(configuration.Get(), "JoinMode", "Automatic");
    if (interface.shape == Shape::Array) sim::SetStrings(configuration.Get(), "JoinModeFallback", {interface.mode});
    if (interface.shape == Shape::Text) sim::SetString(configuration.Get(), "JoinModeFallback", interface.mode);
    // Take passes the dictionary's reference on to the new owner, so it is neither retained twice
    // nor released when configuration goes out of scope.
    service.airPort = cf::Owned<cf::CFDictionaryRef>(configuration.Take());
    return service;
  }
  sim::WorldService& Wifi(const char* mode) { return Wifi({Shape::Array, mode}); }

  // The stored configuration of the service.
  cf::Owned<cf::CFDictionaryRef> StoredConfiguration(const sim::WorldService& service) const {
    const sim::Dictionary preferences = simHost->StoredPreferences();
    cf::CFDictionaryRef entry = sim::DictionaryOf(sim::DictionaryOf(preferences.Get(), "NetworkServices"), service.id);
    // The entry is borrowed from preferences, which is released on return. Retain gives the caller
    // a reference of its own.
    return cf::Owned<cf::CFDictionaryRef>::Retain(sim::DictionaryOf(entry, "AirPort"));
  }
  // Its stored "JoinModeFallback" when that is an array of strings.
  std::optional<Strings> StoredFallback(const sim::WorldService& service) const {
    // The temporary configuration lives until the end of this expression, long enough for its
    // strings to be copied into the result. A plain string is no array, so the Text shape has to
    // be checked in another way.
    return sim::StringsOf(sim::ArrayOf(StoredConfiguration(service).Get(), "JoinModeFallback"));
  }

  sim::WorldService* wired = nullptr;

 private:
  int m_wifis = 0;
};

struct ReadCase {
  const char* name;
  std::vector<Interface> interfaces;
  const char* read;     // ReadJoinModeFallback
  const char* current;  // ToString(ReadCurrentSettings())
};

// Each row gives the interfaces in service order and two expected results: the raw value over all
// interfaces, and the settings list built from it after a further check.
class OsPopupsRead : public OsPopupsTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(OsPopupsRead, PromptWinsDoNothingNeedsEveryInterfaceElseTheLastOtherValue) {
  for (const Interface& interface : GetParam().interfaces) Wifi(interface);
  ASSERT_TRUE(Start(sim::Role::User));  // reading needs no privilege
  EXPECT_EQ(test::Utf8(ReadJoinModeFallback()), GetParam().read);
  EXPECT_EQ(test::Utf8(ToString(ReadCurrentSettings())), GetParam().current);
  EXPECT_TRUE(Traces().empty());
}

// Prompt wins in any position. DoNothing holds only while nobody disagrees, so a single Automatic
// overrides it from either side, and an interface without a value counts as Automatic. Among the
// rest the last one stands: KeepLooking then JoinOpen gives JoinOpen. With no Wi-Fi interface at
// all nothing contradicts DoNothing, so that is the answer.
const ReadCase kReadCases[] = {
    {"AutomaticThenPrompt", {{Shape::Array, "Automatic"}, {Shape::Array, "Prompt"}}, "Prompt", "AJMF=Prompt"},
    {"PromptThenAutomatic", {{Shape::Array, "Prompt"}, {Shape::Array, "Automatic"}}, "Prompt", "AJMF=Prompt"},
    {"BothDoNothing", {{Shape::Array, "DoNothing"}, {Shape::Array, "DoNothing"}}, "DoNothing", "AJMF=DoNothing"},
    {"DoNothingThenAutomatic", {{Shape::Array, "DoNothing"}, {Shape::Array, "Automatic"}}, "Automatic",
     "AJMF=Automatic"},
    {"AutomaticThenDoNothing", {{Shape::Array, "Automatic"}, {Shape::Array, "DoNothing"}}, "Automatic",
     "AJMF=Automatic"},
    {"TheLastOtherValue", {{Shape::Array, "KeepLooking"}, {Shape::Array, "JoinOpen"}}, "JoinOpen", "AJMF=JoinOpen"},
    {"NoValueIsAutomatic", {{Shape::NoValue}}, "Automatic", "AJMF=Automatic"},
    {"NoValueBesideDoNothing", {{Shape::Array, "DoNothing"}, {Shape::NoValue}}, "Automatic", "AJMF=Automatic"},
    {"APlainString", {{Shape::Text, "JoinOpen"}}, "JoinOpen", "AJMF=JoinOpen"},
    {"NoWifiInterface", {}, "DoNothing", "AJMF=DoNothing"},
    // An interface without a configuration says nothing; when it is the only
    // one, nothing valid was read.
    {"OnlyAnInterfaceWithoutConfiguration", {{Shape::None}}, "", ""},
    {"WithoutConfigurationThenPrompt", {{Shape::None}, {Shape::Array, "Prompt"}}, "Prompt", "AJMF=Prompt"},
    {"PromptThenWithoutConfiguration", {{Shape::Array, "Prompt"}, {Shape::None}}, "Prompt", "AJMF=Prompt"},
    {"AnInvalidValue", {{Shape::Array, "Maybe"}}, "", ""},
    {"AnInvalidValueThenPrompt", {{Shape::Array, "Maybe"}, {Shape::Array, "Prompt"}}, "Prompt", "AJMF=Prompt"},
    // A following DoNothing makes the flag valid again; the current settings
    // check the value once more.
    {"AnInvalidValueThenDoNothing", {{Shape::Array, "Maybe"}, {Shape::Array, "DoNothing"}}, "Maybe", ""},
};

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores, so the rows are named without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, OsPopupsRead, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST_F(OsPopupsTest, TheServiceOrderDecidesWhichValueIsLast) {
  sim::WorldService& first = Wifi("KeepLooking");
  sim::WorldService& second = Wifi("JoinOpen");
  // The order is the reverse of creation, with the wired service in between. JoinOpen is now read
  // first and KeepLooking last, so KeepLooking is the result, and the wired service must not
  // appear among the IDs.
  builder.Base().serviceOrder = {second.id, wired->id, first.id};
  ASSERT_TRUE(Start(sim::Role::User));
  EXPECT_EQ(test::Utf8(ReadJoinModeFallback()), "KeepLooking");
  const Array<String> ids = GetWirelessServiceIds();
  ASSERT_EQ(ids.Size(), 2);
  EXPECT_EQ(test::Utf8(ids[0]), second.id);
  EXPECT_EQ(test::Utf8(ids[1]), first.id);
}

TEST(OsPopupsNullHost, NothingIsRead) {
  // This test has no fixture to clear the kept settings, and OriginalSettings below would
  // otherwise return what an earlier test left.
  Testing::ForgetOriginalSettings();
  EXPECT_TRUE(ReadJoinModeFallback().IsEmpty());
  EXPECT_TRUE(ReadCurrentSettings().IsEmpty());
  EXPECT_TRUE(OriginalSettings().IsEmpty());
  EXPECT_TRUE(GetWirelessServiceIds().IsEmpty());
  // Without a host applying fails, unlike on a host that merely has no Wi-Fi, where there is
  // nothing to do and the result is true.
  EXPECT_FALSE(ApplyJoinModeFallback("DoNothing"));
}

TEST_F(OsPopupsTest, ApplySetsEveryWifiInterfaceThatHasAnotherValue) {
  sim::WorldService& automatic = Wifi("Automatic");
  sim::WorldService& already = Wifi("DoNothing");
  // An interface without a configuration is not skipped when applying: it gets a new one that
  // holds the value.
  sim::WorldService& bare = Wifi({Shape::None});
  sim::WorldService& text = Wifi({Shape::Text, "DoNothing"});
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ApplyJoinModeFallback("DoNothing"));
  EXPECT_EQ(StoredFallback(automatic), Strings{"DoNothing"});
  EXPECT_EQ(StoredFallback(already), Strings{"DoNothing"});
  EXPECT_EQ(StoredFallback(bare), Strings{"DoNothing"});
  // A plain string with the value already is left as it is.
  EXPECT_EQ(sim::StringOf(StoredConfiguration(text).Get(), "JoinModeFallback"), "DoNothing");
  // The rest of a configuration stays.
  EXPECT_EQ(sim::StringOf(StoredConfiguration(automatic).Get(), "JoinMode"), "Automatic");
  // Saved after each interface that changed.
  EXPECT_EQ(simHost->Counter("Commits"), 2);
  EXPECT_EQ(simHost->Counter("Applies"), 2);
  EXPECT_EQ(test::Utf8(ReadJoinModeFallback()), "DoNothing");
  EXPECT_TRUE(Traces().empty());
}

TEST_F(OsPopupsTest, ApplyRefusesAnInvalidValueBeforeLocking) {
  Wifi("Automatic");
  ASSERT_TRUE(Start());
  EXPECT_FALSE(ApplyJoinModeFallback("Maybe"));
  EXPECT_FALSE(ApplyJoinModeFallback("prompt"));
  EXPECT_FALSE(ApplyJoinModeFallback(""));
  // The value is checked before the preferences are locked, so a bad one costs no lock and cannot
  // fail for lack of rights.
  EXPECT_EQ(simHost->Counter("PreferencesLocks"), 0);
}

TEST_F(OsPopupsTest, ApplyWithoutWifiIsDoneAndApplyWithoutTheLockFails) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(ApplyJoinModeFallback("Prompt"));
  EXPECT_EQ(simHost->Counter("Commits"), 0);
  // Only root may change the preferences.
  simHost->SetRole(sim::Role::User);
  // There is still no interface to change, yet the call fails: the lock is taken before it is
  // known whether anything needs writing.
  EXPECT_FALSE(ApplyJoinModeFallback("Prompt"));
  ASSERT_EQ(Traces().size(), 1u);
  // A search limited to position 0 tests only the beginning of the line; the error details after
  // it are left open.
  EXPECT_EQ(Traces()[0].rfind("0 Failed to lock SCPreferences!", 0), 0u) << Traces()[0];
}

TEST_F(OsPopupsTest, AFailedSaveIsNotHiddenByALaterInterfaceThatHasTheValue) {
  sim::WorldService& changed = Wifi("Automatic");
  Wifi("DoNothing");
  builder.Fault("CommitFails", 1);
  ASSERT_TRUE(Start());
  // The one save, for en1, fails. The second interface already has the value and needs no save, so
  // nothing repeats the lost write, and its own success must not turn the result into true.
  EXPECT_FALSE(ApplyJoinModeFallback("DoNothing"));
  EXPECT_EQ(StoredFallback(changed), Strings{"Automatic"});
  EXPECT_EQ(Traces(), Strings{"0 Failed to commit SCPreferences!\n\t  SCError == 1001, SCErrorString == "
                              "\"The operation failed\""});
}

TEST_F(OsPopupsTest, AFailedSaveIsMadeGoodByTheNextSave) {
  sim::WorldService& first = Wifi("Automatic");
  sim::WorldService& second = Wifi("Automatic");
  builder.Fault("CommitFails", 1);
  ASSERT_TRUE(Start());
  // The first save fails, but its change stays in the open preferences, so the commit for the
  // second interface writes both. This is why one counted commit is enough for two stored values
  // and the result is true.
  EXPECT_TRUE(ApplyJoinModeFallback("DoNothing"));
  EXPECT_EQ(StoredFallback(first), Strings{"DoNothing"});
  EXPECT_EQ(StoredFallback(second), Strings{"DoNothing"});
  EXPECT_EQ(simHost->Counter("Commits"), 1);
}

// ---- The start-up settings, SetOsPopups and its roll-back

TEST_F(OsPopupsTest, TheStartUpSettingsAreReadOnceButAgainWhileMissing) {
  sim::WorldService& first = Wifi("Automatic");
  Wifi("Automatic");
  // An empty result must not be kept as the start-up value, or the call after Start would go on
  // returning it.
  EXPECT_TRUE(OriginalSettings().IsEmpty());  // no host yet
  ASSERT_TRUE(Start());
  EXPECT_EQ(test::Utf8(ToString(OriginalSettings())), "AJMF=Automatic");
  ASSERT_TRUE(ApplyJoinModeFallback("Prompt"));
  EXPECT_EQ(StoredFallback(first), Strings{"Prompt"});
  // The interfaces now say Prompt, but the list kept at the first successful read stays, since a
  // later restore depends on it.
  EXPECT_EQ(test::Utf8(ToString(OriginalSettings())), "AJMF=Automatic");
  EXPECT_EQ(test::Utf8(ToString(ReadCurrentSettings())), "AJMF=Prompt");
}

TEST_F(OsPopupsTest, TheStartUpSettingsAreOneListForEveryThread) {
  Wifi("JoinOpen");
  Wifi("Automatic");
  ASSERT_TRUE(Start(sim::Role::User));
  // Each thread writes to its own string, and the strings are read only after all threads have
  // been joined, so the test adds no race of its own. The vector must not grow while they run.
  std::vector<std::string> seen(8);
  std::vector<std::thread> threads;
  for (std::string& text : seen) threads.emplace_back([&text] { text = test::Utf8(ToString(OriginalSettings())); });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(seen, Strings(8, "AJMF=Automatic"));
}

TEST_F(OsPopupsTest, SetOsPopupsNeedsTheStartUpTheGivenAndTheCurrentSettings) {
  Wifi("Prompt");
  ASSERT_TRUE(Start());
  // SetOsPopups does not read the start-up settings by itself. Until OriginalSettings has been
  // called with a host running there would be nothing to restore later, so it refuses to change
  // anything.
  EXPECT_FALSE(SetOsPopups(List({{"AJMF", "DoNothing"}})));  // nothing kept yet
  EXPECT_FALSE(DisableOsPopups());
  EXPECT_FALSE(RestoreOriginalSettings());
  ASSERT_FALSE(OriginalSettings().IsEmpty());
  EXPECT_FALSE(SetOsPopups(Array<PopupKVP>()));
  EXPECT_EQ(simHost->Counter("PreferencesLocks"), 0);
  // Without a host the current settings cannot be read.
  simHost.reset();
  sim::SimHost::Uninstall();
  EXPECT_FALSE(SetOsPopups(List({{"AJMF", "DoNothing"}})));
  EXPECT_TRUE(Traces().empty());
}

TEST_F(OsPopupsTest, DisableTurnsThePromptOffEverywhereAndRestorePutsTheStartUpValueOnEveryInterface) {
  sim::WorldService& automatic = Wifi("Automatic");
  sim::WorldService& prompt = Wifi("Prompt");
  ASSERT_TRUE(Start());
  ASSERT_EQ(test::Utf8(ToString(OriginalSettings())), "AJMF=Prompt");
  EXPECT_TRUE(DisableOsPopups());
  EXPECT_EQ(StoredFallback(automatic), Strings{"DoNothing"});
  EXPECT_EQ(StoredFallback(prompt), Strings{"DoNothing"});
  EXPECT_EQ(test::Utf8(ToString(ReadCurrentSettings())), "AJMF=DoNothing");
  // The kept list holds one value for the whole machine, not one for each interface. Automatic and
  // Prompt were read together as Prompt, so the first interface ends with Prompt and not with the
  // Automatic it started with.
  EXPECT_TRUE(RestoreOriginalSettings());
  EXPECT_EQ(StoredFallback(automatic), Strings{"Prompt"});
  EXPECT_EQ(StoredFallback(prompt), Strings{"Prompt"});
  EXPECT_TRUE(Traces().empty());
}

TEST_F(OsPopupsTest, WhenTheSecondOfThreeFailsTheSecondAndTheFirstArePutBack) {
  sim::WorldService& automatic = Wifi("Automatic");
  sim::WorldService& prompt = Wifi("Prompt");
  ASSERT_TRUE(Start());
  ASSERT_EQ(test::Utf8(ToString(OriginalSettings())), "AJMF=Prompt");
  // The first entry saves both interfaces; the second entry's last save fails.
  ASSERT_TRUE(simHost->InjectFault("CommitFails", 1, 3));
  EXPECT_FALSE(SetOsPopups(List({{"AJMF", "DoNothing"}, {"AJMF", "Automatic"}, {"AJMF", "JoinOpen"}})));
  EXPECT_EQ(Traces(), (Strings{"0 Failed to commit SCPreferences!\n\t  SCError == 1001, SCErrorString == "
                               "\"The operation failed\"",
                               "0 SetOsPopups: Applying of settings AJMF=Automatic failed!",
                               "0 Reverting previously applied settings!"}));
  // Both back at the value read before.
  EXPECT_EQ(StoredFallback(automatic), Strings{"Prompt"});
  EXPECT_EQ(StoredFallback(prompt), Strings{"Prompt"});
  // Two saves for the first entry, one for the second (its other one
  // failed), two to put both interfaces back; the third entry would have
  // made two more.
  EXPECT_EQ(simHost->Counter("Commits"), 5);
}

TEST_F(OsPopupsTest, ARevertThatFailsAndAKeyWithoutEarlierValueAreTraced) {
  Wifi("Automatic");
  Wifi("Prompt");
  ASSERT_TRUE(Start());
  ASSERT_EQ(test::Utf8(ToString(OriginalSettings())), "AJMF=Prompt");
  ASSERT_TRUE(simHost->InjectFault("CommitFails", -1));
  // Other counts as applied although it changed nothing, so it takes part in the roll-back. The
  // failure at DoNothing ends the run, and JoinOpen is never tried.
  EXPECT_FALSE(SetOsPopups(List({{"Other", "1"}, {"AJMF", "DoNothing"}, {"AJMF", "JoinOpen"}})));
  const std::string commitFailed =
      "0 Failed to commit SCPreferences!\n\t  SCError == 1001, SCErrorString == \"The operation failed\"";
  // The roll-back runs from the failed entry backwards, so AJMF comes before Other. Only one
  // commit fails in it: the second interface still holds Prompt and needs no save. A failed revert
  // does not stop the next one, and the message about Other still follows.
  EXPECT_EQ(Traces(), (Strings{"1 ApplySettingsForKey('Other', '1'): 'Other' is an unexpected key!",
                               commitFailed, commitFailed,
                               "0 SetOsPopups: Applying of settings AJMF=DoNothing failed!",
                               "0 Reverting previously applied settings!",
                               commitFailed,  // the Automatic interface cannot be put back to Prompt
                               "0 SetOsPopups: Reverting to settings AJMF=Prompt failed!",
                               "0 SetOsPopups: Previous settings did not contain Other!  Cannot revert!"}));
  EXPECT_EQ(simHost->Counter("Commits"), 0);
}

}  // namespace
}  // namespace Ryx::OsPopups
