// Pixel-exact checks of the rasterizer on small scenes, each run with the fast drawing routines
// on and off: coverage, the shared fan diagonal, texel choice, stage 0 and the blend factors.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "platform/d3d8/RasterMath.h"
#include "tests/platform/d3d8/DrawingFixture.h"

namespace d3d8test {
namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

uint32_t Mul(uint32_t a, uint32_t b) {
  return (a * b + 127) / 255;
}
uint32_t Ch(uint32_t c, int shift) {
  return (c >> shift) & 0xFF;
}

// The shift-and-add product every drawing path uses is the rounding rule, for all byte pairs.
TEST(Arithmetic, ByteProductsRoundAsTheRuleSays) {
  for (uint32_t a = 0; a < 256; ++a) {
    for (uint32_t b = 0; b < 256; ++b) ASSERT_EQ(d3d8::Mul255(a, b), Mul(a, b)) << a << "*" << b;
  }
}

class RasterTest : public DrawingFixture, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    DrawingFixture::SetUp();
    D3DDeviceOptions options;
    options.fastPaths = GetParam();
    D3DSetDeviceOptions(options);
  }

  // Draws an untextured opaque white quad onto black and returns how many pixels it covered.
  int CoveredPixels() {
    const D3DTestPixels bb = D3DTestBackBuffer(device_.get());
    int covered = 0;
    for (int y = 0; y < bb.height; ++y) {
      for (int x = 0; x < bb.width; ++x) covered += bb.at(x, y) == kWhite;
    }
    return covered;
  }
};

INSTANTIATE_TEST_SUITE_P(FastPaths, RasterTest, ::testing::Bool(),
                         [](const auto& param) { return param.param ? "Fast" : "General"; });

// Pixel i is drawn exactly when x0 <= i < x1 (centres at integers, left edge in, right out);
// rows the same way.
TEST_P(RasterTest, QuadCoversCentresFromLeftEdgeUpToRightEdge) {
  struct Case {
    float x0, x1, y0, y1;
    int firstColumn, lastColumn, firstRow, lastRow;
  };
  const Case cases[] = {
      {75, 704, 1, 3, 75, 703, 1, 2},
      {75, 704.5f, 1, 3.5f, 75, 704, 1, 3},
      {74.5f, 704.5f, 0.5f, 3.5f, 75, 704, 1, 3},
      {74.25f, 80.75f, 1.25f, 2.75f, 75, 80, 2, 2},
  };
  MakeDevice(800, 6);
  UseSystemStates();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x0 << ".." << c.x1 << " x " << c.y0 << ".." << c.y1);
    Clear(kBlack);
    ASSERT_EQ(DrawFan(Quad(c.x0, c.y0, c.x1, c.y1, kWhite)), D3D_OK);
    EXPECT_EQ(Pixel(c.firstColumn - 1, c.firstRow), kBlack);
    EXPECT_EQ(Pixel(c.firstColumn, c.firstRow), kWhite);
    EXPECT_EQ(Pixel(c.lastColumn, c.lastRow), kWhite);
    EXPECT_EQ(Pixel(c.lastColumn + 1, c.lastRow), kBlack);
    EXPECT_EQ(Pixel(c.lastColumn, c.lastRow + 1), kBlack);
    EXPECT_EQ(CoveredPixels(), (c.lastColumn - c.firstColumn + 1) * (c.lastRow - c.firstRow + 1));
  }
}

// The two triangles of a fan share a diagonal; half-transparent white on black must come out
// the same everywhere, so no pixel of the diagonal is blended twice (or skipped).
TEST_P(RasterTest, FanDiagonalIsDrawnOnce) {
  MakeDevice(16, 16);
  UseSystemStates();
  const uint32_t halfWhite = 0x80FFFFFFu;
  const uint32_t expected = 0xFF808080u;  // 255*128/255 = 128 over black
  struct Case {
    std::vector<Vertex> quad;
    int pixels;
  };
  // An axis-aligned 5 by 5 square, and a diamond whose diagonal runs through pixel centres.
  const Case cases[] = {
      {Quad(0, 0, 5, 5, halfWhite), 25},
      {{{8, 1, 0, 1, halfWhite, 0, 0},
        {13, 6, 0, 1, halfWhite, 0, 0},
        {8, 11, 0, 1, halfWhite, 0, 0},
        {3, 6, 0, 1, halfWhite, 0, 0}},
       50},
  };
  for (const Case& c : cases) {
    Clear(kBlack);
    ASSERT_EQ(DrawFan(c.quad), D3D_OK);
    int drawn = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const uint32_t p = Pixel(x, y);
        if (p == kBlack) continue;
        EXPECT_EQ(p, expected) << x << "," << y;
        ++drawn;
      }
    }
    EXPECT_EQ(drawn, c.pixels);
  }
}

// A 630-texel-wide tile at the left of a 1024-wide texture drawn from x = 75 to 704.5: pixel
// 75 + k samples u*1024 = k*630/629.5, so it takes texel k.
TEST_P(RasterTest, OneToOneTileTakesTexelK) {
  MakeDevice(800, 4);
  UseSystemStates();
  // Texel x holds x in its low bits, opaque.
  auto texture = MakeTexture(1024, 4, [](int x, int) { return 0xFF000000u | uint32_t(x); });
  device_->SetTexture(0, texture.get());
  Clear(kBlack);
  ASSERT_EQ(DrawFan(Quad(75, 0, 704.5f, 2.5f, kWhite, 0, 0, 630.0f / 1024, 0.5f)), D3D_OK);
  for (int k : {0, 1, 628, 629}) EXPECT_EQ(Pixel(75 + k, 1) & 0xFFFFFF, uint32_t(k)) << k;
  EXPECT_EQ(Pixel(705, 1), kBlack);
}

// Point sampling takes floor(u * width) and wraps: u from 0.5 to 1.5 over 4 texels.
TEST_P(RasterTest, PointSamplingWraps) {
  MakeDevice(8, 2);
  UseSystemStates();
  auto texture = MakeTexture(4, 1, [](int x, int) { return 0xFF000000u | uint32_t(x + 1); });
  device_->SetTexture(0, texture.get());
  ASSERT_EQ(DrawFan(Quad(0, 0, 8, 1, kWhite, 0.5f, 0, 1.5f, 1)), D3D_OK);
  const uint32_t expected[8] = {3, 3, 4, 4, 1, 1, 2, 2};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(Pixel(x, 0) & 0xFF, expected[x]) << x;
}

// Stage 0 modulates texel by diffuse, per channel, as (t*d + 127) / 255; alpha too, which
// shows through a SRCALPHA blend. With no texture bound the output is the diffuse colour.
TEST_P(RasterTest, StageZeroModulatesTextureByDiffuse) {
  MakeDevice(4, 4);
  const uint32_t texel = 0xC0FF8001u;
  struct Case {
    uint32_t diffuse;
    bool textured;
  };
  for (const Case c :
       {Case{0xFF324B46u, true}, Case{0x80FF00FFu, true}, Case{0x7F10E0A0u, false}}) {
    auto texture = MakeTexture(2, 2, [&](int, int) { return texel; });
    device_->SetTexture(0, c.textured ? texture.get() : nullptr);
    const auto stage = [&](int shift) {
      return c.textured ? Mul(Ch(texel, shift), Ch(c.diffuse, shift)) : Ch(c.diffuse, shift);
    };
    uint32_t expected = 0xFF000000u, scaled = 0xFF000000u;  // the back buffer keeps no alpha
    for (int shift : {0, 8, 16}) {
      expected |= stage(shift) << shift;
      scaled |= Mul(stage(shift), stage(24)) << shift;
    }
    for (const auto& [srcBlend, result] :
         {std::pair{D3DBLEND_ONE, expected}, std::pair{D3DBLEND_SRCALPHA, scaled}}) {
      UseSystemStates(srcBlend, D3DBLEND_ZERO);
      Clear(kBlack);
      ASSERT_EQ(DrawFan(Quad(0, 0, 4, 4, c.diffuse)), D3D_OK);
      EXPECT_EQ(Pixel(2, 2), result) << std::hex << c.diffuse << " blend " << srcBlend;
    }
  }
}

// Every blend mode of the system's table on known colours, through an A8R8G8B8 back buffer so
// the alpha channel is checked too.
TEST_P(RasterTest, BlendModesOnKnownColours) {
  struct Mode {
    DWORD src, dest;
    std::function<uint32_t(uint32_t s, uint32_t d, uint32_t sa, uint32_t da)> channel;
  };
  auto sum = [](uint32_t a, uint32_t b) { return std::min<uint32_t>(a + b, 255); };
  const Mode modes[] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
       [&](auto s, auto d, auto sa, auto) { return sum(Mul(s, sa), Mul(d, 255 - sa)); }},
      {D3DBLEND_ONE, D3DBLEND_ONE, [&](auto s, auto d, auto, auto) { return sum(s, d); }},
      {D3DBLEND_SRCALPHA, D3DBLEND_ONE,
       [&](auto s, auto d, auto sa, auto) { return sum(Mul(s, sa), d); }},
      {D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR,
       [&](auto s, auto d, auto, auto) { return sum(Mul(s, s), Mul(d, 255 - s)); }},
      {D3DBLEND_SRCCOLOR, D3DBLEND_ONE,
       [&](auto s, auto d, auto, auto) { return sum(Mul(s, s), d); }},
      {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, [&](auto s, auto d, auto, auto) { return Mul(d, s); }},
      {D3DBLEND_ZERO, D3DBLEND_SRCALPHA, [&](auto, auto d, auto sa, auto) { return Mul(d, sa); }},
      {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR,
       [&](auto s, auto d, auto, auto) { return Mul(d, 255 - s); }},
      {D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA,
       [&](auto, auto d, auto sa, auto) { return Mul(d, 255 - sa); }},
      {D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO,
       [&](auto s, auto d, auto, auto) { return Mul(s, 255 - d); }},
      {D3DBLEND_SRCCOLOR, D3DBLEND_SRCCOLOR,
       [&](auto s, auto d, auto, auto) { return sum(Mul(s, s), Mul(d, s)); }},
      {D3DBLEND_DESTCOLOR, D3DBLEND_DESTCOLOR,
       [&](auto s, auto d, auto, auto) { return sum(Mul(s, d), Mul(d, d)); }},
      {D3DBLEND_INVSRCCOLOR, D3DBLEND_INVSRCCOLOR,
       [&](auto s, auto d, auto, auto) { return sum(Mul(s, 255 - s), Mul(d, 255 - s)); }},
      {D3DBLEND_INVDESTCOLOR, D3DBLEND_INVDESTCOLOR,
       [&](auto s, auto d, auto, auto) { return sum(Mul(s, 255 - d), Mul(d, 255 - d)); }},
  };
  // A full-screen device has an A8R8G8B8 back buffer that keeps destination alpha.
  window_ = CreateTopLevelWindow("full", {0, 0, 640, 480});
  ShowWindow(window_, true);
  D3DPRESENT_PARAMETERS p = WindowedParams(640, 480, false);
  p.Windowed = FALSE;
  p.BackBufferFormat = D3DFMT_A8R8G8B8;
  ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                               D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device_),
            D3D_OK);
  ASSERT_EQ(device_->CreateVertexBuffer(4 * sizeof(Vertex), 0, kFvf, D3DPOOL_MANAGED, &buffer_),
            D3D_OK);
  const uint32_t source = 0x90C04010u, dest = 0x6020A0F0u;
  int mode = 0;
  for (const Mode& m : modes) {
    UseSystemStates(m.src, m.dest);
    Clear(dest);
    ASSERT_EQ(DrawFan(Quad(0, 0, 2, 2, source)), D3D_OK);
    uint32_t expected = 0;
    for (int shift : {0, 8, 16, 24}) {
      expected |= m.channel(Ch(source, shift), Ch(dest, shift), source >> 24, dest >> 24) << shift;
    }
    EXPECT_EQ(Pixel(1, 1), expected) << "mode " << mode << std::hex << " got " << Pixel(1, 1);
    EXPECT_EQ(Pixel(2, 2), dest);
    ++mode;
  }
}

TEST_P(RasterTest, BlendingOffWritesTheSource) {
  MakeDevice(4, 4);
  UseSystemStates();
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  Clear(0xFF123456u);
  ASSERT_EQ(DrawFan(Quad(0, 0, 4, 4, 0x10ABCDEFu)), D3D_OK);
  EXPECT_EQ(Pixel(0, 0), 0xFFABCDEFu);
}

// The default cull mode drops counter-clockwise triangles; NONE draws both windings.
TEST_P(RasterTest, CullModes) {
  MakeDevice(4, 4);
  auto clockwise = Quad(0, 0, 4, 4, kWhite);
  auto counterClockwise = Quad(4, 0, 0, 4, kWhite);  // mirrored: the same square, other winding
  struct Case {
    DWORD cull;
    bool clockwiseDrawn, counterDrawn;
  };
  for (const Case c : {Case{D3DCULL_CCW, true, false}, Case{D3DCULL_CW, false, true},
                       Case{D3DCULL_NONE, true, true}}) {
    device_->SetRenderState(D3DRS_CULLMODE, c.cull);
    for (const auto& [quad, drawn] :
         {std::pair{clockwise, c.clockwiseDrawn}, std::pair{counterClockwise, c.counterDrawn}}) {
      Clear(kBlack);
      ASSERT_EQ(DrawFan(quad), D3D_OK);
      EXPECT_EQ(Pixel(2, 2), drawn ? kWhite : kBlack) << "cull " << c.cull;
    }
  }
}

// Gouraud shading interpolates at pixel centres; a horizontal ramp from 0 to 255 over 256
// pixels gives each pixel its own value.
TEST_P(RasterTest, GouraudInterpolatesAtPixelCentres) {
  MakeDevice(256, 2);
  UseSystemStates(D3DBLEND_ONE, D3DBLEND_ZERO);
  std::vector<Vertex> quad = Quad(0, 0, 255, 2, kBlack);
  quad[1].color = quad[2].color = 0xFF0000FFu;
  ASSERT_EQ(DrawFan(quad), D3D_OK);
  for (int x : {0, 1, 100, 254}) EXPECT_EQ(Pixel(x, 0) & 0xFF, uint32_t(x)) << x;
}

// Texture formats are sampled as A8R8G8B8, with alpha 255 where the format has none.
TEST_P(RasterTest, TextureFormatsSampleAsArgb) {
  struct Case {
    D3DFORMAT format;
    uint32_t stored, sampled;
  };
  const Case cases[] = {
      {D3DFMT_A8R8G8B8, 0x80102030u, 0x80102030u}, {D3DFMT_X8R8G8B8, 0x00102030u, 0xFF102030u},
      {D3DFMT_R5G6B5, 0xF81Fu, 0xFFFF00FFu},       {D3DFMT_X1R5G5B5, 0x7C00u, 0xFFFF0000u},
      {D3DFMT_A1R5G5B5, 0x03E0u, 0x0000FF00u},     {D3DFMT_A4R4G4B4, 0x8F0Fu, 0x88FF00FFu},
  };
  MakeDevice(2, 2);
  UseSystemStates(D3DBLEND_ONE, D3DBLEND_ZERO);
  // ZERO/SRCALPHA keeps only the sampled alpha: white times alpha shows it in every channel.
  for (const Case& c : cases) {
    auto texture = MakeTexture(
        2, 2, [&](int, int) { return c.stored; }, c.format);
    device_->SetTexture(0, texture.get());
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
    Clear(kBlack);
    ASSERT_EQ(DrawFan(Quad(0, 0, 1, 1, kWhite)), D3D_OK);
    EXPECT_EQ(Pixel(0, 0), c.sampled | 0xFF000000u) << c.format;
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCALPHA);
    Clear(kWhite);
    ASSERT_EQ(DrawFan(Quad(0, 0, 1, 1, kWhite)), D3D_OK);
    EXPECT_EQ(Pixel(0, 0) & 0xFF, c.sampled >> 24) << c.format;
  }
}

TEST_P(RasterTest, ClearFillsTargetOrRectanglesOnly) {
  MakeDevice(8, 8);
  Clear(0xFF102030u);
  EXPECT_EQ(Pixel(0, 0), 0xFF102030u);
  EXPECT_EQ(Pixel(7, 7), 0xFF102030u);
  const D3DRECT rect{2, 2, 4, 20};
  ASSERT_EQ(device_->Clear(1, &rect, D3DCLEAR_TARGET, 0xFFFFFFFFu, 1.0f, 0), D3D_OK);
  EXPECT_EQ(Pixel(2, 2), kWhite);
  EXPECT_EQ(Pixel(3, 7), kWhite);
  EXPECT_EQ(Pixel(4, 2), 0xFF102030u);
  EXPECT_EQ(Pixel(1, 2), 0xFF102030u);
  // No depth buffer: asking to clear depth fails and clears nothing.
  EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(Pixel(0, 0), 0xFF102030u);
}

// With a depth buffer the default test (LESSEQUAL) lets z = 0 through after a clear to 1 and
// stops a later quad at z = 0.5.
TEST_P(RasterTest, DepthTestWithDepthBuffer) {
  MakeDevice(4, 4, /*depth=*/true);
  UseSystemStates(D3DBLEND_ONE, D3DBLEND_ZERO);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0),
            D3D_OK);
  ASSERT_EQ(DrawFan(Quad(0, 0, 4, 4, 0xFF0000FFu)), D3D_OK);
  auto behind = Quad(0, 0, 4, 4, 0xFFFF0000u);
  for (auto& v : behind) v.z = 0.5f;
  ASSERT_EQ(DrawFan(behind), D3D_OK);
  EXPECT_EQ(Pixel(1, 1), 0xFF0000FFu);
}

}  // namespace
}  // namespace d3d8test
