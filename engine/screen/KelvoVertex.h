// The vertex every quad reaches the device with: pre-transformed, lit, one texture coordinate
// pair. Shared by the screen, which fills its vertex buffer with these, and the quad renderer.
#pragma once

#include <cmath>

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
constexpr DWORD kKelvoVertexFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(kKelvoVertexFVF == 0x144);

// The four Single factors of a scale along the screen axes followed by a turn of Angle degrees
// (clockwise on the screen): x' = A·x + D·y, y' = B·x + E·y about the centre. The angle is held
// as a Single before its cosine and sine are taken. Quads and the whole screen use the same.
struct TScaleRotation {
  float A, B, D, E;

  static TScaleRotation Of(float Angle, float ScaleX, float ScaleY) {
    using real = long double;
    constexpr real kDegreesToRadians = 0.017453292519943295L;
    const auto angle = float(real(Angle) * kDegreesToRadians);
    const auto c = float(std::cos(real(angle)));
    const auto s = float(std::sin(real(angle)));
    return {float(real(c) * ScaleX), float(real(s) * ScaleX), float(-real(s) * ScaleY),
            float(real(c) * ScaleY)};
  }
};
