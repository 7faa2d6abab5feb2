// A page driven by the keyboard alone, as a user without a mouse goes through
// it: two buttons (one the default), a check box, three radio buttons, a link
// and a list, reached with Tab and Shift+Tab and worked with Space, the arrows
// and Return; the host hears what clicks would tell it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/elements/WEXBaseElement.h"
#include "lib/util/WEXParserImp.h"
#include "port/appkit/EventInjector.h"
#include "tests/lib/support/FakeTextLayout.h"
#include "tests/lib/support/OffscreenStage.h"
#include "tests/lib/support/TestHost.h"
#include "tests/lib/support/WEXTestKinds.h"
#include "tests/lib/support/WEXTestSupport.h"

namespace {

using wex::WEXBaseElement;

const char kPage[] = R"(<VerticalPanel PaddingBetweenChildren="6">
  <HorizontalPanel PaddingBetweenChildren="6">
    <Button Id="Back">Back</Button><Button Id="Next" IsDefaultButton="true">Next</Button>
  </HorizontalPanel>
  <CheckBox Id="Accept">I accept</CheckBox>
  <RadioButton Id="R1" RadioGroupId="band" Checked="true">2.4 GHz</RadioButton>
  <RadioButton Id="R2" RadioGroupId="band">5 GHz</RadioButton>
  <RadioButton Id="R3" RadioGroupId="band">Both</RadioButton>
  <HyperLink Id="Help">Help</HyperLink>
  <ListBox Id="Networks"><ListBoxItem>Home</ListBoxItem><ListBoxItem>Cafe</ListBoxItem></ListBox>
</VerticalPanel>)";

class KeyboardPage : public ::testing::Test {
 protected:
  KeyboardPage() : parser(ns::make<wex::WEXParserImp>(&host)), stage(400, 400), input(stage.window()) {
    const ns::Ref<wex::WEXElement> element = parser->loadBytes(kPage, sizeof kPage - 1);
    root = ns::Ref<WEXBaseElement>(dynamic_cast<WEXBaseElement*>(element.get()));
    root->updateLayoutAll();
    stage.content()->addSubview(root->view());
    root->updateLayoutAll();  // in the window now: the key-view loop
    stage.snapshot("keyboard-page");
  }
  ~KeyboardPage() override { root->removeViewFromParent(); }
  WEXBaseElement* element(const char* id) { return dynamic_cast<WEXBaseElement*>(root->findElementWithId(id)); }
  bool focused(const char* id) { return element(id)->isFocused(); }
  // The elements of the host's controlHit calls since the last look, by Id.
  std::vector<std::string> hits() {
    std::vector<std::string> ids;
    for (const auto& call : host.calls)
      if (call.name == "controlHit") ids.push_back(wex_test::Utf8(call.element->elementId()));
    host.clearCalls();
    return ids;
  }
  using Ids = std::vector<std::string>;

  wex_test::ScopedFakeTextLayout fakeText;
  wex_test::RecordingAssertionHandler reports;  // the page has no pictures
  wex_test::RegisteredKinds kinds;
  wex_test::TestHost host;
  ns::Ref<wex::WEXParserImp> parser;
  wex_test::OffscreenStage stage;
  ns::EventInjector input;
  ns::Ref<WEXBaseElement> root;
};

TEST_F(KeyboardPage, TabSpaceArrowsAndReturnDoWhatClicksWould) {
  input.tab();
  ASSERT_TRUE(focused("Back"));
  input.pressSpace();
  EXPECT_EQ(hits(), Ids{"Back"});
  input.tab();
  ASSERT_TRUE(focused("Next"));
  input.pressReturn();
  EXPECT_EQ(hits(), Ids{"Next"});

  input.tab();
  ASSERT_TRUE(focused("Accept"));
  input.pressSpace();
  EXPECT_TRUE(element("Accept")->boolValueForProperty("Checked"));
  // Return belongs to the default button wherever the focus is.
  input.pressReturn();
  EXPECT_EQ(hits(), (Ids{"Accept", "Next"}));

  input.tab();
  ASSERT_TRUE(focused("R1"));
  input.arrowDown();
  EXPECT_TRUE(focused("R2"));
  EXPECT_TRUE(element("R2")->boolValueForProperty("Checked"));
  EXPECT_FALSE(element("R1")->boolValueForProperty("Checked"));
  EXPECT_EQ(hits(), Ids{"R2"});

  input.tab();
  ASSERT_TRUE(focused("R3"));
  input.tab();
  ASSERT_TRUE(focused("Help"));
  input.pressSpace();
  EXPECT_EQ(hits(), Ids{"Help"});

  input.tab();
  ASSERT_TRUE(focused("Networks"));
  input.arrowDown();
  input.arrowDown();
  EXPECT_EQ(element("Networks")->intValueForProperty("SelectedIndex"), 1);
  EXPECT_EQ(hits(), (Ids{"Networks", "Networks"}));
  // Escape is the window's: nobody here takes it.
  input.pressEscape();
  EXPECT_EQ(hits(), Ids{});

  input.backTab();
  EXPECT_TRUE(focused("Help"));
  input.backTab();
  input.backTab();
  EXPECT_TRUE(focused("R2"));
}

TEST_F(KeyboardPage, DisabledControlsAreSkipped) {
  element("Next")->setValueForProperty("true", "Disabled");
  element("Accept")->setValueForProperty("true", "Disabled");
  root->updateLayoutAll();
  input.tab();
  ASSERT_TRUE(focused("Back"));
  input.tab();
  EXPECT_TRUE(focused("R1"));
  // A disabled default button does not answer Return.
  input.pressReturn();
  EXPECT_EQ(hits(), Ids{});
}

}  // namespace
