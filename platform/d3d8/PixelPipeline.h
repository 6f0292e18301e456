// What the states decide about each pixel, worked out once per change of state: the target,
// texture stage 0, the alpha and depth tests and the blend. The per-pixel functions here are
// the reference every drawing path must match.
#pragma once

#include <cstdint>

#include "platform/d3d8/PixelLevel.h"
#include "platform/d3d8/RenderStates.h"
#include "platform/d3d8/TriangleSetup.h"
#include "platform/d3d8/d3d8.h"

namespace d3d8 {

struct RenderTarget {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;  // in pixels
  int top = 0;    // drawing is held to rows [top, bottom): a band of the target
  int bottom = 0;
  uint32_t alphaOr = 0;    // 0xFF000000 when the format stores no alpha
  float* depth = nullptr;  // null without a depth buffer; rows `width` apart
};

// One texture-stage operation (colour or alpha) with its two arguments.
struct StageOp {
  DWORD op = D3DTOP_DISABLE;
  DWORD arg1 = D3DTA_TEXTURE;
  DWORD arg2 = D3DTA_CURRENT;
};

struct DrawState {
  bool textured = false;  // a texture is bound to stage 0
  TexelView texture;
  DWORD addressU = D3DTADDRESS_WRAP, addressV = D3DTADDRESS_WRAP;
  StageOp color, alpha;
  uint32_t textureFactor = 0xFFFFFFFFu;
  bool blend = false;
  DWORD srcBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO;
  bool alphaTest = false;
  DWORD alphaFunc = D3DCMP_ALWAYS;
  uint32_t alphaRef = 0;
  bool depthTest = false;  // a depth buffer exists and depth testing is on
  DWORD depthFunc = D3DCMP_LESSEQUAL;
  bool depthWrite = true;
  SetupParams setup;
  bool fastPaths = true;
  bool wideLoops = true;

  static DrawState From(const RenderStates& states, const TexelView* texture,
                        const RenderTarget& target, const D3DDeviceOptions& options);
};

// Whether the operation reads the texture.
bool UsesTexture(const StageOp& o);
// Stage 0's output for one pixel from the diffuse colour and the sampled texel (A8R8G8B8).
uint32_t StageOutput(const DrawState& s, uint32_t diffuse, uint32_t texel);
// The blend equation: source times its factor plus destination times its factor, per channel,
// each product rounded and the sum held to 255. `dest` must read 255 as alpha when the target
// stores none.
uint32_t BlendPixel(uint32_t source, uint32_t dest, DWORD srcBlend, DWORD destBlend);

// A comparison function of the alpha and depth tests: does `a` pass against `b`?
template <class T>
bool Compare(DWORD func, T a, T b) {
  switch (func) {
    case D3DCMP_NEVER:
      return false;
    case D3DCMP_LESS:
      return a < b;
    case D3DCMP_EQUAL:
      return a == b;
    case D3DCMP_LESSEQUAL:
      return a <= b;
    case D3DCMP_GREATER:
      return a > b;
    case D3DCMP_NOTEQUAL:
      return a != b;
    case D3DCMP_GREATEREQUAL:
      return a >= b;
    default:
      return true;
  }
}

}  // namespace d3d8
