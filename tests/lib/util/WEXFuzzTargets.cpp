/*
 * Pushes arbitrary bytes through markup loading, layout with drawing, and binding expressions,
 * where a problem shows as a crash, hang or sanitizer report because results are discarded and 0
 * is returned. Each target declares its own host before the parser or binding that takes its
 * address, so the host outlives them. The two markup targets share a one-time registration of
 * element kinds and stop early or skip work when the bytes give no root. The expression target
 * needs no kinds.
 */
#include "tests/lib/util/WEXFuzzTargets.h"

#include <string>

#include "lib/elements/WEXBaseElement.h"
#include "lib/public/WEXInitialize.h"
#include "lib/util/WEXBinding.h"
#include "lib/util/WEXParserImp.h"
#include "lib/util/WEXTreeDump.h"
#include "port/appkit/OffscreenBackend.h"
#include "port/appkit/Window.h"

namespace wex_test {
namespace {

// Answers a few bindings and has no files.
class FuzzHost final : public wex::WEXHost {
 public:
  void scheduleUpdate() override {}
  bool windowElementShouldClose(wex::WEXElement*) override { return true; }
  bool handleFocusChangedWithFocus(wex::WEXElement*, bool) override { return true; }
  bool canElementChangeTextTo(wex::WEXElement*, const Ryx::String&) override { return true; }
  bool handleKeystrokeInElement(const Ryx::String&, wex::WEXElement*) override { return false; }
  void controlDoubleClicked(wex::WEXElement*) override {}
  void controlHit(wex::WEXElement*) override {}
  // Gives expressions a flag, a number as text and a non-ASCII name of four characters in five
  // bytes; other identifiers get an empty value.
  wex::Value resolveBinding(const Ryx::String& identifier) override {
    if (identifier == Ryx::String("Working")) return "true";
    if (identifier == Ryx::String("Count")) return "10";
    if (identifier == Ryx::String("Name")) return Ryx::String::FromUtf8("N\xC3\xA4me");
    return {};
  }
  Ryx::String resourceFileWithName(const Ryx::String&) override { return {}; }
  Ryx::String imageByNameIsFile(const Ryx::String&, bool) override { return {}; }
  std::vector<Ryx::String> resourcesURLs() override { return {}; }
};

void registerKinds() {
  // The initializer of a static local runs once per process, so repeated inputs share one
  // registration.
  static const bool registered = [] {
    wex::WEXInitialize();
    return true;
  }();
  (void)registered;
}

// Recursion goes as deep as the markup nests; a child of another class is skipped together with
// its subtree.
void visit(wex::WEXBaseElement& element) {
  for (const char* name : {"Visible", "Text", "TextColor", "FontSize", "HorizontalAlignment", "Cursor",
                           "AnimationScript", "AllowedCharacters", "Title"})
    element.valueForProperty(name);
  element.isTrueVisible();
  element.findElementWithId("x");
  for (const auto& child : element.children())
    if (auto* base = dynamic_cast<wex::WEXBaseElement*>(child.get())) visit(*base);
}

}  // namespace

int FuzzMarkupParser(const uint8_t* data, size_t size) {
  registerKinds();
  FuzzHost host;
  const auto parser = ns::make<wex::WEXParserImp>(&host);
  const auto root = parser->loadBytes(reinterpret_cast<const char*>(data), size);
  // A failed load gives a null root, the cast of null is null, and the block is skipped.
  if (auto* base = dynamic_cast<wex::WEXBaseElement*>(root.get())) {
    visit(*base);
    base->validateLoadedBindingsInTree();
    wex::dumpElementTree(*base, {"Title", "MinWidth"});
  }
  return 0;
}

int FuzzMarkupLayout(const uint8_t* data, size_t size) {
  registerKinds();
  FuzzHost host;
  const auto parser = ns::make<wex::WEXParserImp>(&host);
  const auto root = parser->loadBytes(reinterpret_cast<const char*>(data), size);
  if (!root) return 0;
  const auto window = ns::make<ns::Window>(ns::MakeRect(0, 0, 320, 240), ns::TitledWindowMask);
  window->makeKeyAndOrderFront();
  root->updateLayoutAll();
  if (ns::View* view = root->view()) window->contentView()->addSubview(ns::Ref<ns::View>(view));
  // Without a current backend both layouts still run and only the drawing is left out.
  ns::OffscreenBackend* screen = ns::OffscreenBackend::current();
  if (screen) screen->snapshot(window.get());
  // Shrinking from 320 by 240 to 97 by 61 makes the second layout work in far less space.
  window->setFrame(ns::MakeRect(0, 0, 97, 61), false);
  root->updateLayoutAll();
  if (screen) screen->snapshot(window.get());
  if (ns::View* view = root->view()) view->removeFromSuperview();
  window->close();
  return 0;
}

int FuzzExpression(const uint8_t* data, size_t size) {
  FuzzHost host;
  // The length travels with the text, so zero bytes in the input do not end it.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto binding = wex::WEXBinding::bindingWithAttributeDelegate(
      Ryx::String::FromUtf8(text.data(), static_cast<int>(text.size())), &host);
  binding->evaluate();
  binding->evaluationHasChanged();
  binding->description();
  if (binding->parsedExpression()) binding->parsedExpression()->description();
  return 0;
}

}  // namespace wex_test
