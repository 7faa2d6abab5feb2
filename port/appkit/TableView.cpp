/*
 * Shows a data source's values as rows of text and edits one cell at a time in a text field laid
 * over it. reloadData caches the row count that geometry, hit testing, selection and drawing rely
 * on, so it has to be called after the number of rows changes. An edit starts in editColumnRow and
 * finishes in endEditing, whether through the field's action, its end-of-editing message, a click,
 * Escape or a reload. Only the committing paths can write to the data source.
 */
#include "port/appkit/TableView.h"

#include <algorithm>

#include "port/appkit/Event.h"
#include "port/appkit/Window.h"
#include "port/graphics/Context.h"

namespace ns {
namespace {

const Color kAlternateRow = Color::colorWithRGBA(0.93, 0.95, 0.98);
const Color kGridLine = Color::colorWithRGBA(0.85, 0.85, 0.85);
const Color kSelectedRow = Color::colorWithRGBA(0.22, 0.46, 0.84);
constexpr float kCellInset = 2;

}  // namespace

TableView::TableView(const Rect& frame) : View(frame) {}

TableView::~TableView() {
  // Something else may still hold the field, so its link back to this table is cut here.
  if (m_editor) m_editor->setDelegate(nullptr);
}

void TableView::addTableColumn(const Ref<TableColumn>& column) {
  m_columns.push_back(column);
  setNeedsDisplay(true);
}

TableColumn* TableView::tableColumnWithIdentifier(const Ryx::String& identifier) const {
  // With duplicate identifiers the column added first wins.
  for (const Ref<TableColumn>& column : m_columns)
    if (column->identifier() == identifier) return column.get();
  return nullptr;
}

void TableView::reloadData() {
  // Drops unsaved text, since the edited row may no longer exist or may now show another item.
  cancelEditing();
  m_rows = m_dataSource ? std::max(0, m_dataSource->numberOfRowsInTableView(this)) : 0;
  // The selection is kept by index, not by item: with row 7 selected, a reload to 5 rows clears
  // it, while one to 8 keeps row 7 whatever it now holds.
  if (m_selectedRow >= m_rows) m_selectedRow = -1;
  setNeedsDisplay(true);
}

void TableView::setRowHeight(float height) {
  // rowAtPoint divides by this height, so it must stay above zero.
  m_rowHeight = std::max(1.0f, height);
  setNeedsDisplay(true);
}

void TableView::sizeToFit() {
  float width = 0;
  for (const Ref<TableColumn>& column : m_columns) width += column->width();
  // The width never shrinks: columns of 100 and 50 in a 200-wide frame leave it at 200. The height
  // follows the cached row count.
  setFrameSize({std::max(width, frame().width()), m_rows * m_rowHeight});
}

Rect TableView::rectOfRow(int row) const {
  if (row < 0 || row >= m_rows) return Rect{};
  return MakeRect(0, row * m_rowHeight, bounds().width(), m_rowHeight);
}

Rect TableView::frameOfCellAtColumnRow(int column, int row) const {
  if (column < 0 || column >= static_cast<int>(m_columns.size()) || row < 0 || row >= m_rows) return Rect{};
  float x = 0;
  for (int i = 0; i < column; ++i) x += m_columns[i]->width();
  return MakeRect(x, row * m_rowHeight, m_columns[column]->width(), m_rowHeight);
}

int TableView::rowAtPoint(Point point) const {
  // Negative y has to be refused before the division, because the cast truncates towards zero:
  // with 20-high rows, y -5 would otherwise land in row 0.
  if (point.y < 0 || point.x < 0 || point.x >= bounds().width()) return -1;
  const int row = static_cast<int>(point.y / m_rowHeight);
  return row < m_rows ? row : -1;
}

int TableView::columnAtPoint(Point point) const {
  float x = 0;
  for (size_t i = 0; i < m_columns.size(); ++i) {
    // A shared edge belongs to the column on its right: with widths 100 and 50, x 100 is column 1
    // and x 150 is outside.
    if (point.x >= x && point.x < x + m_columns[i]->width()) return static_cast<int>(i);
    x += m_columns[i]->width();
  }
  return -1;
}

// An index out of range clears the selection. The delegate is not told from here; mouseDown does
// that itself.
void TableView::selectRow(int row) {
  m_selectedRow = row >= 0 && row < m_rows ? row : -1;
  setNeedsDisplay(true);
}

void TableView::editColumnRow(int column, int row) {
  const Rect cell = frameOfCellAtColumnRow(column, row);
  // Checked before the running edit is touched, so a bad position leaves that edit open.
  if (cell.isEmpty() || !m_dataSource) return;
  // Discards the text of an edit in progress; a caller that wants it stored commits first, as
  // mouseDown does.
  cancelEditing();
  m_editColumn = column;
  m_editRow = row;
  m_editor = make<TextField>(cell);
  m_editor->setFont(m_columns[column]->font());
  // Kept so that endEditing can tell whether the user changed the text.
  m_editOriginal = m_dataSource->tableViewObjectValueForTableColumnRow(this, m_columns[column].get(), row);
  m_editor->setStringValue(m_editOriginal);
  m_editor->setDelegate(this);
  m_editor->setAction([this](Object*) { commitEditing(); });
  addSubview(m_editor);
  if (window()) window()->makeFirstResponder(m_editor.get());
  m_editor->selectAll();
}

void TableView::commitEditing() { endEditing(true); }
void TableView::cancelEditing() { endEditing(false); }

void TableView::endEditing(bool store) {
  // Moving the focus or removing the field can lead back here through the delegate or the action;
  // m_ending and the cleared m_editor turn such nested calls into no-ops.
  if (!m_editor || m_ending) return;
  m_ending = true;
  // This reference keeps the field alive after m_editor is cleared, as its text is still read
  // below and its own action may be what is running.
  const Ref<TextField> editor = m_editor;
  const int column = m_editColumn, row = m_editRow;
  m_editor = nullptr;
  editor->setDelegate(nullptr);
  // The table takes the focus only if the field still has it, so a view the user has just moved to
  // keeps it.
  if (window() && window()->firstResponder() == editor.get()) window()->makeFirstResponder(this);
  editor->removeFromSuperview();
  // Leaving a cell unchanged stores nothing: what it showed may not be the value.
  if (store && m_dataSource && column < static_cast<int>(m_columns.size()) && editor->stringValue() != m_editOriginal)
    m_dataSource->tableViewSetObjectValueForTableColumnRow(this, editor->stringValue(), m_columns[column].get(), row);
  m_ending = false;
  setNeedsDisplay(true);
}

void TableView::controlTextDidEndEditing(TextField*) { commitEditing(); }

void TableView::mouseDown(const Event& event) {
  const Point point = convertPointFromView(event.locationInWindow(), nullptr);
  const int row = rowAtPoint(point);
  const int column = columnAtPoint(point);
  // Comes before the row test, so a click below the last row also ends and stores the edit.
  commitEditing();
  if (row < 0) return;
  // A double click on a column that is not editable falls through and selects the row.
  if (event.clickCount() >= 2 && column >= 0 && m_columns[column]->isEditable()) {
    editColumnRow(column, row);
    return;
  }
  selectRow(row);
  if (m_delegate) m_delegate->tableViewSelectionDidChange(this);
}

void TableView::keyDown(const Event& event) {
  const Ryx::String& characters = event.characters();
  // Escape gives up the edit without storing; other keys go on along the responder chain.
  if (m_editor && characters.Length() == 1 && characters.At(0) == EscapeCharacter) {
    cancelEditing();
    return;
  }
  View::keyDown(event);
}

void TableView::drawRect(const Rect&) {
  cg::Context* c = GraphicsContext::currentContext();
  if (!c || !m_dataSource) return;
  const float width = bounds().width();
  for (int row = 0; row < m_rows; ++row) {
    const Rect band = rectOfRow(row);
    const bool selected = row == m_selectedRow;
    // The selection colour takes precedence over the striping, which tints rows 1, 3, 5 and so on.
    if (selected || (m_alternating && row % 2 == 1)) {
      c->setFillColor(selected ? kSelectedRow : kAlternateRow);
      c->fillRect(band);
    }
    for (size_t i = 0; i < m_columns.size(); ++i) {
      // The text field lies over this cell, so its stored value is not drawn beneath it.
      if (m_editor && static_cast<int>(i) == m_editColumn && row == m_editRow) continue;
      const Rect cell = InsetRect(frameOfCellAtColumnRow(static_cast<int>(i), row), kCellInset, 0);
      TextAttributes attributes;
      attributes.font = m_columns[i]->font();
      attributes.foregroundColor = selected ? Color::whiteColor() : Color::blackColor();
      ParagraphStyle style;
      style.lineBreakMode = LineBreakMode::TruncatingTail;
      attributes.paragraphStyle = style;
      // Clipping can only narrow the current area, so each cell's clip must be undone; otherwise
      // the next cell would be cut to its overlap with this one.
      c->saveGState();
      c->clipToRect(cell);
      AttributedString(m_dataSource->tableViewObjectValueForTableColumnRow(this, m_columns[i].get(), row), attributes)
          .drawAtPoint(*c, cell.origin);
      c->restoreGState();
    }
    if (m_gridStyle & TableViewSolidHorizontalGridLineMask) {
      c->setFillColor(kGridLine);
      // Drawn inside the row's last unit, over any band colour: a 20-high row 0 has its line from
      // y 19 to 20.
      c->fillRect(MakeRect(0, band.maxY() - 1, width, 1));
    }
  }
}

}  // namespace ns
