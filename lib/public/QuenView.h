#pragma once
// A view that shows one markup file (nothing in the application uses it):
// it loads the file with a parser for its host, keeps the root, and shows the
// root's view inside itself.

#include "lib/public/WEXElement.h"
#include "lib/public/WEXHost.h"
#include "port/appkit/View.h"

namespace wex {

class QuenView : public ns::View {
 public:
  // Null when the file does not load.
  static ns::Ref<QuenView> quenViewFromWexFileHost(const Ryx::String& path, WEXHost* host);
  explicit QuenView(const ns::Rect& frame = ns::Rect{}) : ns::View(frame) {}
  ~QuenView() override;

  WEXElement* rootElement() const { return m_rootElement.get(); }

 private:
  ns::Ref<WEXElement> m_rootElement;
};

}  // namespace wex
