// The script behind the README's first command, run as a newcomer runs it
// without a display: the built wizard headless on a fresh simulated world,
// every page answered with its default choice and drawn, the success page's
// summary printed as the page shows it, and nothing of the run left behind.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempRoots.h"

namespace {

namespace fs = std::filesystem;

struct ScriptRun {
  int status = -1;
  std::string output;
  std::vector<std::string> lines;
};

// The script with a clean environment of its own: no display, its run folder
// and its pages under the test's root.
ScriptRun RunSimulated(const std::string& root) {
  const std::string suppressions = root + "/leaks.supp";
  // Fontconfig's caches live as long as each process and are never freed.
  test::WriteTestFile(suppressions, "leak:libfontconfig.so\n");
  const std::string command = "env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=" + root + " TMPDIR=" + root +
                              " LSAN_OPTIONS=suppressions=" + suppressions + " " + TCS_SOURCE_FOLDER +
                              "/tools/run-simulated " + TCS_BUILD_FOLDER + " " + root + "/pages 2>&1 </dev/null";
  ScriptRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t read = 0;
  while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, read);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) run.lines.push_back(line);
  return run;
}

// The value printed after `label` on its own line, empty for none.
std::string Printed(const ScriptRun& run, const std::string& label) {
  for (const std::string& line : run.lines)
    if (line.starts_with("   " + label)) return line.substr(3 + label.size());
  return {};
}

// Processes whose program or command line lies under `root`.
std::vector<std::string> ProcessesUnder(const std::string& root) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream cmdline(entry.path() / "cmdline");
    std::string arguments((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    const std::string program = fs::read_symlink(entry.path() / "exe", error).string();
    if (arguments.find(root + "/") != std::string::npos || program.starts_with(root + "/"))
      found.push_back(name + " " + program);
  }
  return found;
}

TEST(RunSimulatedTest, WithoutADisplayTheWizardRunsHeadlessToTheSuccessPageAndLeavesNothingRunning) {
  test::TempRoots roots;
  const std::string root = roots.Root();
  const ScriptRun run = RunSimulated(root);
  ASSERT_EQ(run.status, 0) << run.output;

  EXPECT_NE(run.output.find("No display this run can reach: the wizard runs headless"), std::string::npos) << run.output;
  // The pages as printed ("NN Page"), each drawn to NN-Page.png.
  std::vector<std::string> pages;
  const std::regex shown(R"(^(\d\d) (\w+Page)$)");
  for (const std::string& line : run.lines) {
    std::smatch match;
    if (!std::regex_match(line, match, shown)) continue;
    pages.push_back(match[2]);
    const std::string picture = root + "/pages/" + match[1].str() + "-" + match[2].str() + ".png";
    std::ifstream file(picture, std::ios::binary);
    char magic[8] = {};
    file.read(magic, sizeof magic);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG") << picture;
  }
  ASSERT_FALSE(pages.empty()) << run.output;
  EXPECT_EQ(pages.front(), "EulaPage");
  EXPECT_EQ(pages.back(), "SuccessPage");
  EXPECT_NE(std::find(pages.begin(), pages.end(), "ConnectingPage"), pages.end());

  // The success page's summary, and the same network in the settings summary kept beside the pages.
  EXPECT_NE(run.output.find("The router is set up."), std::string::npos);
  const std::string network = Printed(run, "Network name: ");
  EXPECT_FALSE(network.empty()) << run.output;
  EXPECT_EQ(Printed(run, "Wireless password: ").size(), 10u) << run.output;
  EXPECT_EQ(Printed(run, "Router password: ").size(), 10u) << run.output;
  const std::string summaryPath = Printed(run, "The settings summary: ");
  EXPECT_TRUE(summaryPath.starts_with(root + "/tovel-connect-run.")) << summaryPath;
  EXPECT_TRUE(summaryPath.ends_with("/sim/home/Desktop/Kestrun Lumen Wi-Fi.txt")) << summaryPath;
  EXPECT_TRUE(Printed(run, "The web shortcut: ").ends_with("/sim/home/Desktop/Kestrun Lumen Wi-Fi.webloc"));
  const std::string kept = test::ReadTestFile(root + "/pages/Kestrun Lumen Wi-Fi.txt");
  EXPECT_NE(kept.find(network), std::string::npos) << kept;

  // Nothing of the run lives on, and its folder is gone.
  EXPECT_EQ(ProcessesUnder(root), std::vector<std::string>{});
  for (const auto& entry : fs::directory_iterator(root))
    EXPECT_FALSE(entry.path().filename().string().starts_with("tovel-connect-run.")) << entry.path();
}

}  // namespace
