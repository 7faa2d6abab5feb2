/*
 * Exercises SimRoot on real files: creating a root, transactions on its state, the preferences
 * lock and the tool log. Each test first calls Make, which builds a small world and creates a root
 * for it at Path. A SimRoot opened on that path then does the work, and what one call leaves for
 * the next is read back from disk.
 */
#include "sim/world/SimRoot.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "sim/world/SimWorldBuilder.h"
#include "tests/support/TempRoots.h"

namespace sim {
namespace {

// The mask keeps the permission bits and drops the file type, so a directory gives plain 0700. A
// failed stat gives 0, which the tests read as "no such file".
unsigned ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

class SimRootTest : public test::TempRootsTest {
 protected:
  std::string Path() const { return roots.Root() + "/sim"; }
  // Returns the result as well as expecting it, because a failed EXPECT does not stop the caller;
  // tests wrap it in ASSERT_TRUE.
  bool Make() {
    SimWorldBuilder builder;
    builder.Lan("home", "127.20.1.0/24");
    builder.Ethernet("en0").link = "home";
    std::string error;
    const bool made = SimRoot::Create(Path(), builder.Build(), 1000.0, error);
    EXPECT_TRUE(made) << error;
    return made;
  }
};

TEST_F(SimRootTest, IsPrivateAndHoldsItsFiles) {
  ASSERT_TRUE(Make());
  EXPECT_EQ(ModeOf(Path()), 0700u);
  for (const char* name :
       {"world.plist", "state.plist", "state.lock", "prefs.lock", "tools.log", "keychains.plist", "keychains.lock"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ModeOf(Path() + "/" + name), 0600u);
  }
  // No temporary file stays behind.
  EXPECT_EQ(ModeOf(Path() + "/state.plist.new"), 0u);
  std::string error;
  EXPECT_FALSE(SimRoot::Create(Path(), SimWorldBuilder().Build(), 0, error));
  EXPECT_NE(error.find("must not exist"), std::string::npos);
}

TEST_F(SimRootTest, ChangesAreSavedOnlyWhenTheWriterSaysSo) {
  ASSERT_TRUE(Make());
  SimRoot root(Path());
  ASSERT_TRUE(root.Update([](State& state) {
    state.Count("Pings");
    return true;
  }));
  // Returning false drops the change: two calls count, but only the first is saved, so the counter
  // reads 1.
  ASSERT_TRUE(root.Update([](State& state) {
    state.Count("Pings");
    return false;
  }));
  int64_t pings = -1;
  ASSERT_TRUE(root.Read([&](const State& state) { pings = state.Counter("Pings"); }));
  EXPECT_EQ(pings, 1);
  EXPECT_EQ(ModeOf(Path() + "/state.plist"), 0600u);
}

TEST_F(SimRootTest, AFileThatIsNoStateIsNoTransaction) {
  ASSERT_TRUE(Make());
  // Well-formed XML with a string at the root, so it is the shape that is refused and not the
  // syntax.
  ASSERT_TRUE(WriteFileAtomically(Path() + "/state.plist", "<plist><string>x</string></plist>"));
  SimRoot root(Path());
  bool called = false;
  EXPECT_FALSE(root.Read([&](const State&) { called = true; }));
  EXPECT_FALSE(root.Update([&](State&) { return called = true; }));
  EXPECT_FALSE(called);
}

TEST_F(SimRootTest, ThePreferencesLockIsHeldAcrossProcesses) {
  ASSERT_TRUE(Make());
  SimRoot root(Path());
  int toChild[2], toParent[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(toParent), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int error = 0;
    auto lock = root.LockPreferences(true, error);
    // L reports that the child holds the lock, F that it failed. The parent waits for this byte,
    // so its own attempt cannot come too early.
    char byte = lock ? 'L' : 'F';
    (void)!write(toParent[1], &byte, 1);
    (void)!read(toChild[0], &byte, 1);  // hold it until told
    lock.reset();
    // Leaves at once, so the child neither runs the parent's half of the test nor its teardown.
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(toParent[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'L');
  int error = 0;
  EXPECT_EQ(root.LockPreferences(false, error), nullptr);
  EXPECT_EQ(error, EWOULDBLOCK);
  // The release must come before the waiting lock below, or parent and child would wait for each
  // other.
  ASSERT_EQ(write(toChild[1], "x", 1), 1);
  // Now a waiting lock gets it once the child has let go.
  EXPECT_NE(root.LockPreferences(true, error), nullptr);
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  for (int descriptor : {toChild[0], toChild[1], toParent[0], toParent[1]}) close(descriptor);
}

TEST_F(SimRootTest, ToolLogKeepsEveryArgumentWhole) {
  ASSERT_TRUE(Make());
  SimRoot root(Path());
  ASSERT_TRUE(root.AppendToolLog({"ping", "-t", "1", "127.20.1.255"}));
  ASSERT_TRUE(root.AppendToolLog({"arp", "tab\there", "line\nbreak", "back\\slash", ""}));
  EXPECT_EQ(root.ReadToolLog(), (std::vector<std::vector<std::string>>{
                                    {"ping", "-t", "1", "127.20.1.255"},
                                    {"arp", "tab\there", "line\nbreak", "back\\slash", ""}}));
}

}  // namespace
}  // namespace sim
