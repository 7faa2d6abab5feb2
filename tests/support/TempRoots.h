#pragma once
// Gives each test its own machine root and home: a fresh folder under /tmp,
// removed again (without following symlinks) when the test ends.
//
//   <base>             the machine root (host::GetMachineRoot)
//   <base>/home/user   the home (host::GetHomeFolder), mode 0700
//
// The default roots come back afterwards (one TempRoots at a time).

#include <gtest/gtest.h>

#include <string>

#include "platform/core/String.h"

namespace test {

class TempRoots {
 public:
  TempRoots();
  ~TempRoots();
  TempRoots(const TempRoots&) = delete;
  TempRoots& operator=(const TempRoots&) = delete;

  // Both empty when the folder could not be made (a test failure is recorded).
  const std::string& Root() const { return m_root; }
  const std::string& Home() const { return m_home; }

  // Root() or Home() joined with a relative path, as library text.
  Ryx::String RootPath(const std::string& relative = std::string()) const;
  Ryx::String HomePath(const std::string& relative = std::string()) const;

 private:
  std::string m_root;
  std::string m_home;
};

// A fixture whose tests each run in fresh roots.
class TempRootsTest : public ::testing::Test {
 protected:
  TempRoots roots;
};

// Helpers for building trees in tests (paths are plain UTF-8).
bool WriteTestFile(const std::string& path, const std::string& contents);
std::string ReadTestFile(const std::string& path);  // empty when unreadable
bool MakeTestFolder(const std::string& path);       // with parents, 0700
// WriteTestFile, making the file's folder first (as MakeTestFolder does).
bool WriteFileAt(const std::string& path, const std::string& contents);
// Library text as UTF-8, so that expectations print readably.
std::string Utf8(const Ryx::String& text);

// Whether this process may take the user id: false inside a user namespace
// that maps only its own id (an unprivileged test run).
bool UserIdIsMapped(unsigned uid);

}  // namespace test
