/*
 * Supplies the fallback bodies of the element interface and the Id memo of a root. An interface
 * method that a subclass has not overridden reports the misuse and then answers an empty, null,
 * zero or false value, so the caller can go on. The methods are not pure virtual, so a forgotten
 * override compiles and shows up only as a report at run time. The memo works apart from this: it
 * stores what a search found and answers it by Id.
 */
#include "lib/public/WEXElement.h"

#include "lib/public/WEXAssertion.h"

namespace wex {
namespace {
// The operation is reported as the function of the report.
void abstractOperation(const char* operation, int line) {
  // The name and line come in as arguments because __func__ and __LINE__ used in this helper would
  // name the helper, not the method that was called.
  reportAssertionInFunction(operation, "lib/public/WEXElement", line, "This is an abstract base class.");
}
}  // namespace

WEXElement* WEXElementIdMemo::find(const Ryx::String& id) const {
  const auto found = m_entries.find(id);
  // The answer is the plain pointer, the second half of the pair, since the counted reference is
  // null for the memo's own element. An unknown Id and an Id stored with a null element both
  // answer null.
  return found == m_entries.end() ? nullptr : found->second.second;
}

void WEXElementIdMemo::store(const Ryx::String& id, WEXElement* element) {
  // Storing under an Id already present replaces the entry and lets go of the reference it held.
  // The plain pointer is kept in both cases, so find() needs no special case for the owner.
  m_entries[id] = {element == m_owner ? nullptr : ns::Ref<WEXElement>(element), element};
}

// The comma operator runs the report first and then yields the value after it, which lets one
// return statement do both. The bodies below that answer a value are built the same way.
Ryx::String WEXElement::elementName() const { return abstractOperation(__func__, __LINE__), Ryx::String(); }
WEXHost* WEXElement::host() const { return abstractOperation(__func__, __LINE__), nullptr; }
void WEXElement::clearCachedElementIds() { abstractOperation(__func__, __LINE__); }
WEXElement* WEXElement::findElementWithId(const Ryx::String&) { return abstractOperation(__func__, __LINE__), nullptr; }
WEXElement* WEXElement::findElementWithIdMaxDepthRootElement(const Ryx::String&, int, WEXElement*) {
  return abstractOperation(__func__, __LINE__), nullptr;
}
WEXElement* WEXElement::findElementWithIdPath(const std::vector<Ryx::String>&) { return abstractOperation(__func__, __LINE__), nullptr; }
// The answer is a pointer to the memo, so a caller has to test it for null before using it;
// radioGroups() below is alike.
WEXElementIdMemo* WEXElement::findElementWithIdMemoize() { return abstractOperation(__func__, __LINE__), nullptr; }
bool WEXElement::hasId(const Ryx::String&) { return abstractOperation(__func__, __LINE__), false; }
Ryx::String WEXElement::elementId() { return abstractOperation(__func__, __LINE__), Ryx::String(); }
Ryx::String WEXElement::parentId() { return abstractOperation(__func__, __LINE__), Ryx::String(); }
// An empty list together with a childCount() of 0 makes loops over the children do nothing.
std::vector<ns::Ref<WEXElement>> WEXElement::children() const { return abstractOperation(__func__, __LINE__), std::vector<ns::Ref<WEXElement>>(); }
WEXElement* WEXElement::childAtIndex(unsigned) const { return abstractOperation(__func__, __LINE__), nullptr; }
int WEXElement::childCount() const { return abstractOperation(__func__, __LINE__), 0; }
// The answer is 1 and not 0, because 0 stands for a child that was added; addChild() does the
// same.
int WEXElement::insertChildIndex(WEXElement*, int) { return abstractOperation(__func__, __LINE__), 1; }
int WEXElement::addChild(WEXElement*) { return abstractOperation(__func__, __LINE__), 1; }
void WEXElement::removeChild(WEXElement*) { abstractOperation(__func__, __LINE__); }
void WEXElement::removeAllChildren() { abstractOperation(__func__, __LINE__); }
WEXElement* WEXElement::root() { return abstractOperation(__func__, __LINE__), nullptr; }
WEXElement* WEXElement::parent() const { return abstractOperation(__func__, __LINE__), nullptr; }
WEXElement* WEXElement::findDefaultButton() { return abstractOperation(__func__, __LINE__), nullptr; }
WEXRadioGroups* WEXElement::radioGroups() { return abstractOperation(__func__, __LINE__), nullptr; }
Ryx::String WEXElement::text() { return abstractOperation(__func__, __LINE__), Ryx::String(); }
std::vector<Ryx::String> WEXElement::loadedPropertiesEnumerator() const {
  return abstractOperation(__func__, __LINE__), std::vector<Ryx::String>();
}
// The header's valueForProperty() and propertyWithName() end up here, so overriding this one
// method serves them too. The int, string, float and bool readers are separate virtual methods and
// need overrides of their own.
Value WEXElement::valueForPropertyUseGlobalDefault(const Ryx::String&, bool) { return abstractOperation(__func__, __LINE__), Value(); }
int WEXElement::intValueForProperty(const Ryx::String&) { return abstractOperation(__func__, __LINE__), 0; }
Ryx::String WEXElement::stringValueForProperty(const Ryx::String&) { return abstractOperation(__func__, __LINE__), Ryx::String(); }
float WEXElement::floatValueForProperty(const Ryx::String&) { return abstractOperation(__func__, __LINE__), 0.0f; }
bool WEXElement::boolValueForProperty(const Ryx::String&) { return abstractOperation(__func__, __LINE__), false; }
void WEXElement::setValueForProperty(const Value&, const Ryx::String&) { abstractOperation(__func__, __LINE__); }
void WEXElement::takePropertyFromElement(const Ryx::String&, WEXElement*) { abstractOperation(__func__, __LINE__); }
void WEXElement::setValueForBinding(const Value&, const Ryx::String&) { abstractOperation(__func__, __LINE__); }
Value WEXElement::valueForBinding(const Ryx::String&) { return abstractOperation(__func__, __LINE__), Value(); }
void WEXElement::setStoredObject(const ns::Ref<ns::Object>&) { abstractOperation(__func__, __LINE__); }
ns::Ref<ns::Object> WEXElement::storedObject() const { return abstractOperation(__func__, __LINE__), nullptr; }
void WEXElement::forceDefaultButton() { abstractOperation(__func__, __LINE__); }
ns::Rect WEXElement::borderRect() const { return abstractOperation(__func__, __LINE__), ns::Rect{}; }
void WEXElement::updateLayoutAll() { abstractOperation(__func__, __LINE__); }
ns::Window* WEXElement::window() { return abstractOperation(__func__, __LINE__), nullptr; }
ns::View* WEXElement::view() { return abstractOperation(__func__, __LINE__), nullptr; }
void WEXElement::viewWillBeInstalled() { abstractOperation(__func__, __LINE__); }
void WEXElement::viewHasBeenRemoved() { abstractOperation(__func__, __LINE__); }
void WEXElement::releaseCachedObjectsInTree() { abstractOperation(__func__, __LINE__); }
void WEXElement::startAnimatingAll() { abstractOperation(__func__, __LINE__); }
bool WEXElement::isFocusable() { return abstractOperation(__func__, __LINE__), false; }
bool WEXElement::isFocused() { return abstractOperation(__func__, __LINE__), false; }
// False tells the caller that no focus change was scheduled.
bool WEXElement::setFocus() { return abstractOperation(__func__, __LINE__), false; }
WEXElement* WEXElement::focusedChild() { return abstractOperation(__func__, __LINE__), nullptr; }
bool WEXElement::becomeFirstResponder() { return abstractOperation(__func__, __LINE__), false; }
bool WEXElement::resignFirstResponder() { return abstractOperation(__func__, __LINE__), false; }

}  // namespace wex
