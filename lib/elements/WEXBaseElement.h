#pragma once
// The element every markup kind derives from: its property store (explicit
// values, then the markup with its styles and the kind's defaults, then the
// parent's value of an inherited property, then the global defaults, then the
// zero of the type), the cache of looked-up values, the polling of bindings,
// the element tree and the search by Id.

#include <optional>
#include <unordered_map>
#include <vector>

#include "lib/public/WEXElement.h"
#include "lib/public/WEXElementParent.h"
#include "lib/public/WEXHost.h"
#include "lib/public/WEXResources.h"
#include "lib/util/WEXDefaults.h"
#include "lib/util/WEXPropertyParser.h"
#include "lib/util/WEXValue.h"

namespace wex {

class WEXBaseElement : public WEXElement, public WEXElementParent {
 public:
  // The markup kinds hold any number of children up to this.
  static constexpr int UnlimitedChildren = 2147483647;
  // addChild and insertChildIndex answer this when the element is full.
  static constexpr int ResultFull = 6;

  WEXBaseElement();
  ~WEXBaseElement() override;

  // ---- The kind
  // The markup name; the base element itself has none (a reported fault).
  Ryx::String elementName() const override;
  // The kind's own defaults; the base element's are empty.
  virtual ns::Ref<WEXDefaults> elementDefaults() const;
  virtual int maxChildren() const { return 0; }
  virtual bool isCharacterElement() const { return false; }
  virtual bool wantsCharacterElementsAsChildren() const { return false; }
  // The kind that holds plain text written inside this one ("Text" ...), or empty.
  virtual Ryx::String embeddedTextEquivalent() const { return {}; }
  // Called by the parser once the element has its attributes.
  virtual void finishCreateElement() {}

  // ---- Accessors (the host is not owned: the host owns its tree)
  WEXHost* host() const override { return m_host; }
  void setHost(WEXHost* host) { m_host = host; }
  const ns::Ref<WEXResources>& resources() const { return m_resources; }
  void setResources(const ns::Ref<WEXResources>& resources) { m_resources = resources; }
  const ns::Ref<WEXPropertyParser>& propertyParser() const { return m_propertyParser; }
  void setPropertyParser(const ns::Ref<WEXPropertyParser>& parser) { m_propertyParser = parser; }
  const ns::Ref<WEXDefaults>& propertyDefaults() const { return m_defaults; }
  void setPropertyDefaults(const ns::Ref<WEXDefaults>& defaults) { m_defaults = defaults; }
  void setStoredObject(const ns::Ref<ns::Object>& object) override { m_storedObject = object; }
  ns::Ref<ns::Object> storedObject() const override { return m_storedObject; }

  // ---- Properties
  Value valueForPropertyUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault) override;
  Value propertyWithNameUseGlobalDefault(const Ryx::String& property, bool useGlobalDefault) override {
    return valueForPropertyUseGlobalDefault(property, useGlobalDefault);
  }
  int intValueForProperty(const Ryx::String& property) override;
  float floatValueForProperty(const Ryx::String& property) override;
  bool boolValueForProperty(const Ryx::String& property) override;
  Ryx::String stringValueForProperty(const Ryx::String& property) override;
  // The value name of an enumerated property's value.
  Ryx::String stringValueForEnumProperty(const Ryx::String& property);
  Ryx::String stringForEnumProperty(const Ryx::String& property) { return stringValueForEnumProperty(property); }
  void setValueForProperty(const Value& value, const Ryx::String& property) override;
  // A text value is parsed for the property, or becomes a binding when it begins
  // with "~" and `tildeBinds`; nil removes the explicit value.
  virtual void setValueForPropertyTreatingLeadingTildeAsBindingIndicator(const Value& value,
                                                                         const Ryx::String& property, bool tildeBinds);
  // Stores the other element's effective value as this one's explicit value:
  // no parsing, no invalidation, no change handling.
  void takePropertyFromElement(const Ryx::String& property, WEXElement* element) override;
  std::vector<Ryx::String> loadedPropertiesEnumerator() const override;
  // The cached raw value (null: none), loading it on a miss.
  Value loadedPropertyWithName(const Ryx::String& property);
  // The raw value from the explicit values, the defaults or the parent.
  Value loadPropertyWithName(const Ryx::String& property);
  // Forgets the cached value (in the whole subtree for inherited names).
  void invalidateLoadedProperty(const Ryx::String& property);
  void invalidateAllLoadedProperties();
  // The reaction to a changed value; true when no layout pass is needed.
  virtual bool handlePropertyChanged(const Ryx::String& property);
  bool parentChainIncludesValueForProperty(const Value& value, const Ryx::String& property) override;

  // ---- Bindings
  void setValueForBinding(const Value& value, const Ryx::String& identifier) override;
  Value valueForBinding(const Ryx::String& identifier) override;
  Value resolveBinding(const Ryx::String& identifier) override;
  // Re-checks the bindings among the cached values.
  void validateLoadedBindings();
  // This element's, then (unless it is collapsed) its children's subtrees.
  void validateLoadedBindingsInTree();

  // ---- Tree and identity
  WEXElement* parent() const override;
  WEXElementParent* parentElement() const { return m_parent; }
  // Leaves the old parent first; forgets every cached value of the subtree.
  void setParent(WEXElementParent* parent);
  WEXElement* root() override;
  std::vector<ns::Ref<WEXElement>> children() const override;
  WEXElement* childAtIndex(unsigned index) const override;
  int childCount() const override { return static_cast<int>(m_children.size()); }
  int addChild(WEXElement* child) override;
  int insertChildIndex(WEXElement* child, int index) override;
  void removeChild(WEXElement* child) override;
  void removeAllChildren() override;
  Ryx::String elementId() override;
  bool hasId(const Ryx::String& id) override;
  Ryx::String parentId() override;
  WEXElement* findElementWithId(const Ryx::String& id) override;
  WEXElement* findElementWithIdMaxDepthRootElement(const Ryx::String& id, int maxDepth, WEXElement* root) override;
  WEXElement* findElementWithIdPath(const std::vector<Ryx::String>& path) override;
  WEXElementIdMemo* findElementWithIdMemoize() override;
  void clearCachedElementIds() override;
  WEXRadioGroups* radioGroups() override;
  WEXElement* findDefaultButton() override;
  // IsDefaultButton "false" on this element and every descendant.
  void clearDefaultButton();
  void updateTopLevelLayout() override;

  // ---- Text
  // The Text property when it is not empty, else the collected text.
  Ryx::String text() override;
  virtual void addText(const Ryx::String& text);
  void setText(const Ryx::String& text) { m_text = text; }
  bool hasCollectedText() const { return m_text.has_value(); }

  // ---- Derived states
  bool isVisible();
  bool isTrueVisible();
  bool isCollapsed() { return boolValueForProperty("Collapsed"); }
  bool isDisabled() { return boolValueForProperty("Disabled"); }
  bool isTabStop() { return boolValueForProperty("IsTabStop"); }
  bool isTrueDisabled();
  bool highlighted() const { return m_highlighted; }

  // ---- Animations (kinds with pictures play them)
  void startAnimatingAll();
  void stopAnimatingAll();
  virtual void setAnimationRunning(bool) {}

 protected:
  // The views come with the layout layer; until a kind has views these do nothing.
  virtual void setBorderViewHidden(bool) {}
  virtual void updateBorderView() {}
  virtual void removeViewFromParent() {}
  void setHighlightedFlag(bool highlighted) { m_highlighted = highlighted; }
  // A kind's own defaults over those of the kind it derives from.
  static ns::Ref<WEXDefaults> defaultsOver(ns::Ref<WEXDefaults> own, const ns::Ref<WEXDefaults>& base) {
    own->addBaseDefaults(base);
    return own;
  }

 private:
  static WEXBaseElement* asBaseElement(WEXElement* element);
  const WEXPropertyParser& parser() const;

  WEXHost* m_host = nullptr;
  ns::Ref<WEXResources> m_resources;
  ns::Ref<WEXPropertyParser> m_propertyParser;
  ns::Ref<WEXDefaults> m_defaults;
  ValueMap m_properties;
  ValueMap m_bindingValues;
  std::optional<Ryx::String> m_text;
  ValueMap m_loadedProperties;
  WEXElementParent* m_parent = nullptr;  // not owned
  std::vector<ns::Ref<WEXBaseElement>> m_children;
  std::optional<WEXRadioGroups> m_radioGroups;
  std::optional<WEXElementIdMemo> m_findElementWithIdMemoize;
  bool m_highlighted = false;
  ns::Ref<ns::Object> m_storedObject;
};

}  // namespace wex
