#pragma once
// The mouse pointer shapes the views ask for; a backend shows them.

namespace ns {

class Cursor {
 public:
  enum class Kind { Arrow, PointingHand, ResizeLeftRight, ResizeUpDown, ResizeUp, IBeam, Crosshair };

  Cursor() = default;
  static Cursor arrowCursor() { return Cursor(Kind::Arrow); }
  static Cursor pointingHandCursor() { return Cursor(Kind::PointingHand); }
  static Cursor resizeLeftRightCursor() { return Cursor(Kind::ResizeLeftRight); }
  static Cursor resizeUpDownCursor() { return Cursor(Kind::ResizeUpDown); }
  static Cursor resizeUpCursor() { return Cursor(Kind::ResizeUp); }
  static Cursor IBeamCursor() { return Cursor(Kind::IBeam); }
  static Cursor crosshairCursor() { return Cursor(Kind::Crosshair); }
  // The one the pointer shows now (the arrow until a window set another).
  static Cursor currentCursor();

  Kind kind() const { return m_kind; }
  // Makes it the current cursor and shows it through the backend.
  void set() const;
  bool operator==(const Cursor&) const = default;

 private:
  explicit Cursor(Kind kind) : m_kind(kind) {}
  Kind m_kind = Kind::Arrow;
};

}  // namespace ns
