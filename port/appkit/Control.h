#pragma once
// Controls drawn by us: the control base with target and action, button cells
// (push, switch and radio), buttons, the one-cell matrix of check boxes and
// radio buttons, and a static label.
//
// The target is not owned: whoever owns it clears it before it goes. The action
// is a function of the sender; a control without one ignores clicks and key
// equivalents and passes keys on.

#include <functional>
#include <memory>
#include <vector>

#include "port/appkit/View.h"
#include "port/graphics/Image.h"

namespace ns {

using Action = std::function<void(Object* sender)>;

enum class ButtonType {
  MomentaryLight = 0,
  PushOnPushOff = 1,
  Toggle = 2,
  Switch = 3,
  Radio = 4,
  MomentaryChange = 5,
  OnOff = 6,
  MomentaryPushIn = 7,
};
enum class CellImagePosition { NoImage = 0, ImageOnly = 1, ImageLeft = 2, ImageRight = 3, ImageBelow = 4, ImageAbove = 5, ImageOverlaps = 6 };
inline constexpr int OffState = 0;
inline constexpr int OnState = 1;

class Cell : public Object {
 public:
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isHighlighted() const { return m_highlighted; }
  void setHighlighted(bool flag) { m_highlighted = flag; }
  Object* target() const { return m_target; }
  void setTarget(Object* target) { m_target = target; }  // not owned
  const Action& action() const { return m_action; }
  void setAction(Action action) { m_action = std::move(action); }
  int state() const { return m_state; }
  void setState(int state) { m_state = state; }
  virtual Size cellSizeForBounds(const Rect& bounds) const;
  virtual void drawWithFrame(const Rect& frame, View* controlView);

 private:
  bool m_enabled = true;
  bool m_highlighted = false;
  Object* m_target = nullptr;
  Action m_action;
  int m_state = OffState;
};

class ButtonCell : public Cell {
 public:
  // A switch's or radio's built-in mark, when it has no image.
  static constexpr float kMarkSize = 18;

  ButtonCell() = default;
  ButtonType buttonType() const { return m_type; }
  void setButtonType(ButtonType type) { m_type = type; }
  int bezelStyle() const { return m_bezelStyle; }
  void setBezelStyle(int style) { m_bezelStyle = style; }
  bool isBordered() const { return m_bordered; }
  void setBordered(bool flag) { m_bordered = flag; }
  const Ryx::String& title() const { return m_attributedTitle.string(); }
  void setTitle(const Ryx::String& title);
  const AttributedString& attributedTitle() const { return m_attributedTitle; }
  void setAttributedTitle(const AttributedString& title) { m_attributedTitle = title; }
  const cg::Image& image() const { return m_image; }
  void setImage(const cg::Image& image) { m_image = image; }
  CellImagePosition imagePosition() const { return m_imagePosition; }
  void setImagePosition(CellImagePosition position) { m_imagePosition = position; }
  const Ryx::String& keyEquivalent() const { return m_keyEquivalent; }
  void setKeyEquivalent(const Ryx::String& key) { m_keyEquivalent = key; }

  // A switch flips its state, a radio turns on, then the action goes to the target.
  virtual void performClick(Object* sender);
  Size cellSizeForBounds(const Rect& bounds) const override;
  void drawWithFrame(const Rect& frame, View* controlView) override;
  virtual void drawImage(const cg::Image& image, const Rect& frame, View* controlView);
  virtual Rect drawTitle(const AttributedString& title, const Rect& frame, View* controlView);

 private:
  bool isMarkButton() const { return m_type == ButtonType::Switch || m_type == ButtonType::Radio; }
  void drawMark(const Rect& frame);
  ButtonType m_type = ButtonType::MomentaryPushIn;
  int m_bezelStyle = 1;
  bool m_bordered = true;
  AttributedString m_attributedTitle;
  cg::Image m_image;
  CellImagePosition m_imagePosition = CellImagePosition::NoImage;
  Ryx::String m_keyEquivalent;
};

class Control : public View {
 public:
  explicit Control(const Rect& frame = Rect{});

  Cell* cell() const { return m_cell.get(); }
  void setCell(const Ref<Cell>& cell) { m_cell = cell; }
  virtual Object* target() const { return m_target; }
  virtual void setTarget(Object* target) { m_target = target; }  // not owned
  virtual const Action& action() const { return m_action; }
  virtual void setAction(Action action) { m_action = std::move(action); }
  bool hasAction() const { return static_cast<bool>(action()); }
  // Calls the action with this control as sender; false without one.
  bool sendAction();
  bool isEnabled() const { return m_enabled; }
  virtual void setEnabled(bool enabled);
  int integerValue() const { return m_cell ? m_cell->state() : m_value; }
  void setIntegerValue(int value);
  virtual Size cellSizeForBounds(const Rect& bounds) const;
  virtual void sizeToFit();
  // The field editor of a text control while it edits; null otherwise.
  virtual Responder* currentEditor() const { return nullptr; }

  // With a cell: the press highlights it and the release inside clicks it.
  // Without one the events go on up the chain.
  void mouseDown(const Event& event) override;
  void mouseDragged(const Event& event) override;
  void mouseUp(const Event& event) override;
  void drawRect(const Rect& dirtyRect) override;

 protected:
  bool m_tracking = false;

 private:
  Ref<Cell> m_cell;
  Object* m_target = nullptr;  // not owned
  Action m_action;
  bool m_enabled = true;
  int m_value = 0;
};

class Button : public Control {
 public:
  explicit Button(const Rect& frame = Rect{});

  ButtonCell* buttonCell() const { return static_cast<ButtonCell*>(cell()); }
  // Replaces the cell (a subclass of the button cell draws in its own way).
  void setButtonCell(const Ref<ButtonCell>& cell);
  void setButtonType(ButtonType type) { buttonCell()->setButtonType(type); }
  void setBezelStyle(int style) { buttonCell()->setBezelStyle(style); }
  void setBordered(bool flag) { buttonCell()->setBordered(flag); }
  bool isBordered() const { return buttonCell()->isBordered(); }
  const Ryx::String& title() const { return buttonCell()->title(); }
  void setTitle(const Ryx::String& title);
  void setAttributedTitle(const AttributedString& title);
  void setImage(const cg::Image& image);
  void setImagePosition(CellImagePosition position) { buttonCell()->setImagePosition(position); }
  const Ryx::String& keyEquivalent() const { return buttonCell()->keyEquivalent(); }
  void setKeyEquivalent(const Ryx::String& key) { buttonCell()->setKeyEquivalent(key); }
  int state() const { return buttonCell()->state(); }
  void setState(int state);

  // Highlights, clicks the cell and sends the action (when enabled).
  virtual void performClick();
  bool acceptsFirstResponder() override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  // The cell, and the focus ring while the button has the focus.
  void drawRect(const Rect& dirtyRect) override;
  // Space clicks a focused button that has an action; other keys go on.
  void keyDown(const Event& event) override;
  bool performKeyEquivalent(const Event& event) override;
  void mouseUp(const Event& event) override;
};

// One row of cells; check boxes and radio buttons use a single cell.
class Matrix : public Control {
 public:
  Matrix(const Rect& frame, int rows, int columns);

  int numberOfRows() const { return m_rows; }
  int numberOfColumns() const { return m_columns; }
  ButtonCell* cellAtRowColumn(int row, int column) const;
  Size cellSize() const { return m_cellSize; }
  void setCellSize(Size size) { m_cellSize = size; }
  bool autosizesCells() const { return m_autosize; }
  void setAutosizesCells(bool flag) { m_autosize = flag; }
  ButtonCell* selectedCell() const { return cellAtRowColumn(0, 0); }

  Size cellSizeForBounds(const Rect& bounds) const override;
  bool acceptsFirstResponder() override { return isEnabled(); }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  // Space clicks the selected cell.
  void keyDown(const Event& event) override;
  void mouseUp(const Event& event) override;
  void drawRect(const Rect& dirtyRect) override;

 private:
  Rect frameOfCell(int row, int column) const;
  int m_rows, m_columns;
  std::vector<Ref<ButtonCell>> m_cells;
  Size m_cellSize{ButtonCell::kMarkSize, ButtonCell::kMarkSize};
  bool m_autosize = false;
};

// Static text (a label), with its alignment and writing direction. Its text
// is laid out once and kept while the text, font, alignment, direction and
// size stay the same (a window redraws its labels often).
class Label : public View {
 public:
  explicit Label(const Rect& frame = Rect{}, const Ryx::String& text = Ryx::String());
  const Ryx::String& stringValue() const { return m_text; }
  void setStringValue(const Ryx::String& text);
  TextAlignment alignment() const { return m_alignment; }
  void setAlignment(TextAlignment alignment);
  WritingDirection baseWritingDirection() const { return m_direction; }
  void setBaseWritingDirection(WritingDirection direction);
  void setFont(const Font& font);
  bool isFlipped() const override { return true; }
  void drawRect(const Rect& dirtyRect) override;
  // The text's size wrapped to `width`.
  Size textSizeForWidth(float width);

 private:
  AttributedString attributed() const;
  // The laid-out text for a container size, made anew when the text changed.
  TextLayout& layoutFor(std::unique_ptr<TextLayout>& layout, Size container);
  void dropLayouts();
  Ryx::String m_text;
  Font m_font = Font::systemFontOfSize(0);
  TextAlignment m_alignment = TextAlignment::Natural;
  WritingDirection m_direction = WritingDirection::Natural;
  // One for drawing, one for measuring: the two sizes differ.
  std::unique_ptr<TextLayout> m_drawn;
  std::unique_ptr<TextLayout> m_measured;
};

}  // namespace ns
