#pragma once
// The public element interface: every element of a markup tree answers these.
// The bodies here only report misuse ("This is an abstract base class.") and
// answer a neutral value; WEXBaseElement and the element kinds do the work.

#include <memory>
#include <unordered_map>
#include <vector>

#include "lib/public/WEXHost.h"
#include "port/appkit/Geometry.h"
#include "port/appkit/Object.h"
#include "lib/util/WEXStringHash.h"
#include "lib/util/WEXValue.h"
#include "platform/core/String.h"

namespace ns {
class View;
class Window;
}  // namespace ns

namespace wex {

class WEXElement;

// The Id memo of a root: Id -> the element found for it. The memo keeps the
// elements it answers alive, except its own element (that would keep itself).
class WEXElementIdMemo {
 public:
  explicit WEXElementIdMemo(WEXElement* owner) : m_owner(owner) {}
  WEXElement* find(const Ryx::String& id) const;
  void store(const Ryx::String& id, WEXElement* element);
  void clear() { m_entries.clear(); }
  size_t size() const { return m_entries.size(); }

 private:
  WEXElement* m_owner;
  std::unordered_map<Ryx::String, std::pair<ns::Ref<WEXElement>, WEXElement*>, StringHash> m_entries;
};

// Radio groups by RadioGroupId, kept on a root. The entries are weak: a radio
// button that goes leaves its group.
using WEXRadioGroupMember = std::weak_ptr<WEXElement* const>;
using WEXRadioGroups = std::unordered_map<Ryx::String, std::vector<WEXRadioGroupMember>, StringHash>;

class WEXElement : public ns::Object {
 public:
  virtual Ryx::String elementName() const;
  virtual WEXHost* host() const;

  // ---- Identity and search
  virtual void clearCachedElementIds();
  virtual WEXElement* findElementWithId(const Ryx::String& id);
  virtual WEXElement* findElementWithIdMaxDepthRootElement(const Ryx::String& id, int maxDepth, WEXElement* root);
  virtual WEXElement* findElementWithIdPath(const std::vector<Ryx::String>& path);
  virtual WEXElementIdMemo* findElementWithIdMemoize();
  virtual bool hasId(const Ryx::String& id);
  virtual Ryx::String elementId();
  virtual Ryx::String parentId();

  // ---- Tree
  virtual std::vector<ns::Ref<WEXElement>> children() const;
  std::vector<ns::Ref<WEXElement>> childEnumerator() const { return children(); }
  virtual WEXElement* childAtIndex(unsigned index) const;
  virtual int childCount() const;
  // 0, or 6 when the element holds its most children; 1 here.
  virtual int insertChildIndex(WEXElement* child, int index);
  virtual int addChild(WEXElement* child);
  virtual void removeChild(WEXElement* child);
  virtual void removeAllChildren();
  virtual WEXElement* root();
  virtual WEXElement* parent() const;
  virtual WEXElement* findDefaultButton();
  virtual WEXRadioGroups* radioGroups();

  // ---- Text
  virtual Ryx::String text();

  // ---- Properties
  virtual std::vector<Ryx::String> loadedPropertiesEnumerator() const;
  virtual Value valueForPropertyUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault);
  Value propertyWithNameUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault) {
    return valueForPropertyUseGlobalDefault(property, useGlobalDefault);
  }
  Value valueForProperty(const Ryx::String& property) { return valueForPropertyUseGlobalDefault(property, true); }
  Value propertyWithName(const Ryx::String& property) { return valueForProperty(property); }
  virtual int intValueForProperty(const Ryx::String& property);
  int intPropertyWithName(const Ryx::String& property) { return intValueForProperty(property); }
  virtual Ryx::String stringValueForProperty(const Ryx::String& property);
  Ryx::String stringPropertyWithName(const Ryx::String& property) { return stringValueForProperty(property); }
  virtual float floatValueForProperty(const Ryx::String& property);
  float floatPropertyWithName(const Ryx::String& property) { return floatValueForProperty(property); }
  virtual bool boolValueForProperty(const Ryx::String& property);
  bool boolPropertyWithName(const Ryx::String& property) { return boolValueForProperty(property); }
  // A text beginning with "~" becomes a binding.
  virtual void setValueForProperty(const Value& value, const Ryx::String& property);
  void setPropertyForName(const Value& value, const Ryx::String& property) { setValueForProperty(value, property); }
  virtual void takePropertyFromElement(const Ryx::String& property, WEXElement* element);

  // ---- Bindings
  virtual void setValueForBinding(const Value& value, const Ryx::String& identifier);
  virtual Value valueForBinding(const Ryx::String& identifier);

  // ---- What a host attaches
  virtual void setStoredObject(const ns::Ref<ns::Object>& object);
  virtual ns::Ref<ns::Object> storedObject() const;

  // ---- Layout, views and focus
  // Presses the default button of the element's window (a keypad Enter).
  virtual void forceDefaultButton();
  // The border view's rectangle of the last layout.
  virtual ns::Rect borderRect() const;
  virtual void updateLayoutAll();
  // The window of a Window element (made on demand).
  virtual ns::Window* window();
  // The outermost native view (made on demand).
  virtual ns::View* view();
  // Before a host shows the tree: views made, initial focus set, animations started.
  virtual void viewWillBeInstalled();
  // After a host took the tree away: animations stopped.
  virtual void viewHasBeenRemoved();
  virtual void releaseCachedObjectsInTree();
  virtual void startAnimatingAll();
  virtual bool isFocusable();
  virtual bool isFocused();
  // True when the focus change was scheduled.
  virtual bool setFocus();
  virtual WEXElement* focusedChild();
  virtual bool becomeFirstResponder();
  virtual bool resignFirstResponder();
};

}  // namespace wex
