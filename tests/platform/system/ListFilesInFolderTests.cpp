/*
 * Checks flat and recursive folder listings against a small tree that is rebuilt for each test
 * under a temporary root. The listing's paths go through Relative, which cuts them down to the
 * part below the folder, so the expectations don't depend on where the root lies.
 */
#include "platform/system/ListFilesInFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/TempRoots.h"

namespace {

using Ryx::ListFilesInFolder;
using test::Utf8;
using test::WriteFileAt;

std::vector<std::string> Relative(const Ryx::Array<Ryx::String>& paths, const std::string& folder) {
  std::vector<std::string> result;
  for (const Ryx::String& path : paths) {
    const std::string text = Utf8(path);
    // Searching backwards from position 0 can only match at the start, so this is a prefix test. A
    // path elsewhere keeps its full text behind a marker, and the failed comparison then shows it.
    result.push_back(text.rfind(folder + "/", 0) == 0 ? text.substr(folder.size() + 1) : "<outside> " + text);
  }
  return result;
}

class ListFilesInFolderTest : public test::TempRootsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteFileAt(folder + "/a", "1"));
    ASSERT_TRUE(WriteFileAt(folder + "/sub/b", "2"));
    ASSERT_TRUE(WriteFileAt(folder + "/sub/deeper/c", "3"));
    ASSERT_TRUE(test::MakeTestFolder(folder + "/empty"));
    // Links are files in a listing (and are never followed into).
    ASSERT_EQ(symlink((folder + "/sub").c_str(), (folder + "/link").c_str()), 0);
  }
  const std::string folder = roots.Root() + "/logs";
};

TEST_F(ListFilesInFolderTest, FlatListsOnlyTheFolderItself) {
  std::vector<std::string> files = Relative(ListFilesInFolder(roots.RootPath("logs"), false), folder);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"a", "link"}));
}

TEST_F(ListFilesInFolderTest, RecursiveListsEverySubfolderAfterItsParent) {
  const std::vector<std::string> files = Relative(ListFilesInFolder(roots.RootPath("logs"), true), folder);
  ASSERT_EQ(files.size(), 4u);
  // The order within one folder is left open, so the first two names are sorted before comparing.
  // The deeper files are alone in their folders, which fixes their places.
  std::vector<std::string> top(files.begin(), files.begin() + 2);
  std::sort(top.begin(), top.end());
  EXPECT_EQ(top, (std::vector<std::string>{"a", "link"}));
  EXPECT_EQ(files[2], "sub/b");
  EXPECT_EQ(files[3], "sub/deeper/c");
}

TEST_F(ListFilesInFolderTest, AMissingFolderGivesNothing) {
  EXPECT_TRUE(ListFilesInFolder(roots.RootPath("missing"), true).IsEmpty());
  EXPECT_TRUE(ListFilesInFolder(roots.RootPath("logs/a"), false).IsEmpty());
  EXPECT_TRUE(ListFilesInFolder(Ryx::String(), true).IsEmpty());
}

}  // namespace
