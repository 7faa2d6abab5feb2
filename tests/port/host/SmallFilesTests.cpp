// Reading a small file whole: the limit, and a link in the last place.
#include "port/host/SmallFiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace host {
namespace {

TEST(SmallFiles, TheLimitAndALinkInTheLastPlace) {
  char folder[] = "/tmp/small-files-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string file = std::string(folder) + "/uid";
  const std::string link = std::string(folder) + "/link";
  FILE* out = std::fopen(file.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fputs("65534\n", out);
  std::fclose(out);
  // The link stores the absolute path of the file, so it resolves from whatever directory the
  // tests run in.
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  struct Case {
    const char* name;
    std::string path;
    size_t limit;
    LastLink lastLink;
    bool read;
  };
  // The file holds 6 bytes, five digits and a newline, so a limit of 6 still reads it and a limit
  // of 5 refuses it: the limit is inclusive, and a longer file fails instead of being cut short.
  // The two link cases share a roomy 16, so lastLink alone decides them.
  const Case cases[] = {
      {"within the limit", file, 6, LastLink::Refuse, true},
      {"beyond the limit", file, 5, LastLink::Refuse, false},
      {"a link followed", link, 16, LastLink::Follow, true},
      {"a link refused", link, 16, LastLink::Refuse, false},
      {"missing", std::string(folder) + "/none", 16, LastLink::Follow, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string contents;
    EXPECT_EQ(ReadSmallFile(c.path, contents, c.limit, c.lastLink), c.read);
    if (c.read) {
      EXPECT_EQ(contents, "65534\n");
    }
  }
  // rmdir removes a folder only when it is empty, so the link and the file go first.
  unlink(link.c_str());
  unlink(file.c_str());
  rmdir(folder);
}

}  // namespace
}  // namespace host
