// Drawing a picture or one of its tiles: the quad the device receives (corners, texture
// coordinates, colours, blend states), pattern choice, centre, scale and rotation, mirroring,
// what cannot be drawn, and the pixels of a drawn tile.
#include <gtest/gtest.h>

#include "tests/engine/images/ImagesFixture.h"

namespace {

struct TCorner {
  float x, y, u, v;
};

void ExpectQuad(const std::array<TKelvoVertex, 4>& Quad, const std::array<TCorner, 4>& Expected) {
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(Quad[i].X, Expected[i].x, 1e-3) << "vertex " << i;
    EXPECT_NEAR(Quad[i].Y, Expected[i].y, 1e-3) << "vertex " << i;
    EXPECT_FLOAT_EQ(Quad[i].TU, Expected[i].u) << "vertex " << i;
    EXPECT_FLOAT_EQ(Quad[i].TV, Expected[i].v) << "vertex " << i;
  }
}

class DrawTest : public ImagesTest {
 protected:
  void SetUp() override {
    ImagesTest::SetUp();
    // The scene's geometry: background, torch, flame and glow.
    tlo = AddItem("tlo", 629, 158, 629, 158);
    drzewce = AddItem("drzewce", 64, 48, 32, 48);
    plomien = AddItem("plomien", 160, 96, 32, 48);
    swiatlo = AddItem("swiatlo", 128, 128, 128, 128);
    screen->Initialize();
    screen->BeginScene();
  }
  void TearDown() override {
    screen->EndScene();
    ImagesTest::TearDown();
  }

  DWORD RenderState(D3DRENDERSTATETYPE State) const {
    DWORD value = 0;
    Device()->GetRenderState(State, &value);
    return value;
  }
  int draws() const { return D3DTestCallCounts(Device()).DrawPrimitive; }

  TImageListItem *tlo = nullptr, *drzewce = nullptr, *plomien = nullptr, *swiatlo = nullptr;
};

TEST_F(DrawTest, TheBackgroundQuadReachesTheDeviceTintedAndInPlace) {
  screen->SetBlendMode(bmAddAlpha);
  tlo->Draw(75, 200, 0, 0, 0, 1, 1, MakeColor(50, 75, 70, 255), 0, 0);

  EXPECT_EQ(screen->CurrentBlendMode(), bmAlpha);
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
  EXPECT_EQ(RenderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_INVSRCALPHA));
  const auto quad = SubmittedQuad();
  ExpectQuad(quad, {{{75, 200, 0, 0},
                     {704.5f, 200, 0.6142578125f, 0},
                     {704.5f, 358.5f, 0.6142578125f, 0.6171875f},
                     {75, 358.5f, 0, 0.6171875f}}});
  for (const TKelvoVertex& v : quad) EXPECT_EQ(v.Color, 0xFE314A45u);
  TComRef<IDirect3DBaseTexture8> bound;
  Device()->GetTexture(0, &bound);
  EXPECT_EQ(bound.get(), tlo->Texture());
}

TEST_F(DrawTest, AFlamePatternAddressesItsTileInsideTheLargerTexture) {
  ASSERT_EQ(plomien->GetTextureWidth(), 256);
  ASSERT_EQ(plomien->GetTextureHeight(), 128);
  // Pattern 7 is column 2, row 1. A half turn about the centre (0.5, 0.5) swaps the corners
  // about (X + 16, Y + 24), half-pixel edges included.
  plomien->Draw(100, 50, 180, 0.5f, 0.5f, 1, 1, MakeColor(200, 200, 100, 255), 7, bmAddAlpha);
  EXPECT_EQ(screen->CurrentBlendMode(), bmAddAlpha);
  ExpectQuad(SubmittedQuad(), {{{132, 98, 0.25f, 0.375f},
                                {99.5f, 98, 0.375f, 0.375f},
                                {99.5f, 49.5f, 0.375f, 0.75f},
                                {132, 49.5f, 0.25f, 0.75f}}});
}

TEST_F(DrawTest, PatternChoice) {
  struct TCase {
    TImageListItem* item;
    int pattern;
    float ul, vt, ur, vb;
  };
  const TCase cases[] = {
      {swiatlo, 9, 0, 0, 1, 1},  // a single tile: every number from 1 up draws pattern 0
      {swiatlo, 1, 0, 0, 1, 1},
      {plomien, 10, 0.5f, 0.375f, 0.625f, 0.75f},  // beyond the last: the last, 9
      {plomien, 4, 0.5f, 0, 0.625f, 0.375f},
      {drzewce, 1, 0.5f, 0, 1, 0.75f},
      {plomien, -1, 0, 0, 0.625f, 0.75f},  // the whole picture, squeezed into a tile
  };
  for (const TCase& c : cases) {
    c.item->Draw(0, 0, 0, 0, 0, 1, 1, 0xFFFFFFFF, c.pattern, bmKeep);
    const auto quad = SubmittedQuad();
    SCOPED_TRACE(c.item->Name() + " pattern " + std::to_string(c.pattern));
    EXPECT_FLOAT_EQ(quad[0].TU, c.ul);
    EXPECT_FLOAT_EQ(quad[0].TV, c.vt);
    EXPECT_FLOAT_EQ(quad[2].TU, c.ur);
    EXPECT_FLOAT_EQ(quad[2].TV, c.vb);
    EXPECT_FLOAT_EQ(quad[2].X, float(c.item->TileWidth()) + 0.5f) << "one tile wide";
  }
}

TEST_F(DrawTest, TheWholePictureTakesItsCentreFromThePictureSize) {
  // Picture 160 by 96, tile 32 by 48: the centre (0.5, 0.5) is at (X + 80, Y + 48).
  plomien->Draw(10, 20, 180, 0.5f, 0.5f, 1, 1, 0xFFFFFFFF, -1, bmKeep);
  const auto quad = SubmittedQuad();
  EXPECT_NEAR(quad[0].X, 170, 1e-3);
  EXPECT_NEAR(quad[0].Y, 116, 1e-3);
}

TEST_F(DrawTest, ScaleCentreAndRotation) {
  struct TCase {
    const char* name;
    float rotation, cx, cy, sx, sy;
    std::array<float, 8> corners;  // x, y of vertices 0 to 3
  };
  // Tile 32 by 48 at (100, 50); the right and bottom edges are half a pixel out.
  const TCase cases[] = {
      {"ZeroScaleMeansOne", 0, 0, 0, 0, 0, {100, 50, 132.5f, 50, 132.5f, 98.5f, 100, 98.5f}},
      {"NegativeScaleMirrorsAboutTheMiddle",
       0,
       0.5f,
       0,
       -1,
       1,
       {132, 50, 99.5f, 50, 99.5f, 98.5f, 132, 98.5f}},
      {"QuarterTurnAboutTheMiddle",
       90,
       0.5f,
       0.5f,
       1,
       1,
       {140, 58, 140, 90.5f, 91.5f, 90.5f, 91.5f, 58}},
      {"QuarterTurnAboutTheCornerLiesLeftOfX",
       90,
       0,
       0,
       1,
       1,
       {100, 50, 100, 82.5f, 51.5f, 82.5f, 51.5f, 50}},
      {"DoubleSizeAboutTheCorner", 0, 0, 0, 2, 2, {100, 50, 165, 50, 165, 147, 100, 147}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    drzewce->Draw(100, 50, c.rotation, c.cx, c.cy, c.sx, c.sy, 0xFFFFFFFF, 0, bmKeep);
    const auto quad = SubmittedQuad();
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(quad[i].X, c.corners[2 * i], 1e-3) << "vertex " << i;
      EXPECT_NEAR(quad[i].Y, c.corners[2 * i + 1], 1e-3) << "vertex " << i;
    }
  }
}

TEST_F(DrawTest, BlendModeMinusOneKeepsTheLastOne) {
  screen->SetBlendMode(bmMultiply);
  D3DTestClearCallCounts(Device());
  drzewce->Draw(0, 0, 0, 0, 0, 1, 1, 0xFFFFFFFF, 0, bmKeep);
  EXPECT_EQ(screen->CurrentBlendMode(), bmMultiply);
  EXPECT_EQ(D3DTestCallCounts(Device()).SetRenderState, 0);
  EXPECT_EQ(draws(), 1);
}

TEST_F(DrawTest, DrawExKeepsColoursAtTheScreenCornersWhileMirroringMovesTheTexture) {
  drzewce->DrawEx(0, 0, 0, 0, 0, 1, 1, 0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, false, true,
                  1, bmKeep);
  auto quad = SubmittedQuad();
  // Colours tinted by 255: 1 to 4 become 0 to 3 in the blue byte, 0xFF alpha becomes 0xFE.
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(quad[i].Color, 0xFE000000u | uint32_t(i)) << i;
  ExpectQuad(
      quad,
      {{{0, 0, 1, 0}, {32.5f, 0, 0.5f, 0}, {32.5f, 48.5f, 0.5f, 0.75f}, {0, 48.5f, 1, 0.75f}}});

  drzewce->DrawMirrored(0, 0, 0, 0, 0, 1, 1, 0xFFFFFFFF, true, false, 0, bmKeep);
  quad = SubmittedQuad();
  EXPECT_FLOAT_EQ(quad[0].TV, 0.75f) << "upside down";
  EXPECT_FLOAT_EQ(quad[3].TV, 0.0f);
  EXPECT_FLOAT_EQ(quad[0].TU, 0.0f);
}

TEST_F(DrawTest, WhatCannotBeDrawnDrawsNothing) {
  auto* tooSmall = AddItem("tooSmall", 16, 16, 32, 32);  // a tile larger than its picture
  auto* notReady = AddItem("notReady", 8, 8, 8, 8);      // added after the device came up
  list->InitDevice();
  notReady->FreeDevice(false);
  D3DTestClearCallCounts(Device());
  tooSmall->Draw(0, 0, 0, 0, 0, 1, 1, 0xFFFFFFFF, 0, bmAdd);
  notReady->Draw(0, 0, 0, 0, 0, 1, 1, 0xFFFFFFFF, 0, bmAdd);
  plomien->Draw(0, 0, 0, 0, 0, 1, 1, 0xFFFFFFFF, -2, bmAdd);  // names no tile
  EXPECT_EQ(draws(), 0);
  EXPECT_EQ(D3DTestCallCounts(Device()).total, 0) << "not even the blend mode";
  // The whole picture needs no tile grid.
  tooSmall->Draw(0, 0, 0, 0, 0, 1, 1, 0xFFFFFFFF, -1, bmKeep);
  EXPECT_EQ(draws(), 1);
}

TEST_F(DrawTest, ADrawnTileCoversItsQuadWithItsOwnTexelsOnly) {
  // Left tile red, right tile blue, each with a green top-left texel.
  auto* tiles = AddItem("tiles", 8, 4, 4, 4, [](int x, int y) {
    if (x % 4 == 0 && y == 0) return 0x00FF00u;
    return x < 4 ? 0xFF0000u : 0x0000FFu;
  });
  list->InitDevice();
  screen->Clear(0, 0, 0, 0);
  tiles->Draw(10, 20, 0, 0, 0, 1, 1, 0xFFFFFFFF, 1, bmAdd);
  const D3DTestPixels back = D3DTestBackBuffer(Device());
  // The quad reaches x 14.5 and y 24.5: pixels 10 to 14 and 20 to 24. Four texels over four
  // and a half pixels sample texel floor(k * 4 / 4.5) at pixel k: 0, 0, 1, 2, 3.
  for (int y = 20; y <= 24; ++y)
    for (int x = 10; x <= 14; ++x) {
      const uint32_t expected = x <= 11 && y <= 21 ? 0x00FE00u : 0x0000FEu;
      EXPECT_EQ(back.at(x, y) & 0xFFFFFF, expected) << x << "," << y;
    }
  for (int i = 9; i <= 25; ++i) {
    EXPECT_EQ(back.at(9, i) & 0xFFFFFF, 0u) << "left of the quad, row " << i;
    EXPECT_EQ(back.at(15, i) & 0xFFFFFF, 0u) << "right of the quad, row " << i;
    EXPECT_EQ(back.at(i, 19) & 0xFFFFFF, 0u) << "above the quad, column " << i;
    EXPECT_EQ(back.at(i, 25) & 0xFFFFFF, 0u) << "below the quad, column " << i;
  }
}

TEST_F(DrawTest, KeyedTexelsLeaveTheFrameAsItWas) {
  auto* keyed =
      AddItem("keyed", 2, 1, 2, 1, [](int x, int) { return x == 0 ? 0xFF00FFu : 0x804000u; });
  keyed->SetTransparentColor(clFuchsia);
  keyed->SetTransparent(true);
  list->InitDevice();
  screen->Clear(10, 20, 30, 255);
  keyed->Draw(0, 0, 0, 0, 0, 1, 1, 0xFFFFFFFF, 0, bmAlpha);
  const D3DTestPixels back = D3DTestBackBuffer(Device());
  // Two texels over two and a half pixels: pixels 0 and 1 sample the keyed one.
  EXPECT_EQ(back.at(0, 0) & 0xFFFFFF, 0x0A141Eu) << "no magenta shows";
  EXPECT_EQ(back.at(1, 1) & 0xFFFFFF, 0x0A141Eu) << "no magenta shows";
  // The brown texel under an opaque white drawing colour tinted to 254.
  EXPECT_EQ(back.at(2, 0) & 0xFFFFFF, 0x7F4000u);
}

}  // namespace
