#include "platform/system/DynLib.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/system/Trace.h"
#include "port/host/Frameworks.h"
#include "tests/support/TraceCapture.h"
#include "tests/support/CaseNames.h"

namespace Ryx {
namespace {

constexpr const char* kSample = DYNLIB_SAMPLE_PATH;
constexpr const char* kSampleFramework = "/System/Library/Frameworks/Sample.framework/Sample";

using AnswerFunction = int (*)();

bool SampleIsLoaded() {
  void* handle = dlopen(kSample, RTLD_LAZY | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

class DynLibTest : public testing::Test, public test::TraceCapture {
 protected:
  void SetUp() override {
    host::RegisterFramework(kSampleFramework, kSample);
    AddTraceCallback(this);
  }
  void TearDown() override {
    RemoveAllTraceCallbacks();
    host::ClearFrameworks();
  }
};

// Nothing real stands in for an unmapped Mac framework; a missing file or a
// non-ASCII path does not load either.
class UnloadableLibrary : public DynLibTest, public testing::WithParamInterface<const char*> {};

TEST_P(UnloadableLibrary, GivesANullHandleAndTracesThePath) {
  const String path = String::FromUtf8(GetParam());
  DynLib library(path);
  EXPECT_EQ(library.GetHandle(), nullptr);
  EXPECT_TRUE(library.GetPath().IsEmpty());
  EXPECT_EQ(library.GetSymbol("tcs_sample_answer"), nullptr);
  EXPECT_EQ(library.GetSymbol(String("malloc")), nullptr);
  EXPECT_EQ(Lines(), std::vector<String>{String::Format("0 Failed to load library: %1", path)});
}

INSTANTIATE_TEST_SUITE_P(Paths, UnloadableLibrary,
                         testing::Values("/System/Library/Frameworks/CoreWLAN.framework/CoreWLAN",
                                         "/System/Library/PrivateFrameworks/CaptiveNetwork.framework/CaptiveNetwork",
                                         "/usr/lib/libSystem.B.dylib", "/nowhere/libnothing.so",
                                         "/tmp/libsch\xC3\xB6n.so", ""),
                         test::ParamAsName());

TEST_F(DynLibTest, MappedFrameworkPathLoadsTheMappedLibrary) {
  DynLib library(kSampleFramework);
  ASSERT_NE(library.GetHandle(), nullptr);
  EXPECT_EQ(library.GetPath(), String(kSampleFramework));
  auto answer = reinterpret_cast<AnswerFunction>(library.GetSymbol("tcs_sample_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(library.GetSymbol(String("tcs_sample_answer")), reinterpret_cast<void*>(answer));
  EXPECT_EQ(library.GetSymbol("tcs_no_such_symbol"), nullptr);
  EXPECT_EQ(library.GetSymbol(String::FromUtf8("tcs_sample_\xC3\xA4nswer")), nullptr);
  EXPECT_TRUE(messages.empty());
}

int ServiceAnswer() { return 7; }

TEST_F(DynLibTest, AMappedFrameworkReachesTheServicesOfTheLoadingProcess) {
  host::RegisterFrameworkService("sample.answer", reinterpret_cast<void*>(&ServiceAnswer));
  DynLib library(kSampleFramework);
  auto answer = reinterpret_cast<AnswerFunction>(library.GetSymbol("tcs_sample_service_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 7);
  host::UnregisterFrameworkService("sample.answer");
  EXPECT_EQ(answer(), -1);
  EXPECT_EQ(host::FindFrameworkService("sample.answer"), nullptr);
  EXPECT_EQ(host::FindFrameworkService(nullptr), nullptr);
}

TEST_F(DynLibTest, PlainLinuxPathLoadsAsItIs) {
  DynLib library(kSample);
  EXPECT_NE(library.GetHandle(), nullptr);
  EXPECT_NE(library.GetSymbol("tcs_sample_answer"), nullptr);
}

TEST_F(DynLibTest, CopiesShareOneHandleClosedWithTheLastCopy) {
  ASSERT_FALSE(SampleIsLoaded());
  auto first = std::make_unique<DynLib>(kSampleFramework);
  ASSERT_NE(first->GetHandle(), nullptr);
  {
    DynLib second(*first);
    DynLib third(kSample);  // a record of its own, replaced below
    third = second;
    EXPECT_EQ(second.GetHandle(), first->GetHandle());
    EXPECT_EQ(third.GetHandle(), first->GetHandle());
    first.reset();
    third = second;  // the same record: changes nothing
    EXPECT_TRUE(SampleIsLoaded());
    EXPECT_NE(third.GetSymbol("tcs_sample_answer"), nullptr);
    second = third;
    EXPECT_TRUE(SampleIsLoaded());
  }
  EXPECT_FALSE(SampleIsLoaded());
}

TEST(FrameworkMapTest, KnowsTheMacsFrameworkAndLibraryPaths) {
  struct Case {
    const char* path;
    bool mac;
  };
  const Case cases[] = {
      {"/System/Library/Frameworks/CoreWLAN.framework/CoreWLAN", true},
      {"/System/Library/PrivateFrameworks/Apple80211.framework/Apple80211", true},
      {"/Library/Frameworks/Other.framework/Versions/A/Other", true},
      {"/usr/lib/libSystem.B.dylib", true},
      {"libz.dylib", true},
      {"/usr/lib/x86_64-linux-gnu/libz.so.1", false},
      {"libm.so.6", false},
      {"/opt/frameworks/libthing.so", false},
  };
  for (const Case& c : cases) EXPECT_EQ(host::IsMacFrameworkPath(c.path), c.mac) << c.path;
}

TEST(FrameworkMapTest, RegisteredEntriesResolveUntilRemoved) {
  const std::string wlan = "/System/Library/Frameworks/CoreWLAN.framework/CoreWLAN";
  EXPECT_EQ(host::ResolveFramework(wlan), "");
  EXPECT_EQ(host::OpenFramework(wlan, RTLD_LAZY | RTLD_LOCAL), nullptr);
  EXPECT_EQ(host::ResolveFramework("/usr/lib/libfoo.so"), "/usr/lib/libfoo.so");
  host::RegisterFramework(wlan, "/build/libcw_first.so");
  host::RegisterFramework(wlan, "/build/libcw.so");
  EXPECT_EQ(host::ResolveFramework(wlan), "/build/libcw.so");
  host::UnregisterFramework(wlan);
  EXPECT_EQ(host::ResolveFramework(wlan), "");
  EXPECT_EQ(host::OpenFramework("", RTLD_LAZY), nullptr) << "never the main program";
}

}  // namespace
}  // namespace Ryx
