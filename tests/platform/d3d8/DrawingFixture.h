// A headless window with a software device on it, and helpers to draw quads and read pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/testing/D3D8Test.h"
#include "platform/win/Windows.h"
#include "platform/win/testing/WinTest.h"

namespace d3d8test {

// The vertex the system draws with: format 0x144, 28 bytes.
struct Vertex {
  float x, y, z, rhw;
  uint32_t color;
  float u, v;
};
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Corners of an axis-aligned quad as the system submits it: top-left, top-right,
// bottom-right, bottom-left, one colour, texture coordinates from (u0, v0) to (u1, v1).
std::vector<Vertex> Quad(float x0, float y0, float x1, float y1, uint32_t color, float u0 = 0,
                         float v0 = 0, float u1 = 1, float v1 = 1);

class DrawingFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A windowed device with an X8R8G8B8 back buffer of the given size in a shown window whose
  // client area has the same size.
  void MakeDevice(int width, int height, bool depth = false);
  D3DPRESENT_PARAMETERS WindowedParams(int width, int height, bool depth) const;
  void ReleaseDevice();

  // The render states the system sets up, with the given blend pair.
  void UseSystemStates(DWORD srcBlend = D3DBLEND_SRCALPHA, DWORD destBlend = D3DBLEND_INVSRCALPHA);
  void Clear(uint32_t color);
  HRESULT Draw(D3DPRIMITIVETYPE type, const std::vector<Vertex>& vertices, UINT primitives);
  HRESULT DrawFan(const std::vector<Vertex>& quad) { return Draw(D3DPT_TRIANGLEFAN, quad, 2); }
  uint32_t Pixel(int x, int y);
  // A managed A8R8G8B8 (or other format) texture filled by `texel(x, y)` (A8R8G8B8 values,
  // or raw 16-bit values for 16-bit formats).
  TComRef<IDirect3DTexture8> MakeTexture(int width, int height,
                                         const std::function<uint32_t(int, int)>& texel,
                                         D3DFORMAT format = D3DFMT_A8R8G8B8);

  HWND window_ = nullptr;
  TComRef<IDirect3D8> d3d_;
  TComRef<IDirect3DDevice8> device_;
  TComRef<IDirect3DVertexBuffer8> buffer_;
};

}  // namespace d3d8test
