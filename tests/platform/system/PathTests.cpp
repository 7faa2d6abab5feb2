/*
 * Pins down the path functions with tables of inputs and expected results, then with real folders.
 * Most tables are plain text work on paths that need not exist, while the volume checks, links and
 * tilde expansion depend on the file system or the user's home. The loops use EXPECT and print the
 * input, so one bad row neither stops the others nor goes unnamed. Results are compared as UTF-8
 * bytes.
 */
#include "platform/system/Path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/TempRoots.h"

namespace {

using Ryx::Path;
using Ryx::String;
using test::Utf8;

// Decodes UTF-8 with an explicit length; the non-ASCII names at the end go through it.
String S(const std::string& text) { return String::FromUtf8(text.c_str(), static_cast<int>(text.size())); }

struct TwoIn {
  const char* first;
  const char* second;
  const char* expected;
};

TEST(PathCombine, JoinsWithExactlyOneSlash) {
  // An empty side adds no slash, so "" with "b" stays the relative "b". Otherwise one slash is
  // dropped from each side of the joint and one put back: "a//" with "/b" keeps two of its three.
  const TwoIn cases[] = {
      {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"},
      {"", "b", "b"},      {"a", "", "a"},    {"", "", ""},       {"/", "b", "/b"},
      {"a//", "/b", "a//b"},  // only one slash of the joint is dropped
  };
  for (const TwoIn& c : cases)
    EXPECT_EQ(Utf8(Path::Combine(String(c.first), String(c.second))), c.expected)
        << "(" << c.first << ", " << c.second << ")";
}

TEST(PathCombine, PartsStartAtTheRootForAnEmptyFirstPart) {
  struct Case {
    std::vector<const char*> parts;
    const char* expected;
  };
  // Unlike the two-part form, an empty first part here stands for the root: {"", "a", "b"} gives
  // "/a/b" and {""} gives "/". No parts at all give an empty path.
  const Case cases[] = {
      {{}, ""},
      {{"", "a", "b"}, "/a/b"},
      {{"/", "a"}, "/a"},
      {{"x", "y/", "/z"}, "x/y/z"},
      {{"only"}, "only"},
      {{""}, "/"},
  };
  for (const Case& c : cases) {
    Ryx::Array<String> parts;
    for (const char* part : c.parts) parts.Append(String(part));
    EXPECT_EQ(Utf8(Path::Combine(parts)), c.expected) << c.parts.size() << " parts";
  }
}

struct OneIn {
  const char* path;
  const char* expected;
};

TEST(PathParts, ParentIgnoresTrailingSlashAndKeepsTheRoot) {
  // One trailing slash is ignored before the last name is cut: "/a/b/" gives "/a". A path with
  // nothing to cut comes back unchanged, "a/" even with its slash, so a loop that climbs with
  // GetParent must stop when the result equals its input.
  const OneIn cases[] = {
      {"/a/b/", "/a"}, {"/a", "/"}, {"a", "a"},     {"/", "/"},           {"", ""},
      {"a/b/", "a"},   {"a/b", "a"}, {"a/", "a/"},  {"/no/such/x/y", "/no/such/x"},
  };
  for (const OneIn& c : cases) EXPECT_EQ(Utf8(Path::GetParent(String(c.path))), c.expected) << c.path;
}

TEST(PathParts, FileName) {
  // The root has no name and returns itself, not an empty string.
  const OneIn cases[] = {
      {"/a/b.txt/", "b.txt"}, {"/a", "a"}, {"a", "a"}, {"/", "/"}, {"", ""}, {"x/y", "y"},
  };
  for (const OneIn& c : cases) EXPECT_EQ(Utf8(Path::GetFileName(String(c.path))), c.expected) << c.path;
}

TEST(PathParts, Extension) {
  // Only a dot in the last name counts, so "/a.d/b" has no extension, and only the text after its
  // last dot: "gz" for "b.tar.gz". A leading dot counts here, though RemoveExtension leaves it
  // alone.
  const OneIn cases[] = {
      {"/a/b.tar.gz", "gz"}, {".profile", "profile"}, {"/x/.profile", "profile"},
      {"/a/b", ""},          {"/a.d/b", ""},          {"/", ""},
      {"", ""},              {"/a/b.txt/", "txt"},    {"/a/b.", ""},
  };
  for (const OneIn& c : cases) EXPECT_EQ(Utf8(Path::GetExtension(String(c.path))), c.expected) << c.path;
}

TEST(PathParts, RemoveExtensionKeepsALeadingDot) {
  // Removing and then adding back what GetExtension returns is therefore no round trip for
  // ".profile", which would become ".profile.profile".
  const OneIn cases[] = {
      {"/a/b.tar.gz", "/a/b.tar"}, {".profile", ".profile"}, {"/x/.profile", "/x/.profile"},
      {"/a.d/b", "/a.d/b"},        {"/", "/"},               {"", ""},
      {"b.txt", "b"},              {"/x/.a.b", "/x/.a"},
  };
  for (const OneIn& c : cases) EXPECT_EQ(Utf8(Path::RemoveExtension(String(c.path))), c.expected) << c.path;
}

TEST(PathParts, AppendAndChangeExtension) {
  const TwoIn append[] = {{"/a/b/", "zip", "/a/b.zip"}, {"/a/b", "zip", "/a/b.zip"}, {"", "zip", ""},
                          {"/", "zip", "/"}};
  for (const TwoIn& c : append)
    EXPECT_EQ(Utf8(Path::AppendExtension(String(c.first), String(c.second))), c.expected) << c.first;
  // The results match removing the extension and then appending the new one: "/a/.profile" loses
  // nothing and becomes "/a/.profile.x". An empty path and the root have no name to extend and
  // stay as they are.
  const TwoIn change[] = {{"/a/b.txt", "log", "/a/b.log"},
                          {"/a/.profile", "x", "/a/.profile.x"},
                          {"/a/b", "log", "/a/b.log"},
                          {"", "log", ""},
                          {"/", "log", "/"}};
  for (const TwoIn& c : change)
    EXPECT_EQ(Utf8(Path::ChangeExtension(String(c.first), String(c.second))), c.expected) << c.first;
}

TEST(PathParts, SlashesAndAbsoluteness) {
  EXPECT_TRUE(Path::IsAbsolute(String("/a")));
  EXPECT_FALSE(Path::IsAbsolute(String("a/")));
  EXPECT_FALSE(Path::IsAbsolute(String("")));
  const OneIn add[] = {{"", ""}, {"a", "a/"}, {"a/", "a/"}, {"/", "/"}};
  for (const OneIn& c : add) EXPECT_EQ(Utf8(Path::AddTrailingSlash(String(c.path))), c.expected) << c.path;
  // One slash goes per call, so "/a//" becomes "/a/". The root keeps its slash, since without it
  // the path would be empty and no longer absolute.
  const OneIn remove[] = {{"", ""}, {"/", "/"}, {"/a/", "/a"}, {"/a//", "/a/"}, {"a", "a"}};
  for (const OneIn& c : remove)
    EXPECT_EQ(Utf8(Path::RemoveTrailingSlash(String(c.path))), c.expected) << c.path;
}

TEST(PathPattern, WildcardsAcrossSeparatorsButNotDots) {
  struct Case {
    const char* path;
    const char* pattern;
    bool matches;
  };
  // "*" may cover a slash ("y/a" in the third row) or nothing at all, while "?" takes one
  // character but not a dot. Case matters, and the pattern must cover the whole path, so "a" does
  // not match an empty pattern.
  const Case cases[] = {
      {"/x/set.1.log", "/x/set.*.log", true}, {"/x/set.1.log", "/x/set?1.log", false},
      {"/x/y/a.log", "/x/*.log", true},       {"", "", true},
      {"a", "", false},                       {"/x/A.log", "/x/a.log", false},
      {"/x/ab", "/x/a?", true},               {"/x/a", "/x/a*", true},
      {"/x/a.log", "/x/**.log", true},        {"/x/a.txt", "/x/*.log", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Path::MatchesPattern(String(c.path), String(c.pattern)), c.matches) << c.path << " ~ " << c.pattern;
}

TEST(PathVolumes, TheRootFolder) {
  EXPECT_TRUE(Path::IsVolumeRoot(String("/")));
  EXPECT_FALSE(Path::IsVolumeRoot(String("")));
  EXPECT_FALSE(Path::IsVolumeRoot(String("relative")));
  EXPECT_FALSE(Path::IsVolumeRoot(String("/no/such/folder")));
  EXPECT_EQ(Utf8(Path::GetVolumeRoot(String("/"))), "/");
  // A relative path is not resolved against the current folder: it has no volume root and, below,
  // no components.
  EXPECT_EQ(Utf8(Path::GetVolumeRoot(String("relative/x"))), "");
  const Ryx::Array<String> components = Path::GetComponents(String("/"));
  ASSERT_EQ(components.Size(), 1);
  EXPECT_EQ(Utf8(components[0]), "/");
  EXPECT_TRUE(Path::GetComponents(String("a/b")).IsEmpty());
}

// The temporary root lies at least one level below /tmp, which may be a mount
// point of its own, so everything below it is two or more levels down.
class PathBelowMount : public test::TempRootsTest {};

TEST_F(PathBelowMount, ParentsAndNamesOfRealFolders) {
  ASSERT_TRUE(test::MakeTestFolder(roots.Root() + "/x/y"));
  EXPECT_FALSE(Path::IsVolumeRoot(roots.RootPath("x")));
  EXPECT_FALSE(Path::IsVolumeRoot(roots.RootPath("x/y/")));
  EXPECT_EQ(Utf8(Path::GetParent(roots.RootPath("x/y"))), roots.Root() + "/x");
  EXPECT_EQ(Utf8(Path::GetParent(roots.RootPath("x/y/"))), roots.Root() + "/x");
  EXPECT_EQ(Utf8(Path::GetParent(roots.RootPath("x"))), roots.Root());
  EXPECT_EQ(Utf8(Path::GetFileName(roots.RootPath("x/y/"))), "y");
  EXPECT_EQ(Utf8(Path::RemoveTrailingSlash(roots.RootPath("x/"))), roots.Root() + "/x");
}

TEST_F(PathBelowMount, ComponentsEndAtTheVolumeRoot) {
  ASSERT_TRUE(test::MakeTestFolder(roots.Root() + "/x/y"));
  const Ryx::Array<String> components = Path::GetComponents(roots.RootPath("x/y/z.txt"));
  // The file, y, x and the volume root make four. How many folders lie between depends on where
  // the temporary root is mounted, so just the minimum is fixed. The file itself was never
  // created, and its name is still listed.
  ASSERT_GE(components.Size(), 4);
  EXPECT_EQ(Utf8(components[0]), "z.txt");
  EXPECT_EQ(Utf8(components[1]), "y");
  EXPECT_EQ(Utf8(components[2]), "x");
  // The last one is the volume root without its trailing "/" ("/" itself stays).
  const String last = components[components.Size() - 1];
  EXPECT_TRUE(Path::IsVolumeRoot(last)) << Utf8(last);
  EXPECT_TRUE(last == String("/") || !last.EndsWith(U'/')) << Utf8(last);
}

TEST_F(PathBelowMount, VolumeRootOfAMissingPathComesFromItsAncestor) {
  const String root = Path::GetVolumeRoot(roots.RootPath("missing/deeper/file"));
  ASSERT_FALSE(root.IsEmpty());
  EXPECT_TRUE(Path::IsVolumeRoot(root)) << Utf8(root);
  // None of the three missing names exists, so the answer has to match the one for the nearest
  // folder that does.
  EXPECT_EQ(Utf8(root), Utf8(Path::GetVolumeRoot(roots.RootPath())));
  // rfind() from position 0 tests for a prefix: the volume root must be the leading part of the
  // path.
  EXPECT_EQ(roots.Root().rfind(Utf8(root), 0), 0u) << Utf8(root);
}

TEST_F(PathBelowMount, ALinkToTheRootIsNotAVolumeRoot) {
  // Following the link would reach the real root and wrongly report a volume root. The path "/.."
  // also leads there and is refused too, so it is not enough for a path to resolve to the root.
  ASSERT_EQ(symlink("/", (roots.Root() + "/toroot").c_str()), 0);
  EXPECT_FALSE(Path::IsVolumeRoot(roots.RootPath("toroot")));
  EXPECT_FALSE(Path::IsVolumeRoot(String("/..")));
}

TEST_F(PathBelowMount, TildeUsesTheFolderMapHome) {
  // The home replaces the tilde without leaving a trailing slash, so "~" and "~/" give the same
  // result.
  const OneIn cases[] = {{"~", ""}, {"~/", ""}, {"~/x/y", "/x/y"}};
  for (const OneIn& c : cases) EXPECT_EQ(Utf8(Path::ExpandTilde(String(c.path))), roots.Home() + c.expected) << c.path;
  // A named user's home comes from the system and not from the test's home; this expects root to
  // live in /root. An unknown user, or a tilde that is not at the start, leaves the path
  // untouched.
  EXPECT_EQ(Utf8(Path::ExpandTilde(String("~root/x"))), "/root/x");
  EXPECT_EQ(Utf8(Path::ExpandTilde(String("~no-such-user-here/x"))), "~no-such-user-here/x");
  EXPECT_EQ(Utf8(Path::ExpandTilde(String("a/~"))), "a/~");
  EXPECT_EQ(Utf8(Path::ExpandTilde(String(""))), "");
}

TEST_F(PathBelowMount, NonAsciiNamesSurviveTheFileSystem) {
  const std::string name = "M\xC3\xBCsik \xE2\x82\xAC";  // "Müsik €"
  // The folders really exist on disk, and the names must come back byte for byte after decoding
  // and encoding.
  ASSERT_TRUE(test::MakeTestFolder(roots.Root() + "/" + name + "/sub"));
  EXPECT_EQ(Utf8(Path::GetParent(S(roots.Root() + "/" + name + "/sub"))), roots.Root() + "/" + name);
  EXPECT_EQ(Utf8(Path::GetFileName(S(roots.Root() + "/" + name))), name);
}

}  // namespace
