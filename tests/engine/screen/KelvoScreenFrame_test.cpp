// The frame cycle: blend modes, clearing, lost and reset devices, presenting and screenshots.
#include <array>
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
    DWORD source, dest;
    int32_t current;
  };
  const std::array<Step, 7> steps{{
      {bmAlpha, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0},  // already the default pair
      {bmAddAlpha, 2, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 2},
      {bmAddAlpha, 0, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 2},
      {bmKeep, 0, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 2},
      {20, 2, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 20},  // unknown: mode 0's pair, kept as 20
      {bmAlpha, 2, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0},
      {-7, 2, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, -7},
  }};
  for (const Step& step : steps) {
    D3DTestClearCallCounts(device());
    screen->SetBlendMode(step.mode);
    const D3DDeviceCallCounts counts = D3DTestCallCounts(device());
    EXPECT_EQ(counts.total, step.calls) << "mode " << step.mode;
    EXPECT_EQ(counts.SetRenderState, step.calls) << "mode " << step.mode;
    EXPECT_EQ(renderState(D3DRS_SRCBLEND), step.source) << "mode " << step.mode;
    EXPECT_EQ(renderState(D3DRS_DESTBLEND), step.dest) << "mode " << step.mode;
    EXPECT_EQ(screen->CurrentBlendMode(), step.current);
  }
}

TEST_F(ScreenFrameTest, EveryModeSelectsItsFactorPair) {
  screen->Initialize();
  const std::array<std::pair<DWORD, DWORD>, 14> pairs{
      {{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
       {D3DBLEND_ONE, D3DBLEND_ONE},
       {D3DBLEND_SRCALPHA, D3DBLEND_ONE},
       {D3DBLEND_SRCCOLOR, D3DBLEND_INVSRCCOLOR},
       {D3DBLEND_SRCCOLOR, D3DBLEND_ONE},
       {D3DBLEND_ZERO, D3DBLEND_SRCCOLOR},
       {D3DBLEND_ZERO, D3DBLEND_SRCALPHA},
       {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},
       {D3DBLEND_ZERO, D3DBLEND_INVSRCALPHA},
       {D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO},
       {D3DBLEND_SRCCOLOR, D3DBLEND_SRCCOLOR},
       {D3DBLEND_DESTCOLOR, D3DBLEND_DESTCOLOR},
       {D3DBLEND_INVSRCCOLOR, D3DBLEND_INVSRCCOLOR},
       {D3DBLEND_INVDESTCOLOR, D3DBLEND_INVDESTCOLOR}}};
  for (int32_t mode = 13; mode >= 0; --mode) {
    screen->SetBlendMode(mode);
    EXPECT_EQ(renderState(D3DRS_SRCBLEND), pairs[size_t(mode)].first) << "mode " << mode;
    EXPECT_EQ(renderState(D3DRS_DESTBLEND), pairs[size_t(mode)].second) << "mode " << mode;
  }
}

TEST_F(ScreenFrameTest, ClearAsksForTheDepthBufferOnlyWithZBuffer) {
  screen->SetZBuffer(false);
  screen->Initialize();
  EXPECT_EQ(screen->Clear(10, 20, 30, 40), D3D_OK);
  EXPECT_EQ(D3DTestBackBuffer(device()).at(5, 5), 0xFF0A141Eu);  // no alpha in the back buffer
  // Without a depth buffer the device refuses a depth clear: the flag follows ZBuffer.
  screen->SetZBuffer(true);
  EXPECT_EQ(screen->Clear(0, 0, 0, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(D3DTestBackBuffer(device()).at(5, 5), 0xFF0A141Eu);
}

TEST_F(ScreenFrameTest, ClearWithTheDepthBufferAsked) {
  screen->Initialize();  // ZBuffer True: the device has a depth buffer to clear
  EXPECT_EQ(screen->Clear(1, 2, 3, 4), D3D_OK);
  EXPECT_EQ(D3DTestBackBuffer(device()).at(0, 0), 0xFF010203u);
}

TEST_F(ScreenFrameTest, AFramePresentsOnlyWhatWasBegun) {
  screen->Initialize();
  D3DTestClearCallCounts(device());
  screen->EndScene();
  EXPECT_EQ(D3DTestCallCounts(device()).total, 0);
  screen->BeginScene();
  screen->EndScene();
  screen->EndScene();
  const D3DDeviceCallCounts counts = D3DTestCallCounts(device());
  EXPECT_EQ(counts.BeginScene, 1);
  EXPECT_EQ(counts.EndScene, 1);
  EXPECT_EQ(counts.Present, 1);
}

TEST_F(ScreenFrameTest, LostDeviceSkipsTheFrameButClearStillReachesIt) {
  WatchEvents();
  screen->Initialize();
  journal.clear();
  D3DTestLoseDevice(device(), false);
  D3DTestClearCallCounts(device());
  for (int frame = 0; frame < 2; ++frame) {
    screen->BeginScene();
    screen->Clear(0, 0, 0, 0);
    screen->EndScene();
  }
  const D3DDeviceCallCounts counts = D3DTestCallCounts(device());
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
  D3DTestLoseDevice(device(), true);
  D3DTestClearCallCounts(device());

  screen->BeginScene();
  screen->Clear(0, 0, 0, 0);
  screen->EndScene();
  EXPECT_EQ(journal, (std::vector<std::string>{"font.FreeDevice(false)", "images.FreeDevice(false)",
                                               "OnUnInit", "images.InitDevice", "input.InitDevice",
                                               "font.InitDevice", "OnInit"}));
  D3DDeviceCallCounts counts = D3DTestCallCounts(device());
  EXPECT_EQ(counts.Reset, 1);
  EXPECT_EQ(counts.BeginScene, 0);  // the frame of the reset is skipped
  EXPECT_EQ(counts.Present, 0);
  EXPECT_EQ(device()->TestCooperativeLevel(), D3D_OK);

  // A reset puts every state back to the device's defaults; the screen's come back.
  EXPECT_EQ(renderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_SRCALPHA));
  EXPECT_EQ(renderState(D3DRS_DESTBLEND), DWORD(D3DBLEND_ONE));
  EXPECT_EQ(renderState(D3DRS_CULLMODE), DWORD(D3DCULL_NONE));
  EXPECT_EQ(renderState(D3DRS_ALPHABLENDENABLE), DWORD(TRUE));
  EXPECT_EQ(renderState(D3DRS_LIGHTING), DWORD(FALSE));
  EXPECT_EQ(screen->CurrentBlendMode(), bmAddAlpha);
  D3DTestClearCallCounts(device());
  screen->SetBlendMode(bmAddAlpha);
  EXPECT_EQ(D3DTestCallCounts(device()).total, 0);

  screen->BeginScene();
  screen->Clear(0, 0, 255, 0);
  TKelvoVertex vertex{1, 1, 0, 1, 0xFFFFFFFF, 0, 0};
  EXPECT_EQ(screen->SubmitVertices(&vertex, 1), D3D_OK);  // the vertex buffer is back
  screen->EndScene();
  counts = D3DTestCallCounts(device());
  EXPECT_EQ(counts.BeginScene, 1);
  EXPECT_EQ(counts.Present, 1);
  EXPECT_EQ(D3DTestBackBuffer(device()).at(3, 3), 0xFF0000FFu);
}

TEST_F(ScreenFrameTest, RefusedResetIsTriedAgainOnLaterFrames) {
  WatchEvents();
  screen->Initialize();
  journal.clear();
  // A default-pool buffer held elsewhere makes the device refuse to reset.
  TComRef<IDirect3DVertexBuffer8> blocker;
  ASSERT_EQ(device()->CreateVertexBuffer(28, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x144,
                                         D3DPOOL_DEFAULT, &blocker),
            D3D_OK);
  D3DTestLoseDevice(device(), true);
  screen->BeginScene();
  screen->BeginScene();
  EXPECT_EQ(journal, (std::vector<std::string>{"OnUnInit", "OnUnInit"}));
  EXPECT_TRUE(screen->CanDraw());

  blocker.reset();
  screen->BeginScene();
  EXPECT_EQ(journal, (std::vector<std::string>{"OnUnInit", "OnUnInit", "OnUnInit", "OnInit"}));
  D3DTestClearCallCounts(device());
  screen->BeginScene();
  EXPECT_EQ(D3DTestCallCounts(device()).BeginScene, 1);
  screen->EndScene();
}

TEST_F(ScreenFrameTest, DefaultPoolScreenSurvivesAReset) {
  WatchEvents();
  screen->SetPool(plDefault);
  screen->Initialize();
  journal.clear();
  D3DTestLoseDevice(device(), true);
  screen->BeginScene();
  EXPECT_EQ(journal, (std::vector<std::string>{"OnUnInit", "OnInit"}));
  EXPECT_EQ(device()->TestCooperativeLevel(), D3D_OK);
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
