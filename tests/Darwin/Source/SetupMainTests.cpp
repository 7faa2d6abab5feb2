// The Setup program as a child process, from a bundle of the test's own
// whose host.plist names a fresh simulated host.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sim/world/SimWorldBuilder.h"
#include "tests/support/TempRoots.h"

namespace {

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class SetupMainTest : public ::testing::Test {
 protected:
  // The bundle: the build's program linked in, the en_US folder, and the
  // host.plist with the run's sim root.
  bool MakeBundle() {
    const std::string contents = roots.Root() + "/dist/Setup.app/Contents";
    if (!test::MakeTestFolder(contents + "/MacOS") || !test::MakeTestFolder(contents + "/Resources/lcid/1033"))
      return false;
    if (::link(SETUP_PROGRAM, (contents + "/MacOS/Setup").c_str()) != 0) return false;
    std::string error;
    if (!builder.CreateRoot(SimRoot(), error)) {
      ADD_FAILURE() << error;
      return false;
    }
    return test::WriteTestFile(contents + "/Resources/host.plist",
                               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                               "<key>Host</key><string>Simulated</string><key>SimRoot</key><string>" +
                                   SimRoot() + "</string></dict></plist>\n");
  }
  std::string SimRoot() const { return roots.Root() + "/sim"; }

  // The exit status of the program run with no environment at all.
  int RunWithoutEnvironment() {
    const std::string program = roots.Root() + "/dist/Setup.app/Contents/MacOS/Setup";
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    char* envp[] = {nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp) != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  test::TempRoots roots;
  sim::SimWorldBuilder builder;
};

TEST_F(SetupMainTest, WithoutADisplayTheRunEndsWithOneAndSaysSo) {
  ASSERT_TRUE(MakeBundle());
  EXPECT_EQ(RunWithoutEnvironment(), 1);
  // The log lies in the home inside the sim root.
  int found = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(SimRoot() + "/home"))
    if (entry.is_regular_file() && ReadAll(entry.path()).find("No display could be opened.") != std::string::npos)
      ++found;
  EXPECT_EQ(found, 1);
}

}  // namespace
