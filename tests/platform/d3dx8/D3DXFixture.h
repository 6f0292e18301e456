// The D3DX helpers' tests: a software device on a headless window, made per test; the test
// fails if any device object it made is still alive when the device has been released.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/win/testing/WinTest.h"

class D3DXFixture : public testing::Test {
 protected:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 32;

  // Makes the device; `pow2` sets the texture capability it reports.
  void MakeDevice(bool pow2) {
    window_ = CreateTopLevelWindow("d3dx8", RECT{0, 0, kWidth + 8, kHeight + 27});
    D3DDeviceOptions options = D3DGetDeviceOptions();
    savedOptions_ = options;
    options.pow2Textures = pow2;
    D3DSetDeviceOptions(options);
    d3d_.attach(Direct3DCreate8(D3D_SDK_VERSION));
    ASSERT_TRUE(d3d_);
    D3DPRESENT_PARAMETERS params{};
    params.BackBufferWidth = kWidth;
    params.BackBufferHeight = kHeight;
    params.BackBufferFormat = D3DFMT_UNKNOWN;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window_;
    params.Windowed = TRUE;
    ASSERT_EQ(d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window_,
                                 D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params, &device_),
              D3D_OK);
  }

  void SetUp() override {
    win::UseHeadless();
    liveBefore_ = D3DTestLiveObjects();
    MakeDevice(true);
  }

  void TearDown() override {
    device_.reset();
    d3d_.reset();
    D3DSetDeviceOptions(savedOptions_);
    if (window_) DestroyWindow(window_);
    EXPECT_EQ(D3DTestLiveObjects(), liveBefore_) << "device objects left alive";
  }

  // A new device in place of the first; everything made on the old one must be released.
  void ReplaceDevice(bool pow2) {
    device_.reset();
    d3d_.reset();
    D3DSetDeviceOptions(savedOptions_);
    DestroyWindow(window_);
    window_ = nullptr;
    ASSERT_EQ(D3DTestLiveObjects(), liveBefore_) << "device objects left alive";
    MakeDevice(pow2);
  }

  // The back buffer as A8R8G8B8 rows, top-down.
  std::vector<uint32_t> BackBuffer() {
    D3DTestPixels pixels = D3DTestBackBuffer(device_.get());
    std::vector<uint32_t> copy;
    for (int y = 0; y < pixels.height; ++y)
      for (int x = 0; x < pixels.width; ++x) copy.push_back(pixels.at(x, y));
    return copy;
  }

  TComRef<IDirect3D8> d3d_;
  TComRef<IDirect3DDevice8> device_;
  HWND window_ = nullptr;

 private:
  int liveBefore_ = 0;
  D3DDeviceOptions savedOptions_;
};
