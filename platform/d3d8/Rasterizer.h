// Draws triangles into a render target with the current draw state, through the fast routines
// where they apply and the general routine elsewhere.
#pragma once

#include "platform/d3d8/FastPath.h"
#include "platform/d3d8/PixelPipeline.h"

namespace d3d8 {

class Rasterizer {
 public:
  void SetTarget(const RenderTarget& target);
  void SetState(const DrawState& state);

  void DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
  // The fan 0-1-2, 0-2-3.
  void DrawQuad(const RasterVertex v[4]);

 private:
  RenderTarget target_;
  DrawState state_;
  FastPath fast_;
  bool useFast_ = false;
};

}  // namespace d3d8
