/*
 * Keeps a drawing state stack next to cairo's own and turns fills, strokes, pictures and masks
 * into cairo calls. Transform, clip, anti-aliasing and operator take effect in the cairo context
 * at once, while colours, line width and alpha wait in the top State until something is painted.
 * saveGState and restoreGState therefore move both stacks together. A Layer holds a bitmap Context
 * and shares its picture, so what is drawn through the layer's context shows when the layer is
 * painted.
 */
#include "port/graphics/Context.h"

#include <cairo.h>

#include <cmath>
#include <utility>
#include <vector>

namespace cg {

struct Context::State {
  Color fill{0, 0, 0, 1};
  Color stroke{0, 0, 0, 1};
  float lineWidth = 1;
  float alpha = 1;
  bool antialias = true;
  BlendMode blend = BlendMode::Normal;
};

struct Context::Impl {
  cairo_t* cr = nullptr;
  Image bitmap;  // bitmap contexts only
  // Starts with one base entry, so top() has something to return; restoreGState never pops it.
  std::vector<State> states{State{}};
  State& top() { return states.back(); }
};

namespace {

cairo_operator_t OperatorOf(BlendMode mode) {
  switch (mode) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
    case BlendMode::Hue: return CAIRO_OPERATOR_HSL_HUE;
    case BlendMode::Saturation: return CAIRO_OPERATOR_HSL_SATURATION;
    case BlendMode::Color: return CAIRO_OPERATOR_HSL_COLOR;
    case BlendMode::Luminosity: return CAIRO_OPERATOR_HSL_LUMINOSITY;
    case BlendMode::Clear: return CAIRO_OPERATOR_CLEAR;
    case BlendMode::Copy: return CAIRO_OPERATOR_SOURCE;
  }
  return CAIRO_OPERATOR_OVER;
}

cairo_filter_t FilterOf(InterpolationQuality quality) {
  switch (quality) {
    case InterpolationQuality::None: return CAIRO_FILTER_NEAREST;
    case InterpolationQuality::Low: return CAIRO_FILTER_FAST;
    case InterpolationQuality::High: return CAIRO_FILTER_BEST;
    case InterpolationQuality::Default: break;
  }
  return CAIRO_FILTER_GOOD;
}

cairo_extend_t ExtendOf(Extend extend) {
  switch (extend) {
    case Extend::Pad: return CAIRO_EXTEND_PAD;
    case Extend::Repeat: return CAIRO_EXTEND_REPEAT;
    case Extend::None: break;
  }
  return CAIRO_EXTEND_NONE;
}

// Paints `surface` (w x h pixels) into `destination`, its top row at the
// destination's larger y when `topAtMaxY`, else at the smaller one.
void PaintSurface(cairo_t* cr, cairo_surface_t* surface, int w, int h, const Rect& destination,
                  bool topAtMaxY, cairo_filter_t filter, cairo_extend_t extend, double alpha) {
  // The scales below divide by w and h, and a zero scale factor would put the cairo context into
  // an error state that stays.
  if (destination.isEmpty() || w <= 0 || h <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, destination.origin.x, destination.origin.y, destination.size.width,
                  destination.size.height);
  // cairo_paint covers the whole clip region, so without this clip a padded or repeated picture
  // would spill beyond the destination.
  cairo_clip(cr);
  if (topAtMaxY) {
    // Picture rows run downward, so the negative y scale sends row 0 to maxY. For a picture 50
    // pixels high and a destination from y 10 to 110 the scale is -2: row 0 lands at 110 and the
    // bottom edge at 10.
    cairo_translate(cr, destination.origin.x, destination.maxY());
    cairo_scale(cr, destination.size.width / w, -destination.size.height / h);
  } else {
    cairo_translate(cr, destination.origin.x, destination.origin.y);
    cairo_scale(cr, destination.size.width / w, destination.size.height / h);
  }
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_pattern_t* pattern = cairo_get_source(cr);
  // Filter and extend belong to the pattern that cairo_set_source_surface has just made, so they
  // can only be set after it.
  cairo_pattern_set_filter(pattern, filter);
  cairo_pattern_set_extend(pattern, extend);
  if (alpha >= 1) cairo_paint(cr);
  else cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

}  // namespace

Context::Context() : m_impl(std::make_unique<Impl>()) {}

Context::Context(cairo_t* cr) : m_impl(std::make_unique<Impl>()) {
  // The added reference balances the cairo_destroy in the destructor, so the caller keeps its own.
  if (cr) m_impl->cr = cairo_reference(cr);
}

Context::Context(Context&& other) noexcept = default;
Context& Context::operator=(Context&& other) noexcept = default;

Context::~Context() {
  // A moved-from context has a null m_impl and nothing to release.
  if (m_impl && m_impl->cr) cairo_destroy(m_impl->cr);
}

Context Context::CreateBitmap(int width, int height) {
  Context context;
  Image bitmap = Image::Create(width, height);
  if (!bitmap) return context;
  context.m_impl->bitmap = bitmap;
  // No extra cairo_reference here: cairo_create already hands over the one the destructor drops.
  context.m_impl->cr = cairo_create(bitmap.surface());
  // y up from the bottom-left corner.
  cairo_translate(context.m_impl->cr, 0, height);
  // The order of the two calls matters: with height 100, user y 30 is mirrored to -30 and then
  // moved to device y 70. Scaling first would put it at -130, outside the picture.
  cairo_scale(context.m_impl->cr, 1, -1);
  return context;
}

Image Context::makeImage() const {
  if (!m_impl || !m_impl->bitmap) return Image();
  // Completes any drawing cairo still holds back, so that the copy contains it.
  cairo_surface_flush(m_impl->bitmap.surface());
  return m_impl->bitmap.subImage(MakeRect(0, 0, m_impl->bitmap.width(), m_impl->bitmap.height()));
}

Image Context::bitmap() const { return m_impl ? m_impl->bitmap : Image(); }

bool Context::isValid() const { return m_impl && m_impl->cr; }
cairo_t* Context::cairo() const { return m_impl ? m_impl->cr : nullptr; }

void Context::saveGState() {
  if (!isValid()) return;
  cairo_save(m_impl->cr);
  // Copies the current values, so changes made after the save vanish with the pop.
  m_impl->states.push_back(m_impl->top());
}

void Context::restoreGState() {
  if (!isValid() || m_impl->states.size() <= 1) return;  // never below the base state
  cairo_restore(m_impl->cr);
  m_impl->states.pop_back();
}

void Context::concatCTM(const AffineTransform& t) {
  if (!isValid()) return;
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  // The new transform acts on coordinates before the existing matrix does, so it works in the
  // current user space.
  cairo_transform(m_impl->cr, &m);
}

void Context::translateCTM(float x, float y) {
  if (isValid()) cairo_translate(m_impl->cr, x, y);
}
void Context::scaleCTM(float sx, float sy) {
  // A zero factor is ignored, since the matrix could not be inverted and cairo would refuse all
  // further drawing.
  if (isValid() && sx != 0 && sy != 0) cairo_scale(m_impl->cr, sx, sy);
}

AffineTransform Context::getCTM() const {
  if (!isValid()) return {};
  cairo_matrix_t m;
  cairo_get_matrix(m_impl->cr, &m);
  return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
}

bool Context::isFlipped() const {
  // Device pixels grow downward; user y agrees when the matrix keeps its sign.
  const AffineTransform m = getCTM();
  // d is how far device y moves per unit of user y: -1 in a fresh bitmap context, which is
  // therefore not flipped. After a quarter turn d is 0 and the sign of c decides.
  return m.d > 0 || (m.d == 0 && m.c > 0);
}

void Context::clipToRect(const Rect& r) {
  if (!isValid()) return;
  // Drops any path still pending on the cairo context, which would otherwise join the clip.
  // cairo_clip only narrows the region; getting a wider one back takes restoreGState.
  cairo_new_path(m_impl->cr);
  cairo_rectangle(m_impl->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
  cairo_clip(m_impl->cr);
}

void Context::clipToPath(const Path& path) {
  if (!isValid()) return;
  cairo_new_path(m_impl->cr);
  path.appendTo(m_impl->cr);
  cairo_clip(m_impl->cr);
}

Rect Context::clipBoundingBox() const {
  if (!isValid()) return Rect{};
  double x0, y0, x1, y1;
  // The extents are in user space, so the same clip gives other numbers after a change of
  // transform.
  cairo_clip_extents(m_impl->cr, &x0, &y0, &x1, &y1);
  return MakeRect(static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1 - x0),
                  static_cast<float>(y1 - y0));
}

void Context::setFillColor(const Color& color) {
  if (m_impl) m_impl->top().fill = color;
}
void Context::setStrokeColor(const Color& color) {
  if (m_impl) m_impl->top().stroke = color;
}
void Context::setLineWidth(float width) {
  // A negative width fails the test and leaves the old one in place.
  if (m_impl && width >= 0) m_impl->top().lineWidth = width;
}
void Context::setAlpha(float alpha) {
  if (m_impl) m_impl->top().alpha = std::clamp(alpha, 0.0f, 1.0f);
}
void Context::setShouldAntialias(bool antialias) {
  if (!m_impl) return;
  m_impl->top().antialias = antialias;
  // cairo_save covers this setting too, so a restore brings back both cairo's value and the one in
  // State.
  if (m_impl->cr) cairo_set_antialias(m_impl->cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}
void Context::setBlendMode(BlendMode mode) {
  if (!m_impl) return;
  m_impl->top().blend = mode;
  if (m_impl->cr) cairo_set_operator(m_impl->cr, OperatorOf(mode));
}

Color Context::fillColor() const { return m_impl ? m_impl->states.back().fill : Color{}; }
Color Context::strokeColor() const { return m_impl ? m_impl->states.back().stroke : Color{}; }
float Context::lineWidth() const { return m_impl ? m_impl->states.back().lineWidth : 1; }
float Context::alpha() const { return m_impl ? m_impl->states.back().alpha : 1; }
bool Context::shouldAntialias() const { return m_impl ? m_impl->states.back().antialias : true; }
BlendMode Context::blendMode() const { return m_impl ? m_impl->states.back().blend : BlendMode::Normal; }

void Context::applyFill() {
  const State& s = m_impl->top();
  // Callers check isValid first, as m_impl and cr are used directly. The two alphas multiply: a
  // colour at 0.5 under a context alpha of 0.5 paints at 0.25.
  cairo_set_source_rgba(m_impl->cr, s.fill.red, s.fill.green, s.fill.blue, s.fill.alpha * s.alpha);
}

void Context::applyStroke() {
  const State& s = m_impl->top();
  cairo_set_source_rgba(m_impl->cr, s.stroke.red, s.stroke.green, s.stroke.blue, s.stroke.alpha * s.alpha);
  // The width is in user units, so under a scale of 2 a width of 1 covers 2 device pixels.
  cairo_set_line_width(m_impl->cr, s.lineWidth);
}

void Context::fillRect(const Rect& rect) { fillPath(Path::WithRect(rect)); }
void Context::strokeRect(const Rect& rect) { strokePath(Path::WithRect(rect)); }

void Context::clearRect(const Rect& r) {
  if (!isValid()) return;
  // Keeps the CLEAR operator from outliving this call, so the chosen blend mode stays in force.
  cairo_save(m_impl->cr);
  cairo_set_operator(m_impl->cr, CAIRO_OPERATOR_CLEAR);
  cairo_new_path(m_impl->cr);
  cairo_rectangle(m_impl->cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
  cairo_fill(m_impl->cr);
  cairo_restore(m_impl->cr);
}

void Context::fillPath(const Path& path) {
  if (!isValid() || path.isEmpty()) return;
  cairo_new_path(m_impl->cr);
  path.appendTo(m_impl->cr);
  applyFill();
  cairo_fill(m_impl->cr);
}

void Context::strokePath(const Path& path) {
  if (!isValid() || path.isEmpty()) return;
  cairo_new_path(m_impl->cr);
  path.appendTo(m_impl->cr);
  applyStroke();
  cairo_stroke(m_impl->cr);
}

void Context::strokeLineSegment(Point from, Point to) {
  Path path;
  path.moveToPoint(from);
  path.addLineToPoint(to);
  strokePath(path);
}

void Context::drawImage(const Rect& destination, const Image& image, const ImageDrawOptions& options) {
  if (!isValid() || !image) return;
  Image source = image;
  if (options.source) {
    // A copy of the part, so padding repeats the part's own edge pixels.
    source = image.subImage(*options.source);
    if (!source) return;
  }
  const bool topAtMaxY = options.upright ? !isFlipped() : true;
  PaintSurface(m_impl->cr, source.surface(), source.width(), source.height(), destination, topAtMaxY,
               FilterOf(options.filter), ExtendOf(options.extend), m_impl->top().alpha);
}

void Context::fillMask(const Rect& destination, const Image& mask) {
  if (!isValid() || !mask || destination.isEmpty()) return;
  cairo_t* cr = m_impl->cr;
  cairo_save(cr);
  applyFill();
  // Maps mask pixels onto the destination with row 0 at maxY, as PaintSurface does. The source is
  // a solid colour, so the scale affects only the mask.
  cairo_translate(cr, destination.origin.x, destination.maxY());
  cairo_scale(cr, destination.size.width / mask.width(), -destination.size.height / mask.height());
  cairo_mask_surface(cr, mask.surface(), 0, 0);
  cairo_restore(cr);
}

// ---- Layer

struct Layer::Impl {
  Size size;
  Image image;
  std::unique_ptr<Context> context;
};

Layer Layer::Create(const Context&, Size size) {
  // Rounded up so that a fractional size still fits: 10.2 by 5 gives a picture of 11 by 5 pixels,
  // while size() keeps reporting 10.2.
  const int w = static_cast<int>(std::ceil(size.width)), h = static_cast<int>(std::ceil(size.height));
  Context context = Context::CreateBitmap(w, h);
  if (!context.isValid()) return Layer();
  Layer layer;
  layer.m_impl = std::make_shared<Impl>();
  layer.m_impl->size = size;
  // Must come before the move below, which leaves the local context without its m_impl.
  layer.m_impl->image = context.bitmap();
  layer.m_impl->context = std::make_unique<Context>(std::move(context));
  return layer;
}

Size Layer::size() const { return m_impl ? m_impl->size : Size{}; }
Context* Layer::context() const { return m_impl ? m_impl->context.get() : nullptr; }
Image Layer::image() const { return m_impl ? m_impl->image : Image(); }

void Context::drawLayerInRect(const Rect& destination, const Layer& layer) {
  if (!isValid() || !layer) return;
  const Image image = layer.image();
  // What was drawn through the layer's own context must reach the surface before it serves as a
  // source.
  cairo_surface_flush(image.surface());
  // The layer's context has y growing upward, so its row 0 is its largest y and goes to maxY here.
  PaintSurface(m_impl->cr, image.surface(), image.width(), image.height(), destination, true,
               CAIRO_FILTER_GOOD, CAIRO_EXTEND_PAD, m_impl->top().alpha);
}

void Context::drawLayerAtPoint(Point origin, const Layer& layer) {
  drawLayerInRect(Rect{origin, layer.size()}, layer);
}

}  // namespace cg
