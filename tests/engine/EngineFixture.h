// The components' common test bed: a headless form holding a screen, message boxes caught, a
// fatal error's exit turned into an exception, what the device was last given and the frame it
// drew, and a check that every device object made during a test was released again.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/screen/KelvoScreen.h"
#include "engine/screen/KelvoVertex.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "platform/win/testing/WinTest.h"
#include "tests/engine/SubmittedQuad.h"

// Thrown by the exit hook, so that a fatal error ends the test's call instead of the process.
struct TExitRequested {
  UINT code;
};

struct TShownBox {
  std::string text;
  std::string caption;
  UINT type;
  bool operator==(const TShownBox&) const = default;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::UseHeadless();
    liveObjectsBefore = D3DTestLiveObjects();
    win::SetMessageBoxSink([this](const std::string& Text, const std::string& Caption, UINT Type) {
      boxes.push_back({Text, Caption, Type});
      return IDOK;
    });
    win::SetExitHook([](UINT Code) { throw TExitRequested{Code}; });
    form = Create<TForm>(nullptr);
    screen = Create<TKelvoScreen>(form);
  }

  void TearDown() override {
    delete form;
    D3DSetDeviceOptions(D3DDeviceOptions{});
    D3DTestFailCreateDevice(0);
    D3DTestFailGetDeviceCaps(0);
    win::SetMessageBoxSink(nullptr);
    win::SetExitHook(nullptr);
    EXPECT_EQ(D3DTestLiveObjects(), liveObjectsBefore) << "a device object was not released";
  }

  IDirect3DDevice8* Device() const { return screen->Device(); }

  // What the screen last put into its vertex buffer.
  std::vector<TKelvoVertex> StreamContents(size_t Count) const {
    return ::StreamContents(Device(), Count);
  }
  std::array<TKelvoVertex, 4> SubmittedQuad() const { return ::SubmittedQuad(Device()); }

  // One scene cleared to black with Draw inside: the back buffer's pixels, row by row, as they
  // stand before the frame is presented.
  std::vector<uint32_t> Frame(const std::function<void()>& Draw) {
    screen->BeginScene();
    screen->Clear(0, 0, 0, 255);
    Draw();
    const D3DTestPixels pixels = D3DTestBackBuffer(Device());
    std::vector<uint32_t> frame;
    for (int y = 0; y < pixels.height; ++y)
      for (int x = 0; x < pixels.width; ++x) frame.push_back(pixels.at(x, y));
    screen->EndScene();
    return frame;
  }

  TForm* form = nullptr;
  TKelvoScreen* screen = nullptr;
  std::vector<TShownBox> boxes;
  int liveObjectsBefore = 0;
};
