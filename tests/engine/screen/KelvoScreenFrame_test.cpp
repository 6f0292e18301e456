// The frame cycle: blend modes, clearing, lost and reset devices, presenting and screenshots.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/engine/screen/ScreenFixture.h"

namespace {

using ScreenFrameTest = ScreenTest;

TEST_F(ScreenFrameTest, SetBlendModeCallsTheDeviceOnlyForAChange) {
  screen->Initialize();
  struct Step {
    int32_t mode;
    int calls;
    int32_t factorsOf;  // the mode whose factors the device holds afterwards
    int32_t current;
  };
  const std::array<Step, 7> steps{{
      {bmAlpha, 0, bmAlpha, bmAlpha},  // the default states already hold its factors
      {bmAddAlpha, 2, bmAddAlpha, bmAddAlpha},
      {bmAddAlpha, 0, bmAddAlpha, bmAddAlpha},
      {bmKeep, 0, bmAddAlpha, bmAddAlpha},
      {20, 2, bmAlpha, 20},  // unknown: bmAlpha's factors, remembered as 20
      {bmAlpha, 2, bmAlpha, bmAlpha},
      {-7, 2, bmAlpha, -7},
  }};
  for (const Step& step : steps) {
    SCOPED_TRACE(::testing::Message() << "mode " << step.mode);
    D3DTestClearCallCounts(Device());
    screen->SetBlendMode(step.mode);
    const D3DDeviceCallCounts counts = D3DTestCallCounts(Device());
    EXPECT_EQ(counts.total, step.calls);
    EXPECT_EQ(counts.SetRenderState, step.calls);
    const TBlendFactors& factors = kKelvoBlendFactors[size_t(step.factorsOf)];
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), DWORD(factors.Source));
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), DWORD(factors.Dest));
    EXPECT_EQ(screen->CurrentBlendMode(), step.current);
  }
}

// What a blend mode makes of one colour channel: source S with alpha A over destination D, all
// as fractions of 255, before the sum is clamped to 1.
struct TBlendCase {
  int32_t mode;
  const char* name;
  double (*blend)(double S, double D, double A);
};

// Written out from the blend factors each mode stands for: zero, one, source colour or alpha,
// destination colour, and their inverses.
constexpr std::array<TBlendCase, 16> kBlendCases{{
    {bmAlpha, "bmAlpha", [](double S, double D, double A) { return S * A + D * (1 - A); }},
    {bmAdd, "bmAdd", [](double S, double D, double) { return S + D; }},
    {bmAddAlpha, "bmAddAlpha", [](double S, double D, double A) { return S * A + D; }},
    {bmColorBlend, "bmColorBlend", [](double S, double D, double) { return S * S + D * (1 - S); }},
    {bmAddColor, "bmAddColor", [](double S, double D, double) { return S * S + D; }},
    {bmMultiply, "bmMultiply", [](double S, double D, double) { return D * S; }},
    {bmMultiplyAlpha, "bmMultiplyAlpha", [](double, double D, double A) { return D * A; }},
    {bmMultiplyInvColor, "bmMultiplyInvColor",
     [](double S, double D, double) { return D * (1 - S); }},
    {bmMultiplyInvAlpha, "bmMultiplyInvAlpha",
     [](double, double D, double A) { return D * (1 - A); }},
    {bmInvert, "bmInvert", [](double S, double D, double) { return S * (1 - D); }},
    {bmSrcColorBoth, "bmSrcColorBoth", [](double S, double D, double) { return S * S + D * S; }},
    {bmDestColorBoth, "bmDestColorBoth", [](double S, double D, double) { return S * D + D * D; }},
    {bmInvSrcColorBoth, "bmInvSrcColorBoth",
     [](double S, double D, double) { return S * (1 - S) + D * (1 - S); }},
    {bmInvDestColorBoth, "bmInvDestColorBoth",
     [](double S, double D, double) { return S * (1 - D) + D * (1 - D); }},
    {14, "unknown 14", [](double S, double D, double A) { return S * A + D * (1 - A); }},
    {-2, "unknown -2", [](double S, double D, double A) { return S * A + D * (1 - A); }},
}};

double Channel(D3DCOLOR Color, int Shift) {
  return double(Color >> Shift & 0xFF) / 255;
}

// Every channel of source and destination differs, and from the alpha: the fourteen modes give
// pixels at least 4 apart in some channel, so a mode with another mode's factors cannot pass.
TEST_F(ScreenFrameTest, EveryBlendModeMixesTheQuadIntoTheFrameByItsFactors) {
  screen->SetWidth(8);
  screen->SetHeight(8);
  screen->Initialize();
  constexpr D3DCOLOR kDest = 0xFF3090E0;
  for (const TBlendCase& c : kBlendCases) {
    SCOPED_TRACE(c.name);
    const TKelvoVertex corner{0, 0, 0, 1, 0x60C04010, 0, 0};
    std::array<TKelvoVertex, 4> quad{corner, corner, corner, corner};
    quad[1].X = quad[2].X = quad[2].Y = quad[3].Y = 4;
    const std::vector<uint32_t> frame = Frame([&] {
      screen->Clear(0x30, 0x90, 0xE0, 0xFF);
      screen->SetBlendMode(c.mode);
      ASSERT_EQ(screen->SubmitVertices(quad.data(), 4), D3D_OK);
      Device()->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
    });
    // The source as the device received it, after the screen's tint.
    const D3DCOLOR source = quad[0].Color;
    for (const int shift : {16, 8, 0}) {
      const double mixed =
          c.blend(Channel(source, shift), Channel(kDest, shift), Channel(source, 24));
      EXPECT_NEAR(Channel(frame.front(), shift) * 255, std::round(std::min(mixed, 1.0) * 255), 1)
          << "channel at bit " << shift;
    }
  }
}

TEST_F(ScreenFrameTest, ClearAsksForTheDepthBufferOnlyWithZBuffer) {
  screen->SetZBuffer(false);
  screen->Initialize();
  EXPECT_EQ(screen->Clear(10, 20, 30, 40), D3D_OK);
  EXPECT_EQ(D3DTestBackBuffer(Device()).at(5, 5), 0xFF0A141Eu);  // no alpha in the back buffer
  // Without a depth buffer the device refuses a depth clear: the flag follows ZBuffer.
  screen->SetZBuffer(true);
  EXPECT_EQ(screen->Clear(0, 0, 0, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DTestBackBuffer(Device()).at(5, 5), 0xFF0A141Eu);
}

TEST_F(ScreenFrameTest, ClearWithTheDepthBufferAsked) {
  screen->Initialize();  // ZBuffer True: the device has a depth buffer to clear
  EXPECT_EQ(screen->Clear(1, 2, 3, 4), D3D_OK);
  EXPECT_EQ(D3DTestBackBuffer(Device()).at(0, 0), 0xFF010203u);
}

TEST_F(ScreenFrameTest, AFramePresentsOnlyWhatWasBegun) {
  screen->Initialize();
  D3DTestClearCallCounts(Device());
  screen->EndScene();
  EXPECT_EQ(D3DTestCallCounts(Device()).total, 0);
  screen->BeginScene();
  screen->EndScene();
  screen->EndScene();
  const D3DDeviceCallCounts counts = D3DTestCallCounts(Device());
  EXPECT_EQ(counts.BeginScene, 1);
  EXPECT_EQ(counts.EndScene, 1);
  EXPECT_EQ(counts.Present, 1);
}

TEST_F(ScreenFrameTest, LostDeviceSkipsTheFrameButClearStillReachesIt) {
  WatchEvents();
  screen->Initialize();
  journal.clear();
  D3DTestLoseDevice(Device(), false);
  D3DTestClearCallCounts(Device());
  for (int frame = 0; frame < 2; ++frame) {
    screen->BeginScene();
    screen->Clear(0, 0, 0, 0);
    screen->EndScene();
  }
  const D3DDeviceCallCounts counts = D3DTestCallCounts(Device());
  EXPECT_EQ(counts.BeginScene, 0);
  EXPECT_EQ(counts.EndScene, 0);
  EXPECT_EQ(counts.Present, 0);
  EXPECT_EQ(counts.Reset, 0);
  EXPECT_EQ(counts.Clear, 2);
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(screen->CanDraw());
}

TEST_F(ScreenFrameTest, DeviceIsResetWithItsStatesAndTheComponentsServedAgain) {
  WatchEvents();
  AddProbe(TKelvoKind::kkInput, "input");
  AddProbe(TKelvoKind::kkFont, "font");
  AddProbe(TKelvoKind::kkImageList, "images");
  screen->Initialize();
  screen->SetBlendMode(bmAddAlpha);
  journal.clear();
  D3DTestLoseDevice(Device(), true);
  D3DTestClearCallCounts(Device());

  screen->BeginScene();
  screen->Clear(0, 0, 0, 0);
  screen->EndScene();
  EXPECT_EQ(journal, (std::vector<std::string>{"font.FreeDevice(false)", "images.FreeDevice(false)",
                                               "OnUnInit", "images.InitDevice", "input.InitDevice",
                                               "font.InitDevice", "OnInit"}));
  D3DDeviceCallCounts counts = D3DTestCallCounts(Device());
  EXPECT_EQ(counts.Reset, 1);
  EXPECT_EQ(counts.BeginScene, 0);  // the frame of the reset is skipped
  EXPECT_EQ(counts.Present, 0);
  EXPECT_EQ(Device()->TestCooperativeLevel(), D3D_OK);

  // A reset puts every state back to the device's defaults; the blend mode in use comes back.
  const TBlendFactors& factors = kKelvoBlendFactors[bmAddAlpha];
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), DWORD(factors.Source));
  EXPECT_EQ(RenderState(D3DRS_DESTBLEND), DWORD(factors.Dest));
  EXPECT_EQ(screen->CurrentBlendMode(), bmAddAlpha);
  D3DTestClearCallCounts(Device());
  screen->SetBlendMode(bmAddAlpha);
  EXPECT_EQ(D3DTestCallCounts(Device()).total, 0);

  screen->BeginScene();
  screen->Clear(0, 0, 255, 0);
  TKelvoVertex vertex{1, 1, 0, 1, 0xFFFFFFFF, 0, 0};
  EXPECT_EQ(screen->SubmitVertices(&vertex, 1), D3D_OK);  // the vertex buffer is back
  screen->EndScene();
  counts = D3DTestCallCounts(Device());
  EXPECT_EQ(counts.BeginScene, 1);
  EXPECT_EQ(counts.Present, 1);
  EXPECT_EQ(D3DTestBackBuffer(Device()).at(3, 3), 0xFF0000FFu);
}

TEST_F(ScreenFrameTest, RefusedResetIsTriedAgainOnLaterFrames) {
  WatchEvents();
  screen->Initialize();
  journal.clear();
  // A default-pool buffer held elsewhere makes the device refuse to reset.
  TComRef<IDirect3DVertexBuffer8> blocker;
  ASSERT_EQ(Device()->CreateVertexBuffer(28, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x144,
                                         D3DPOOL_DEFAULT, &blocker),
            D3D_OK);
  D3DTestLoseDevice(Device(), true);
  screen->BeginScene();
  screen->BeginScene();
  EXPECT_EQ(journal, (std::vector<std::string>{"OnUnInit", "OnUnInit"}));
  EXPECT_TRUE(screen->CanDraw());

  blocker.reset();
  screen->BeginScene();
  EXPECT_EQ(journal, (std::vector<std::string>{"OnUnInit", "OnUnInit", "OnUnInit", "OnInit"}));
  D3DTestClearCallCounts(Device());
  screen->BeginScene();
  EXPECT_EQ(D3DTestCallCounts(Device()).BeginScene, 1);
  screen->EndScene();
}

TEST_F(ScreenFrameTest, DefaultPoolScreenSurvivesAReset) {
  WatchEvents();
  screen->SetPool(plDefault);
  screen->Initialize();
  journal.clear();
  D3DTestLoseDevice(Device(), true);
  screen->BeginScene();
  EXPECT_EQ(journal, (std::vector<std::string>{"OnUnInit", "OnInit"}));
  EXPECT_EQ(Device()->TestCooperativeLevel(), D3D_OK);
}

// The 32-bit bottom-up BMP the screenshot is written as.
struct Bitmap {
  int32_t width = 0, height = 0;
  uint16_t bits = 0;
  std::vector<uint32_t> pixels;  // as stored: B, G, R, A bytes, bottom row first
};

Bitmap ReadBitmap(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
  Bitmap bmp;
  if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M') return bmp;
  const auto read32 = [&](size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
  };
  const uint32_t offset = read32(10);
  bmp.width = int32_t(read32(18));
  bmp.height = int32_t(read32(22));
  bmp.bits = uint16_t(bytes[28] | bytes[29] << 8);
  for (size_t at = offset; at + 4 <= bytes.size(); at += 4) bmp.pixels.push_back(read32(at));
  return bmp;
}

TEST_F(ScreenFrameTest, ScreenshotSavesTheShownClientAreaAtTheNextEndScene) {
  // Away from the desktop's corner, so that a wrong rectangle would take in other pixels.
  SetWindowPos(form->Handle(), nullptr, 100, 50, 208, 127, 0);
  RECT client{};
  GetClientRect(form->Handle(), &client);
  screen->Initialize();
  const std::string path = ::testing::TempDir() + "kelvo_screenshot.bmp";
  std::remove(path.c_str());

  screen->BeginScene();
  screen->Clear(255, 0, 0, 255);
  screen->EndScene();
  screen->RequestScreenshot(path);
  screen->EndScene();  // no scene: nothing taken
  EXPECT_TRUE(screen->ScreenshotPending());
  EXPECT_FALSE(std::ifstream(path).good());

  screen->BeginScene();
  screen->Clear(0, 255, 0, 255);
  screen->EndScene();
  EXPECT_FALSE(screen->ScreenshotPending());
  const Bitmap bmp = ReadBitmap(path);
  EXPECT_EQ(bmp.width, client.right);
  EXPECT_EQ(bmp.height, client.bottom);
  EXPECT_EQ(bmp.bits, 32);
  ASSERT_EQ(bmp.pixels.size(), size_t(client.right) * size_t(client.bottom));
  // The previous frame, still on show when the shot is taken; red in every pixel.
  size_t red = 0;
  for (uint32_t pixel : bmp.pixels) red += (pixel & 0xFFFFFF) == 0xFF0000;
  EXPECT_EQ(red, bmp.pixels.size());
  std::remove(path.c_str());
}

}  // namespace
