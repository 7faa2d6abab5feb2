/*
 * Checks how markup becomes an element tree: styles, collected text, includes, failed loads, the
 * localizer and the registry of kinds. The fixture holds a host rooted at the fixture folder and a
 * parser that load and parseText replace on each call. Tests then find elements by Id and compare
 * property values or a dump of the tree. Where reports are expected, a recording handler is
 * installed before the load so that it catches what the load says. The registry is static and one
 * test empties it, while the fixture's kinds member is constructed anew for each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/elements/WEXColoredBlock.h"
#include "lib/elements/WEXTextElements.h"
#include "lib/util/WEXParserImp.h"
#include "lib/util/WEXTreeDump.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using cg::Color;
using ns::Ref;
using wex::Value;
using wex::WEXBaseElement;
using wex::WEXParserImp;
using wex_test::Utf8;

const std::string kFolder = std::string(WEX_FIXTURES) + "/markup";

class WEXParserImpTest : public ::testing::Test {
 protected:
  // Resource files are set before any parser is made, because a parser made for a host without
  // them has no styles.
  WEXParserImpTest() : host(kFolder) { host.resourceFiles = {"Styles.prc"}; }

  // A failed load or a root of another class comes back as null, so callers assert on the result
  // before using it.
  ns::Ref<WEXBaseElement> load(const char* file) {
    parser = ns::make<WEXParserImp>(&host);
    const ns::Ref<wex::WEXElement> root = parser->loadFile(host.pathOf(file));
    return ns::Ref<WEXBaseElement>(dynamic_cast<WEXBaseElement*>(root.get()));
  }
  // The pointer is borrowed from the tree and is good only while the caller holds the root; an
  // unknown Id gives null.
  WEXBaseElement* find(const ns::Ref<WEXBaseElement>& root, const char* id) {
    return dynamic_cast<WEXBaseElement*>(root->findElementWithId(id));
  }
  // The markup between <Text> and </Text> (or any wrapper), read from memory.
  ns::Ref<WEXBaseElement> parseText(const std::string& markup) {
    parser = ns::make<WEXParserImp>(&host);
    const ns::Ref<wex::WEXElement> root = parser->loadBytes(markup.data(), markup.size());
    return ns::Ref<WEXBaseElement>(dynamic_cast<WEXBaseElement*>(root.get()));
  }

  // Members are destroyed in reverse order, so the parser goes before the host whose address it
  // was given.
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  ns::Ref<WEXParserImp> parser;
};

// An element's own attribute comes first, then its styles from last to first, then the kind's
// defaults, then the global default. For FontSize that order gives 40 to Attribute, 30 to Both and
// 13 to KindOnly.
TEST_F(WEXParserImpTest, TypeAndStylesFromTheElementName) {
  const ns::Ref<WEXBaseElement> root = load("Buttons.wex");
  ASSERT_TRUE(root);
  struct Case {
    const char* id;
    const char* property;
    Value expected;
  };
  const Color red{1, 0, 0, 1};
  const Case cases[] = {
      {"Both", "FontSize", Value::integer(30)},        // the last style written wins
      {"Both", "TextColor", red},                      // only the first style has it
      {"Both", "MinWidth", Value::integer(200)},       // a style beats the kind's defaults
      {"Both", "Title", "primary"},
      {"Attribute", "FontSize", Value::integer(40)},   // an attribute beats both styles
      {"Reversed", "FontSize", Value::integer(20)},
      {"One", "FontSize", Value::integer(20)},
      {"One", "MinWidth", Value::integer(82)},          // the Button kind's default
      {"MissingStyle", "TextColor", red},              // an unknown style is skipped
      {"Based", "TextColor", Color{0.5f, 0.5f, 0.5f, 1}},
      {"Based", "FontSize", Value::integer(20)},       // through the style's Base
      {"KindOnly", "MinWidth", Value::integer(82)},
      {"KindOnly", "BackgroundImageId", "button.png"},
      {"KindOnly", "VerticalAlignment", Value::integer(1)},
      {"KindOnly", "FontSize", Value::integer(13)},    // global default
  };
  for (const auto& c : cases) {
    // Names the failing row in the output, for example Both.FontSize.
    SCOPED_TRACE(std::string(c.id) + "." + c.property);
    WEXBaseElement* element = find(root, c.id);
    ASSERT_TRUE(element);
    EXPECT_EQ(element->valueForProperty(c.property), c.expected);
  }
  EXPECT_EQ(Utf8(find(root, "Both")->elementName()), "Button");
  // The element name drops the style parts, while the defaults object keeps the whole dotted name.
  EXPECT_EQ(Utf8(find(root, "Both")->propertyDefaults()->name()), "Button.Primary.Large");
  // Global defaults are left out of the dump: KindOnly reads 13 for FontSize above, yet its line
  // shows only MinWidth, which comes from its kind.
  EXPECT_EQ(Utf8(wex::dumpElementTree(*root, {"FontSize", "MinWidth"})),
            "VerticalPanel #Root\n"
            "  Button #Both FontSize=30 MinWidth=200\n"
            "  Button #Attribute FontSize=40 MinWidth=200\n"
            "  Button #Reversed FontSize=20 MinWidth=200\n"
            "  Button #One FontSize=20 MinWidth=82\n"
            "  Button #MissingStyle FontSize=20 MinWidth=82\n"
            "  Button #Based FontSize=20 MinWidth=82\n"
            "  Button #KindOnly MinWidth=82\n");
}

TEST_F(WEXParserImpTest, TextIsCollapsedToWordsJoinedByOneBlank) {
  struct Case {
    const char* content;
    const char* text;
  };
  // CDATA content is dropped, and a comment joins the words on either side of it. A newline
  // written as a character reference is ordinary white space, whereas LineBreak yields a real
  // newline. Some literals are split because a hex escape takes in every hex digit after it, so a
  // following b or c would become part of the escape.
  const Case cases[] = {
      {"  two   words \n\t ", "two words"},
      {"\n  \t  \r\n ", ""},
      {"a\xC2\xA0" "b", "a b"},             // a no-break space in the text is white space too
      {"a\xE2\x80\xA8" "b\xE3\x80\x80" "c", "a b c"},  // line separator, ideographic space
      {"one<Space/>two", "one two"},
      {" one <Space/> two ", "one two"},
      {"x&#10;y", "x y"},
      {"<![CDATA[a b]]>c", "c"},
      {"a<!-- note -->b", "ab"},
      {"keep<NoBreakSpace/>this", "keep\xC2\xA0this"},
      {"line<LineBreak/>next", "line\nnext"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const ns::Ref<WEXBaseElement> text = parseText(std::string("<Text>") + c.content + "</Text>");
    ASSERT_TRUE(text);
    EXPECT_EQ(Utf8(text->text()), c.text);
    // Character elements such as Space and LineBreak add to the text and leave no child behind.
    EXPECT_EQ(text->childCount(), 0);
  }
  // White space alone counts as no collected text, which text() cannot show because it returns an
  // empty string either way.
  EXPECT_FALSE(parseText("<Text> \n </Text>")->hasCollectedText());
}

TEST_F(WEXParserImpTest, EmbeddedTextCharactersDataElementsAndUnknownKinds) {
  host.bindings["Working"] = "true";
  host.bindings["PageTitle"] = "Welcome";
  wex_test::RecordingAssertionHandler handler;
  const ns::Ref<WEXBaseElement> root = load("Page.wex");
  ASSERT_TRUE(root);
  EXPECT_EQ(Utf8(root->stringValueForProperty("Title")), "Welcome");
  EXPECT_EQ(Utf8(find(root, "Greeting")->text()), "Hello world");
  // A Text element's Text property is its text.
  EXPECT_EQ(Utf8(find(root, "Greeting")->stringValueForProperty("Text")), "Hello world");

  // Rich text: its runs as children, no blanks kept at the tags.
  WEXBaseElement* rich = find(root, "Rich");
  // The count is asserted first because the loop below reads three children by index.
  ASSERT_EQ(rich->childCount(), 3);
  const char* kinds[] = {"RichTextRange", "Bold", "RichTextRange"};
  const char* texts[] = {"Read the", "terms", "now"};
  for (int i = 0; i < 3; ++i) {
    auto* run = dynamic_cast<WEXBaseElement*>(rich->childAtIndex(unsigned(i)));
    EXPECT_EQ(Utf8(run->elementName()), kinds[i]);
    EXPECT_EQ(Utf8(run->text()), texts[i]);
  }
  EXPECT_EQ(dynamic_cast<WEXBaseElement*>(rich->childAtIndex(1))->valueForProperty("FontWeight"), "Bold");
  // The parent's Text joins its runs with no separator, and since blanks at the tags are gone, the
  // words run together.
  EXPECT_EQ(Utf8(rich->stringValueForProperty("Text")), "Read thetermsnow");

  // A HyperLink's Text attribute becomes a Text child; the link has no Text of its own.
  WEXBaseElement* link = find(root, "Link");
  ASSERT_EQ(link->childCount(), 1);
  auto* linkText = dynamic_cast<WEXBaseElement*>(link->childAtIndex(0));
  EXPECT_EQ(Utf8(linkText->elementName()), "Text");
  EXPECT_EQ(Utf8(linkText->stringValueForProperty("Text")), "Support");
  // Passing false keeps the global default out of the answer, so nil proves that the link itself
  // stores nothing under Text.
  EXPECT_TRUE(link->valueForPropertyUseGlobalDefault("Text", false).isNil());
  EXPECT_EQ(Utf8(link->stringValueForProperty("Target")), "https://support.example");
  EXPECT_EQ(link->valueForProperty("TextColor"), (Color{0, 0, 1, 1}));
  // Its inherited link colour reaches the Text child.
  EXPECT_EQ(linkText->valueForProperty("TextColor"), (Color{0, 0, 1, 1}));
  // Text and character elements inside a HyperLink become Text children.
  WEXBaseElement* wrapped = find(root, "Wrapped");
  ASSERT_EQ(wrapped->childCount(), 3);
  // The middle child is a lone blank: here a character element becomes its own Text child, where
  // inside a Text element it would only add a character.
  EXPECT_EQ(Utf8(dynamic_cast<WEXBaseElement*>(wrapped->childAtIndex(1))->text()), " ");

  // The literal is split before the C because C is a hex digit and would otherwise extend the
  // escape for the no-break space.
  EXPECT_EQ(Utf8(find(root, "Chars")->text()),
            "A B\xC2\xA0" "C\nD\xE2\x80\x94\xC2\xA9\xC2\xAE\xE2\x84\xA2");

  // The "Property" data element sets a property (a binding with "~") on the open element.
  WEXBaseElement* bound = find(root, "Bound");
  EXPECT_TRUE(bound->isDisabled());
  // Only the host's answer changes, with no reload or update call, so the next isDisabled must
  // evaluate the binding again.
  host.bindings["Working"] = "false";
  EXPECT_FALSE(bound->isDisabled());
  EXPECT_EQ(Utf8(bound->stringValueForProperty("Title")), "Plain");
  // The data element has been used up as a property and is not kept as a child.
  EXPECT_EQ(bound->childCount(), 0);
  // Blanks next to a tag go, data elements included (a kept blank is a Space).
  EXPECT_EQ(Utf8(find(root, "AroundData")->text()), "beforeafter");
  EXPECT_EQ(Utf8(find(root, "AroundData")->stringValueForProperty("Title")), "t");

  // An unregistered name becomes a ColoredBlock with its attributes.
  WEXBaseElement* unknown = find(root, "Unknown");
  ASSERT_TRUE(unknown);
  EXPECT_TRUE(dynamic_cast<wex::WEXColoredBlock*>(unknown));
  EXPECT_EQ(unknown->intValueForProperty("MinWidth"), 5);
  EXPECT_EQ(Utf8(find(root, "Cdata")->text()), "kept");

  // Colour resource Ids are matched with their exact case.
  EXPECT_EQ(find(root, "Warned")->valueForProperty("TextColor"), (Color{1, 0, 0, 1}));
  // The lower-case name matches neither a resource Id nor a colour name, so the property falls
  // back to black and produces the single message checked next.
  EXPECT_EQ(find(root, "Warned")->valueForProperty("BorderColor"), ns::Color::blackColor());
  EXPECT_EQ(handler.sourcedMessages(),
            std::vector<std::string>{"lib/util/WEXPropertyParser: Failed to parse warning for property BorderColor"});
  EXPECT_EQ(root->childCount(), 10);
}

TEST_F(WEXParserImpTest, AnUnregisteredRootStillLoads) {
  const ns::Ref<WEXBaseElement> root = load("Unregistered.wex");
  ASSERT_TRUE(root);
  EXPECT_EQ(Utf8(root->elementName()), "ColoredBlock");
  // A ColoredBlock holds no children: the Text stays outside the tree.
  EXPECT_EQ(root->childCount(), 0);
  // The fallback element still receives the attributes written on the unknown tag, its Id
  // included.
  EXPECT_EQ(Utf8(root->elementId()), "Root");
}

TEST_F(WEXParserImpTest, IncludeLoadsItsFileWithANewParserForTheSameHost) {
  wex_test::RecordingAssertionHandler handler;
  testing::internal::CaptureStderr();
  const ns::Ref<WEXBaseElement> root = load("Include.wex");
  // The capture is closed before the first assertion that can leave the test, or it would stay
  // open for the tests after it.
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(root);
  WEXBaseElement* include = find(root, "Inc");
  ASSERT_EQ(include->childCount(), 1);
  WEXBaseElement* inner = find(root, "Inner");
  ASSERT_TRUE(inner);
  // The included root hangs below the Include element, which itself stays in the tree.
  EXPECT_EQ(inner->parent(), include);
  EXPECT_EQ(Utf8(inner->text()), "Included text");
  EXPECT_EQ(inner->valueForProperty("TextColor"), (Color{1, 0, 0, 1}));  // the host's resources again
  // An Include whose file cannot be read keeps its place in the tree and merely has no children.
  EXPECT_EQ(find(root, "Missing")->childCount(), 0);
  EXPECT_EQ(handler.sourcedMessages(),
            std::vector<std::string>{"lib/elements/WEXInclude: Include failed to parse reference wex file"});
  EXPECT_EQ(errors, "Include failed to parse reference wex file\n");
  // Three is the outer file plus the Includes Inc and Missing; the failed one counts too, so its
  // parser asks for resources even though no tree results.
  EXPECT_EQ(host.count("resourcesURLs"), 3);  // this parser and one per Include
}

TEST_F(WEXParserImpTest, AFileThatIncludesItselfStopsAtTheFirstRepeat) {
  wex_test::RecordingAssertionHandler handler;
  testing::internal::CaptureStderr();
  const ns::Ref<WEXBaseElement> root = load("Cycle.wex");
  // The text is thrown away, but the call is still needed to end the capture.
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(root);
  // The Include that names its own file fails at once, so there is no second copy of the tree and
  // only one message.
  EXPECT_EQ(find(root, "Again")->childCount(), 0);
  EXPECT_EQ(handler.messages(), std::vector<std::string>{"Include failed to parse reference wex file"});
}

// One parser serves all four loads, so an open element or text left over from a broken file would
// turn up in the good tree.
TEST_F(WEXParserImpTest, AFailedParseLeavesNothingForTheNextFile) {
  parser = ns::make<WEXParserImp>(&host);
  EXPECT_FALSE(parser->loadFile(host.pathOf("Broken.wex")));
  EXPECT_FALSE(parser->loadFile(host.pathOf("NoSuchFile.wex")));
  EXPECT_FALSE(parser->loadFile(host.pathOf("Broken.wex")));
  const ns::Ref<wex::WEXElement> good = parser->loadFile(host.pathOf("Good.wex"));
  ASSERT_TRUE(good);
  auto* root = dynamic_cast<WEXBaseElement*>(good.get());
  // A leftover parent or leftover text would show here; the dump then proves that the tree holds
  // just the panel and its one Text.
  EXPECT_FALSE(root->parent());
  EXPECT_FALSE(root->hasCollectedText());
  EXPECT_EQ(Utf8(wex::dumpElementTree(*root)), "VerticalPanel #Good\n  Text #Only \"only this\"\n");
}

class UpperCase : public wex::Localizer {
 public:
  Ryx::String localizeString(const Ryx::String& text) override { return text.ToUpperAscii(); }
};

TEST_F(WEXParserImpTest, TheLocalizerReplacesEachElementsText) {
  UpperCase localizer;
  parser = ns::make<WEXParserImp>(&host);
  parser->setLocalizer(&localizer);
  // The second Text has both an attribute and content. Its text() returns the attribute in lower
  // case, so the upper-cased content stays hidden and the attribute is not localized.
  const std::string markup = "<VerticalPanel><Text>hello</Text><Text Text='kept'>other</Text></VerticalPanel>";
  const ns::Ref<wex::WEXElement> root = parser->loadBytes(markup.data(), markup.size());
  ASSERT_TRUE(root);
  EXPECT_EQ(Utf8(root->childAtIndex(0)->text()), "HELLO");
  // The Text property still answers first.
  EXPECT_EQ(Utf8(root->childAtIndex(1)->text()), "kept");
}

TEST_F(WEXParserImpTest, TheRegistryAndCreatingElements) {
  EXPECT_TRUE(WEXParserImp::elementIsRegistered("Text"));
  EXPECT_FALSE(WEXParserImp::elementIsRegistered("text"));
  // An unknown name yields a usable factory rather than null, so the result can be called
  // directly.
  EXPECT_EQ(Utf8(WEXParserImp::classForElement("Nothing")()->elementName()), "ColoredBlock");
  // The element name follows the class that is created, so a Text tag now produces an element that
  // calls itself Bold.
  WEXParserImp::registerClassForElement(&wex::WEXBold::create, "Text");  // replaces
  EXPECT_EQ(Utf8(WEXParserImp::classForElement("Text")()->elementName()), "Bold");
  WEXParserImp::unregisterAllElements();
  EXPECT_FALSE(WEXParserImp::elementIsRegistered("Bold"));
  // The fallback does not depend on the registry and still works once it is empty.
  EXPECT_EQ(Utf8(WEXParserImp::classForElement("Bold")()->elementName()), "ColoredBlock");
}

TEST_F(WEXParserImpTest, CreateElementWithStylesThroughThePublicParser) {
  const ns::Ref<wex::WEXParser> publicParser = wex::WEXParser::parserWithHost(&host);
  // The argument has the same form as a tag name, a kind followed by its styles.
  const ns::Ref<wex::WEXElement> button = publicParser->createElement("Button.Primary");
  ASSERT_TRUE(button);
  EXPECT_EQ(button->valueForProperty("FontSize"), Value::integer(20));
  EXPECT_EQ(button->host(), &host);
  // A host without resource files gives a parser without styles.
  wex_test::TestHost bare;
  // Missing styles are no failure: the button is created and its FontSize drops from 20 to the
  // global 13. The test's only reference to this parser ends with the statement, while the element
  // is still read afterwards.
  const ns::Ref<wex::WEXElement> plain = wex::WEXParser::parserWithHost(&bare)->createElement("Button.Primary");
  EXPECT_EQ(plain->valueForProperty("FontSize"), Value::integer(13));
}

TEST(WEXParser, TheAbstractParserOnlyReports) {
  // Overrides nothing, so each call below reaches the base class body.
  struct Bare : wex::WEXParser {};
  wex_test::RecordingAssertionHandler handler;
  const ns::Ref<wex::WEXParser> bare = ns::make<Bare>();
  EXPECT_FALSE(bare->loadFile("x"));
  EXPECT_FALSE(bare->createElement("Text"));
  bare->setLocalizer(nullptr);
  // Three equal messages, one each for loadFile, createElement and setLocalizer.
  EXPECT_EQ(handler.sourcedMessages(), std::vector<std::string>(3, "lib/public/WEXParser: This is an abstract base class."));
}

}  // namespace
