/*
 * Implements the common base of all elements: property lookup, bindings, the child tree, id
 * search, animation state and default layout hooks. A property read goes through a per-element
 * cache to the element's own values, its kind's defaults, the parent for inheriting properties,
 * and last the global defaults. A setter stores the value, drops cached copies here and below,
 * then lets the change handler decide whether the host must schedule a layout. Moving an element
 * in the tree drops its cached values as well, since inherited ones depend on the parent. Loops
 * that may run foreign code walk a copy of the child list.
 */
#include "lib/elements/WEXBaseElement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "lib/elements/WEXBaseElementShared.h"
#include "lib/public/WEXAssertion.h"
#include "lib/public/WEXView.h"
#include "lib/util/WEXBinding.h"
#include "lib/views/QVView.h"
#include "port/appkit/Control.h"
#include "port/appkit/RunLoop.h"
#include "port/appkit/Workspace.h"

namespace wex {

using namespace base_element;
WEXBaseElement::WEXBaseElement() : m_layoutCache(WEXObjectCache::objectCache()) {}

WEXBaseElement::~WEXBaseElement() {
  stopAnimatingAll();
  // The views may outlive the element in their superview: they leave it, and
  // report to nobody.
  if (!m_window && m_borderView) m_borderView->removeFromSuperview();
  for (ns::View* view : {m_borderView.get(), m_contentView.get()})
    if (auto* element = dynamic_cast<WEXView*>(view)) element->setEventTarget(nullptr);
  // Children that live on elsewhere leave this tree: no parent, and no values
  // inherited from it.
  std::vector<ns::Ref<WEXBaseElement>> children = std::move(m_children);
  for (const auto& child : children) {
    child->m_parent = nullptr;
    // The local list holds one reference, so a count above 1 means that somebody else keeps the
    // child. The others go away with the list and need no refresh.
    if (child->retainCount() > 1) child->invalidateAllLoadedProperties();
  }
}

WEXBaseElement* WEXBaseElement::asBaseElement(WEXElement* element) { return dynamic_cast<WEXBaseElement*>(element); }

const WEXPropertyParser& WEXBaseElement::parser() const {
  return m_propertyParser ? *m_propertyParser : WEXPropertyParser::globalParser();
}

// ---- The kind

Ryx::String WEXBaseElement::elementName() const {
  WEX_REPORT(kSource, "FALSE");
  return {};
}

ns::Ref<WEXDefaults> WEXBaseElement::elementDefaults() const {
  static const ns::Ref<WEXDefaults> empty = WEXDefaults::defaults();
  return empty;
}

// ---- Properties

Value WEXBaseElement::loadPropertyWithName(const Ryx::String& property) {
  // The element's own value wins, then the kind's defaults, then the parent. The parent is asked
  // without the global default, so a property set nowhere up the chain comes back as nil and the
  // first caller decides about the global default.
  const auto explicitValue = m_properties.find(property);
  if (explicitValue != m_properties.end()) return explicitValue->second;
  if (m_defaults) {
    Value value = m_defaults->objectForKey(property);
    if (!value.isNil()) return value;
  }
  if (m_parent && WEXPropertyParser::propertyInherits(property))
    return m_parent->propertyWithNameUseGlobalDefault(property, false);
  return {};
}

Value WEXBaseElement::loadedPropertyWithName(const Ryx::String& property) {
  const auto cached = m_loadedProperties.find(property);
  if (cached != m_loadedProperties.end()) return cached->second;
  Value value = loadPropertyWithName(property);
  // Nil is cached as null, which records that the lookup found nothing. The next read then finds
  // an entry and does not climb the parents again.
  if (value.isNil()) value = Value::null();
  m_loadedProperties[property] = value;
  return value;
}

Value WEXBaseElement::valueForPropertyUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault) {
  Value value = loadedPropertyWithName(property);
  if (value.isNull()) {
    // The cache's null marker becomes nil again for callers. The global default is not written to
    // the cache, so the same entry serves reads with and without it.
    value = {};
    if (useGlobalDefault) {
      value = WEXDefaults::globalDefaults().objectForKey(property);
      if (value.isNil()) WEX_REPORT(kSource, "Global defaults returned a nil value.");
    }
  }
  WEXBinding* binding = value.binding();
  // The exact type is compared, so an object of a class derived from WEXBinding is returned as the
  // value itself and not evaluated here.
  if (binding && typeid(*binding) == typeid(WEXBinding)) {
    const std::optional<Ryx::String> text = binding->evaluate();
    // No text: nil for a string property; every other type parses the empty text.
    if (!text && WEXPropertyParser::typeOfProperty(property) == WEXPropertyTypeString) return {};
    // The cache keeps the binding, not its result, so the text is evaluated and parsed on each
    // read.
    return parser().parseValueForProperty(text ? *text : Ryx::String(), property);
  }
  return value;
}

int WEXBaseElement::intValueForProperty(const Ryx::String& property) {
  const Value value = valueForProperty(property);
  // Nil passes without a report; a value of another type is reported, but its conversion is still
  // returned. The other typed getters work the same way.
  if (!value.isNil() && !value.isNumber())
    WEX_REPORT(kSource, Ryx::String::Format("%1 is not a number property.", property));
  return value.intValue();
}

float WEXBaseElement::floatValueForProperty(const Ryx::String& property) {
  const Value value = valueForProperty(property);
  if (!value.isNil() && !value.isNumber())
    WEX_REPORT(kSource, Ryx::String::Format("%1 is not a number property.", property));
  return value.floatValue();
}

bool WEXBaseElement::boolValueForProperty(const Ryx::String& property) {
  const Value value = valueForProperty(property);
  if (!value.isNil() && !value.isNumber())
    WEX_REPORT(kSource, Ryx::String::Format("%1 is not a number property.", property));
  return value.boolValue();
}

Ryx::String WEXBaseElement::stringValueForProperty(const Ryx::String& property) {
  const Value value = valueForProperty(property);
  if (!value.isNil() && !value.isString())
    WEX_REPORT(kSource, Ryx::String::Format("%1 is not a string property.", property));
  return value.stringValue();
}

Ryx::String WEXBaseElement::stringValueForEnumProperty(const Ryx::String& property) {
  // Enumerated properties are held as numbers; the parser's table turns the number back into its
  // name.
  return WEXPropertyParser::stringValueForEnumeratedProperty(intValueForProperty(property), property);
}

void WEXBaseElement::setValueForProperty(const Value& value, const Ryx::String& property) {
  setValueForPropertyTreatingLeadingTildeAsBindingIndicator(value, property, true);
}

void WEXBaseElement::setValueForPropertyTreatingLeadingTildeAsBindingIndicator(const Value& value,
                                                                              const Ryx::String& property,
                                                                              bool tildeBinds) {
  // Erasing the entry, instead of storing an empty value, lets the kind's defaults and the parent
  // show through again.
  if (value.isNothing()) {
    m_properties.erase(property);
  } else if (value.isString() && tildeBinds && value.string().StartsWith(U'~')) {
    // With tildeBinds set, "~Name" becomes a binding that has this element as its delegate.
    // Without it the same text goes to the parser like any other string.
    m_properties[property] = WEXBinding::bindingWithAttributeDelegate(value.string(), this);
  } else if (value.isString()) {
    m_properties[property] = parser().parseValueForProperty(value.string(), property);
  } else {
    m_properties[property] = value;  // a value already made for its type
  }
  // The cache is dropped before the handler runs, because the handler reads the property back
  // through it and would otherwise act on the old value. A handler that returns true has dealt
  // with the change, and no layout is scheduled.
  invalidateLoadedProperty(property);
  if (!handlePropertyChanged(property) && m_host) m_host->scheduleUpdate();
}

void WEXBaseElement::takePropertyFromElement(const Ryx::String& property, WEXElement* element) {
  if (!element) return;
  // The other element's present value is stored as this one's own, so later changes over there do
  // not follow. Neither the change handler nor the host is told.
  m_properties[property] = element->valueForProperty(property);
  // A value read before stays cached otherwise: a second take would not show.
  invalidateLoadedProperty(property);
}

std::vector<Ryx::String> WEXBaseElement::loadedPropertiesEnumerator() const {
  std::vector<Ryx::String> names;
  names.reserve(m_loadedProperties.size());
  for (const auto& entry : m_loadedProperties) names.push_back(entry.first);
  return names;
}

void WEXBaseElement::invalidateLoadedProperty(const Ryx::String& property) {
  m_loadedProperties.erase(property);
  // Children may have cached a value they got from here. The walk goes through the whole subtree,
  // also past children with a value of their own, for which it costs just a new lookup.
  if (WEXPropertyParser::propertyInherits(property))
    for (const auto& child : m_children) child->invalidateLoadedProperty(property);
}

void WEXBaseElement::invalidateAllLoadedProperties() {
  m_loadedProperties.clear();
  for (const auto& child : m_children) child->invalidateAllLoadedProperties();
}

// Carries out the side effects of a changed property. True means that no layout pass is needed, as
// for Visible, where hiding or showing the border view is enough; false leaves the setter to
// schedule one.
bool WEXBaseElement::handlePropertyChanged(const Ryx::String& property) {
  if (property == Ryx::String("Visible")) {
    setBorderViewHidden(!isVisible());
    startAnimatingAll();
    return true;
  }
  if (property == Ryx::String("Collapsed")) {
    startAnimatingAll();
  } else if (property == Ryx::String("IsDefaultButton")) {
    if (boolValueForProperty(property)) {
      // Clearing covers the whole tree, this element included, which is why the value is put back
      // afterwards. It runs through the setter and so comes back to this handler, but with false,
      // which ends the recursion.
      if (WEXBaseElement* top = asBaseElement(root())) top->clearDefaultButton();
      // This one alone stays the default, without another round of change handling.
      m_properties[property] = Value::boolean(true);
      invalidateLoadedProperty(property);
    }
  } else if (property == Ryx::String("ToolTipText")) {
    updateBorderView();
  }
  return false;
}

bool WEXBaseElement::parentChainIncludesValueForProperty(const Value& value, const Ryx::String& property) {
  // Each level is compared without the global default, so a global default does not count as a
  // match.
  if (valueForPropertyUseGlobalDefault(property, false) == value) return true;
  return m_parent && m_parent->parentChainIncludesValueForProperty(value, property);
}

// ---- Bindings

void WEXBaseElement::setValueForBinding(const Value& value, const Ryx::String& identifier) {
  // Removing the entry, instead of storing nil, lets lookups go on to the parent's value.
  if (value.isNil())
    m_bindingValues.erase(identifier);
  else
    m_bindingValues[identifier] = value;
}

Value WEXBaseElement::valueForBinding(const Ryx::String& identifier) {
  // The nearest element with a value for the identifier wins. This lookup ends at the top of the
  // tree, while resolveBinding goes on to the host there.
  const auto own = m_bindingValues.find(identifier);
  if (own != m_bindingValues.end()) return own->second;
  return m_parent ? m_parent->valueForBinding(identifier) : Value();
}

Value WEXBaseElement::resolveBinding(const Ryx::String& identifier) {
  const auto own = m_bindingValues.find(identifier);
  if (own != m_bindingValues.end()) return own->second;
  if (m_parent) return m_parent->resolveBinding(identifier);
  // The host is asked when there is no parent left, so a value set on any element up the chain
  // hides the host's.
  return m_host ? m_host->resolveBinding(identifier) : Value();
}

void WEXBaseElement::validateLoadedBindings() {
  // The names are a copy: invalidating and handling a change both edit the cache, which would
  // break a walk over the map itself.
  for (const Ryx::String& property : loadedPropertiesEnumerator()) {
    const auto cached = m_loadedProperties.find(property);
    if (cached == m_loadedProperties.end()) continue;  // gone through an earlier change
    WEXBinding* binding = cached->second.binding();
    if (!binding) continue;
    // Invalidating below drops the cache's reference, so the binding is held here until this round
    // is done.
    const ns::Ref<WEXBinding> keep(binding);
    if (!binding->evaluationHasChanged()) continue;
    invalidateLoadedProperty(property);
    // The result is not used: unlike the setter, this schedules no layout for the changes it
    // finds.
    handlePropertyChanged(property);
  }
}

void WEXBaseElement::validateLoadedBindingsInTree() {
  validateLoadedBindings();
  // Tested after this element's own bindings, so a Collapsed binding that has just turned false
  // lets the children be checked in the same pass. The children of a collapsed element are
  // skipped.
  if (isCollapsed()) return;
  const std::vector<ns::Ref<WEXBaseElement>> children = m_children;
  for (const auto& child : children) child->validateLoadedBindingsInTree();
}

// ---- Tree and identity

WEXElement* WEXBaseElement::parent() const { return dynamic_cast<WEXElement*>(m_parent); }

void WEXBaseElement::setParent(WEXElementParent* parent) {
  // The old parent's list may hold the last reference, and removeChild would then destroy the
  // element in the middle of this method.
  const ns::Ref<WEXBaseElement> keep(this);
  if (m_parent) m_parent->removeChild(this);
  // Only the link upward is set here; the new parent's child list is filled by insertChildIndex.
  m_parent = parent;
  invalidateAllLoadedProperties();
}

WEXElement* WEXBaseElement::root() {
  // Climbs as long as the parent is itself an element, so a parent of another kind ends the walk
  // and is not returned.
  WEXBaseElement* element = this;
  while (WEXBaseElement* up = dynamic_cast<WEXBaseElement*>(element->m_parent)) element = up;
  return element;
}

std::vector<ns::Ref<WEXElement>> WEXBaseElement::children() const {
  return std::vector<ns::Ref<WEXElement>>(m_children.begin(), m_children.end());
}

WEXElement* WEXBaseElement::childAtIndex(unsigned index) const {
  return index < m_children.size() ? m_children[index].get() : nullptr;
}

int WEXBaseElement::addChild(WEXElement* child) {
  WEXBaseElement* element = asBaseElement(child);
  if (!element) return 1;
  // Where character elements are not wanted as children, their text is added to this element's own
  // and the child is not kept. The result is still 0, for success.
  if (element->isCharacterElement() && !wantsCharacterElementsAsChildren()) {
    addText(element->text());
    return 0;
  }
  return insertChildIndex(element, childCount());
}

int WEXBaseElement::insertChildIndex(WEXElement* child, int index) {
  WEXBaseElement* element = asBaseElement(child);
  if (!element) return 1;
  // The limit is checked before anything moves, so a refused child keeps its old place.
  if (childCount() >= maxChildren()) return ResultFull;
  const ns::Ref<WEXBaseElement> keep(element);
  // Out of an old place first (this may be this very list).
  if (element->m_parent) element->m_parent->removeChild(element);
  // Clamped after the removal, which may have shortened this list. With three children, moving the
  // first to index 3 leaves two, so the index becomes 2 and the child lands at the end.
  index = std::clamp(index, 0, childCount());
  m_children.insert(m_children.begin() + index, keep);
  // The child has no parent at this point, so setParent removes nothing. If it still pointed here,
  // setParent would take the new entry out again.
  element->setParent(this);
  return 0;
}

void WEXBaseElement::removeChild(WEXElement* child) {
  const auto found = std::find_if(m_children.begin(), m_children.end(),
                                  [child](const ns::Ref<WEXBaseElement>& c) { return c.get() == child; });
  // An element that is not in this list is left untouched, with its parent and views.
  if (found == m_children.end()) return;
  // Alive for the caller until it lets go.
  const ns::Ref<WEXBaseElement> keep = *found;
  // The views go first, while the child is still linked to its parent. The cached values go last,
  // once the link is cut, so that nothing inherited from here is read again.
  keep->removeViewFromParent();
  m_children.erase(found);
  keep->m_parent = nullptr;
  keep->invalidateAllLoadedProperties();
}

void WEXBaseElement::removeAllChildren() {
  // removeChild erases from m_children, so the loop needs its own list.
  const std::vector<ns::Ref<WEXBaseElement>> children = m_children;
  for (const auto& child : children) removeChild(child.get());
}

Ryx::String WEXBaseElement::elementId() { return stringValueForProperty("Id"); }

bool WEXBaseElement::hasId(const Ryx::String& id) { return elementId() == id; }

Ryx::String WEXBaseElement::parentId() {
  WEXBaseElement* up = dynamic_cast<WEXBaseElement*>(m_parent);
  return up ? up->valueForPropertyUseGlobalDefault("Id", false).stringValue() : Ryx::String();
}

WEXElement* WEXBaseElement::findElementWithId(const Ryx::String& id) {
  return findElementWithIdMaxDepthRootElement(id, INT_MAX, root());
}

// Searches depth first, this element before its children. A depth of 0 tests this element alone, 1
// its children too. The memo belongs to the root passed in, and a null root searches without one.
// A remembered id is answered before any depth test; a failed search is not remembered.
WEXElement* WEXBaseElement::findElementWithIdMaxDepthRootElement(const Ryx::String& id, int maxDepth,
                                                                 WEXElement* root) {
  WEXElementIdMemo* memo = root ? root->findElementWithIdMemoize() : nullptr;
  if (memo) {
    // What the memo holds is the answer, even when it left the tree since.
    if (WEXElement* remembered = memo->find(id)) return remembered;
  }
  if (elementId() == id) {
    if (memo) memo->store(id, this);
    return this;
  }
  if (maxDepth <= 0) return nullptr;
  const std::vector<ns::Ref<WEXBaseElement>> children = m_children;
  for (const auto& child : children)
    if (WEXElement* found = child->findElementWithIdMaxDepthRootElement(id, maxDepth - 1, root)) return found;
  return nullptr;
}

WEXElement* WEXBaseElement::findElementWithIdPath(const std::vector<Ryx::String>& path) {
  if (path.empty()) return nullptr;
  WEXElement* element = this;
  // Each step starts at the element found by the step before, and the first id without a match
  // ends the walk with null.
  for (const Ryx::String& id : path) {
    element = element->findElementWithId(id);
    if (!element) return nullptr;
  }
  return element;
}

WEXElementIdMemo* WEXBaseElement::findElementWithIdMemoize() {
  // Made on first use, as a search asks for the memo of its root and not for one from each element
  // it visits.
  if (!m_findElementWithIdMemoize) m_findElementWithIdMemoize.emplace(this);
  return &*m_findElementWithIdMemoize;
}

void WEXBaseElement::clearCachedElementIds() {
  if (m_findElementWithIdMemoize) m_findElementWithIdMemoize->clear();
}

WEXRadioGroups* WEXBaseElement::radioGroups() {
  if (!m_radioGroups) {
    m_radioGroups.emplace();
    m_radioGroups->reserve(2);
  }
  return &*m_radioGroups;
}

WEXElement* WEXBaseElement::findDefaultButton() {
  if (boolValueForProperty("IsDefaultButton")) return this;
  // The first match in depth-first order is returned, so an element comes before its own children
  // and earlier siblings before later ones.
  for (const auto& child : m_children)
    if (WEXElement* found = child->findDefaultButton()) return found;
  return nullptr;
}

void WEXBaseElement::clearDefaultButton() {
  // Going through the setter drops the cached value and runs the change handler on each element,
  // and it replaces a binding on the property with a plain false.
  setValueForProperty("false", "IsDefaultButton");
  const std::vector<ns::Ref<WEXBaseElement>> children = m_children;
  for (const auto& child : children) child->clearDefaultButton();
}

void WEXBaseElement::updateTopLevelLayout() {
  // The request climbs to the top, so that one layout covers the whole tree instead of starting in
  // the middle.
  if (m_parent)
    m_parent->updateTopLevelLayout();
  else
    updateLayoutAll();
}

// ---- Text

Ryx::String WEXBaseElement::text() {
  // A Text property that is not empty wins over text gathered by addText. An empty one counts as
  // absent.
  const Ryx::String property = valueForProperty("Text").stringValue();
  if (!property.IsEmpty()) return property;
  return m_text ? *m_text : Ryx::String();
}

void WEXBaseElement::addText(const Ryx::String& text) { m_text = m_text ? *m_text + text : text; }

// ---- Derived states

bool WEXBaseElement::isVisible() { return boolValueForProperty("Visible") && !isCollapsed(); }

bool WEXBaseElement::isTrueVisible() {
  // Unlike isVisible, this looks at the ancestors as well: an element with Visible true under a
  // collapsed grandparent is visible by the first test and not by this one.
  return !parentChainIncludesValueForProperty(Value::boolean(true), "Collapsed") &&
         !parentChainIncludesValueForProperty(Value::boolean(false), "Visible");
}

bool WEXBaseElement::isTrueDisabled() { return parentChainIncludesValueForProperty(Value::boolean(true), "Disabled"); }

void WEXBaseElement::startAnimatingAll() {
  // An invisible element keeps its whole subtree from starting. The change handler can therefore
  // call this after any change of Visible, and hiding starts nothing.
  if (!isVisible()) return;
  const std::vector<ns::Ref<WEXBaseElement>> children = m_children;
  for (const auto& child : children) child->startAnimatingAll();
  setAnimationRunning(true);
}

void WEXBaseElement::stopAnimatingAll() {
  // There is no visibility test here, so elements that were hidden after they started are stopped
  // too.
  const std::vector<ns::Ref<WEXBaseElement>> children = m_children;
  for (const auto& child : children) child->stopAnimatingAll();
  setAnimationRunning(false);
}

// ---- Geometry helpers

namespace {

// Walks its own list of references, so children added or removed during measurement neither
// disturb the walk nor get freed under it. Null marks the end, and further calls keep returning
// it.
class WEXChildArrayEnumerator final : public WEXChildEnumerator {
 public:
  explicit WEXChildArrayEnumerator(std::vector<ns::Ref<WEXBaseElement>> children) : m_children(std::move(children)) {}
  WEXBaseElement* nextObject() override { return m_next < m_children.size() ? m_children[m_next++].get() : nullptr; }

 private:
  std::vector<ns::Ref<WEXBaseElement>> m_children;
  size_t m_next = 0;
};

}  // namespace

ns::Rect WEXMakeRect(float x, float y, float width, float height) { return ns::MakeRect(x, y, width, height); }

ns::Rect WEXInsetRect(const ns::Rect& rect, const WEXPadding& padding) {
  // The origin moves by left and bottom, as y grows upward. A rectangle at 0,0 of 100 by 40 with
  // left 10, right 10, top 5 and bottom 8 gives 10,8 with 80 by 27.
  return ns::MakeRect(rect.origin.x + padding.left, rect.origin.y + padding.bottom,
                      atLeastZero(rect.size.width - padding.left - padding.right),
                      atLeastZero(rect.size.height - padding.top - padding.bottom));
}

ns::Size WEXMaxSize(ns::Size a, ns::Size b) {
  // Width and height are chosen apart, so the result can match neither input: 10 by 40 and 30 by
  // 20 give 30 by 40.
  return ns::MakeSize(std::max(a.width, b.width), std::max(a.height, b.height));
}

int WEXWeightForFontWeightName(const Ryx::String& name) {
  static const std::pair<const char*, int> weights[] = {
      {"ultralight", 2}, {"thin", 2},  {"extralight", 3}, {"light", 4},      {"semilight", 5},
      {"normal", 5},     {"medium", 6}, {"semibold", 8},  {"bold", 9},       {"extrabold", 10},
      {"ultrabold", 12}, {"heavy", 12},
  };
  // Case does not matter: "SemiBold" gives 8. An unknown name gives 0, which no entry of the table
  // uses, so callers can tell it apart.
  const Ryx::String lower = name.ToLowerAscii();
  for (const auto& [weightName, weight] : weights)
    if (lower == Ryx::String(weightName)) return weight;
  return 0;
}

// ---- Hooks

WEXViewClass WEXBaseElement::viewClass() const { return WEXViewClass::of<QVView>("QVView"); }

WEXWindowClass WEXBaseElement::windowClass() const { return WEXWindowClass::of<ns::Window>(); }

unsigned WEXBaseElement::windowStyleMask() {
  // A title bar is part of every mask; the three properties each add one ability to it.
  unsigned mask = ns::TitledWindowMask;
  if (boolValueForProperty("CanClose")) mask |= ns::ClosableWindowMask;
  if (boolValueForProperty("CanMinimize")) mask |= ns::MiniaturizableWindowMask;
  if (boolValueForProperty("CanResize")) mask |= ns::ResizableWindowMask;
  return mask;
}

void WEXBaseElement::updateView(ns::View*) {
  if (!m_deferredInitialFocus) return;
  // The flag is cleared before the attempt, so focus is tried once. If the view refuses it or has
  // no window yet, later updates do not try again.
  m_deferredInitialFocus = false;
  ns::View* focus = innerContentView();
  if (focus && focus->acceptsFirstResponder() && focus->window()) focus->window()->makeFirstResponder(focus);
}

ns::Size WEXBaseElement::minContentSize() {
  return ns::MakeSize(floatValueForProperty("MinWidth"), floatValueForProperty("MinHeight"));
}

ns::Size WEXBaseElement::maxContentSize() {
  return ns::MakeSize(floatValueForProperty("MaxWidth"), floatValueForProperty("MaxHeight"));
}

WEXPadding WEXBaseElement::layoutPadding() { return {}; }

ns::Ref<WEXChildEnumerator> WEXBaseElement::childEnumeratorForMeasurement() {
  // The enumerator gets a copy of the list as it is now, so a later change of children does not
  // show in a running measurement.
  return ns::make<WEXChildArrayEnumerator>(m_children);
}

// Starts a measuring round. For each child, maxLayoutSizeForNextChild tells the room on offer and
// lastChildHasElementSize reports what the child took; doneUpdatingChildSizes ends the round. The
// room left is kept in one member, so rounds on the same element cannot be nested.
void WEXBaseElement::beginUpdatingChildSizesWithMax(ns::Size size) { m_availableLayoutSize = size; }

ns::Size WEXBaseElement::maxLayoutSizeForNextChild() { return m_availableLayoutSize; }

void WEXBaseElement::lastChildHasElementSize(ns::Size size) {
  m_availableLayoutSize = subtractChildSizeFromLayoutSize(size, m_availableLayoutSize);
}

// The child's size is ignored and the room comes back unchanged, so with this version each child
// is offered the full size given at the start, as suits children that do not share out space.
ns::Size WEXBaseElement::subtractChildSizeFromLayoutSize(ns::Size, ns::Size layout) { return layout; }

void WEXBaseElement::doneUpdatingChildSizes() { m_availableLayoutSize = ns::Size{}; }

// The base has no content of its own to measure, so it asks for no room whatever the maximum.
ns::Size WEXBaseElement::desiredContentSizeWithMax(ns::Size) { return ns::Size{}; }

ns::View* WEXBaseElement::innerContentView() { return m_contentView.get(); }

}  // namespace wex
