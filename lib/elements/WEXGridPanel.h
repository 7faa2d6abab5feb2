#pragma once
// The grid panels: columns as wide as their widest cell and rows as tall as
// their tallest, with per-column and per-row limits, paddings, fill flags,
// alignments and border lines read from the grid as "ColumnN.Prop" (else
// "DefaultColumnProp"; rows alike). GridPanel fills a number of columns row by
// row from its children; ColumnGridPanel takes a Column group per column and
// RowGridPanel a Row group per row (the groups have no views of their own).
// Cells are measured column by column, so that the columns to the left are
// final when a cell is offered the room that is left.

#include <vector>

#include "lib/elements/WEXBaseElement.h"

namespace wex {

class GridBorder;

// One cell: an element (kept) at a row and a column.
class GridCell : public ns::Object {
 public:
  static ns::Ref<GridCell> gridCellWithElementRowColumn(WEXBaseElement* element, int row, int column);
  GridCell(WEXBaseElement* element, int row, int column) : m_element(element), m_row(row), m_column(column) {}
  WEXBaseElement* element() const { return m_element.get(); }
  int row() const { return m_row; }
  int column() const { return m_column; }

 private:
  ns::Ref<WEXBaseElement> m_element;
  int m_row;
  int m_column;
};

class WEXGridPanel : public WEXBaseElement {
 public:
  static ns::Ref<WEXBaseElement> create();
  ~WEXGridPanel() override;
  Ryx::String elementName() const override { return "GridPanel"; }
  int maxChildren() const override { return UnlimitedChildren; }
  WEXViewClass viewClass() const override;

  // The dimensions and the cells in the kind's own order.
  virtual int columns();
  virtual int rows();
  virtual std::vector<ns::Ref<GridCell>> cellEnumerator();

  // ---- Measuring
  ns::Ref<WEXChildEnumerator> childEnumeratorForMeasurement() override;
  void beginUpdatingChildSizesWithMax(ns::Size size) override;
  ns::Size maxLayoutSizeForNextChild() override;
  void lastChildHasElementSize(ns::Size size) override;
  void doneUpdatingChildSizes() override;
  ns::Size desiredContentSizeWithMax(ns::Size size) override;

  // ---- Arranging
  void arrangeChildrenInRect(const ns::Rect& rect) override;
  ns::Rect cellRectForRowColumn(int row, int column);
  // Top and bottom from the row, right and left from the column.
  WEXPadding paddingForRowColumn(int row, int column) const;
  float leftEdgeOfColumn(int column) const;
  float bottomEdgeOfRow(int row) const;
  // The lines the view draws: left and right sides over the columns, then top
  // and bottom over the rows, where a colour is set.
  std::vector<ns::Ref<GridBorder>> borderColorsInRect(const ns::Rect& rect);

  // ---- Metrics (rebuilt by every measure)
  void initGridMetrics();
  void releaseGridMetrics();
  Value columnPropertyWithBaseName(int column, const Ryx::String& baseName);
  Value rowPropertyWithBaseName(int row, const Ryx::String& baseName);
  Value groupPropertyOfTypeIndexBaseNameUseGlobalDefault(const Ryx::String& type, int index,
                                                         const Ryx::String& baseName, bool useGlobalDefault);
  const std::vector<float>& columnWidths() const { return m_columnWidths; }
  const std::vector<float>& rowHeights() const { return m_rowHeights; }

 private:
  class MeasurementEnumerator;
  GridCell* currentCell() const;
  // The block of all cells aligned in the layout rectangle.
  ns::Rect alignedBlock();

  int m_columns = 0;
  int m_rows = 0;
  std::vector<int> m_columnMinWidths, m_columnMaxWidths, m_columnPadLeft, m_columnPadRight, m_columnAlignment;
  std::vector<bool> m_columnFillHorizontal;
  std::vector<int> m_rowMinHeights, m_rowMaxHeights, m_rowPadTop, m_rowPadBottom, m_rowAlignment;
  std::vector<bool> m_rowFillVertical;
  std::vector<float> m_columnWidths;
  std::vector<float> m_rowHeights;
  ns::Ref<WEXChildEnumerator> m_measurementEnumerator;  // a MeasurementEnumerator
  ns::Size m_layoutMax;
};

class WEXColumnGridPanel : public WEXGridPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "ColumnGridPanel"; }
  int columns() override { return childCount(); }
  int rows() override;
  std::vector<ns::Ref<GridCell>> cellEnumerator() override;
};

class WEXRowGridPanel : public WEXGridPanel {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "RowGridPanel"; }
  int columns() override;
  int rows() override { return childCount(); }
  std::vector<ns::Ref<GridCell>> cellEnumerator() override;
};

// A column or row of a grouped grid: no views of its own, its elements are cells.
class WEXGridGroup : public WEXBaseElement {
 public:
  int maxChildren() const override { return UnlimitedChildren; }
  WEXViewClass viewClass() const override { return {}; }
};

class WEXColumn : public WEXGridGroup {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "Column"; }
};

class WEXRow : public WEXGridGroup {
 public:
  static ns::Ref<WEXBaseElement> create();
  Ryx::String elementName() const override { return "Row"; }
};

// Walks the groups of a grouped grid and their elements, skipping collapsed
// ones; each group, even an empty one, moves on by a column (or row).
class GroupedGridCellEnumerator {
 public:
  virtual ~GroupedGridCellEnumerator() = default;
  std::vector<ns::Ref<GridCell>> cells(WEXGridPanel& grid);

 protected:
  virtual void incrementCellCoordinate();
  virtual void wrapCellCoordinate();
  int m_row = 0;
  int m_column = 0;
};

class ColumnGridCellEnumerator : public GroupedGridCellEnumerator {
 protected:
  void incrementCellCoordinate() override { ++m_row; }
  void wrapCellCoordinate() override {
    ++m_column;
    m_row = 0;
  }
};

class RowGridCellEnumerator : public GroupedGridCellEnumerator {
 protected:
  void incrementCellCoordinate() override { ++m_column; }
  void wrapCellCoordinate() override {
    ++m_row;
    m_column = 0;
  }
};

}  // namespace wex
