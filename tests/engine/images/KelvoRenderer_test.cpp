// The quad renderer: texture coordinates and mirroring, corner positions, scaling and rotation,
// its defaults and what it hands the device.
#include <gtest/gtest.h>

#include "tests/engine/images/ImagesFixture.h"

namespace {

// These tests follow a quad's four vertices, numbered clockwise from the top left, from the
// renderer's setters to the device. The first groups need no device: they set texture coordinates
// or positions, transform them, and read the renderer's own vertices, which are changed in place.
// The last group runs on the fixture's screen, where Initialize, SetScreen and InitDevice must all
// have happened before Render, and reads back the vertex buffer and the texture binding.
struct TPoint {
  float x, y;
};

// Returns copies, so corners taken before a transform can be compared with those after it,
// although the renderer overwrites its vertices.
std::array<TPoint, 4> Corners(const TKelvoRenderer& Renderer) {
  std::array<TPoint, 4> corners{};
  for (size_t i = 0; i < 4; ++i) corners[i] = {Renderer.Vertices()[i].X, Renderer.Vertices()[i].Y};
  return corners;
}

// ---- Texture coordinates ---------------------------------------------------------------------

struct TMirrorCase {
  bool mirrorY, mirrorX;
  std::array<int, 4> corners;  // the corner whose pair each vertex shows
};

class MirrorTest : public ::testing::TestWithParam<TMirrorCase> {};

// The flags are set before the coordinates because MirrorX takes effect only when pairs are next
// worked out. With MirrorY alone, vertex 0 shows corner 3 and so reads 3.1 and 3.2.
TEST_P(MirrorTest, EachVertexShowsTheCornerTheTableNames) {
  const TMirrorCase& c = GetParam();
  TKelvoRenderer renderer;
  renderer.SetMirrorY(c.mirrorY);
  renderer.SetMirrorX(c.mirrorX);
  // Corner i's pair is (i + 0.1, i + 0.2), so each vertex tells where its pair came from.
  renderer.SetTexCoords(0.1f, 0.2f, 1.1f, 1.2f, 2.1f, 2.2f, 3.1f, 3.2f);
  for (size_t j = 0; j < 4; ++j) {
    EXPECT_FLOAT_EQ(renderer.Vertices()[j].TU, float(c.corners[j]) + 0.1f) << "vertex " << j;
    EXPECT_FLOAT_EQ(renderer.Vertices()[j].TV, float(c.corners[j]) + 0.2f) << "vertex " << j;
  }
}

// MirrorY swaps top and bottom (0 with 3, 1 with 2), MirrorX swaps left and right (0 with 1, 2
// with 3), and both together swap opposite corners (0 with 2, 1 with 3).
INSTANTIATE_TEST_SUITE_P(Table, MirrorTest,
                         ::testing::Values(TMirrorCase{false, false, {0, 1, 2, 3}},
                                           TMirrorCase{true, false, {3, 2, 1, 0}},
                                           TMirrorCase{false, true, {1, 0, 3, 2}},
                                           TMirrorCase{true, true, {2, 3, 0, 1}}));

TEST(KelvoRenderer, MirrorYAppliesAtOnceWhileMirrorXWaitsForTheNextTexCoords) {
  TKelvoRenderer renderer;
  renderer.SetTexCoords(0, 0, 1, 0, 1, 1, 0, 1);
  renderer.SetMirrorX(true);
  EXPECT_EQ(renderer.Vertices()[0].TU, 0.0f) << "MirrorX alone changes nothing yet";
  // Works the pairs out again from the unmirrored ones. With MirrorY alone vertex 0 would show
  // corner 3, whose TU is 0, so the 1 expected below proves that MirrorX is in as well.
  renderer.SetMirrorY(true);
  // Both flags now apply: vertex 0 shows corner 2, vertex 3 corner 1.
  EXPECT_EQ(renderer.Vertices()[0].TU, 1.0f);
  EXPECT_EQ(renderer.Vertices()[0].TV, 1.0f);
  EXPECT_EQ(renderer.Vertices()[3].TU, 1.0f);
  EXPECT_EQ(renderer.Vertices()[3].TV, 0.0f);
}

// ---- Positions -------------------------------------------------------------------------------

TEST(KelvoRenderer, RightAndBottomEdgesGetHalfAPixelAndDepthStaysFixed) {
  TKelvoRenderer renderer;
  renderer.SetPositions(0, 0, 100, 0, 100, 100, 0, 100);
  const auto corners = Corners(renderer);
  EXPECT_EQ(corners[0].x, 0.0f);
  EXPECT_EQ(corners[0].y, 0.0f);
  // The half pixel goes by the vertex's place in the quad: x on vertices 1 and 2, y on vertices 2
  // and 3.
  EXPECT_EQ(corners[1].x, 100.5f);
  EXPECT_EQ(corners[1].y, 0.0f);
  EXPECT_EQ(corners[2].x, 100.5f);
  EXPECT_EQ(corners[2].y, 100.5f);
  EXPECT_EQ(corners[3].x, 0.0f);
  EXPECT_EQ(corners[3].y, 100.5f);
  // The vertices are already in screen space; an RHW of 1 leaves them without perspective.
  for (const TKelvoVertex& v : renderer.Vertices()) {
    EXPECT_EQ(v.Z, 0.0f);
    EXPECT_EQ(v.RHW, 1.0f);
  }
}

struct TTransformCase {
  const char* name;
  // The centre comes first, then the angle in degrees, then the two scale factors, in the order
  // ScaleRotate takes them.
  float cx, cy, angle, sx, sy;
  TPoint from, to;
};

class ScaleRotateTest : public ::testing::TestWithParam<TTransformCase> {};

TEST_P(ScaleRotateTest, MovesACornerAboutTheCentre) {
  const TTransformCase& c = GetParam();
  TKelvoRenderer renderer;
  // SetPositions adds half a pixel on the right and bottom; corner 0 takes the point as given.
  renderer.SetPositions(c.from.x, c.from.y, 0, 0, 0, 0, 0, 0);
  renderer.ScaleRotate(c.cx, c.cy, c.angle, c.sx, c.sy);
  // The tolerance is needed because the sine and cosine of a quarter turn are not exact in
  // floating point.
  EXPECT_NEAR(renderer.Vertices()[0].X, c.to.x, 1e-4);
  EXPECT_NEAR(renderer.Vertices()[0].Y, c.to.y, 1e-4);
}

// Scaling comes before turning: (1, 1) by 2 and 3 is (2, 3), and a quarter turn takes (x, y) to
// (-y, x), giving (-3, 2); turning first would give (-2, 3). A scale of -1 about x = 16 sends 0 to
// 16 + (0 - 16) * -1 = 32.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleRotateTest,
    ::testing::Values(
        TTransformCase{"ScaleXTwoAboutTenTen", 10, 10, 0, 2, 1, {20, 30}, {30, 30}},
        TTransformCase{"QuarterTurnIsClockwiseOnScreen", 0, 0, 90, 1, 1, {1, 0}, {0, 1}},
        TTransformCase{"ScaleThenTurn", 0, 0, 90, 2, 3, {1, 1}, {-3, 2}},
        TTransformCase{"NegativeScaleMirrorsAboutTheCentre", 16, 0, 0, -1, 1, {0, 5}, {32, 5}},
        TTransformCase{"HalfTurnAboutAPoint", 5, 5, 180, 1, 1, {0, 0}, {10, 10}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(KelvoRenderer, RotateIsScaleRotateWithoutScaling) {
  TKelvoRenderer rotated, scaled;
  // An uneven quad, so that a mix-up of corners or axes cannot cancel out.
  for (TKelvoRenderer* r : {&rotated, &scaled}) r->SetPositions(3, 4, 50, 7, 52, 60, 1, 58);
  rotated.Rotate(20, 30, 33.3f);
  scaled.ScaleRotate(20, 30, 33.3f, 1, 1);
  for (size_t i = 0; i < 4; ++i) {
    // Compared exactly, with no tolerance: both calls have to go through the same arithmetic.
    EXPECT_EQ(rotated.Vertices()[i].X, scaled.Vertices()[i].X);
    EXPECT_EQ(rotated.Vertices()[i].Y, scaled.Vertices()[i].Y);
  }
}

// A transform that changes nothing must not shift a vertex even by a rounding error. Values such
// as 704.5 are exact in a float, so equality is a fair test.
TEST(KelvoRenderer, ZeroAngleWithUnitScaleLeavesPositionsExact) {
  TKelvoRenderer renderer;
  renderer.SetPositions(75, 200, 704, 200, 704, 358, 75, 358);
  const auto before = Corners(renderer);
  renderer.ScaleRotate(75, 200, 0, 1, 1);
  const auto after = Corners(renderer);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(after[i].x, before[i].x);
    EXPECT_EQ(after[i].y, before[i].y);
  }
}

// ---- With a device ---------------------------------------------------------------------------

class RendererDeviceTest : public ImagesTest {};

TEST_F(RendererDeviceTest, InitDeviceNeedsAScreenWithADevice) {
  TKelvoRenderer renderer;
  // Without a screen the call is harmless and leaves the device null.
  renderer.InitDevice();
  EXPECT_EQ(renderer.Device(), nullptr);
  renderer.SetScreen(screen);
  renderer.InitDevice();
  EXPECT_EQ(renderer.Device(), nullptr) << "the screen has no device before Initialize";
}

TEST_F(RendererDeviceTest, InitDeviceGivesAWhiteUnmirroredSquare) {
  screen->Initialize();
  TKelvoRenderer renderer;
  renderer.SetScreen(screen);
  // The flags and the odd texture coordinates are there to be wiped out by InitDevice, which
  // resets whatever was set before it.
  renderer.SetMirrorY(true);
  renderer.SetMirrorX(true);
  renderer.SetTexCoords(0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f);
  renderer.InitDevice();
  EXPECT_EQ(renderer.Device(), Device());
  // Mirrored texture coordinates would show the flags still set.
  const std::array<TKelvoVertex, 4> expected{{{0, 0, 0, 1, 0xFFFFFFFF, 0, 0},
                                              {100.5f, 0, 0, 1, 0xFFFFFFFF, 1, 0},
                                              {100.5f, 100.5f, 0, 1, 0xFFFFFFFF, 1, 1},
                                              {0, 100.5f, 0, 1, 0xFFFFFFFF, 0, 1}}};
  // Compared byte for byte, colour included, so even a -0.0 in place of 0.0 would fail.
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(std::memcmp(&renderer.Vertices()[i], &expected[i], sizeof(TKelvoVertex)), 0)
        << "vertex " << i;
}

TEST_F(RendererDeviceTest, RenderSubmitsTheTintedQuadAndDrawsOneFanOfTwoTriangles) {
  screen->Initialize();
  TKelvoRenderer renderer;
  renderer.SetScreen(screen);
  renderer.InitDevice();
  // Four different colours show that each vertex and each channel is tinted on its own.
  renderer.SetColors(0xFFFFFFFF, 0x80406420, 0, 0xFF000000);
  // Leaves out the calls made while the device and the renderer were set up.
  D3DTestClearCallCounts(Device());
  renderer.Render();
  const D3DDeviceCallCounts calls = D3DTestCallCounts(Device());
  EXPECT_EQ(calls.DrawPrimitive, 1);
  EXPECT_EQ(calls.SetStreamSource, 1);
  // Read from the device's vertex buffer, not from the renderer, so it shows what was really
  // submitted.
  const auto quad = SubmittedQuad();
  // The default tint is 255 in every channel: each channel c becomes (c * 255) div 256.
  EXPECT_EQ(quad[0].Color, 0xFEFEFEFEu);
  // Channel by channel: 128 * 255 div 256 = 127 (7F), 64 gives 63 (3F), 100 gives 99 (63) and 32
  // gives 31 (1F).
  EXPECT_EQ(quad[1].Color, 0x7F3F631Fu);
  EXPECT_EQ(quad[2].Color, 0u);
  EXPECT_EQ(quad[3].Color, 0xFE000000u);
  EXPECT_EQ(quad[2].X, 100.5f);
  // The renderer's own vertices were tinted in place: a second Render tints them again.
  renderer.Render();
  // 255 became 254 in the first Render and becomes 254 * 255 div 256 = 253 (FD) in the second, so
  // colours must be set again before each Render to keep their brightness.
  EXPECT_EQ(SubmittedQuad()[0].Color, 0xFDFDFDFDu);
}

TEST_F(RendererDeviceTest, SetTextureBindsStageZero) {
  screen->Initialize();
  TKelvoRenderer renderer;
  renderer.SetScreen(screen);
  renderer.InitDevice();
  TComRef<IDirect3DTexture8> texture;
  ASSERT_EQ(Device()->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3D_OK);
  renderer.SetTexture(texture.get());
  TComRef<IDirect3DBaseTexture8> bound;
  // GetTexture adds a reference for the caller, which bound gives back when it goes out of scope.
  Device()->GetTexture(0, &bound);
  EXPECT_EQ(bound.get(), texture.get());
  // The device holds a reference to a bound texture; unbinding drops it, so that the texture is
  // gone before TearDown counts live objects.
  renderer.SetTexture(nullptr);
}

}  // namespace
