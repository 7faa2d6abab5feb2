/*
 * Checks running a tool with an authorization: create a reference, execute a tool, read its output
 * from the pipe, free the reference. The tool is a recording program that writes its arguments to
 * a file beside itself, so a test can see what it received, or that it never ran. The answer to
 * the prompt comes from the simulated world, which is why it must be set before the host is
 * installed, and the host counts the prompts.
 */
#include "port/sec/Authorization.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/SimHostFixture.h"

namespace sec {
namespace {

// Reads a stream to its end and closes it.
std::string ReadAll(FILE* stream) {
  // fread gives 0 at the end of the stream, which for a pipe comes when the writing side is
  // closed. Appending by count keeps a short last chunk and zero bytes intact.
  std::string text;
  char chunk[256];
  size_t count;
  while ((count = std::fread(chunk, 1, sizeof chunk, stream)) > 0) text.append(chunk, count);
  std::fclose(stream);
  return text;
}

class AuthorizationTest : public test::SimHostTest {
 protected:
  // The recording tool under the name "Tool" in a folder of this test.
  std::string PlaceTool() {
    const std::string folder = roots.Root() + "/tool";
    // The function returns a value, so it uses EXPECT: the ASSERT macros return without one and
    // would not compile here.
    EXPECT_TRUE(test::MakeTestFolder(folder));
    const std::string tool = folder + "/Tool";
    // The program is started by the link's path, and it derives its folder from argv[0], so its
    // files land in this test's folder and not where it was built.
    EXPECT_EQ(::symlink(TCS_RECORDING_TOOL, tool.c_str()), 0);
    return tool;
  }
  // A missing file reads as an empty string, which the test without a host relies on.
  std::string ToolFile(const char* name) const { return test::ReadTestFile(roots.Root() + "/tool/" + name); }
};

TEST_F(AuthorizationTest, AnAllowedToolGetsTheSimRootThenTheArgumentsAsTheyAreAndItsOutputComesThroughThePipe) {
  ASSERT_TRUE(Start(sim::Role::User));
  const std::string tool = PlaceTool();
  // The tool copies this file to its output, so it must exist before the tool is started.
  ASSERT_TRUE(test::WriteTestFile(roots.Root() + "/tool/output.txt", "line one\n<MARK>0</MARK>\n"));
  AuthorizationRef authorization = nullptr;
  ASSERT_EQ(AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, &authorization), errAuthorizationSuccess);
  ASSERT_NE(authorization, nullptr);

  // Blanks, quotes and a semicolon would mean something to a shell.
  std::string shell = "/bin/bash", script = "/a folder/it's; rm -rf x.sh", flag = "-i", empty;
  char* arguments[] = {shell.data(), script.data(), flag.data(), empty.data(), nullptr};
  FILE* pipe = nullptr;
  ASSERT_EQ(AuthorizationExecuteWithPrivileges(authorization, tool.c_str(), kAuthorizationFlagDefaults, arguments, &pipe),
            errAuthorizationSuccess);
  ASSERT_NE(pipe, nullptr);
  // The pipe is read to its end before the reference is freed, because freeing waits for the tool,
  // and a tool blocked on a full pipe would not end.
  EXPECT_EQ(ReadAll(pipe), "line one\n<MARK>0</MARK>\n");
  EXPECT_EQ(AuthorizationFree(authorization, kAuthorizationFlagDestroyRights), errAuthorizationSuccess);

  // Freeing waited for the tool, so its record is complete.
  EXPECT_EQ(ToolFile("arguments.txt"),
            tool + "\n--sim-root=" + SimRootPath() + "\n/bin/bash\n/a folder/it's; rm -rf x.sh\n-i\n\n");
  // Creating the reference does not ask the user; the one prompt belongs to the execution.
  EXPECT_EQ(simHost->Counter("AuthorizationPrompts"), 1);
}

TEST_F(AuthorizationTest, TheUsersAnswerDecidesAndARefusedToolNeverRuns) {
  struct Case {
    const char* answer;
    OSStatus status;
  };
  // Each answer needs a world of its own, so the loop installs a host itself and does not call the
  // fixture's Start.
  for (const Case& c : {Case{"cancel", errAuthorizationCanceled}, Case{"deny", errAuthorizationDenied}}) {
    SCOPED_TRACE(c.answer);
    const std::string folder = roots.Root() + "/" + c.answer;
    ASSERT_TRUE(test::MakeTestFolder(folder));
    // Has to be set before CreateRoot, which makes the root from what the builder holds at that
    // moment.
    builder.Base().authorization.answer = c.answer;
    std::string error;
    const std::string root = folder + "/sim";
    ASSERT_TRUE(builder.CreateRoot(root, error)) << error;
    auto host = sim::SimHost::Install(root, sim::SimHostOptions{}, error);
    ASSERT_TRUE(host) << error;
    const std::string tool = folder + "/Tool";
    ASSERT_EQ(::symlink(TCS_RECORDING_TOOL, tool.c_str()), 0);

    AuthorizationRef authorization = nullptr;
    ASSERT_EQ(AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, &authorization), errAuthorizationSuccess);
    FILE* pipe = nullptr;
    std::string word = "x";
    char* arguments[] = {word.data(), nullptr};
    EXPECT_EQ(AuthorizationExecuteWithPrivileges(authorization, tool.c_str(), kAuthorizationFlagDefaults, arguments, &pipe),
              c.status);
    // No pipe is handed out on a refusal, so the caller has nothing to close.
    EXPECT_EQ(pipe, nullptr);
    EXPECT_EQ(AuthorizationFree(authorization, kAuthorizationFlagDestroyRights), errAuthorizationSuccess);
    struct stat unused {};
    // Writing arguments.txt is the first thing the tool does, so its absence shows that the tool
    // was not started.
    EXPECT_NE(::stat((folder + "/arguments.txt").c_str(), &unused), 0) << "the tool ran";
    EXPECT_EQ(host->Counter("AuthorizationPrompts"), 1);
    // The host is let go and uninstalled before the next round installs its own.
    host.reset();
    sim::SimHost::Uninstall();
  }
}

TEST_F(AuthorizationTest, AToolThatCannotBeStartedIsAnExecuteFailure) {
  ASSERT_TRUE(Start(sim::Role::User));
  AuthorizationRef authorization = nullptr;
  ASSERT_EQ(AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, &authorization), errAuthorizationSuccess);
  const std::string notExecutable = roots.Root() + "/plain";
  // The script would run if it were executable, so the failure comes from the missing permission
  // and not from the contents.
  ASSERT_TRUE(test::WriteTestFile(notExecutable, "#!/bin/sh\necho hi\n"));
  for (const std::string& tool : {roots.Root() + "/missing", notExecutable}) {
    SCOPED_TRACE(tool);
    FILE* pipe = nullptr;
    char* arguments[] = {nullptr};
    // Both attempts use the same reference, so a failed start does not use it up.
    EXPECT_EQ(AuthorizationExecuteWithPrivileges(authorization, tool.c_str(), kAuthorizationFlagDefaults, arguments, &pipe),
              errAuthorizationToolExecuteFailure);
    EXPECT_EQ(pipe, nullptr);
  }
  EXPECT_EQ(AuthorizationFree(authorization, kAuthorizationFlagDestroyRights), errAuthorizationSuccess);
}

TEST_F(AuthorizationTest, ArmedCreateFaultFailsOnceThenCreatingWorks) {
  builder.Fault("AuthorizationCreateFails", 1);
  ASSERT_TRUE(Start(sim::Role::User));
  AuthorizationRef authorization = nullptr;
  EXPECT_EQ(AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, &authorization), errAuthorizationInternal);
  // A failed creation leaves the caller's reference null, so there is nothing to free.
  EXPECT_EQ(authorization, nullptr);
  ASSERT_EQ(AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, &authorization), errAuthorizationSuccess);
  EXPECT_EQ(AuthorizationFree(authorization, kAuthorizationFlagDefaults), errAuthorizationSuccess);
}

// Start is not called, so there is no host to answer the prompt. The tool itself is in place and
// could run, which leaves the missing host as the reason for the failure.
TEST_F(AuthorizationTest, WithoutASimulatedHostCreatingWorksButNothingRuns) {
  const std::string tool = PlaceTool();
  AuthorizationRef authorization = nullptr;
  ASSERT_EQ(AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, &authorization), errAuthorizationSuccess);
  FILE* pipe = nullptr;
  char* arguments[] = {nullptr};
  EXPECT_EQ(AuthorizationExecuteWithPrivileges(authorization, tool.c_str(), kAuthorizationFlagDefaults, arguments, &pipe),
            errAuthorizationInternal);
  EXPECT_EQ(pipe, nullptr);
  EXPECT_EQ(AuthorizationFree(authorization, kAuthorizationFlagDestroyRights), errAuthorizationSuccess);
  // Empty means no record: a tool that ran would have written at least its own path.
  EXPECT_EQ(ToolFile("arguments.txt"), "");
}

TEST_F(AuthorizationTest, NullReferencesAreRefused) {
  ASSERT_TRUE(Start(sim::Role::User));
  FILE* pipe = nullptr;
  EXPECT_EQ(AuthorizationExecuteWithPrivileges(nullptr, "/bin/true", kAuthorizationFlagDefaults, nullptr, &pipe),
            errAuthorizationInvalidRef);
  EXPECT_EQ(AuthorizationFree(nullptr, kAuthorizationFlagDefaults), errAuthorizationInvalidRef);
  // A missing place for the result has its own status, apart from that of a null reference.
  EXPECT_EQ(AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, nullptr), errAuthorizationInvalidSet);
  // The null reference is refused before the user is asked, although the tool is named.
  EXPECT_EQ(simHost->Counter("AuthorizationPrompts"), 0);
}

}  // namespace
}  // namespace sec
