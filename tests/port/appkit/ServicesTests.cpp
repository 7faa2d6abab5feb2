// The application's services: opening addresses through a recording opener,
// the pasteboard kept in step with the backend's clipboard, main-menu key
// equivalents and the key monitor before them, alert panels run modally, the assertion handler, and the
// Foundation objects of the Cocoa side.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/appkit/Alert.h"
#include "port/appkit/Application.h"
#include "port/appkit/AssertionHandler.h"
#include "port/appkit/EventInjector.h"
#include "port/appkit/Foundation.h"
#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/Workspace.h"
#include "tests/support/ProjectFonts.h"

namespace {

using namespace ns;

TEST(Services, WorkspaceHandsAddressesToTheOpener) {
  // Collects what reaches the opener. The refused address leaves no entry, so the final list has
  // two addresses for three calls.
  std::vector<std::string> opened;
  Workspace& workspace = Workspace::sharedWorkspace();
  workspace.setOpener([&](const std::string& uri) {
    opened.push_back(uri);
    return true;
  });
  EXPECT_TRUE(workspace.openURL("https://example.invalid/help?x=1"));
  EXPECT_FALSE(workspace.openURL("no address; rm -rf /"));  // no scheme: nothing runs
  // A plain path arrives as a file address with its space encoded as %20.
  EXPECT_TRUE(workspace.openFile("/tmp/a b.txt"));
  // The workspace is shared and the opener refers to a local vector, so it must be removed before
  // the test ends.
  workspace.setOpener(nullptr);
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.invalid/help?x=1", "file:///tmp/a%20b.txt"}));
}

// Characters with a meaning in an address are encoded inside the path: % becomes %25, # becomes
// %23 and ? becomes %3F, while slashes stay. The # before a fragment is literal, but one within
// the fragment is encoded, so "a#b" gives #a%23b. Non-ASCII text is encoded byte by byte from its
// UTF-8 form.
TEST(Services, FileAddressesAreMadeByTheUriEncoder) {
  struct Case {
    const char* path;
    const char* fragment;
    const char* address;
  };
  for (const Case& c : {Case{"/opt/Setup/FAQ.html", "", "file:///opt/Setup/FAQ.html"},
                        Case{"/opt/My Setup/FAQ.html", "Reset Router", "file:///opt/My%20Setup/FAQ.html#Reset%20Router"},
                        Case{"/opt/50%#?/FAQ.html", "a#b", "file:///opt/50%25%23%3F/FAQ.html#a%23b"},
                        Case{"/opt/caf\xC3\xA9.html", "", "file:///opt/caf%C3%A9.html"},
                        Case{"FAQ.html", "x", ""}, Case{"", "", ""}})
    EXPECT_EQ(Workspace::fileURLWithPath(Ryx::String::FromUtf8(c.path), Ryx::String::FromUtf8(c.fragment)).ToUtf8String(),
              c.address)
        << c.path;
}

TEST(Services, PasteboardHoldsDeclaredTypesAndFeedsTheClipboard) {
  Pasteboard& board = Pasteboard::generalPasteboard();
  // The board is shared by the whole process, so its count is compared with this starting value,
  // not with a fixed number.
  const int before = board.changeCount();
  // A type that was not declared is refused, and the refusal leaves the change count alone: the
  // declaration below still gives before + 1.
  EXPECT_FALSE(board.setString("x", "other"));
  EXPECT_EQ(board.declareTypes({StringPboardType}, nullptr), before + 1);
  EXPECT_TRUE(board.setString("line 1\nline 2", StringPboardType));
  EXPECT_EQ(board.stringForType(StringPboardType), Ryx::String("line 1\nline 2"));
  EXPECT_EQ(OffscreenBackend::current()->clipboardText(), Ryx::String("line 1\nline 2"));
  // Declaring again, even the same type, drops the text held so far.
  board.declareTypes({StringPboardType}, nullptr);
  EXPECT_TRUE(board.stringForType(StringPboardType).IsEmpty());
}

TEST(Services, MainMenuKeyEquivalentsNeedTheirModifiers) {
  auto window = make<Window>(MakeRect(0, 0, 50, 50), TitledWindowMask);
  window->makeKeyAndOrderFront();
  auto menu = make<Menu>("Main");
  auto file = make<Menu>("File");
  int quits = 0;
  file->addItemWithTitle("Quit", [&](Object*) { ++quits; }, "q");
  // The Quit item sits one level down, so the key search has to go into submenus to find it.
  menu->addItemWithTitle("File", {}, Ryx::String())->setSubmenu(file);
  Application::sharedApplication().setMainMenu(menu);
  EventInjector input(window.get());
  input.key("q");
  EXPECT_EQ(quits, 0);
  // With a modifier held, the event's characters are the control character 0x11. The plain "q" is
  // passed separately, as the characters without modifiers, and that is what the item's "q" can
  // match.
  input.key(Ryx::String::FromChar(0x11), 12, CommandKeyMask, false, "q");  // Command-Q
  EXPECT_EQ(quits, 1);
  file->itemWithTitle("Quit")->setEnabled(false);
  input.key(Ryx::String::FromChar(0x11), 12, CommandKeyMask, false, "q");
  EXPECT_EQ(quits, 1);
  // The application outlives this test and the Quit action refers to the local counter, so the
  // menu is taken out again.
  Application::sharedApplication().setMainMenu(nullptr);
}

// A window that counts the keys it is sent.
class KeyCountingWindow : public Window {
 public:
  using Window::Window;
  // Doesn't call the base class, so a key is counted and goes no further.
  void keyDown(const Event&) override { ++keys; }
  int keys = 0;
};

TEST(Services, TheKeyMonitorSeesKeyDownsFirstAndKeepsThoseItAnswersTrueFor) {
  auto window = make<KeyCountingWindow>(MakeRect(0, 0, 50, 50), TitledWindowMask);
  window->makeKeyAndOrderFront();
  auto menu = make<Menu>("Main");
  int quits = 0;
  menu->addItemWithTitle("Quit", [&](Object*) { ++quits; }, "q");
  Application& application = Application::sharedApplication();
  application.setMainMenu(menu);
  std::vector<std::string> seen;
  // True keeps the event from going on. "a" gets false and reaches the window, giving one key; "x"
  // and Command-Q get true, so neither the window nor the menu sees them.
  application.setKeyDownMonitor([&](const Event& event) {
    seen.push_back(event.charactersIgnoringModifiers().ToUtf8String());
    return event.charactersIgnoringModifiers() == Ryx::String("x") || event.modifierFlags() & CommandKeyMask;
  });
  EventInjector input(window.get());
  input.key("a");
  input.key("x");
  input.key(Ryx::String::FromChar(0x11), 12, CommandKeyMask, false, "q");  // kept from the menu too
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "x", "q"}));
  EXPECT_EQ(window->keys, 1);
  EXPECT_EQ(quits, 0);
  // An empty function removes the monitor. The same "x" that was kept before now reaches the
  // window, taking its count to 2.
  application.setKeyDownMonitor({});
  input.key("x");
  EXPECT_EQ(window->keys, 2);
  application.setMainMenu(nullptr);
}

TEST(Services, AlertPanelsAnswerTheButtonPressed) {
  test::UseProjectFonts();
  VirtualTime time;
  Application& app = Application::sharedApplication();
  // RunAlertPanel doesn't return until a button is pressed, so each press is queued beforehand and
  // runs inside the panel's modal loop. The inner lambda copies returnKey because it runs after
  // this function has returned.
  auto pressInModal = [&](bool returnKey) {
    RunLoop::mainRunLoop().perform(
        [&app, returnKey] {
          Window* panel = app.modalWindow();
          ASSERT_NE(panel, nullptr);
          EventInjector input(panel);
          if (returnKey) {
            input.pressReturn();
          } else {
            // The alternate button is the second from the right, left of the default one.
            for (const Ref<View>& v : panel->contentView()->subviews())
              if (auto* b = dynamic_cast<Button*>(v.get()); b && b->title() == Ryx::String("Cancel")) input.clickView(b);
          }
        },
        0, {ModalPanelRunLoopMode});
  };
  // Return presses the default button, "OK"; the second round finds "Cancel" by its title and
  // clicks it.
  pressInModal(true);
  EXPECT_EQ(RunAlertPanel("Title", "A message long enough to wrap onto a second line of the panel.", "OK", "Cancel"),
            AlertDefaultReturn);
  pressInModal(false);
  EXPECT_EQ(RunAlertPanel("Title", "Message", "OK", "Cancel"), AlertAlternateReturn);
}

TEST(Services, AssertionsGoToTheInstalledHandler) {
  AssertionHandler::currentHandler().handleFailure("x", "lib/a", 1, "ignored by default");
  // Declared before the scope object, so the recorder is still alive when the scope ends and the
  // earlier handler comes back.
  RecordingAssertionHandler recorder;
  {
    ScopedAssertionHandler scope(recorder);
    AssertionHandler::currentHandler().handleFailure("bullet != nil", "lib/views/WEXBulletedListView", 12, "message");
  }
  AssertionHandler::currentHandler().handleFailure("y", "lib/b", 2, "after the scope");
  // An assertion that ends the test, since the lines below index the first entry. One failure of
  // the three is recorded: those before and after the scope go to the default handler.
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0].source, "lib/views/WEXBulletedListView");
  EXPECT_EQ(recorder.failures[0].message, Ryx::String("message"));
}

TEST(Services, MutableArraysLoadStringVectors) {
  auto array = make<MutableArray>();
  // Loading replaces the contents: the count below is 2, not 3, because this entry is gone. A null
  // vector empties the array.
  array->addObject(ToNSString("old"));
  Ryx::Array<Ryx::String> strings(std::vector<Ryx::String>{"a", "b"});
  array->loadFromStringVector(&strings);
  ASSERT_EQ(array->count(), 2);
  EXPECT_EQ(static_cast<String*>(array->objectAtIndex(1))->text(), Ryx::String("b"));
  array->loadFromStringVector(nullptr);
  EXPECT_EQ(array->count(), 0);
  // Two separate objects with the same text are equal: the comparison is by content, not by
  // address.
  EXPECT_TRUE(ToNSString("z")->isEqualToString(ToNSString("z").get()));
}

}  // namespace
