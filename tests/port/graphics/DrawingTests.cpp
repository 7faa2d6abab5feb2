// The drawing context on small bitmaps: orientation, fills and strokes, the
// rounded outline, alpha, anti-aliasing, the colour blend, masks, pictures
// drawn from a part with padding, layers, and PNG in and out.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "port/graphics/Context.h"
#include "tests/support/PixelProbe.h"

namespace {

using namespace cg;
using test::kBlue;
using test::kClear;
using test::kGreen;
using test::kRed;
using test::PixelNear;

const Color kRedColor = Color::RGBA(1, 0, 0);
const Color kBlueColor = Color::RGBA(0, 0, 1);

// A w x h picture whose pixels are given row by row from the top.
Image Picture(int w, int h, std::initializer_list<Pixel> pixels) {
  Context c = Context::CreateBitmap(w, h);
  // Every pixel is a whole 1 x 1 square, and without anti-aliasing none of its colour can spill
  // into a neighbour.
  c.setShouldAntialias(false);
  int i = 0;
  for (const Pixel& p : pixels) {
    const int x = i % w, y = i / w;
    c.setFillColor(Color::RGBA(p.red / 255.0, p.green / 255.0, p.blue / 255.0, p.alpha / 255.0));
    // Copy replaces the pixel, alpha included, so a half-transparent or clear value is stored as
    // given instead of being blended with what is there.
    c.setBlendMode(BlendMode::Copy);
    // In a picture 3 high, the first row has y 0 and is filled at height 2, the top.
    c.fillRect(MakeRect(x, h - 1 - y, 1, 1));  // y up in the bitmap context
    ++i;
  }
  return c.makeImage();
}

TEST(Drawing, BitmapContextGrowsUpwardFromTheBottomLeft) {
  Context c = Context::CreateBitmap(20, 20);
  c.setFillColor(kRedColor);
  c.fillRect(MakeRect(0, 0, 20, 5));  // the bottom band
  c.setFillColor(kBlueColor);
  c.fillRect(MakeRect(5, 10, 10, 10));  // upper half, middle
  // Image rows count from the top while the context counts from the bottom. The red band at
  // heights 0 to 5 becomes rows 15 to 19 and the blue block becomes rows 0 to 9, which leaves row
  // 14 clear.
  const Image image = c.makeImage();
  EXPECT_TRUE(PixelNear(image, 10, 19, kRed));
  EXPECT_TRUE(PixelNear(image, 10, 15, kRed));
  EXPECT_TRUE(PixelNear(image, 10, 14, kClear));
  EXPECT_TRUE(PixelNear(image, 10, 2, kBlue));
  EXPECT_TRUE(PixelNear(image, 2, 2, kClear));
  EXPECT_FALSE(c.isFlipped());
}

TEST(Drawing, StrokeCentresOnThePath) {
  Context c = Context::CreateBitmap(20, 20);
  c.setStrokeColor(kBlueColor);
  c.setLineWidth(1);
  // The half-point offset puts the one-point line on whole pixels: centred on 4.5 it covers 4 to
  // 5. At a whole coordinate it would half-cover two rows.
  c.strokeRect(MakeRect(4.5f, 4.5f, 10, 10));
  const Image image = c.makeImage();
  // The bottom edge at y 4.5 covers device row 20 - 5 = 15 exactly.
  EXPECT_TRUE(PixelNear(image, 9, 15, kBlue));
  EXPECT_TRUE(PixelNear(image, 9, 14, kClear));
  EXPECT_TRUE(PixelNear(image, 9, 16, kClear));
  EXPECT_TRUE(PixelNear(image, 4, 10, kBlue));  // left edge
  EXPECT_TRUE(PixelNear(image, 9, 10, kClear));  // inside is not filled
}

TEST(Drawing, AlphaAndAntialiasingApplyToFills) {
  Context c = Context::CreateBitmap(10, 10);
  c.setAlpha(0.5f);
  c.setFillColor(kRedColor);
  c.fillRect(MakeRect(0, 0, 5, 10));
  // The context's alpha stays in force until changed. Without this reset the blue fill would be
  // half transparent and fail the check below.
  c.setAlpha(1);
  c.setShouldAntialias(false);
  c.setFillColor(kBlueColor);
  // The rectangle runs from 5.3 to 9.7, so columns 5 and 9 are partly covered. The loop accepts
  // them either painted or empty, but nothing in between.
  c.fillRect(MakeRect(5.3f, 0, 4.4f, 10));  // no partly covered pixels without anti-aliasing
  const Image image = c.makeImage();
  // Half of 255 rounds to 128, and the red stays at 255 because pixelAt gives colour that is not
  // multiplied by alpha.
  EXPECT_TRUE(PixelNear(image, 2, 5, Pixel{255, 0, 0, 128}));
  for (int x = 5; x < 10; ++x) {
    const uint8_t a = image.pixelAt(x, 5).alpha;
    EXPECT_TRUE(a == 0 || a == 255) << "x " << x << " alpha " << int(a);
  }
}

TEST(Drawing, SaveAndRestoreKeepTheStateStack) {
  Context c = Context::CreateBitmap(4, 4);
  c.setFillColor(kRedColor);
  c.saveGState();
  c.setFillColor(kBlueColor);
  c.setLineWidth(3);
  c.clipToRect(MakeRect(0, 0, 2, 4));
  c.restoreGState();
  c.restoreGState();  // below the base: ignored
  EXPECT_EQ(c.fillColor(), kRedColor);
  EXPECT_EQ(c.lineWidth(), 1);
  c.fillRect(MakeRect(0, 0, 4, 4));  // the clip went with the state
  // Column 3 lies outside the clip, which was two points wide, so it turns red only if the restore
  // removed the clip.
  EXPECT_TRUE(PixelNear(c.makeImage(), 3, 1, kRed));
}

// The helper outline: the bounds less 1.5 on every side, corners of radius 5.
Path RoundedOutline(const Rect& bounds, float radius) {
  const Rect r = InsetRect(bounds, 1.5f, 1.5f);
  Path p;
  // Starting in the middle of the top edge gives each corner a straight run into its arc. The path
  // goes left, down, right and up, and closing it draws the remaining half of the top edge.
  p.moveToPoint({r.midX(), r.maxY()});
  p.addArcToPoint({r.minX(), r.maxY()}, {r.minX(), r.minY()}, radius);
  p.addArcToPoint({r.minX(), r.minY()}, {r.maxX(), r.minY()}, radius);
  p.addArcToPoint({r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, radius);
  p.addArcToPoint({r.maxX(), r.maxY()}, {r.minX(), r.maxY()}, radius);
  p.closeSubpath();
  return p;
}

TEST(Drawing, RoundedOutlineCutsTheCornersAndKeepsTheMargin) {
  const Path outline = RoundedOutline(MakeRect(0, 0, 100, 20), 5);
  const Rect box = outline.boundingBox();
  EXPECT_NEAR(box.origin.x, 1.5f, 1e-3);
  EXPECT_NEAR(box.origin.y, 1.5f, 1e-3);
  // 100 and 20 less 1.5 on both sides give 97 and 17.
  EXPECT_NEAR(box.size.width, 97, 1e-3);
  EXPECT_NEAR(box.size.height, 17, 1e-3);

  Context c = Context::CreateBitmap(100, 20);
  c.setFillColor(kBlueColor);
  c.fillPath(outline);
  const Image image = c.makeImage();
  EXPECT_TRUE(PixelNear(image, 50, 10, kBlue));
  EXPECT_TRUE(PixelNear(image, 10, 10, kBlue));
  EXPECT_TRUE(PixelNear(image, 0, 10, kClear));   // the outer 1.5 points stay unpainted
  EXPECT_TRUE(PixelNear(image, 50, 0, kClear));
  // The arc's centre is 6.5 points in from both edges. The pixel's nearest point, at 3, is 3.5
  // away on each axis, a distance of about 4.95 against a radius of 5, so only a sliver is
  // covered.
  EXPECT_LE(image.pixelAt(2, 2).alpha, 3);  // cut by the corner arc (barely touched)
  EXPECT_LE(image.pixelAt(97, 17).alpha, 3);
  EXPECT_TRUE(PixelNear(image, 6, 3, kBlue));     // past the arc along the top edge
}

TEST(Drawing, ArcToPointEndsAtTheSecondTangent) {
  Path p;
  p.moveToPoint({10, 0});
  p.addArcToPoint({0, 0}, {0, 10}, 4);
  EXPECT_NEAR(p.currentPoint().x, 0, 1e-4);
  EXPECT_NEAR(p.currentPoint().y, 4, 1e-4);
  Path straight;  // in line: just a line to the corner
  straight.moveToPoint({0, 0});
  straight.addArcToPoint({5, 0}, {10, 0}, 4);
  EXPECT_EQ(straight.currentPoint(), (Point{5, 0}));
}

TEST(Drawing, ColourBlendTakesHueFromTheSourceAndLightnessFromTheDestination) {
  Context c = Context::CreateBitmap(2, 1);
  c.setFillColor(Color::White(0.5));
  c.fillRect(MakeRect(0, 0, 1, 1));
  c.setBlendMode(BlendMode::Color);
  c.setFillColor(kRedColor);
  // Red has luminosity 0.3, so 0.2 is added to reach 0.5, giving (1.2, 0.2, 0.2). Pulling the
  // excess back towards 0.5 leaves 2/7 in green and blue, and 2/7 of 255 is about 73.
  c.fillRect(MakeRect(0, 0, 2, 1));
  const Image image = c.makeImage();
  // Grey 0.5 keeps its luminosity 0.5; red brought to it and clipped is
  // (1, 2/7, 2/7).
  EXPECT_TRUE(PixelNear(image, 0, 0, Pixel{255, 73, 73, 255}, 3));
}

TEST(Drawing, TintKeepsTheFrameOutlineThroughItsAlphaMask) {
  const Image frame = Picture(2, 1, {Pixel{0, 0, 255, 255}, kClear});
  Context c = Context::CreateBitmap(2, 1);
  c.drawImage(MakeRect(0, 0, 2, 1), frame);
  c.setBlendMode(BlendMode::Color);
  c.setFillColor(kRedColor);
  // The fill covers both pixels, the clear one too, so the tint alone would lose the outline. The
  // mask made from the untouched frame cuts it back.
  c.fillRect(MakeRect(0, 0, 2, 1));
  const Image tinted = c.makeImage().withMask(frame.alphaMask());
  const Pixel p = tinted.pixelAt(0, 0);
  EXPECT_EQ(p.alpha, 255);
  EXPECT_GT(p.red, p.green);  // the tint's hue
  EXPECT_NEAR(p.green, p.blue, 2);
  // The tint must keep blue's luminosity of 0.11. Red scaled down to that is about 0.37, or 93 of
  // 255, with green and blue at 0.
  EXPECT_NEAR(0.3 * p.red + 0.59 * p.green + 0.11 * p.blue, 0.11 * 255, 3);  // blue's luminosity
  EXPECT_TRUE(PixelNear(tinted, 1, 0, kClear));
}

TEST(Drawing, ImageMaskPaintsWhereItsBytesAreZero) {
  const Image red = Picture(3, 1, {kRed, kRed, kRed});
  // A mask byte works as inverse alpha: 0 paints fully, 255 not at all, and 128 leaves 255 - 128 =
  // 127. The last argument of CreateMask is the number of bytes per row.
  const uint8_t bytes[] = {0, 255, 128};
  const Image masked = red.withMask(Image::CreateMask(3, 1, bytes, 3));
  EXPECT_TRUE(PixelNear(masked, 0, 0, kRed));
  EXPECT_TRUE(PixelNear(masked, 1, 0, kClear));
  EXPECT_TRUE(PixelNear(masked, 2, 0, Pixel{255, 0, 0, 127}));
  // A null mask gives a null image, not the unmasked picture.
  EXPECT_TRUE(red.withMask(Image()).isNull());

  Context c = Context::CreateBitmap(3, 1);
  c.setFillColor(kBlueColor);
  c.fillMask(MakeRect(0, 0, 3, 1), Image::CreateMask(3, 1, bytes, 3));
  EXPECT_TRUE(PixelNear(c.makeImage(), 0, 0, kBlue));
  EXPECT_TRUE(PixelNear(c.makeImage(), 1, 0, kClear));
}

TEST(Drawing, ImagesDrawUprightOrAsCoreGraphicsDoes) {
  const Image picture = Picture(1, 2, {kRed, kBlue});  // red on top
  struct Case {
    bool flipped, upright;
    Pixel top;
  } cases[] = {
      {false, false, kRed}, {false, true, kRed}, {true, false, kBlue}, {true, true, kRed},
  };
  for (const Case& k : cases) {
    Context c = Context::CreateBitmap(1, 2);
    if (k.flipped) {
      // Together these two calls map y to 2 - y, so the origin moves to the top edge and y grows
      // downward.
      c.translateCTM(0, 2);
      c.scaleCTM(1, -1);
    }
    EXPECT_EQ(c.isFlipped(), k.flipped);
    ImageDrawOptions options;
    options.upright = k.upright;
    // A flipped context turns the picture over, which puts blue on top; the upright option cancels
    // that. In an unflipped context the option changes nothing.
    c.drawImage(MakeRect(0, 0, 1, 2), picture, options);
    EXPECT_TRUE(PixelNear(c.makeImage(), 0, 0, k.top)) << k.flipped << k.upright;
  }
}

TEST(Drawing, OnePixelBandsStretchWithoutFadingWhenPadded) {
  // A 3 x 3 picture with a different colour in the middle row.
  const Image picture = Picture(3, 3, {kRed, kRed, kRed, kBlue, kGreen, kBlue, kRed, kRed, kRed});
  Context c = Context::CreateBitmap(12, 12);
  ImageDrawOptions options;
  options.source = MakeRect(1, 1, 1, 1);  // the fill piece
  // Padding repeats the edge of the source part. One green pixel stretched to 12 x 12 would
  // otherwise mix with its red and blue neighbours, and the checks below allow no deviation.
  options.extend = Extend::Pad;
  c.setShouldAntialias(false);
  c.drawImage(MakeRect(0, 0, 12, 12), picture, options);
  options.source = MakeRect(0, 1, 1, 1);  // the west band, drawn 1 x 12 over the left column
  c.drawImage(MakeRect(0, 0, 1, 12), picture, options);
  const Image image = c.makeImage();
  for (int i : {0, 5, 11}) {
    EXPECT_TRUE(PixelNear(image, 11, i, kGreen, 0)) << i;
    // Column 0 belongs to the blue band, so the first probe of the bottom row moves to column 1.
    EXPECT_TRUE(PixelNear(image, i == 0 ? 1 : i, 11, kGreen, 0)) << i;
    EXPECT_TRUE(PixelNear(image, 0, i, kBlue, 0)) << i;
  }
}

TEST(Drawing, SubImageCopiesAPartAndCutsToThePicture) {
  const Image picture = Picture(3, 1, {kRed, kGreen, kBlue});
  // The part asks for columns 1 to 5 but the picture ends after column 2, so the width is cut from
  // 5 to 2. A part that starts at column 3 has nothing left and is null.
  const Image part = picture.subImage(MakeRect(1, 0, 5, 1));
  EXPECT_EQ(part.width(), 2);
  EXPECT_TRUE(PixelNear(part, 0, 0, kGreen, 0));
  EXPECT_TRUE(PixelNear(part, 1, 0, kBlue, 0));
  EXPECT_TRUE(picture.subImage(MakeRect(3, 0, 1, 1)).isNull());
  EXPECT_TRUE(Image().subImage(MakeRect(0, 0, 1, 1)).isNull());
  EXPECT_EQ(Image().width(), 0);
  EXPECT_TRUE(Image::Create(0, 5).isNull());
}

TEST(Drawing, LayersCacheADrawingAndScaleIntoARect) {
  Context target = Context::CreateBitmap(8, 4);
  Layer layer = Layer::Create(target, MakeSize(2, 1));
  ASSERT_FALSE(layer.isNull());
  layer.context()->setShouldAntialias(false);
  layer.context()->setFillColor(kRedColor);
  layer.context()->fillRect(MakeRect(0, 0, 1, 1));
  layer.context()->setFillColor(kBlueColor);
  layer.context()->fillRect(MakeRect(1, 0, 1, 1));
  // Each layer pixel is enlarged to 4 x 4, so red fills columns 0 to 3 and blue 4 to 7. The probes
  // at 1 and 6 stay clear of the seam, where scaling may blend.
  target.drawLayerInRect(MakeRect(0, 0, 8, 4), layer);
  const Image image = target.makeImage();
  EXPECT_TRUE(PixelNear(image, 1, 2, kRed));
  EXPECT_TRUE(PixelNear(image, 6, 2, kBlue));
  EXPECT_TRUE(Layer::Create(target, MakeSize(0, 3)).isNull());
  target.drawLayerInRect(MakeRect(0, 0, 1, 1), Layer());  // nothing, no crash
}

TEST(Drawing, PngRoundTripKeepsEveryPixel) {
  const Image picture = Picture(2, 2, {kRed, kGreen, kBlue, Pixel{10, 20, 30, 255}});
  const std::vector<uint8_t> png = picture.pngData();
  // A PNG file starts with an eight-byte signature whose second byte is the letter P, so valid
  // data must be longer than that.
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  const Image back = Image::FromPNGData(png.data(), png.size());
  ASSERT_FALSE(back.isNull());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(back.pixelAt(x, y), picture.pixelAt(x, y));

  // The process id keeps test runs at the same time from sharing a file.
  const std::string path = "/tmp/tcs-drawing-" + std::to_string(getpid()) + ".png";
  ASSERT_TRUE(picture.writePNG(path));
  const Image fromFile = Image::FromPNGFile(path);
  // The file is removed before the pixel check, so a failure there leaves nothing behind. The same
  // path then serves as the missing file further down.
  unlink(path.c_str());
  EXPECT_EQ(fromFile.pixelAt(1, 1), picture.pixelAt(1, 1));

  EXPECT_TRUE(Image::FromPNGFile(path).isNull());  // gone
  const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_TRUE(Image::FromPNGData(garbage, sizeof garbage).isNull());
  EXPECT_TRUE(Image::FromPNGData(png.data(), png.size() / 2).isNull());  // cut short
  EXPECT_FALSE(Image().writePNG(path));
}

}  // namespace
