#pragma once
// A developer window beside the window it inspects, showing one element of a
// markup tree at a time in four tables: its identity and ancestors, its
// children, its coordinates and its loaded property values (all properties
// with "Display All"). A property's value can be edited in place; a box marks
// the element in its window; "Inspect" picks the element under the mouse. The
// window keeps to the inspected window's right edge and height and closes with
// it. Nothing in the application opens one; tests and developer tools do.
//
// A masked edit's text is a secret: the inspector shows "(masked)" instead.

#include <map>
#include <utility>
#include <vector>

#include "lib/public/WEXElement.h"
#include "port/appkit/Box.h"
#include "port/appkit/Control.h"
#include "port/appkit/NotificationCenter.h"
#include "port/appkit/ScrollView.h"
#include "port/appkit/TableView.h"
#include "port/appkit/WindowController.h"

namespace wex {

class WEXInspector : public ns::WindowController, public ns::TableViewDataSource, public ns::TableViewDelegate {
 public:
  enum Section { Identifiers = 0, Children = 1, Coordinates = 2, Properties = 3, SectionCount = 4 };
  static constexpr float kNameColumnWidth = 85;
  static constexpr float kHeaderHeight = 15;
  static constexpr float kInspectButtonHeight = 25;

  // The inspector of `root`, beside `window`.
  static ns::Ref<WEXInspector> inspectorWithWEXAttachedTo(WEXElement* root, ns::Window* window);
  WEXInspector();
  ~WEXInspector() override;

  void setWEX(WEXElement* root);
  WEXElement* wex() const { return m_root.get(); }
  void attachTo(ns::Window* window);
  void setInspectedElement(WEXElement* element);
  WEXElement* inspectedElement() const { return m_element.get(); }
  // The action of "Inspect".
  void toggleInspecting();
  bool isInspecting() const { return m_inspecting; }
  // Refreshes the four sections (the action of "Display All").
  void updateElement();

  // The roots whose trees can be picked (a sheet's tree among them).
  static void addWEX(WEXElement* root);
  static void removeWEX(WEXElement* root);
  static std::vector<ns::Ref<WEXElement>> wexEnumerator();

  // Case-insensitive, with runs of digits compared by their value: < 0, 0, > 0.
  static int compareNatural(const Ryx::String& a, const Ryx::String& b);

  // ---- What it shows
  ns::TableView* tableOfSection(Section section) const { return m_sections[section].table.get(); }
  ns::View* headerOfSection(Section section) const { return m_sections[section].header.get(); }
  Ryx::String headerTitleOfSection(Section section) const;
  ns::Button* showAllButton() const { return m_showAllButton.get(); }
  ns::Button* inspectButton() const { return m_inspectButton.get(); }
  // The box around the inspected element (null before the first).
  ns::Box* fakeBorder() const { return m_fakeBorder.get(); }
  // The rows of a section as the table shows them: name and value.
  std::vector<std::pair<Ryx::String, Ryx::String>> rowsOfSection(Section section);

  // ---- Events, tables and the windows' notifications
  void mouseMoved(const ns::Event& event) override;
  int numberOfRowsInTableView(ns::TableView* table) override;
  Ryx::String tableViewObjectValueForTableColumnRow(ns::TableView* table, ns::TableColumn* column, int row) override;
  void tableViewSetObjectValueForTableColumnRow(ns::TableView* table, const Ryx::String& value,
                                                ns::TableColumn* column, int row) override;
  void tableViewSelectionDidChange(ns::TableView* table) override;

 private:
  struct SectionRecord {
    ns::Ref<ns::View> header;
    ns::Ref<ns::TableView> table;
    std::map<Ryx::String, Ryx::String> data;
  };

  SectionRecord makeSection(const Ryx::String& title, ns::View* view);
  int sectionOfTable(const ns::TableView* table) const;
  std::vector<Ryx::String> rowNames(int section) const;
  void setBorderAroundElement(WEXElement* element);
  void removeBorder();
  void updatePosition();
  WEXElement* findTopMostElementInForPoint(WEXElement* element, ns::Point point);
  void updateIdentifiers();
  void updateCoordinates();
  void updateLoadedProperties();
  void updateViews();
  void mainWindowWillClose();

  SectionRecord m_sections[SectionCount];
  ns::Ref<ns::ScrollView> m_scrollView;
  ns::Ref<ns::View> m_documentView;
  ns::Ref<WEXElement> m_root;
  ns::Ref<WEXElement> m_element;
  ns::Ref<WEXElement> m_attachedRoot;
  ns::Ref<ns::Window> m_mainWindow;
  bool m_inspecting = false;
  std::vector<Ryx::String> m_allProperties;
  ns::Ref<ns::Button> m_showAllButton;
  ns::Ref<ns::Box> m_fakeBorder;
  ns::Ref<ns::Button> m_inspectButton;
  std::vector<ns::ObserverToken> m_observers;
};

}  // namespace wex
