#pragma once
// Elements that follow the mouse over their views (buttons, links) derive
// from this too; the views hand them the events before their own handling.

#include "port/appkit/Event.h"

namespace wex {

class WEXMouseTarget {
 public:
  virtual void mouseDown(const ns::Event&) {}
  virtual void mouseUp(const ns::Event&) {}
  virtual void mouseEntered(const ns::Event&) {}
  virtual void mouseExited(const ns::Event&) {}

 protected:
  ~WEXMouseTarget() = default;
};

}  // namespace wex
