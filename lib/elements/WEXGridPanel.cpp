/*
 * Lays out elements as a table in two passes that share the column and row metrics. Measuring
 * begins with beginUpdatingChildSizesWithMax, which rebuilds the metrics and so must run before
 * childEnumeratorForMeasurement. As the caller draws elements from that enumerator,
 * maxLayoutSizeForNextChild and lastChildHasElementSize work on the cell it handed out last,
 * growing that cell's column and row. The resulting sizes outlive doneUpdatingChildSizes, and
 * arrangeChildrenInRect places the elements and border lines from them. The grid kinds differ only
 * in how they count columns and rows and assign cells.
 */
#include "lib/elements/WEXGridPanel.h"

#include <algorithm>
#include <cmath>

#include "lib/public/WEXAssertion.h"
#include "lib/views/WEXGridView.h"

namespace wex {
namespace {

constexpr const char* kSource = "lib/elements/WEXGridPanel";

float atLeastZero(float value) { return value > 0 ? value : 0; }

// Adds the half-open range from..to, cut off at the end of the vector, so an index past the end
// adds nothing.
float sum(const std::vector<float>& values, size_t from, size_t to) {
  float total = 0;
  for (size_t i = from; i < to && i < values.size(); ++i) total += values[i];
  return total;
}

}  // namespace

// Hands out the cells' elements column by column, top to bottom.
class WEXGridPanel::MeasurementEnumerator final : public WEXChildEnumerator {
 public:
  MeasurementEnumerator(std::vector<ns::Ref<GridCell>> cells, int rows) : m_cells(std::move(cells)) {
    // The key numbers cells down each column: with 2 rows, row 1 of column 0 gets 1 and row 0 of
    // column 1 gets 2. GridPanel delivers its cells row by row, so without the sort a cell could
    // be offered room before the columns to its left are final.
    std::stable_sort(m_cells.begin(), m_cells.end(), [rows](const ns::Ref<GridCell>& a, const ns::Ref<GridCell>& b) {
      return a->column() * rows + a->row() < b->column() * rows + b->row();
    });
  }
  WEXBaseElement* nextObject() override {
    if (m_next >= m_cells.size()) {
      // Cleared at the end, so that currentCell answers null rather than the last cell once the
      // walk is over.
      m_current = nullptr;
      return nullptr;
    }
    // The raw pointer stays valid because m_cells holds a reference to each cell for the
    // enumerator's lifetime.
    m_current = m_cells[m_next++].get();
    return m_current->element();
  }
  GridCell* currentCell() const { return m_current; }

 private:
  std::vector<ns::Ref<GridCell>> m_cells;
  size_t m_next = 0;
  GridCell* m_current = nullptr;
};

ns::Ref<GridCell> GridCell::gridCellWithElementRowColumn(WEXBaseElement* element, int row, int column) {
  return ns::make<GridCell>(element, row, column);
}

// ---- Kinds

ns::Ref<WEXBaseElement> WEXGridPanel::create() { return ns::make<WEXGridPanel>(); }
ns::Ref<WEXBaseElement> WEXColumnGridPanel::create() { return ns::make<WEXColumnGridPanel>(); }
ns::Ref<WEXBaseElement> WEXRowGridPanel::create() { return ns::make<WEXRowGridPanel>(); }
ns::Ref<WEXBaseElement> WEXColumn::create() { return ns::make<WEXColumn>(); }
ns::Ref<WEXBaseElement> WEXRow::create() { return ns::make<WEXRow>(); }

WEXGridPanel::~WEXGridPanel() = default;

WEXViewClass WEXGridPanel::viewClass() const { return WEXViewClass::of<WEXGridView>("WEXGridView"); }

int WEXGridPanel::columns() {
  const int columns = intValueForProperty("Columns");
  // At least 1, since rows() divides by it.
  return columns > 0 ? columns : 1;
}

int WEXGridPanel::rows() {
  const int columns = this->columns();
  // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows, and no children give 0. Since
  // cellEnumerator skips collapsed children, the last rows may hold no cells; their height then
  // stays 0.
  return (childCount() + columns - 1) / columns;  // collapsed children counted
}

std::vector<ns::Ref<GridCell>> WEXGridPanel::cellEnumerator() {
  std::vector<ns::Ref<GridCell>> cells;
  const int columns = this->columns();
  int row = 0, column = 0;
  for (const ns::Ref<WEXElement>& item : children()) {
    auto* child = static_cast<WEXBaseElement*>(item.get());
    // A collapsed child gives up its place and the next one moves in. With 2 columns and children
    // A, B (collapsed), C, A lands at row 0, column 0 and C at row 0, column 1.
    if (child->isCollapsed()) continue;
    cells.push_back(GridCell::gridCellWithElementRowColumn(child, row, column));
    if (++column == columns) {
      column = 0;
      ++row;
    }
  }
  return cells;
}

namespace {
int largestChildCount(WEXBaseElement& grid) {
  int most = 0;
  // Collapsed elements count too, so this is an upper bound on the cells any group yields.
  for (const ns::Ref<WEXElement>& group : grid.children()) most = std::max(most, group->childCount());
  return most;
}
}  // namespace

int WEXColumnGridPanel::rows() { return largestChildCount(*this); }

std::vector<ns::Ref<GridCell>> WEXColumnGridPanel::cellEnumerator() { return ColumnGridCellEnumerator().cells(*this); }

int WEXRowGridPanel::columns() { return largestChildCount(*this); }

std::vector<ns::Ref<GridCell>> WEXRowGridPanel::cellEnumerator() { return RowGridCellEnumerator().cells(*this); }

std::vector<ns::Ref<GridCell>> GroupedGridCellEnumerator::cells(WEXGridPanel& grid) {
  std::vector<ns::Ref<GridCell>> cells;
  // Reset so that one enumerator can walk a grid more than once.
  m_row = m_column = 0;
  for (const ns::Ref<WEXElement>& item : grid.children()) {
    auto* group = static_cast<WEXBaseElement*>(item.get());
    // A collapsed group is skipped before wrapCellCoordinate, so it takes no column or row and
    // later groups move up. If group 0 of a column grid is collapsed, group 1 fills column 0.
    if (group->isCollapsed()) continue;
    for (const ns::Ref<WEXElement>& inner : group->children()) {
      auto* element = static_cast<WEXBaseElement*>(inner.get());
      if (element->isCollapsed()) continue;
      cells.push_back(GridCell::gridCellWithElementRowColumn(element, m_row, m_column));
      incrementCellCoordinate();
    }
    wrapCellCoordinate();  // an empty group still takes its column (or row)
  }
  return cells;
}

// The base steps only report. The subclasses decide which coordinate advances per element and
// which per group.
void GroupedGridCellEnumerator::incrementCellCoordinate() { WEX_REPORT(kSource, "Subclasses must override this."); }

void GroupedGridCellEnumerator::wrapCellCoordinate() { WEX_REPORT(kSource, "Subclasses must override this."); }

// ---- Metrics

Value WEXGridPanel::groupPropertyOfTypeIndexBaseNameUseGlobalDefault(const Ryx::String& type, int index,
                                                                     const Ryx::String& baseName,
                                                                     bool useGlobalDefault) {
  const Ryx::String own = Ryx::String::Format("%1%2.%3", type, Ryx::String::FromInt(index), baseName);
  // Asked without global defaults, so that an unset "Column2.MinWidth" comes back as nothing and
  // the lookup goes on to "DefaultColumnMinWidth". The caller's useGlobalDefault applies to that
  // second name only.
  const Value value = valueForPropertyUseGlobalDefault(own, false);
  // The value is parsed under the base name, because the indexed name is built here at run time.
  // The element's own parser is preferred over the global one.
  if (!value.isNothing()) return propertyParser() ? propertyParser()->parseValueForProperty(value.stringValue(), baseName)
                                                  : WEXPropertyParser::globalParser().parseValueForProperty(
                                                        value.stringValue(), baseName);
  return valueForPropertyUseGlobalDefault(Ryx::String::Format("Default%1%2", type, baseName), useGlobalDefault);
}

Value WEXGridPanel::columnPropertyWithBaseName(int column, const Ryx::String& baseName) {
  return groupPropertyOfTypeIndexBaseNameUseGlobalDefault("Column", column, baseName, true);
}

Value WEXGridPanel::rowPropertyWithBaseName(int row, const Ryx::String& baseName) {
  return groupPropertyOfTypeIndexBaseNameUseGlobalDefault("Row", row, baseName, true);
}

void WEXGridPanel::initGridMetrics() {
  // Sizes must restart from zero: lastChildHasElementSize raises them by maximum, so widths left
  // from an earlier measure would keep a column from shrinking.
  releaseGridMetrics();
  m_columns = std::max(0, columns());
  m_rows = std::max(0, rows());
  const size_t c = static_cast<size_t>(m_columns), r = static_cast<size_t>(m_rows);
  m_columnMinWidths.assign(c, 0);
  m_columnMaxWidths.assign(c, 0);
  m_columnPadLeft.assign(c, 0);
  m_columnPadRight.assign(c, 0);
  m_columnFillHorizontal.assign(c, false);
  m_columnAlignment.assign(c, 0);
  m_columnWidths.assign(c, 0);
  m_rowMinHeights.assign(r, 0);
  m_rowMaxHeights.assign(r, 0);
  m_rowPadTop.assign(r, 0);
  m_rowPadBottom.assign(r, 0);
  m_rowFillVertical.assign(r, false);
  m_rowAlignment.assign(r, 0);
  m_rowHeights.assign(r, 0);
  for (int i = 0; i < m_columns; ++i) {
    m_columnMinWidths[i] = columnPropertyWithBaseName(i, "MinWidth").intValue();
    m_columnMaxWidths[i] = columnPropertyWithBaseName(i, "MaxWidth").intValue();
    m_columnPadLeft[i] = columnPropertyWithBaseName(i, "PaddingLeft").intValue();
    m_columnPadRight[i] = columnPropertyWithBaseName(i, "PaddingRight").intValue();
    m_columnFillHorizontal[i] = columnPropertyWithBaseName(i, "FillHorizontal").boolValue();
    m_columnAlignment[i] = columnPropertyWithBaseName(i, "HorizontalAlignment").intValue();
  }
  for (int i = 0; i < m_rows; ++i) {
    m_rowMinHeights[i] = rowPropertyWithBaseName(i, "MinHeight").intValue();
    m_rowMaxHeights[i] = rowPropertyWithBaseName(i, "MaxHeight").intValue();
    m_rowPadTop[i] = rowPropertyWithBaseName(i, "PaddingTop").intValue();
    m_rowPadBottom[i] = rowPropertyWithBaseName(i, "PaddingBottom").intValue();
    m_rowFillVertical[i] = rowPropertyWithBaseName(i, "FillVertical").boolValue();
    m_rowAlignment[i] = rowPropertyWithBaseName(i, "VerticalAlignment").intValue();
  }
}

void WEXGridPanel::releaseGridMetrics() {
  // Only the int vectors share a type and fit in this loop; the bool and float vectors are cleared
  // separately below.
  for (auto* values : {&m_columnMinWidths, &m_columnMaxWidths, &m_columnPadLeft, &m_columnPadRight,
                       &m_columnAlignment, &m_rowMinHeights, &m_rowMaxHeights, &m_rowPadTop, &m_rowPadBottom,
                       &m_rowAlignment})
    values->clear();
  m_columnFillHorizontal.clear();
  m_rowFillVertical.clear();
  m_columnWidths.clear();
  m_rowHeights.clear();
}

// ---- Measuring

ns::Ref<WEXChildEnumerator> WEXGridPanel::childEnumeratorForMeasurement() {
  std::vector<ns::Ref<GridCell>> cells;
  // With no rows or no columns, which is also the state before initGridMetrics, the enumerator is
  // left empty.
  if (m_rows > 0 && m_columns > 0) cells = cellEnumerator();
  // The same object is kept and returned, so the caller's progress through it is what moves
  // currentCell.
  m_measurementEnumerator = ns::make<MeasurementEnumerator>(std::move(cells), m_rows);
  return m_measurementEnumerator;
}

GridCell* WEXGridPanel::currentCell() const {
  return m_measurementEnumerator ? static_cast<MeasurementEnumerator*>(m_measurementEnumerator.get())->currentCell()
                                 : nullptr;
}

void WEXGridPanel::beginUpdatingChildSizesWithMax(ns::Size size) {
  initGridMetrics();
  m_layoutMax = size;
}

WEXPadding WEXGridPanel::paddingForRowColumn(int row, int column) const {
  // An index outside the metrics counts as no padding, so this can be called without a check.
  const auto at = [](const std::vector<int>& values, int index) {
    return index >= 0 && index < static_cast<int>(values.size()) ? static_cast<float>(values[index]) : 0.0f;
  };
  return {at(m_rowPadTop, row), at(m_columnPadRight, column), at(m_rowPadBottom, row), at(m_columnPadLeft, column)};
}

ns::Size WEXGridPanel::maxLayoutSizeForNextChild() {
  GridCell* cell = currentCell();
  // With no cell handed out yet, or after the last one, the whole maximum is returned.
  if (!cell) return m_layoutMax;
  const WEXPadding padding = paddingForRowColumn(cell->row(), cell->column());
  // Less the columns to the left and the rows above; never below nothing.
  const float width = m_layoutMax.width - sum(m_columnWidths, 0, static_cast<size_t>(cell->column())) -
                      padding.left - padding.right;
  // Widths to the left are final by now, but the rows above may still grow when later columns are
  // measured. For the width: a maximum of 300, a first column of 100 and paddings of 5 and 5 leave
  // 300 - 100 - 10 = 190 for a cell in column 1.
  const float height = m_layoutMax.height - sum(m_rowHeights, 0, static_cast<size_t>(cell->row())) - padding.top -
                       padding.bottom;
  return ns::MakeSize(atLeastZero(width), atLeastZero(height));
}

void WEXGridPanel::lastChildHasElementSize(ns::Size size) {
  GridCell* cell = currentCell();
  if (!cell) {
    WEX_REPORT(kSource, "nil gridCell");
    return;
  }
  const int r = cell->row(), c = cell->column();
  // Checked because the sizes are indexed directly below, while cells come from the tree and the
  // vectors from the metrics.
  if (r < 0 || r >= m_rows || c < 0 || c >= m_columns) {
    WEX_REPORT(kSource, "row or column out of range");
    return;
  }
  const WEXPadding padding = paddingForRowColumn(r, c);
  float& width = m_columnWidths[c];
  float& height = m_rowHeights[r];
  // Sizes include the padding, and so do the limits applied next: an element 80 wide with paddings
  // of 10 and 10 asks for 100, and a MaxWidth of 90 cuts the column to 90.
  width = std::max(width, size.width + padding.left + padding.right);
  height = std::max(height, size.height + padding.top + padding.bottom);
  // The maximum wins over the minimum.
  width = std::min(std::max(width, static_cast<float>(m_columnMinWidths[c])), static_cast<float>(m_columnMaxWidths[c]));
  // Limits take effect only when a cell is measured, so a row without cells stays at 0 whatever
  // its MinHeight. If MinHeight is 50 and MaxHeight 40, the result is 40.
  height = std::min(std::max(height, static_cast<float>(m_rowMinHeights[r])), static_cast<float>(m_rowMaxHeights[r]));
}

void WEXGridPanel::doneUpdatingChildSizes() {
  // Only the walk's state is dropped; the column widths and row heights must remain for arranging.
  m_measurementEnumerator = nullptr;
  m_layoutMax = ns::Size{};
}

ns::Size WEXGridPanel::desiredContentSizeWithMax(ns::Size) {
  float width = 0;
  // Each column is rounded up on its own, while heights are summed as they are: widths of 10.2 and
  // 20.4 ask for 11 + 21 = 32. The sizes come from the measure just made, so the size argument is
  // not used.
  for (float column : m_columnWidths) width += std::ceil(column);
  return ns::MakeSize(width, sum(m_rowHeights, 0, m_rowHeights.size()));
}

// ---- Arranging

float WEXGridPanel::leftEdgeOfColumn(int column) const {
  // Relative to the block's left side: for widths 40, 60, 30, column 2 starts at 100.
  return sum(m_columnWidths, 0, static_cast<size_t>(std::max(0, column)));
}

float WEXGridPanel::bottomEdgeOfRow(int row) const {
  // Sums the rows below, because y grows upward while row 0 is at the top. For heights 20, 30, 10,
  // row 0 has its bottom at 40 and the last row at 0.
  return sum(m_rowHeights, static_cast<size_t>(std::max(0, row + 1)), m_rowHeights.size());
}

ns::Rect WEXGridPanel::alignedBlock() {
  const ns::Size block = ns::MakeSize(sum(m_columnWidths, 0, m_columnWidths.size()), sum(m_rowHeights, 0, m_rowHeights.size()));
  const ns::Rect layout = layoutRect();
  // The block is first set at the layout origin and then aligned as one piece. Cells and border
  // lines both start from this result, so they shift together.
  return alignChildRectInLayoutRect(ns::Rect{layout.origin, block}, layout);
}

ns::Rect WEXGridPanel::cellRectForRowColumn(int row, int column) {
  const ns::Rect block = alignedBlock();
  const auto index = [](int i, const std::vector<float>& values) {
    // A row or column outside the metrics gets size 0 instead of reading past the vector.
    return i >= 0 && i < static_cast<int>(values.size()) ? values[static_cast<size_t>(i)] : 0.0f;
  };
  return ns::MakeRect(block.origin.x + leftEdgeOfColumn(column), block.origin.y + bottomEdgeOfRow(row),
                      index(column, m_columnWidths), index(row, m_rowHeights));
}

std::vector<ns::Ref<GridBorder>> WEXGridPanel::borderColorsInRect(const ns::Rect& rect) {
  std::vector<ns::Ref<GridBorder>> borders;
  // From the block the cells are placed in, so the lines meet the cells
  // however the grid is aligned or padded.
  const ns::Rect block = alignedBlock();
  const bool mirrored = isRightToLeft();
  const ns::AffineTransform transform = mirrored ? rtlLayoutTransform() : ns::AffineTransform{};
  const auto add = [&](ns::Point from, ns::Point to, const Value& color) {
    // Edges are computed left to right, so in a mirrored layout both end points go through the
    // transform.
    if (mirrored) {
      from = transform.apply(from);
      to = transform.apply(to);
    }
    borders.push_back(GridBorder::gridBorderFromToWithColor(from, to, color.color()));
  };
  for (const char* side : {"Left", "Right"}) {
    const Ryx::String base = Ryx::String::Format("%1BorderColor", Ryx::String(side));
    for (int i = 0; i < m_columns; ++i) {
      const Value color = groupPropertyOfTypeIndexBaseNameUseGlobalDefault("Column", i, base, false);
      if (!color.isColor()) continue;
      const float edge = block.origin.x + leftEdgeOfColumn(i);
      // Half a unit inside the column, so a line one unit wide stays within it. A column from 100
      // with width 60 gets its left line at 100.5 and its right line at 159.5.
      const float x = side[0] == 'L' ? edge + 0.5f : edge + m_columnWidths[static_cast<size_t>(i)] - 0.5f;
      // The line runs the full height of the given rectangle, even where the block of cells is
      // smaller.
      add({x, rect.origin.y}, {x, rect.origin.y + rect.size.height}, color);
    }
  }
  for (const char* side : {"Top", "Bottom"}) {
    const Ryx::String base = Ryx::String::Format("%1BorderColor", Ryx::String(side));
    for (int i = 0; i < m_rows; ++i) {
      const Value color = groupPropertyOfTypeIndexBaseNameUseGlobalDefault("Row", i, base, false);
      if (!color.isColor()) continue;
      const float edge = block.origin.y + bottomEdgeOfRow(i);
      // The bottom line is at the lower y: a row whose bottom edge is at 40 with height 20 gets
      // 40.5 for the bottom and 59.5 for the top.
      const float y = side[0] == 'B' ? edge + 0.5f : edge + m_rowHeights[static_cast<size_t>(i)] - 0.5f;
      add({rect.origin.x, y}, {rect.origin.x + rect.size.width, y}, color);
    }
  }
  return borders;
}

void WEXGridPanel::arrangeChildrenInRect(const ns::Rect& rect) {
  if (auto* view = dynamic_cast<WEXGridView*>(outerContentView())) view->setBorders(borderColorsInRect(rect));
  // The cells are listed afresh from the tree instead of being kept from the measure, so their
  // coordinates are checked against the metrics before use.
  for (const ns::Ref<GridCell>& cell : cellEnumerator()) {
    const int r = cell->row(), c = cell->column();
    if (r < 0 || r >= m_rows || c < 0 || c >= m_columns) continue;  // a tree changed since the measure
    WEXBaseElement* element = cell->element();
    const ns::Rect inner = WEXInsetRect(cellRectForRowColumn(r, c), paddingForRowColumn(r, c));
    ns::Rect frame{inner.origin, element->elementSize()};
    // Either the column or the element can ask to fill. The element then takes the padded cell's
    // width instead of its measured one; otherwise the column's alignment places it.
    if (m_columnFillHorizontal[static_cast<size_t>(c)] || element->fillHorizontal()) {
      frame.origin.x = inner.origin.x;
      frame.size.width = inner.size.width;
    } else {
      frame = applyHorizontalAlignmentToChildRectInParentRect(m_columnAlignment[static_cast<size_t>(c)], frame, inner);
    }
    if (m_rowFillVertical[static_cast<size_t>(r)] || element->fillVertical()) {
      frame.origin.y = inner.origin.y;
      frame.size.height = inner.size.height;
    } else {
      // Works on the frame left by the horizontal step, so each axis can fill or align
      // independently of the other.
      frame = applyVerticalAlignmentToChildRectInParentRect(m_rowAlignment[static_cast<size_t>(r)], frame, inner);
    }
    placeChildWithFrameAllowRTL(element, frame, true);
  }
}

}  // namespace wex
