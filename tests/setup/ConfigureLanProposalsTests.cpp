// The wireless-settings step's proposals: random passwords, two-word names
// and guest passwords from word lists, the guest network's name, and the
// word lists the application ships.

#include "setup/ConfigureLanProposals.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/File.h"
#include "tests/support/TempRoots.h"

namespace {

using namespace ConfigureLanProposals;

Ryx::String Text(const std::string& text) { return Ryx::String::FromUtf8(text.c_str()); }
std::string Utf8(const Ryx::String& text) { return text.ToUtf8String(); }

Ryx::Array<Ryx::String> List(const std::vector<std::string>& words) {
  Ryx::Array<Ryx::String> list;
  for (const std::string& word : words) list.Append(Text(word));
  return list;
}

// The bytes a test gives, in order; dry once they are used up.
class ScriptedBytes {
 public:
  // The source installed here captures this, so the object has to stay in scope for as long as
  // random bytes are drawn. A request for more bytes than remain is answered with the shorter
  // rest, which lets a test make the source fail partway through a proposal.
  explicit ScriptedBytes(std::vector<int> bytes) : m_bytes(bytes.begin(), bytes.end()) {
    SetRandomSource([this](int count) {
      std::vector<uint8_t> out;
      while (count-- > 0 && !m_bytes.empty()) {
        out.push_back(static_cast<uint8_t>(m_bytes.front()));
        m_bytes.pop_front();
      }
      return Ryx::ByteArray(out.data(), static_cast<int>(out.size()));
    });
  }
  // Takes out the lambda that holds this before the object goes; otherwise a later draw, perhaps
  // in another test, would use a destroyed deque.
  ~ScriptedBytes() { SetRandomSource(nullptr); }
  size_t Left() const { return m_bytes.size(); }

 private:
  std::deque<int> m_bytes;
};

// ---- Guest network name

struct GuestNameCase {
  const char* label;
  int nameLength;
  int suffixLength;
  int keptName;    // units of the name kept
  int keptSuffix;  // units of the suffix kept
};

class GuestNameTest : public ::testing::TestWithParam<GuestNameCase> {};

TEST_P(GuestNameTest, CutsTheNameFirstThenTheSuffix) {
  const GuestNameCase& c = GetParam();
  // Thirty-six distinct characters, so a cut at the wrong end or one unit off changes the text.
  const std::string name = std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghij").substr(0, c.nameLength);
  const std::string suffix = std::string("-guest0123456789klmnopqrstuvwxyz0123").substr(0, c.suffixLength);
  const std::string expected = name.substr(0, c.keptName) + suffix.substr(0, c.keptSuffix);
  EXPECT_EQ(Utf8(MakeGuestNetworkName(Text(name), Text(suffix))), expected);
}

// The rows pin a total of 32 units. The name gives way first, 30 + 8 becoming 24 + 8, but keeps
// five units, or all of itself when shorter. A suffix of 28 would leave room for four, so the
// suffix loses one instead: 5 + 27. A name of three leaves 29 for the suffix. The labels become
// part of the test names, so they must be unique and hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, GuestNameTest,
                         ::testing::Values(GuestNameCase{"ShortNameKeptWhole", 10, 6, 10, 6},
                                           GuestNameCase{"ExactlyThirtyTwo", 24, 8, 24, 8},
                                           GuestNameCase{"Suffix8Name30", 30, 8, 24, 8},
                                           GuestNameCase{"Suffix8Name32", 32, 8, 24, 8},
                                           GuestNameCase{"RoomOf5", 20, 27, 5, 27},
                                           GuestNameCase{"RoomOf4Keeps5", 20, 28, 5, 27},
                                           GuestNameCase{"SuffixOver27CutTo27", 10, 30, 5, 27},
                                           GuestNameCase{"SuffixLongerThan32", 10, 36, 5, 27},
                                           GuestNameCase{"NameShorterThan5", 3, 31, 3, 29}),
                         [](const ::testing::TestParamInfo<GuestNameCase>& info) { return info.param.label; });

// ---- Passwords

TEST(GenerateRandomPasswordTest, TenCharactersOfTheAlphabet) {
  const std::string alphabet = kPasswordAlphabet;
  // Another size would move the limit of 216 in the next test and change its expected text.
  ASSERT_EQ(alphabet.size(), 54u);
  // No source is scripted, so the characters vary; 200 passwords give 2000 chances of catching one
  // outside the alphabet.
  for (int run = 0; run < 200; ++run) {
    const std::string password = Utf8(GenerateRandomPassword(kProposedPasswordLength, kPasswordAlphabet));
    ASSERT_EQ(password.size(), 10u);
    for (char c : password) ASSERT_NE(alphabet.find(c), std::string::npos) << password;
  }
}

TEST(GenerateRandomPasswordTest, BytesPastTheLastWholeAlphabetAreDrawnAgain) {
  // 216 = 4 x 54 and above are drawn again; 54 wraps to the first character.
  ScriptedBytes bytes({216, 255, 0, 53, 54, 215, 1, 2, 3, 4, 5, 6});
  // Bytes 0 and 53 give the first and last characters, 54 and 215 the same two again (215 = 3 x 54
  // + 53), and 1 to 6 give b to g. With 216 and 255 dropped, ten characters account for all twelve
  // bytes.
  EXPECT_EQ(Utf8(GenerateRandomPassword(10, kPasswordAlphabet)), "a9a9bcdefg");
  EXPECT_EQ(bytes.Left(), 0u);
}

TEST(GenerateRandomPasswordTest, ASourceThatRunsDryGivesNoPassword) {
  // Three usable bytes would make "abc"; the result has to be empty rather than a shorter
  // password.
  ScriptedBytes bytes({0, 1, 2});
  EXPECT_TRUE(GenerateRandomPassword(10, kPasswordAlphabet).IsEmpty());
}

// ---- Word combinations

std::vector<std::string> Numbered(const std::string& stem, int count) {
  std::vector<std::string> words;
  for (int i = 0; i < count; ++i) words.push_back(stem + std::to_string(i));
  return words;
}

TEST(GenerateRandomWordCombinationTest, TwoWordsJoinedWithoutABlank) {
  const Ryx::Array<Ryx::String> first = List({"Quiet", "Brave"});
  const Ryx::Array<Ryx::String> second = List({"Otter", "Falcon", "Reef"});
  // Each index is drawn as two bytes, high byte first, the first list's before the second's:
  // 0x0001 picks Brave and 0x0002 picks Reef.
  ScriptedBytes bytes({0, 1, 0, 2});
  EXPECT_EQ(Utf8(GenerateRandomWordCombination(first, second)), "BraveReef");
}

TEST(GenerateRandomWordCombinationTest, ALongListIsUsedToItsLastWord) {
  // 300 words: 299 is 0x012B; 65400 (0xFF78, the largest multiple of 300 in
  // two bytes) and above are drawn again, and the draw with it is skipped.
  const Ryx::Array<Ryx::String> first = List(Numbered("First", 300));
  const Ryx::Array<Ryx::String> second = List(Numbered("Second", 300));
  // The first draw, 0xFF78 with 0x0000, is dropped as a pair. The second is 0x012B, index 299,
  // with 0xFF77 = 65399, which lies just under the limit and leaves 299 when divided by 300.
  ScriptedBytes bytes({0xFF, 0x78, 0x00, 0x00, 0x01, 0x2B, 0xFF, 0x77});
  EXPECT_EQ(Utf8(GenerateRandomWordCombination(first, second)), "First299Second299");
  EXPECT_EQ(bytes.Left(), 0u);
}

TEST(GenerateRandomWordCombinationTest, EmptyAndNonAsciiLinesAreDrawnAgain) {
  const Ryx::Array<Ryx::String> first = List({"", "Caf\xC3\xA9", "Tall"});
  const Ryx::Array<Ryx::String> second = List({"Pine", "", "Oak"});
  // Four draws of two indexes: the empty line with Pine, the accented word with Oak, Tall with the
  // empty line, then Tall with Pine. One unusable word rejects the pair, and the good word beside
  // it is not kept for the next draw.
  ScriptedBytes bytes({0, 0, 0, 0, 0, 1, 0, 2, 0, 2, 0, 1, 0, 2, 0, 0});
  EXPECT_EQ(Utf8(GenerateRandomWordCombination(first, second)), "TallPine");
}

TEST(GenerateRandomWordCombinationTest, EndsWithTheEmptyProposal) {
  struct Case {
    const char* label;
    std::vector<std::string> first, second;
  };
  // Oak stands on either side in turn: a single list without a usable word is enough to leave no
  // proposal, whichever list it is.
  const Case cases[] = {
      {"empty list", {}, {"Oak"}},
      {"only empty lines", {"", ""}, {"Oak"}},
      {"only non-ASCII words", {"Oak"}, {"\xC3\xA9t\xC3\xA9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_TRUE(GenerateRandomWordCombination(List(c.first), List(c.second)).IsEmpty());
  }
}

TEST(GenerateRandomWordCombinationTest, GivesUpAfterAThousandUnusableDraws) {
  // Index 0 is an empty line every time: the draws are bounded.
  int fetched = 0;
  SetRandomSource([&fetched](int count) {
    fetched += count;
    return Ryx::ByteArray(count);
  });
  EXPECT_TRUE(GenerateRandomWordCombination(List({"", "Tall"}), List({"Oak"})).IsEmpty());
  // The lambda refers to the local counter, so it has to be removed before the test returns.
  SetRandomSource(nullptr);
  // A draw costs two bytes for each list, even though the second holds one word and the empty
  // first word already rules the pair out. The byte total therefore shows how many draws were
  // made.
  EXPECT_EQ(fetched, 4 * kMaximumWordDraws);
}

TEST(GenerateRandomWordCombinationTest, MissingFilesGiveTheEmptyProposal) {
  test::TempRoots roots;
  const Ryx::String missing = Text(roots.Root() + "/none.dict");
  EXPECT_TRUE(GenerateRandomWordCombinationFromFiles(missing, missing).IsEmpty());
}

// ---- The shipped word lists

std::vector<std::string> ShippedWords(const std::filesystem::path& file) {
  std::vector<std::string> words;
  const Ryx::Array<Ryx::String> lines = ReadWordList(Text(file.string()));
  for (int i = 0; i < lines.Size(); ++i) {
    EXPECT_TRUE(lines[i].IsPrintableAscii()) << file << " line " << i + 1;
    // Empty lines are left out because the generator draws again on them, so they take no part in
    // a proposal.
    if (!lines[i].IsEmpty()) words.push_back(Utf8(lines[i]));
  }
  // An empty list would let the caller's nested loops run zero times and pass unnoticed.
  EXPECT_FALSE(words.empty()) << file;
  return words;
}

bool PrintableAscii(const std::string& text) {
  // Bytes from 0x80 up fail either way: where char is signed they are negative and below 0x20,
  // where it is unsigned they are above 0x7E.
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

TEST(ShippedWordListsTest, EveryCombinationFitsTheRouter) {
  const std::filesystem::path root = TCS_RESOURCES_DIR "/lcid";
  int languages = 0;
  for (const auto& folder : std::filesystem::directory_iterator(root)) {
    // The first name list marks a language folder. Once it is there, the other three lists are
    // required too, as ShippedWords fails on an empty result.
    if (!std::filesystem::exists(folder.path() / "ssid.first.words.dict")) continue;
    SCOPED_TRACE(folder.path().string());
    ++languages;
    const auto ssidFirst = ShippedWords(folder.path() / "ssid.first.words.dict");
    const auto ssidSecond = ShippedWords(folder.path() / "ssid.second.words.dict");
    const auto guestFirst = ShippedWords(folder.path() / "guest.password.first.words.dict");
    const auto guestSecond = ShippedWords(folder.path() / "guest.password.second.words.dict");
    for (const std::string& a : ssidFirst)
      for (const std::string& b : ssidSecond) {
        const std::string name = a + b;
        // Checked on the joined pair, because two words that are short enough alone can exceed 32
        // characters together.
        ASSERT_TRUE(name.size() >= 1 && name.size() <= 32 && PrintableAscii(name)) << name;
        ASSERT_EQ(name.find(' '), std::string::npos) << name;
      }
    // The simulated router takes guest passwords of 4 to 32 printable ASCII characters.
    for (const std::string& a : guestFirst)
      for (const std::string& b : guestSecond) {
        const std::string password = a + b;
        ASSERT_TRUE(password.size() >= 4 && password.size() <= 32 && PrintableAscii(password)) << password;
      }
  }
  // Without these checks, a root whose folders hold no lists would have each folder skipped and
  // still pass.
  EXPECT_GE(languages, 1);
  EXPECT_TRUE(std::filesystem::exists(root / "1033" / "ssid.first.words.dict"));
}

}  // namespace
