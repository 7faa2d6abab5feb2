#pragma once
// A drawing context over cairo, shaped like a Core Graphics context: a state
// stack (transform, clip, colours, line width, alpha, anti-aliasing, blend
// mode), paths filled and stroked, pictures and layers drawn into rectangles.
//
// A bitmap context (CreateBitmap) and a layer's context start with y growing
// upward from the bottom-left corner, as Core Graphics does; a context made
// over a backend's cairo context keeps whatever transform that one has.

#include <memory>
#include <optional>

#include "port/graphics/Geometry.h"
#include "port/graphics/Image.h"
#include "port/graphics/Path.h"

typedef struct _cairo cairo_t;

namespace cg {

// The values Core Graphics gives its blend modes.
enum class BlendMode {
  Normal = 0,
  Multiply = 1,
  Screen = 2,
  Overlay = 3,
  Darken = 4,
  Lighten = 5,
  Hue = 12,
  Saturation = 13,
  Color = 14,  // hue and saturation of the source, luminosity of the destination
  Luminosity = 15,
  Clear = 16,
  Copy = 17,
};

enum class InterpolationQuality { Default, None, Low, High };
enum class Extend { None, Pad, Repeat };

struct ImageDrawOptions {
  // Part of the picture to draw, in its pixels from the top-left; the whole when unset.
  std::optional<Rect> source;
  InterpolationQuality filter = InterpolationQuality::Default;
  Extend extend = Extend::Pad;  // edges of a scaled picture keep their colour
  // False: as Core Graphics, the picture's top row goes to the destination's
  // larger y. True: its top row is at the top as seen on the device, also in a
  // flipped (y-down) user space.
  bool upright = false;
};

class Layer;

class Context {
 public:
  // Draws through `cr` (a reference is taken); its current state is the base state.
  explicit Context(cairo_t* cr);
  Context(Context&& other) noexcept;
  Context& operator=(Context&& other) noexcept;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context();

  // A bitmap context on a new transparent ARGB picture; an invalid context when
  // the size is not drawable (every call then does nothing).
  static Context CreateBitmap(int width, int height);
  // The bitmap so far, copied (CGBitmapContextCreateImage); null for other contexts.
  Image makeImage() const;
  // The picture a bitmap context draws into (shared, not copied).
  Image bitmap() const;

  bool isValid() const;
  cairo_t* cairo() const;

  void saveGState();
  void restoreGState();

  void concatCTM(const AffineTransform& transform);
  void translateCTM(float x, float y);
  void scaleCTM(float sx, float sy);
  // User space to device pixels.
  AffineTransform getCTM() const;
  // True when user space y grows downward on the device (a flipped view).
  bool isFlipped() const;

  void clipToRect(const Rect& rect);
  void clipToPath(const Path& path);
  Rect clipBoundingBox() const;

  void setFillColor(const Color& color);
  void setStrokeColor(const Color& color);
  void setLineWidth(float width);
  void setAlpha(float alpha);
  void setShouldAntialias(bool antialias);
  void setBlendMode(BlendMode mode);
  Color fillColor() const;
  Color strokeColor() const;
  float lineWidth() const;
  float alpha() const;
  bool shouldAntialias() const;
  BlendMode blendMode() const;

  void fillRect(const Rect& rect);
  void strokeRect(const Rect& rect);
  void clearRect(const Rect& rect);  // to transparent, whatever the blend mode
  void fillPath(const Path& path);
  void strokePath(const Path& path);
  void strokeLineSegment(Point from, Point to);

  void drawImage(const Rect& destination, const Image& image, const ImageDrawOptions& options = {});
  // Paints the fill colour where the mask (image mask or picture alpha) covers `destination`.
  void fillMask(const Rect& destination, const Image& mask);
  void drawLayerInRect(const Rect& destination, const Layer& layer);
  void drawLayerAtPoint(Point origin, const Layer& layer);

 private:
  struct State;
  struct Impl;
  Context();
  void applyFill();
  void applyStroke();
  std::unique_ptr<Impl> m_impl;
};

// A cached offscreen picture made for a context (CGLayer): draw into its
// context once, then draw it, scaled, as often as needed. Shared handle; the
// null layer draws nothing.
class Layer {
 public:
  Layer() = default;
  // Null for a size below one pixel.
  static Layer Create(const Context& like, Size size);

  bool isNull() const { return m_impl == nullptr; }
  explicit operator bool() const { return m_impl != nullptr; }
  Size size() const;
  // Its own context, y growing upward; null for the null layer.
  Context* context() const;
  Image image() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> m_impl;
};

}  // namespace cg
