// The shipped resources of every language, as the build placed them in the
// bundle: each page and sheet parses with no framework assertion, holds the
// ids the program uses where it uses them, and keeps the rules of the markup;
// the string table, pictures, word lists and documents are complete.

#include <expat.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Darwin/Source/WXSFile.h"
#include "Darwin/Source/WizardResourceNames.h"
#include "codes/SetupError.h"
#include "codes/SetupPage.h"
#include "lib/public/WEXElement.h"
#include "lib/public/WEXHost.h"
#include "lib/public/WEXInitialize.h"
#include "lib/public/WEXParser.h"
#include "lib/util/WEXBindingExpression.h"
#include "lib/util/WEXBindingParse.h"
#include "platform/core/Locale.h"
#include "port/appkit/AssertionHandler.h"
#include "sim/router/RouterConfig.h"

namespace {

namespace R = WizardResources;

const std::string kResources = TCS_BUNDLE_RESOURCES_FOLDER;
const std::string kDocumentation = TCS_BUNDLE_DOCUMENTATION_FOLDER;

// The language folders shipped: English, German, Spanish of Spain (LCID 3082,
// stored as 1034) and Arabic.
const char* const kLanguages[] = {"1033", "1031", "1034", "1025"};

bool exists(const std::string& path) { return std::ifstream(path).good(); }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string utf8(const Ryx::String& text) { return text.ToUtf8String(); }

// A host that finds files as the wizard does (the language, then en_US, then
// the images, then the resources root) and remembers every name it missed.
class LintHost : public wex::WEXHost {
 public:
  explicit LintHost(std::string language) : m_language(std::move(language)) {}

  std::vector<std::string> missed;

  std::string find(const std::string& name) {
    for (const std::string& folder : {kResources + "/lcid/" + m_language, kResources + "/lcid/1033",
                                      kResources + "/images", kResources}) {
      if (exists(folder + "/" + name)) return folder + "/" + name;
    }
    missed.push_back(name);
    return {};
  }

  void scheduleUpdate() override {}
  bool windowElementShouldClose(wex::WEXElement*) override { return true; }
  bool handleFocusChangedWithFocus(wex::WEXElement*, bool) override { return false; }
  bool canElementChangeTextTo(wex::WEXElement*, const Ryx::String&) override { return true; }
  bool handleKeystrokeInElement(const Ryx::String&, wex::WEXElement*) override { return false; }
  void controlDoubleClicked(wex::WEXElement*) override {}
  void controlHit(wex::WEXElement*) override {}
  wex::Value resolveBinding(const Ryx::String&) override { return wex::Value(); }
  Ryx::String resourceFileWithName(const Ryx::String& name) override { return Ryx::String::FromUtf8(find(utf8(name)).c_str(), -1); }
  Ryx::String imageByNameIsFile(const Ryx::String& name, bool isFile) override {
    if (isFile) return name;
    return Ryx::String::FromUtf8(find(utf8(name)).c_str(), -1);
  }
  std::vector<Ryx::String> resourcesURLs() override {
    std::vector<Ryx::String> files;
    for (const char* name : R::StyleFiles) files.push_back(Ryx::String::FromUtf8(find(name).c_str(), -1));
    return files;
  }

 private:
  std::string m_language;
};

// ---- The markup as written: every element's type, styles and attributes.

struct MarkupElement {
  std::string type;
  std::vector<std::string> styles;
  std::map<std::string, std::string> attributes;
};

std::vector<MarkupElement> readMarkup(const std::string& path) {
  std::vector<MarkupElement> elements;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &elements);
  XML_SetStartElementHandler(parser, [](void* data, const XML_Char* name, const XML_Char** attributes) {
    MarkupElement element;
    std::string full = name;
    std::stringstream parts(full);
    std::string part;
    std::getline(parts, element.type, '.');
    while (std::getline(parts, part, '.')) element.styles.push_back(part);
    for (int i = 0; attributes[i]; i += 2) element.attributes[attributes[i]] = attributes[i + 1];
    static_cast<std::vector<MarkupElement>*>(data)->push_back(element);
  });
  const std::string text = readFile(path);
  const bool parsed = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  XML_ParserFree(parser);
  EXPECT_TRUE(parsed) << path;
  return elements;
}

// The Ids of the Defaults entries of the style files.
std::set<std::string> styleIds() {
  std::set<std::string> ids;
  for (const char* file : R::StyleFiles)
    for (const MarkupElement& entry : readMarkup(kResources + "/" + file))
      if ((entry.type == "Defaults" || (entry.type == "Resource" && !entry.styles.empty() &&
                                        entry.styles[0] == "Defaults")) &&
          entry.attributes.count("Id"))
        ids.insert(entry.attributes.at("Id"));
  return ids;
}

// Attribute values that hold a line break as written (XML turns it into a
// blank): the quoted values of every tag of the raw text.
int literalLineBreaksInAttributes(const std::string& text) {
  int found = 0;
  bool inTag = false, inComment = false;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inComment) {
      if (text.compare(i, 3, "-->") == 0) inComment = false;
    } else if (quote) {
      if (c == quote) quote = 0;
      else if (c == '\n' || c == '\r') ++found;
    } else if (inTag) {
      if (c == '"' || c == '\'') quote = c;
      else if (c == '>') inTag = false;
    } else if (text.compare(i, 4, "<!--") == 0) {
      inComment = true;
    } else if (c == '<') {
      inTag = true;
    }
  }
  return found;
}

std::vector<std::string> markupFiles() {
  std::vector<std::string> files = {R::FrameFile, R::ContentFile, "InputValidation.wex", "SupportLinks.wex"};
  for (const char* sheet : R::SheetFiles) files.push_back(sheet);
  return files;
}

// ---- The parsed trees

class ResourceLint : public ::testing::TestWithParam<const char*> {
 protected:
  ResourceLint() : m_handlerScope(m_assertions), m_host(GetParam()) { wex::WEXInitialize(); }
  ~ResourceLint() override { wex::WEXUninitialize(); }

  std::string language() const { return kResources + "/lcid/" + GetParam(); }

  // The root of a file of this language, parsed by a parser of the host.
  ns::Ref<wex::WEXElement> load(const std::string& name) {
    ns::Ref<wex::WEXParser> parser = wex::WEXParser::parserWithHost(&m_host);
    const std::string path = language() + "/" + name;
    ns::Ref<wex::WEXElement> root = parser->loadFile(Ryx::String::FromUtf8(path.c_str(), -1));
    m_parsers.push_back(parser);
    return root;
  }

  std::string assertions() const {
    std::string all;
    for (const auto& failure : m_assertions.failures) all += failure.source + ": " + utf8(failure.message) + "\n";
    return all;
  }

  static void walk(wex::WEXElement* element, const std::function<void(wex::WEXElement*)>& visit) {
    visit(element);
    for (const auto& child : element->children()) walk(child.get(), visit);
  }

  static int countId(wex::WEXElement* root, const std::string& id) {
    int count = 0;
    walk(root, [&](wex::WEXElement* e) { count += utf8(e->elementId()) == id; });
    return count;
  }

  ns::RecordingAssertionHandler m_assertions;
  ns::ScopedAssertionHandler m_handlerScope;
  LintHost m_host;
  std::vector<ns::Ref<wex::WEXParser>> m_parsers;
};

TEST_P(ResourceLint, EveryPageAndSheetParsesWithoutAnAssertion) {
  for (const std::string& name : markupFiles()) {
    SCOPED_TRACE(name);
    ns::Ref<wex::WEXElement> root = load(name);
    ASSERT_TRUE(root) << "does not parse";
  }
  EXPECT_EQ(assertions(), "");
  EXPECT_TRUE(m_host.missed.empty()) << "not found: " << m_host.missed.front();
}

TEST_P(ResourceLint, TheFrameIsAWindowWithItsContainers) {
  ns::Ref<wex::WEXElement> frame = load(R::FrameFile);
  ASSERT_TRUE(frame);
  EXPECT_EQ(utf8(frame->elementName()), "Window");
  for (const char* id : R::FrameIds) EXPECT_EQ(countId(frame.get(), id), 1) << id;
  // The sheet's container must not be the OverlapPanel a shown sheet replaces.
  wex::WEXElement* container = frame->findElementWithId("PopupContainer");
  ASSERT_NE(container, nullptr);
  EXPECT_NE(utf8(container->elementName()), "OverlapPanel");
  EXPECT_TRUE(frame->findElementWithId("PopupLayer")->boolValueForProperty("Collapsed"));
}

TEST_P(ResourceLint, TheContentHasTheThreeButtonsThenOneCollapsedPanePerPage) {
  ns::Ref<wex::WEXElement> content = load(R::ContentFile);
  ASSERT_TRUE(content);
  EXPECT_EQ(utf8(content->elementName()), "OverlapPanel");
  EXPECT_EQ(utf8(content->stringValueForProperty("EscapeKeyAction")), "CancelButton");
  const auto children = content->children();
  ASSERT_EQ(children.size(), 3u + Page::Count);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(utf8(children[i]->elementName()), "Button");
    EXPECT_EQ(utf8(children[i]->elementId()), R::WizardButtons[i]);
  }
  for (SetupPage page = 0; page < Page::Count; ++page) {
    wex::WEXElement* pane = children[3 + page].get();
    EXPECT_EQ(pane->elementId(), GetSetupPageName(page));
    EXPECT_TRUE(pane->boolValueForProperty("Collapsed")) << utf8(GetSetupPageName(page));
  }
  // The wizard's buttons are these three and no other element.
  for (const char* id : R::WizardButtons) EXPECT_EQ(countId(content.get(), id), 1) << id;
}

TEST_P(ResourceLint, TheIdsTheProgramUsesAreWhereItUsesThem) {
  ns::Ref<wex::WEXElement> content = load(R::ContentFile);
  ASSERT_TRUE(content);
  for (const R::PageIds& used : R::PageElementIds) {
    wex::WEXElement* pane = content->findElementWithId(used.page);
    ASSERT_NE(pane, nullptr) << used.page;
    EXPECT_NE(pane->findElementWithId(used.id), nullptr) << used.id << " on " << used.page;
  }
  for (const R::SheetIds& used : R::SheetElementIds) {
    ns::Ref<wex::WEXElement> sheet = load(used.sheet);
    ASSERT_TRUE(sheet) << used.sheet;
    EXPECT_NE(sheet->findElementWithId(used.id), nullptr) << used.id << " in " << used.sheet;
  }
  for (const char* name : R::SheetFiles) {
    ns::Ref<wex::WEXElement> sheet = load(name);
    ASSERT_TRUE(sheet) << name;
    const std::string kind = utf8(sheet->elementName());
    EXPECT_TRUE(kind == "QuenDialog" || kind == "Window") << name << " has a " << kind << " root";
    // Every sheet can be aborted cleanly, and none opens another.
    EXPECT_NE(sheet->findElementWithId(R::SheetCancel), nullptr) << name;
    for (const char* opener : R::SheetOpeners) EXPECT_EQ(countId(sheet.get(), opener), 0) << opener << " in " << name;
  }
  EXPECT_EQ(assertions(), "");
}

TEST_P(ResourceLint, TheErrorDetailsGridHasLabelAndValueRowsForEveryBinding) {
  ns::Ref<wex::WEXElement> sheet = load(R::ErrorDetailsFile);
  ASSERT_TRUE(sheet);
  wex::WEXElement* grid = sheet->findElementWithId(R::DetailsGrid);
  ASSERT_NE(grid, nullptr);
  // One row of a label and a value per binding: only such rows are copied.
  EXPECT_EQ(grid->childCount(), static_cast<int>(std::size(R::ErrorDetailsBindings)));
  for (const auto& row : grid->children()) EXPECT_EQ(row->childCount(), 2);
  std::string bound;
  for (const MarkupElement& element : readMarkup(language() + "/" + R::ErrorDetailsFile))
    for (const auto& [name, value] : element.attributes) bound += value + "\n";
  for (const char* binding : R::ErrorDetailsBindings)
    EXPECT_NE(bound.find(std::string("~") + binding), std::string::npos) << binding;
}

TEST_P(ResourceLint, TheMarkupKeepsItsRules) {
  const std::set<std::string> styles = styleIds();
  std::set<std::string> faqTopics;
  std::map<std::string, std::string> kindOfId;
  for (const std::string& name : markupFiles()) {
    SCOPED_TRACE(name);
    const std::string path = language() + "/" + name;
    EXPECT_EQ(literalLineBreaksInAttributes(readFile(path)), 0);
    for (const MarkupElement& element : readMarkup(path)) {
      // Bindings are parsed when first read: each must parse now.
      for (const auto& [name, value] : element.attributes) {
        if (value.rfind("~", 0) == 0) {
          EXPECT_TRUE(wex::binding_parse::parseExpression(Ryx::String::FromUtf8(value.c_str() + 1), nullptr))
              << name << "=\"" << value << "\"";
        }
      }
      for (const std::string& style : element.styles) EXPECT_TRUE(styles.count(style)) << "style " << style;
      const auto id = element.attributes.find("Id");
      if (id == element.attributes.end()) continue;
      kindOfId[id->second] = element.type;
      const auto target = element.attributes.find("Target");
      if (element.type == "HyperLink" && target != element.attributes.end()) {
        EXPECT_NE(target->second.rfind("http", 0), 0u) << id->second << " would go to the browser";
      }
      const std::string prefix = std::string(R::FaqLinkPrefix) + "_";
      if (id->second.rfind(prefix, 0) == 0) faqTopics.insert(id->second.substr(prefix.size()));
    }
  }
  for (const char* field : R::ValidatedFields) EXPECT_EQ(kindOfId[field], "Edit") << field;

  // The FAQ's anchors are exactly the topics the pages link to.
  std::set<std::string> anchors;
  const std::string faq = readFile(kDocumentation + "/Help/" + GetParam() + "/" + R::FaqDocument);
  const std::regex anchor(R"re(id="([^"]+)")re");
  for (auto it = std::sregex_iterator(faq.begin(), faq.end(), anchor); it != std::sregex_iterator(); ++it)
    anchors.insert((*it)[1]);
  EXPECT_FALSE(faqTopics.empty());
  EXPECT_EQ(anchors, faqTopics);
}

// Every error code's key: "IDS_" and the code's name.
std::vector<std::string> errorKeys() {
  std::vector<std::string> keys;
  const std::pair<uint32_t, uint32_t> ranges[] = {{0x82BF0100, 0x82BF0119}, {0x82BF0200, 0x82BF020D},
                                                  {0x82BF0300, 0x82BF0308}};
  for (const auto& [first, last] : ranges)
    for (uint32_t code = first; code <= last; ++code)
      keys.push_back("IDS_" + utf8(GetSetupErrorName(static_cast<int32_t>(code))));
  return keys;
}

TEST_P(ResourceLint, TheStringTableHoldsEveryKey) {
  std::unique_ptr<WXSFile> table = WXSFile::FromPath(Ryx::String::FromUtf8((language() + "/" + R::StringTableFile).c_str(), -1));
  ASSERT_TRUE(table);
  for (const char* key : R::StringKeys) {
    const auto text = table->LocalizedStringForName(key);
    EXPECT_TRUE(text && !text->IsEmpty()) << key;
  }
  const std::vector<std::string> keys = errorKeys();
  ASSERT_EQ(keys.size(), 49u);
  for (const std::string& key : keys) {
    EXPECT_EQ(key.rfind("IDS_S_E_", 0), 0u) << key;
    const auto text = table->LocalizedStringForName(Ryx::String::FromUtf8(key.c_str(), -1));
    EXPECT_TRUE(text && !text->IsEmpty()) << key;
  }
  const auto suffix = table->LocalizedStringForName("IDS_GUEST_NETWORK_SSID_SUFFIX");
  ASSERT_TRUE(suffix);
  EXPECT_LE(suffix->Length(), R::GuestSuffixMaxLength);
  // The suffix joins a proposed name of ASCII words: it stays ASCII too, so the
  // guest name's 32 units are also at most 32 bytes on the air.
  for (unsigned char c : utf8(*suffix)) EXPECT_TRUE(c > 0x20 && c < 0x7F) << utf8(*suffix);
  // No code formats these texts: a placeholder would show as written.
  for (const char* key : R::StringKeys)
    EXPECT_EQ(utf8(*table->LocalizedStringForName(key)).find("%@"), std::string::npos) << key;
}

// The keys of a string table as written.
std::set<std::string> tableKeys(const std::string& path) {
  std::set<std::string> keys;
  for (const MarkupElement& entry : readMarkup(path))
    if (entry.type == "LocalizableString" && entry.attributes.count("RcFileId")) keys.insert(entry.attributes.at("RcFileId"));
  return keys;
}

TEST_P(ResourceLint, TheStringTableHasTheKeysOfTheEnglishOneAndTranslatesThem) {
  // A language folder replaces the table whole: a key missing here is empty
  // in that language, and a key only here is one no code looks up.
  const std::string english = kResources + "/lcid/1033/" + R::StringTableFile;
  EXPECT_EQ(tableKeys(language() + "/" + R::StringTableFile), tableKeys(english));
  if (std::string(GetParam()) == "1033") return;
  std::unique_ptr<WXSFile> table = WXSFile::FromPath(Ryx::String::FromUtf8((language() + "/" + R::StringTableFile).c_str(), -1));
  std::unique_ptr<WXSFile> base = WXSFile::FromPath(Ryx::String::FromUtf8(english.c_str(), -1));
  ASSERT_TRUE(table && base);
  int untranslated = 0;
  for (const char* key : R::StringKeys) untranslated += *table->LocalizedStringForName(key) == *base->LocalizedStringForName(key);
  // Only a few short words (OK, the guest suffix) may read as in English.
  EXPECT_LE(untranslated, 2);
}

// The non-empty lines of a word list (UTF-8, with or without a byte-order mark).
std::vector<std::string> words(const std::string& path) {
  std::string text = readFile(path);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::pair<size_t, size_t> shortestAndLongest(const std::vector<std::string>& list) {
  size_t shortest = SIZE_MAX, longest = 0;
  for (const std::string& word : list) {
    shortest = std::min(shortest, word.size());
    longest = std::max(longest, word.size());
  }
  return {shortest, longest};
}

TEST_P(ResourceLint, TheWordListsMakeValidNamesAndGuestPasswords) {
  std::map<std::string, std::vector<std::string>> lists;
  for (const char* name : R::WordLists) {
    lists[name] = words(language() + "/" + name);
    // One random byte picks a word: more than 256 could never be chosen.
    EXPECT_GE(lists[name].size(), 1u) << name;
    EXPECT_LE(lists[name].size(), 256u) << name;
  }
  auto allOf = [&](const char* name, const std::function<bool(unsigned char)>& allowed) {
    for (const std::string& word : lists[name])
      for (unsigned char c : word) EXPECT_TRUE(allowed(c)) << name << ": '" << word << "'";
  };
  // Network names: printable ASCII without blanks, the pair at most 32 units.
  for (const char* name : {R::WordLists[0], R::WordLists[1]}) allOf(name, [](unsigned char c) { return c > 0x20 && c < 0x7F; });
  EXPECT_LE(shortestAndLongest(lists[R::WordLists[0]]).second + shortestAndLongest(lists[R::WordLists[1]]).second, 32u);
  // Guest passwords: 8 to 63 units of U+0021 to U+007E without '<', '>' or '/'.
  for (const char* name : {R::WordLists[2], R::WordLists[3]})
    allOf(name, [](unsigned char c) { return c > 0x20 && c < 0x7F && c != '<' && c != '>' && c != '/'; });
  const auto first = shortestAndLongest(lists[R::WordLists[2]]), second = shortestAndLongest(lists[R::WordLists[3]]);
  EXPECT_GE(first.first + second.first, 8u);
  EXPECT_LE(first.second + second.second, 63u);
}

// The width and height of a PNG from its header.
std::pair<int, int> pngSize(const std::string& path) {
  const std::string bytes = readFile(path);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto word = [&](size_t at) {
    return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
           (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
  };
  return {static_cast<int>(word(16)), static_cast<int>(word(20))};
}

TEST(ResourcePictures, StripsDivideIntoTheirSlicesAndBothSheetBackgroundsAreOnePicture) {
  for (const R::ImageStrip& strip : R::ImageStrips) {
    const auto [width, height] = pngSize(kResources + "/images/" + strip.name);
    EXPECT_GT(height, 0) << strip.name;
    EXPECT_GT(width, 0) << strip.name;
    EXPECT_EQ(width % strip.slices, 0) << strip.name << " is " << width << " wide";
  }
  const std::string background = readFile(kResources + "/images/" + R::PopupBackgroundImage);
  EXPECT_GT(pngSize(kResources + "/images/" + R::PopupBackgroundImage).first, 0);
  EXPECT_EQ(readFile(kResources + "/images/" + R::PopupBackgroundImageAlias), background);
}

TEST(ResourceModel, TheModelFileNamesTheSimulatedRoutersModel) {
  EXPECT_EQ(readFile(kResources + "/" + R::ModelFile), "KV430");
  EXPECT_EQ(readFile(kResources + "/" + R::ModelFile), sim::router::RouterConfig().modelNumber);
}

// The locale of a language folder (1034 holds 3082).
Ryx::Locale folderLocale(const std::string& folder) {
  const unsigned long lcid = std::stoul(folder);
  return Ryx::Locale::FromLcid(lcid == 1034 ? 3082 : lcid);
}

TEST(ResourceShortcut, TheDesktopShortcutAndItsIconAreInTheBundleAsShipped) {
  const std::string webloc = readFile(kResources + "/KestrunLumenWi-Fi.webloc");
  EXPECT_EQ(webloc, readFile(TCS_SOURCE_RESOURCES_FOLDER "/KestrunLumenWi-Fi.webloc"));
  EXPECT_NE(webloc.find("<key>URL</key>"), std::string::npos);
  const std::string icon = readFile(kResources + "/images/vrel.icns");
  EXPECT_EQ(icon.substr(0, 4), "icns");
  EXPECT_EQ(icon, readFile(TCS_SOURCE_RESOURCES_FOLDER "/images/vrel.icns"));
}

TEST_P(ResourceLint, EachLanguageHasItsOwnDocuments) {
  const std::string help = kDocumentation + "/Help/" + GetParam() + "/";
  EXPECT_EQ(readFile(help + R::FaqDocument).rfind("<!DOCTYPE html>", 0), 0u);
  const std::string pdf = readFile(help + R::WirelessSoftwareDocument);
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
  // A viewer's built-in fonts hold Latin letters only: Arabic needs its font inside.
  if (folderLocale(GetParam()).IsRightToLeft()) {
    EXPECT_NE(pdf.find("/FontFile2"), std::string::npos);
  }
  const std::string rtf = readFile(kDocumentation + "/Legal/Eula/" + GetParam() + "/" + R::LicenseAgreementDocument);
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
  EXPECT_TRUE(exists(kDocumentation + "/Legal/" + R::AdditionalLicenseDocument));
}

TEST_P(ResourceLint, TheFaqIsInTheFoldersLanguageAndDirection) {
  const Ryx::Locale locale = folderLocale(GetParam());
  ASSERT_FALSE(locale.IsNull());
  const std::string faq = readFile(kDocumentation + "/Help/" + GetParam() + "/" + R::FaqDocument);
  EXPECT_NE(faq.find("<html lang=\"" + utf8(locale.LanguageCode()) + "\""), std::string::npos);
  EXPECT_EQ(faq.find("dir=\"rtl\"") != std::string::npos, locale.IsRightToLeft());
}

// The language folders the build placed are the ones linted here.
TEST(ResourceLanguages, EveryShippedFolderIsLintedAndNamesItsLanguageInThatLanguage) {
  std::set<std::string> folders;
  if (DIR* dir = opendir((kResources + "/lcid").c_str())) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') folders.insert(entry->d_name);
    closedir(dir);
  }
  EXPECT_EQ(folders, std::set<std::string>(std::begin(kLanguages), std::end(kLanguages)));
  // The language list shows each language in its own language; Arabic is the
  // one written right to left.
  const struct {
    const char* folder;
    const char* language;
    bool rightToLeft;
  } names[] = {{"1033", "English", false}, {"1031", "Deutsch", false}, {"1034", "español", false},
               {"1025", "\u0627\u0644\u0639\u0631\u0628\u064A\u0629", true}};
  for (const auto& name : names) {
    const Ryx::Locale locale = folderLocale(name.folder);
    EXPECT_EQ(utf8(locale.LanguageDisplayName()), name.language) << name.folder;
    EXPECT_EQ(locale.IsRightToLeft(), name.rightToLeft) << name.folder;
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, ResourceLint, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string("lcid") + info.param;
                         });

}  // namespace
