#pragma once
// The stack panels as the markup sees them: their names and how many children
// they hold, and the include element that loads another markup file as its one
// child. (Measuring and arranging come with the layout layer.)

#include "lib/elements/WEXBaseElement.h"

namespace wex {

// Named in no markup; holds no children of its own.
class WEXPanel : public WEXBaseElement {};

class WEXHorizontalPanel : public WEXPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "HorizontalPanel"; }
  int maxChildren() const override { return UnlimitedChildren; }
};

class WEXVerticalPanel : public WEXPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "VerticalPanel"; }
  int maxChildren() const override { return UnlimitedChildren; }
};

class WEXOverlapPanel : public WEXPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "OverlapPanel"; }
  int maxChildren() const override { return UnlimitedChildren; }
};

class WEXContainer : public WEXPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "Container"; }
  int maxChildren() const override { return 1; }
};

// Loads the file named by ResourceId (through its host) once, when it is made.
class WEXInclude : public WEXContainer {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "Include"; }
  void finishCreateElement() override;
};

}  // namespace wex
