/*
 * Loads a markup file and shows its root's view inside a view of its own, holding the root until
 * that view ends.
 */
#include "lib/public/QuenView.h"

#include "lib/public/WEXParser.h"

namespace wex {

ns::Ref<QuenView> QuenView::quenViewFromWexFileHost(const Ryx::String& path, WEXHost* host) {
  const ns::Ref<WEXElement> root = WEXParser::parserWithHost(host)->loadFile(path);
  if (!root) return nullptr;
  // Installing comes before the root's view is fetched and its frame copied.
  root->viewWillBeInstalled();
  ns::View* rootView = root->view();
  ns::Ref<QuenView> view = ns::make<QuenView>(rootView ? rootView->frame() : ns::Rect{});
  view->m_rootElement = root;
  if (rootView) view->addSubview(rootView);
  return view;
}

QuenView::~QuenView() {
  if (m_rootElement) m_rootElement->viewHasBeenRemoved();
}

}  // namespace wex
