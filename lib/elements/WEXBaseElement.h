#pragma once
// The element every markup kind derives from: its property store (explicit
// values, then the markup with its styles and the kind's defaults, then the
// parent's value of an inherited property, then the global defaults, then the
// zero of the type), the cache of looked-up values, the polling of bindings,
// the element tree and the search by Id; and the two-pass layout (measure from
// the root down and back up, then arrange from the root down) with paddings,
// size limits and right-to-left mirroring, the native views, the default
// button, the text attributes and the keyboard focus.
//
// Coordinates are the views': single-precision, origin at the bottom left, y
// growing upward.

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
#include "port/appkit/Geometry.h"
#include "port/appkit/View.h"
#include "port/appkit/Window.h"

namespace wex {

// Four sides, in the order top, right, bottom, left.
struct WEXPadding {
  float top = 0, right = 0, bottom = 0, left = 0;
  bool operator==(const WEXPadding&) const = default;
};

ns::Rect WEXMakeRect(float x, float y, float width, float height);
// The rectangle less the padding; a side smaller than its padding becomes 0.
ns::Rect WEXInsetRect(const ns::Rect& rect, const WEXPadding& padding);
// The larger width and the larger height.
ns::Size WEXMaxSize(ns::Size a, ns::Size b);

class WEXBaseElement;

// The children a measure visits, one at a time.
class WEXChildEnumerator : public ns::Object {
 public:
  // Null at the end.
  virtual WEXBaseElement* nextObject() = 0;
};

// The class of a kind's content view: its name (for reports) and its maker.
struct WEXViewClass {
  const char* name = nullptr;
  ns::Ref<ns::View> (*make)(const ns::Rect& frame) = nullptr;
  explicit operator bool() const { return make != nullptr; }
  template <class V>
  static WEXViewClass of(const char* name) {
    return {name, [](const ns::Rect& frame) -> ns::Ref<ns::View> { return ns::make<V>(frame); }};
  }
};

// The class of a Window element's window.
struct WEXWindowClass {
  ns::Ref<ns::Window> (*make)(const ns::Rect& contentRect, unsigned styleMask) = nullptr;
  explicit operator bool() const { return make != nullptr; }
  template <class W>
  static WEXWindowClass of() {
    return {[](const ns::Rect& rect, unsigned mask) -> ns::Ref<ns::Window> { return ns::make<W>(rect, mask); }};
  }
};

// The font manager calls the weight stepping needs (a test gives its own).
template <class Font, class Manager>
Font WEXConvertFontToWeight(Font font, int target, const Manager& manager);
// The font manager's weight for a FontWeight name (any case); 0 for a name it
// does not know (the font then stays as it is).
int WEXWeightForFontWeightName(const Ryx::String& name);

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
  void startAnimatingAll() override;
  void stopAnimatingAll();
  virtual void setAnimationRunning(bool) {}

  // ---- Hooks of layout and views that kinds override
  // The content view's class; none for a virtual element, whose children's
  // views go into the nearest ancestor's content view.
  virtual WEXViewClass viewClass() const;
  virtual bool isWindow() const { return false; }
  virtual WEXWindowClass windowClass() const;
  // Titled, plus closable, miniaturizable and resizable by CanClose, CanMinimize, CanResize.
  virtual unsigned windowStyleMask();
  // Once, when the content view is made.
  virtual void initializeView(ns::View*) {}
  // On every pass; the view may be of another class than the kind expects (or
  // null): kinds check it. The base takes a deferred initial focus.
  virtual void updateView(ns::View* view);
  virtual ns::Size minContentSize();
  virtual ns::Size maxContentSize();
  // Room kept inside the inner padding (scroll bars, bullets); zero here.
  virtual WEXPadding layoutPadding();
  virtual ns::Ref<WEXChildEnumerator> childEnumeratorForMeasurement();
  virtual void beginUpdatingChildSizesWithMax(ns::Size size);
  virtual ns::Size maxLayoutSizeForNextChild();
  virtual void lastChildHasElementSize(ns::Size size);
  virtual ns::Size subtractChildSizeFromLayoutSize(ns::Size child, ns::Size layout);
  virtual void doneUpdatingChildSizes();
  // The size of the element's own content; zero here.
  virtual ns::Size desiredContentSizeWithMax(ns::Size size);
  virtual void arrangeChildrenInRect(const ns::Rect&) {}
  virtual void releaseCachedObjects() {}
  bool isFocusable() override { return false; }
  // The view that takes the keyboard focus for the element.
  virtual ns::View* focusProxy() { return nullptr; }
  // Where the children's views go: the content view here.
  virtual ns::View* innerContentView();

  // ---- Layout
  void updateLayoutAll() override;
  ns::View* view() override;
  ns::Window* window() override;
  ns::View* outermostView() const;
  ns::View* outerContentView() const { return m_contentView.get(); }
  ns::View* borderView() const { return m_borderView.get(); }
  ns::Size elementSize() const { return m_elementRect.size; }
  ns::Rect elementRect() const { return m_elementRect; }
  ns::Rect borderRect() const override { return m_borderRect; }
  ns::Rect contentRect() const { return m_contentRect; }
  ns::Rect layoutRect() const { return m_layoutRect; }
  // Measure, with the room the parent offers.
  void updateElementSizeWithMax(ns::Size available);
  // Arrange the children, then theirs.
  void updateChildLayout();
  // The frame in the parent's content view.
  void setElementFrame(const ns::Rect& frame);
  void setElementOrigin(ns::Point origin);
  void setBorderSize(ns::Size size);
  void placeChildWithFrameAllowRTL(WEXBaseElement* child, ns::Rect frame, bool allowRTL);
  void placeChildWithOriginAllowRTL(WEXBaseElement* child, ns::Point origin, bool allowRTL);
  // The child rectangle placed in the area by this element's alignments.
  ns::Rect alignChildRectInLayoutRect(ns::Rect child, const ns::Rect& area);
  ns::Rect applyHorizontalAlignmentToChildRectInParentRect(int alignment, ns::Rect child, const ns::Rect& parent);
  ns::Rect applyVerticalAlignmentToChildRectInParentRect(int alignment, ns::Rect child, const ns::Rect& parent);
  // x' = content width - x.
  ns::AffineTransform rtlLayoutTransform();
  WEXPadding outerPadding();
  WEXPadding innerPadding();
  ns::Rect borderRectFromElementSize(ns::Size size);
  ns::Rect contentRectFromBorderSize(ns::Size size);
  ns::Rect layoutRectFromBorderSize(ns::Size size);
  ns::Rect elementRectFromBorderSize(ns::Size size);
  // The child moves by minus the parent's origin, whose origin becomes (0, 0).
  static void invertRectRelationshipOfParentToChild(ns::Rect& parent, ns::Rect& child);
  bool isLeftToRight() { return intValueForProperty("LayoutDirection") == 0; }
  bool isRightToLeft() { return intValueForProperty("LayoutDirection") == 1; }
  float paddingBetweenChildren() { return floatValueForProperty("PaddingBetweenChildren"); }
  bool fillHorizontal() { return boolValueForProperty("FillHorizontal"); }
  bool fillVertical() { return boolValueForProperty("FillVertical"); }
  // Whether a full pass runs on this element or an ancestor.
  bool layoutPassRunning() const;

  // ---- Views
  void ensureViewHierarchyInSuperview(ns::View* superview);
  void ensureViewObjectsInSuperview(ns::View* superview);
  virtual void updateBorderView();
  void updateViewFrames();
  void hideChildViews();
  virtual void removeViewFromParent();
  void viewWillBeInstalled() override;
  void viewHasBeenRemoved() override;
  void releaseCachedObjectsInTree() override;
  void setLayoutCacheEnabled(bool enabled);
  // Null while the cache is off (outside a full pass).
  ns::Ref<ns::Object> cachedLayoutObject(const Ryx::String& key) const;
  void setCachedLayoutObjectForKey(const ns::Ref<ns::Object>& object, const Ryx::String& key);
  void setHighlighted(bool highlighted);
  // The content views of the tab-stop elements of the subtree, collapsed ones left out.
  void collectTabStopViews(std::vector<ns::View*>& views);

  // ---- Default button and clicks
  void forceDefaultButton() override;
  // A click of the element: a Target that begins with "http:" or "https:"
  // opens in the browser and never reaches the host; any other click is the
  // host's controlHit.
  void sendControlHit();

  // ---- Text
  cg::Font font();
  cg::TextAttributes textAttributes();
  bool allowUnderlineStyle() const { return true; }
  cg::AttributedString attributedText();

  // ---- Focus
  void createKeyViewLoop();
  bool findInitialFocus();
  bool isFocused() override;
  bool setFocus() override;
  WEXElement* focusedChild() override;
  bool becomeFirstResponder() override { return isFocusable(); }
  bool resignFirstResponder() override { return true; }

 protected:
  virtual void setBorderViewHidden(bool hidden);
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

  ns::Ref<WEXObjectCache> m_layoutCache;
  ns::Ref<ns::View> m_borderView;
  ns::Ref<ns::View> m_contentView;
  ns::Ref<ns::Window> m_window;
  ns::Rect m_elementRect;
  ns::Rect m_borderRect;
  ns::Rect m_contentRect;
  ns::Rect m_layoutRect;
  ns::Size m_availableLayoutSize;
  bool m_deferredInitialFocus = false;
  bool m_layoutPassRunning = false;
};

template <class Font, class Manager>
Font WEXConvertFontToWeight(Font font, int target, const Manager& manager) {
  if (target == 0) return font;
  int weight = manager.weightOfFont(font);
  int passes = 0;
  while (weight != target) {
    const bool up = weight < target;
    Font next = manager.convertWeight(up, font);
    const int nextWeight = manager.weightOfFont(next);
    if (nextWeight == weight) break;
    const bool passed = up ? nextWeight > target : nextWeight < target;
    font = next;
    weight = nextWeight;
    // One overshoot is allowed (the loop tries to come back); a second ends it.
    if (passed && ++passes == 2) break;
  }
  return font;
}

}  // namespace wex
