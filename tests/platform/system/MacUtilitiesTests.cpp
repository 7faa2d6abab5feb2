/*
 * Checks two helpers: one turns XML text into a Core Foundation property list, the other runs the
 * system profiler and hands its output to the first. The fixture registers itself as a trace
 * callback, so each test can also see which errors were reported. A shell script takes the
 * profiler's place and echoes its arguments as a property list, which makes the command line
 * itself visible in the result.
 */
#include "platform/system/MacUtilities.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/core/CFRef.h"
#include "platform/system/Trace.h"
#include "port/host/Programs.h"
#include "tests/support/TempRoots.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/CaseNames.h"

namespace Ryx::MacOsX {
namespace {

using test::Utf8;

constexpr const char* kProfiler = "/usr/sbin/system_profiler";

class MacUtilitiesTest : public test::TempRootsTest, public test::TraceCapture {
 protected:
  void SetUp() override { AddTraceCallback(this); }
  void TearDown() override {
    // The callback is the fixture object, which is gone after the test, so it must be unregistered
    // here. The program mapping is cleared too, or it would still apply in the next test.
    RemoveAllTraceCallbacks();
    host::ClearPrograms();
  }

  // A profiler stand-in that answers with an array of its arguments and
  // counts its runs in a file.
  void MapEchoingProfiler() {
    runs = roots.Root() + "/runs";
    const std::string script = roots.Root() + "/system_profiler";
    // Called with "-xml SPAirPortDataType", the script prints an array of those two strings. It
    // also adds one line to the runs file on every call.
    ASSERT_TRUE(test::WriteTestFile(
        script,
        "#!/bin/sh\n"
        "echo run >> '" + runs + "'\n"
        "printf '<?xml version=\"1.0\" encoding=\"UTF-8\"?>\\n<plist version=\"1.0\"><array>'\n"
        "for a in \"$@\"; do printf '<string>%s</string>' \"$a\"; done\n"
        "printf '</array></plist>\\n'\n"));
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    host::RegisterProgram(kProfiler, script);
  }
  int Runs() const {
    const std::string text = test::ReadTestFile(runs);
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }

  std::string runs;
};

std::vector<std::string> StringsOf(cf::CFPropertyListRef list) {
  std::vector<std::string> strings;
  // Casting something other than an array would be invalid, so it yields an empty list and the
  // caller's comparison fails.
  if (cf::CFGetTypeID(list) != cf::CFArrayGetTypeID()) return strings;
  const auto array = static_cast<cf::CFArrayRef>(list);
  for (cf::CFIndex i = 0; i < cf::CFArrayGetCount(array); ++i) {
    const auto value = static_cast<cf::CFStringRef>(cf::CFArrayGetValueAtIndex(array, i));
    strings.push_back(Utf8(String::FromCFString(value)));
  }
  return strings;
}

TEST_F(MacUtilitiesTest, XmlTextBecomesItsPropertyList) {
  CFRef<cf::CFPropertyListRef> list(CFPropertyListCreateFromXmlString(String::FromUtf8(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
      "<array><string>caf\xC3\xA9</string><string>x</string></array></plist>\n")));
  EXPECT_EQ(StringsOf(list), (std::vector<std::string>{"caf\xC3\xA9", "x"}));
  EXPECT_TRUE(messages.empty());
}

class NotAPropertyList : public MacUtilitiesTest, public testing::WithParamInterface<const char*> {};

TEST_P(NotAPropertyList, GivesNullAndOneErrorTraceWithTheParserMessage) {
  EXPECT_EQ(CFPropertyListCreateFromXmlString(String::FromUtf8(GetParam())), nullptr);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(levels[0], 0);
  // The trace has a fixed first line, then the parser's own message, which must be there and must
  // not contain a further line break.
  const std::string first = "Ryx::MacOsX::CFPropertyListCreateFromXmlString - error parsing!\r\n";
  const std::string message = Utf8(messages[0]);
  ASSERT_GT(message.size(), first.size()) << "the parser's message is missing";
  EXPECT_EQ(message.substr(0, first.size()), first);
  EXPECT_EQ(message.find('\n', first.size()), std::string::npos);  // exactly two lines
}

// Empty text, text without markup, an unclosed dictionary and two top-level values: four different
// ways to fail, all with the same outcome.
INSTANTIATE_TEST_SUITE_P(Texts, NotAPropertyList,
                         testing::Values("", "not xml at all", "<plist version=\"1.0\"><dict>",
                                         "<plist><integer>1</integer><integer>2</integer></plist>"),
                         test::ParamAsName());

TEST_F(MacUtilitiesTest, ProfilerWithoutStandInGivesNull) {
  EXPECT_EQ(RunSystemProfiler(String("SPAirPortDataType")), nullptr);
  EXPECT_EQ(RunSystemProfiler(), nullptr);
  EXPECT_TRUE(messages.empty());  // nothing ran, so nothing was parsed
}

TEST_F(MacUtilitiesTest, ProfilerWithEmptyOrNullTypeRunsNothing) {
  MapEchoingProfiler();
  EXPECT_EQ(RunSystemProfiler(String()), nullptr);
  // The cast selects the overload for Core Foundation strings. An empty or null type must not be
  // treated like the call without arguments, which asks for the full report.
  EXPECT_EQ(RunSystemProfiler(static_cast<cf::CFStringRef>(nullptr)), nullptr);
  EXPECT_EQ(Runs(), 0);
  EXPECT_TRUE(messages.empty());
}

TEST_F(MacUtilitiesTest, ProfilerRunsWithXmlAndTheTypeAndParsesItsOutput) {
  MapEchoingProfiler();
  const String type("SPAirPortDataType");
  CFRef<cf::CFPropertyListRef> withType(RunSystemProfiler(type));
  EXPECT_EQ(StringsOf(withType), (std::vector<std::string>{"-xml", "SPAirPortDataType"}));
  CFRef<cf::CFPropertyListRef> withCFType(RunSystemProfiler(type.ToCFString()));
  EXPECT_EQ(StringsOf(withCFType), (std::vector<std::string>{"-xml", "SPAirPortDataType"}));
  CFRef<cf::CFPropertyListRef> full(RunSystemProfiler());
  // Without a type only the format switch is passed.
  EXPECT_EQ(StringsOf(full), std::vector<std::string>{"-xml"});
  EXPECT_EQ(Runs(), 3);
  EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace Ryx::MacOsX
