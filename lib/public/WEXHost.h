#pragma once
// What a host (the wizard window, a sheet, a tool) answers to the framework.
// Elements keep their host without owning it: the host owns its tree and
// releases it before it goes.

#include <vector>

#include "lib/util/WEXValue.h"
#include "platform/core/String.h"

namespace wex {

class WEXElement;

// Resolves the identifiers of binding expressions.
class WEXBindingResolver {
 public:
  // Nil (or null) for an identifier that nothing defines.
  virtual Value resolveBinding(const Ryx::String& identifier) = 0;

 protected:
  ~WEXBindingResolver() = default;
};

class WEXHost : public WEXBindingResolver {
 public:
  virtual ~WEXHost() = default;

  // A property change asks for a layout pass soon (hosts coalesce them).
  virtual void scheduleUpdate() = 0;
  // False keeps the Window element's window open.
  virtual bool windowElementShouldClose(WEXElement* element) = 0;
  virtual bool handleFocusChangedWithFocus(WEXElement* element, bool focus) = 0;
  // False restores an edit's previous text.
  virtual bool canElementChangeTextTo(WEXElement* element, const Ryx::String& text) = 0;
  // True when the host took the key typed at the end of an edit.
  virtual bool handleKeystrokeInElement(const Ryx::String& keystroke, WEXElement* element) = 0;
  virtual void controlDoubleClicked(WEXElement* element) = 0;
  virtual void controlHit(WEXElement* element) = 0;
  // The path of a named resource file (markup to include, a document); empty
  // when missing.
  virtual Ryx::String resourceFileWithName(const Ryx::String& name) = 0;
  // The path of an image: `name` is a file path when `isFile`, else a resource
  // name; empty when missing.
  virtual Ryx::String imageByNameIsFile(const Ryx::String& name, bool isFile) = 0;
  // The resource files every new parser reads, in order.
  virtual std::vector<Ryx::String> resourcesURLs() = 0;
};

// Hosts that want to hear of an edit's Text changes also derive from this.
class WEXHostTextObserver {
 public:
  virtual void elementTextPropertyChanged(WEXElement* element) = 0;

 protected:
  ~WEXHostTextObserver() = default;
};

}  // namespace wex
