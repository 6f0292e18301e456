// Draws triangles into a render target with the current draw state, through the fast routines
// where they apply and the general routine elsewhere.
#pragma once

#include <cstring>

#include "platform/d3d8/FastPath.h"
#include "platform/d3d8/PixelPipeline.h"

namespace d3d8 {

class Rasterizer {
 public:
  // Draws into `target`, in its band of rows only.
  void SetTarget(const RenderTarget& target);
  void SetState(const DrawState& state);

  void DrawTriangle(const RasterVertex& a, const RasterVertex& b, const RasterVertex& c);
  // The fan 0-1-2, 0-2-3.
  void DrawQuad(const RasterVertex v[4]);
  // Assembles `count` vertices, vertex(k) for k in [0, count), into triangles of a list, strip
  // or fan. Pairs that make a quad (a fan of two, or list triangles a-b-c, a-c-d) are drawn as
  // one so that the fast routines can draw them as a rectangle.
  template <class VertexAt>
  void DrawPrimitives(D3DPRIMITIVETYPE type, UINT count, VertexAt vertex);

 private:
  RenderTarget target_;
  DrawState state_;
  FastPath fast_;
  bool useFast_ = false;
};

template <class VertexAt>
void Rasterizer::DrawPrimitives(D3DPRIMITIVETYPE type, UINT count, VertexAt vertex) {
  auto same = [](const RasterVertex& a, const RasterVertex& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
  };
  if (type == D3DPT_TRIANGLEFAN) {
    const RasterVertex centre = vertex(0);
    if (count == 4) {
      const RasterVertex quad[4] = {centre, vertex(1), vertex(2), vertex(3)};
      DrawQuad(quad);
      return;
    }
    for (UINT k = 1; k + 1 < count; ++k) DrawTriangle(centre, vertex(k), vertex(k + 1));
  } else if (type == D3DPT_TRIANGLESTRIP) {
    // Every second triangle is turned round so that all keep the strip's winding.
    for (UINT k = 0; k + 2 < count; ++k) {
      if (k % 2 == 0) {
        DrawTriangle(vertex(k), vertex(k + 1), vertex(k + 2));
      } else {
        DrawTriangle(vertex(k), vertex(k + 2), vertex(k + 1));
      }
    }
  } else {
    for (UINT k = 0; k < count; k += 3) {
      const RasterVertex a = vertex(k), b = vertex(k + 1), c = vertex(k + 2);
      if (k + 6 <= count && same(vertex(k + 3), a) && same(vertex(k + 4), c)) {
        const RasterVertex quad[4] = {a, b, c, vertex(k + 5)};
        DrawQuad(quad);
        k += 3;
        continue;
      }
      DrawTriangle(a, b, c);
    }
  }
}

}  // namespace d3d8
