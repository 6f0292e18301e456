// The vertex every quad reaches the device with: pre-transformed, lit, one texture coordinate
// pair. Shared by the screen, which fills its vertex buffer with these, and the quad renderer.
#pragma once

#include "platform/d3d8/d3d8.h"

struct TKelvoVertex {
  float X;         // screen pixels, right
  float Y;         // screen pixels, down
  float Z;         // always 0
  float RHW;       // always 1
  D3DCOLOR Color;  // A8R8G8B8 diffuse colour
  float TU;
  float TV;
};
static_assert(sizeof(TKelvoVertex) == 28, "the device reads vertices with a stride of 28 bytes");

// D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
constexpr DWORD KelvoVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(KelvoVertexFVF == 0x144);
