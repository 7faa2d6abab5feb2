#include "tests/lib/support/WEXTestKinds.h"

#include "lib/elements/WEXBackgroundImage.h"
#include "lib/elements/WEXButton.h"
#include "lib/elements/WEXColoredBlock.h"
#include "lib/elements/WEXGridPanel.h"
#include "lib/elements/WEXHyperLink.h"
#include "lib/elements/WEXPanels.h"
#include "lib/elements/WEXTextElements.h"
#include "lib/util/WEXParserImp.h"

namespace wex_test {

RegisteredKinds::RegisteredKinds() {
  using namespace wex;
  const struct {
    WEXElementFactory factory;
    const char* name;
  } kinds[] = {
      {&WEXBold::create, "Bold"},
      {&WEXButton::create, "Button"},
      {&WEXColoredBlock::create, "ColoredBlock"},
      {&WEXContainer::create, "Container"},
      {&WEXCopyrightMark::create, "CopyrightMark"},
      {&WEXEmDash::create, "EmDash"},
      {&WEXHorizontalPanel::create, "HorizontalPanel"},
      {&WEXHyperLink::create, "HyperLink"},
      {&WEXItalic::create, "Italic"},
      {&WEXLineBreak::create, "LineBreak"},
      {&WEXNoBreakSpace::create, "NoBreakSpace"},
      {&WEXOverlapPanel::create, "OverlapPanel"},
      {&WEXRegisteredMark::create, "RegisteredMark"},
      {&WEXRichText::create, "RichText"},
      {&WEXRichTextRange::create, "RichTextRange"},
      {&WEXSpace::create, "Space"},
      {&WEXText::create, "Text"},
      {&WEXTradeMark::create, "TradeMark"},
      {&WEXUnderline::create, "Underline"},
      {&WEXVerticalPanel::create, "VerticalPanel"},
      {&WEXInclude::create, "Include"},
      {&WEXScrollPanel::create, "ScrollPanel"},
      {&WEXBulletedList::create, "BulletedList"},
      {&WEXQuenDialog::create, "QuenDialog"},
      {&WEXQuenWizard::create, "QuenWizard"},
      {&WEXGridPanel::create, "GridPanel"},
      {&WEXColumnGridPanel::create, "ColumnGridPanel"},
      {&WEXRowGridPanel::create, "RowGridPanel"},
      {&WEXColumn::create, "Column"},
      {&WEXRow::create, "Row"},
      {&WEXHorizontalLine::create, "HorizontalLine"},
      {&WEXVerticalLine::create, "VerticalLine"},
      {&WEXBackgroundImage::create, "BackgroundImage"},
      {&WEXRichTextLink::create, "RichTextLink"},
  };
  for (const auto& kind : kinds) WEXParserImp::registerClassForElement(kind.factory, kind.name);
}

RegisteredKinds::~RegisteredKinds() { wex::WEXParserImp::unregisterAllElements(); }

}  // namespace wex_test
