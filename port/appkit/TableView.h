#pragma once
// A table of text rows drawn by us: named columns of set widths, rows of one
// height with alternating backgrounds and horizontal grid lines, no header.
// The data source answers the rows; a click selects a row (the delegate hears
// of it); a double click on an editable column, or editColumnRow, edits the
// cell in a text field: Return or leaving the field stores the text through
// the data source (when it changed), Escape drops it.

#include <vector>

#include "port/appkit/TextField.h"

namespace ns {

class TableView;

class TableColumn : public Object {
 public:
  explicit TableColumn(const Ryx::String& identifier) : m_identifier(identifier) {}
  const Ryx::String& identifier() const { return m_identifier; }
  float width() const { return m_width; }
  void setWidth(float width) { m_width = width; }
  bool isEditable() const { return m_editable; }
  void setEditable(bool flag) { m_editable = flag; }
  const Font& font() const { return m_font; }
  void setFont(const Font& font) { m_font = font; }

 private:
  Ryx::String m_identifier;
  float m_width = 100;
  bool m_editable = true;
  Font m_font = Font::systemFontOfSize(0);
};

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfRowsInTableView(TableView* table) = 0;
  virtual Ryx::String tableViewObjectValueForTableColumnRow(TableView* table, TableColumn* column, int row) = 0;
  virtual void tableViewSetObjectValueForTableColumnRow(TableView*, const Ryx::String&, TableColumn*, int) {}
};

class TableViewDelegate {
 public:
  virtual ~TableViewDelegate() = default;
  virtual void tableViewSelectionDidChange(TableView*) {}
};

enum TableViewGridLineStyle : unsigned { TableViewGridNone = 0, TableViewSolidHorizontalGridLineMask = 2 };

class TableView : public View, public TextFieldDelegate {
 public:
  explicit TableView(const Rect& frame = Rect{});
  ~TableView() override;

  // ---- Columns
  void addTableColumn(const Ref<TableColumn>& column);
  const std::vector<Ref<TableColumn>>& tableColumns() const { return m_columns; }
  TableColumn* tableColumnWithIdentifier(const Ryx::String& identifier) const;
  void setAllowsColumnReordering(bool) {}  // columns never move

  // ---- Data (neither is owned)
  TableViewDataSource* dataSource() const { return m_dataSource; }
  void setDataSource(TableViewDataSource* source) { m_dataSource = source; }
  TableViewDelegate* delegate() const { return m_delegate; }
  void setDelegate(TableViewDelegate* delegate) { m_delegate = delegate; }
  // Asks the data source again; an edit under way is dropped.
  void reloadData();
  int numberOfRows() const { return m_rows; }

  // ---- Look
  float rowHeight() const { return m_rowHeight; }
  void setRowHeight(float height);
  bool usesAlternatingRowBackgroundColors() const { return m_alternating; }
  void setUsesAlternatingRowBackgroundColors(bool flag) { m_alternating = flag; }
  unsigned gridStyleMask() const { return m_gridStyle; }
  void setGridStyleMask(unsigned mask) { m_gridStyle = mask; }
  // As tall as its rows, as wide as its columns (or its frame, when wider).
  void sizeToFit();
  Rect rectOfRow(int row) const;
  Rect frameOfCellAtColumnRow(int column, int row) const;
  int rowAtPoint(Point point) const;
  int columnAtPoint(Point point) const;

  // ---- Selection
  int selectedRow() const { return m_selectedRow; }
  // Selects one row, or none for -1; the delegate hears nothing.
  void selectRow(int row);
  void deselectAll() { selectRow(-1); }

  // ---- Editing
  void editColumnRow(int column, int row);
  bool isEditing() const { return static_cast<bool>(m_editor); }
  TextField* editor() const { return m_editor.get(); }
  // Stores the edited text through the data source and ends the edit.
  void commitEditing();
  void cancelEditing();

  bool isFlipped() const override { return true; }
  bool acceptsFirstResponder() override { return true; }
  void mouseDown(const Event& event) override;
  void keyDown(const Event& event) override;
  void drawRect(const Rect& dirtyRect) override;
  void controlTextDidEndEditing(TextField*) override;

 private:
  void endEditing(bool store);
  std::vector<Ref<TableColumn>> m_columns;
  TableViewDataSource* m_dataSource = nullptr;  // not owned
  TableViewDelegate* m_delegate = nullptr;      // not owned
  int m_rows = 0;
  float m_rowHeight = 17;
  bool m_alternating = false;
  unsigned m_gridStyle = TableViewGridNone;
  int m_selectedRow = -1;
  Ref<TextField> m_editor;
  int m_editColumn = -1;
  int m_editRow = -1;
  Ryx::String m_editOriginal;
  bool m_ending = false;
};

}  // namespace ns
