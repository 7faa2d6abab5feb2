/*
 * Forwards each call to one element after a null check, so callers can chain lookups without
 * testing every link. Lookups come back from the element as pointers or null and are wrapped into
 * new handles by the converting constructors, which lets an empty result flow on through the next
 * call. The methods are const because they leave the handle itself alone; the element behind a
 * const handle can still be changed. Only the handle's own element is checked: element pointers
 * passed as arguments go on as given.
 */
#pragma once
// How hosts hold and reach elements: a handle that may be empty (a lookup
// that found nothing) and then does nothing and answers nil, false or 0, as
// a message to a missing element does. It keeps its element alive.

#include <vector>

#include "lib/public/WEXElement.h"

namespace wex {

class WEXElementHandle {
 public:
  // Makes the empty handle, the same state that a null pointer gives.
  WEXElementHandle() = default;
  // The implicit conversion is what lets the lookups below return a pointer or nullptr directly as
  // a handle; an explicit constructor would stop those return statements from compiling.
  WEXElementHandle(WEXElement* element) : m_element(element) {}          // NOLINT: a lookup's answer
  // Lets the Refs from children() be used wherever a handle is expected.
  WEXElementHandle(const ns::Ref<WEXElement>& element) : m_element(element) {}  // NOLINT

  // The pointer is borrowed: it carries no reference, so one taken from a temporary handle stays
  // valid only while the tree or another handle keeps the element.
  WEXElement* get() const { return m_element.get(); }
  // Explicit, so that a handle can be tested in a condition but does not slip into arithmetic or
  // an int parameter.
  explicit operator bool() const { return static_cast<bool>(m_element); }
  // Compares identity, not content: two handles are equal when they hold the same element, and two
  // empty handles are equal too.
  bool operator==(const WEXElementHandle& other) const { return m_element == other.m_element; }

  Ryx::String elementName() const { return m_element ? m_element->elementName() : Ryx::String(); }
  // The host is not owned and may be null, so test it before use.
  WEXHost* host() const { return m_element ? m_element->host() : nullptr; }
  void clearCachedElementIds() const {
    if (m_element) m_element->clearCachedElementIds();
  }
  // A failed lookup gives an empty handle, so findElementWithId(id).parent().text() ends in an
  // empty string when nothing has that id.
  WEXElementHandle findElementWithId(const Ryx::String& id) const {
    return m_element ? m_element->findElementWithId(id) : nullptr;
  }
  // `root` is a plain pointer, so a caller that holds a handle passes its get().
  WEXElementHandle findElementWithIdMaxDepthRootElement(const Ryx::String& id, int maxDepth, WEXElement* root) const {
    return m_element ? m_element->findElementWithIdMaxDepthRootElement(id, maxDepth, root) : nullptr;
  }
  WEXElementHandle findElementWithIdPath(const std::vector<Ryx::String>& path) const {
    return m_element ? m_element->findElementWithIdPath(path) : nullptr;
  }
  // A second name for children(), with the same result.
  std::vector<ns::Ref<WEXElement>> childEnumerator() const { return children(); }
  // The vector is the caller's own copy and its Refs hold the children, so the tree may be changed
  // while the caller walks it.
  std::vector<ns::Ref<WEXElement>> children() const {
    return m_element ? m_element->children() : std::vector<ns::Ref<WEXElement>>();
  }
  WEXElementHandle childAtIndex(unsigned index) const { return m_element ? m_element->childAtIndex(index) : nullptr; }
  int childCount() const { return m_element ? m_element->childCount() : 0; }
  // An empty handle inserts nothing and answers 0, so test the handle first where that 0 would be
  // taken for a real result.
  int insertChildIndex(WEXElement* child, int index) const {
    return m_element ? m_element->insertChildIndex(child, index) : 0;
  }
  int addChild(WEXElement* child) const { return m_element ? m_element->addChild(child) : 0; }
  void removeChild(WEXElement* child) const {
    if (m_element) m_element->removeChild(child);
  }
  void removeAllChildren() const {
    if (m_element) m_element->removeAllChildren();
  }
  WEXElementHandle root() const { return m_element ? m_element->root() : nullptr; }
  bool hasId(const Ryx::String& id) const { return m_element && m_element->hasId(id); }
  Ryx::String elementId() const { return m_element ? m_element->elementId() : Ryx::String(); }
  Ryx::String parentId() const { return m_element ? m_element->parentId() : Ryx::String(); }
  Ryx::String text() const { return m_element ? m_element->text() : Ryx::String(); }
  WEXElementHandle parent() const { return m_element ? m_element->parent() : nullptr; }
  WEXElementHandle findDefaultButton() const { return m_element ? m_element->findDefaultButton() : nullptr; }
  std::vector<Ryx::String> loadedPropertiesEnumerator() const {
    return m_element ? m_element->loadedPropertiesEnumerator() : std::vector<Ryx::String>();
  }
  // An empty handle answers nil even when `useGlobalDefault` is true: the defaults are reached
  // only through an element.
  Value valueForPropertyUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault) const {
    return m_element ? m_element->valueForPropertyUseGlobalDefault(property, useGlobalDefault) : Value();
  }
  Value valueForProperty(const Ryx::String& property) const {
    return m_element ? m_element->valueForProperty(property) : Value();
  }
  // The typed getters answer 0, an empty string, 0.0 or false for an empty handle; use
  // valueForProperty where a missing value must be told from a zero.
  int intValueForProperty(const Ryx::String& property) const {
    return m_element ? m_element->intValueForProperty(property) : 0;
  }
  Ryx::String stringValueForProperty(const Ryx::String& property) const {
    return m_element ? m_element->stringValueForProperty(property) : Ryx::String();
  }
  float floatValueForProperty(const Ryx::String& property) const {
    return m_element ? m_element->floatValueForProperty(property) : 0.0f;
  }
  bool boolValueForProperty(const Ryx::String& property) const {
    return m_element && m_element->boolValueForProperty(property);
  }
  void setValueForProperty(const Value& value, const Ryx::String& property) const {
    if (m_element) m_element->setValueForProperty(value, property);
  }
  void forceDefaultButton() const {
    if (m_element) m_element->forceDefaultButton();
  }
  // The propertyWithName family is a second spelling of the valueForProperty family. Each forwards
  // to its twin on this handle, where the null check is made, so a change to a twin changes both.
  Value propertyWithNameUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault) const {
    return valueForPropertyUseGlobalDefault(property, useGlobalDefault);
  }
  Value propertyWithName(const Ryx::String& property) const { return valueForProperty(property); }
  int intPropertyWithName(const Ryx::String& property) const { return intValueForProperty(property); }
  Ryx::String stringPropertyWithName(const Ryx::String& property) const { return stringValueForProperty(property); }
  float floatPropertyWithName(const Ryx::String& property) const { return floatValueForProperty(property); }
  bool boolPropertyWithName(const Ryx::String& property) const { return boolValueForProperty(property); }
  void setPropertyForName(const Value& value, const Ryx::String& property) const { setValueForProperty(value, property); }
  // A null `element` is passed on; only this handle's own element is tested here.
  void takePropertyFromElement(const Ryx::String& property, WEXElement* element) const {
    if (m_element) m_element->takePropertyFromElement(property, element);
  }
  void setValueForBinding(const Value& value, const Ryx::String& identifier) const {
    if (m_element) m_element->setValueForBinding(value, identifier);
  }
  Value valueForBinding(const Ryx::String& identifier) const {
    return m_element ? m_element->valueForBinding(identifier) : Value();
  }
  ns::Rect borderRect() const { return m_element ? m_element->borderRect() : ns::Rect{}; }
  void updateLayoutAll() const {
    if (m_element) m_element->updateLayoutAll();
  }
  // Window and view come back as plain pointers without a reference, so the caller must not count
  // on them outliving the element's use of them.
  ns::Window* window() const { return m_element ? m_element->window() : nullptr; }
  WEXRadioGroups* radioGroups() const { return m_element ? m_element->radioGroups() : nullptr; }
  WEXElementIdMemo* findElementWithIdMemoize() const {
    return m_element ? m_element->findElementWithIdMemoize() : nullptr;
  }
  ns::View* view() const { return m_element ? m_element->view() : nullptr; }
  void viewWillBeInstalled() const {
    if (m_element) m_element->viewWillBeInstalled();
  }
  void viewHasBeenRemoved() const {
    if (m_element) m_element->viewHasBeenRemoved();
  }
  void releaseCachedObjectsInTree() const {
    if (m_element) m_element->releaseCachedObjectsInTree();
  }
  // On an empty handle the object is dropped, and storedObject() then answers null.
  void setStoredObject(const ns::Ref<ns::Object>& object) const {
    if (m_element) m_element->setStoredObject(object);
  }
  ns::Ref<ns::Object> storedObject() const { return m_element ? m_element->storedObject() : nullptr; }
  void startAnimatingAll() const {
    if (m_element) m_element->startAnimatingAll();
  }
  bool isFocusable() const { return m_element && m_element->isFocusable(); }
  bool isFocused() const { return m_element && m_element->isFocused(); }
  // False covers both an empty handle and an element that answers false.
  bool setFocus() const { return m_element && m_element->setFocus(); }
  WEXElementHandle focusedChild() const { return m_element ? m_element->focusedChild() : nullptr; }
  bool becomeFirstResponder() const { return m_element && m_element->becomeFirstResponder(); }
  bool resignFirstResponder() const { return m_element && m_element->resignFirstResponder(); }

 private:
  // The handle's only state. Copies of a handle share the element, so a change made through one is
  // seen through the others.
  ns::Ref<WEXElement> m_element;
};

}  // namespace wex
