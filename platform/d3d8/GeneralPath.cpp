// The general drawing routine.
#include "platform/d3d8/GeneralPath.h"

#include <cstddef>

namespace d3d8 {

namespace {

// Runs one triangle through the whole pixel pipeline: a SpanWalker gives the columns of each row,
// the attribute planes are evaluated at each pixel's offset from the first vertex, and the stage
// output then meets the alpha test, the depth test and the blend, in that order.
uint32_t TexelAt(const DrawState& s, const Triangle& t, const RowTerms& r, float fx) {
  const TexelView& tex = s.texture;
  const int32_t tu = AddressTexel(FloorToInt(Evaluate(t.u, fx, r.u)), tex.width, s.addressU);
  const int32_t tv = AddressTexel(FloorToInt(Evaluate(t.v, fx, r.v)), tex.height, s.addressV);
  return tex.texels[tv * tex.pitch + tu] | tex.alphaOr;
}

}  // namespace

void DrawTriangleGeneral(const DrawState& s, const RenderTarget& target, const Triangle& t) {
  SpanWalker walker(t, target.width);
  for (int j = t.firstRow; j <= t.lastRow; ++j) {
    int left, right;
    // Span takes no row number, so it must be called exactly once per row, in step with j.
    walker.Span(&left, &right);
    const RowTerms terms = MakeRowTerms(t, static_cast<float>(j) - t.y0);
    uint32_t* row = target.pixels + static_cast<ptrdiff_t>(j) * target.pitch;
    float* depthRow =
        target.depth ? target.depth + static_cast<ptrdiff_t>(j) * target.width : nullptr;
    for (int i = left; i < right; ++i) {
      const float fx = static_cast<float>(i) - t.x0;
      const uint32_t texel = s.textured ? TexelAt(s, t, terms, fx) : 0;
      const uint32_t source = StageOutput(s, DiffuseAt(t, terms, fx), texel);
      if (s.alphaTest && !Compare(s.alphaFunc, source >> 24, s.alphaRef)) continue;
      if (s.depthTest) {
        const float z = Evaluate(t.z, fx, terms.z);
        if (!Compare(s.depthFunc, z, depthRow[i])) continue;
        // Reached only past both tests, so a pixel the alpha test rejects leaves no depth behind.
        // With the depth test off, no depth is written either.
        if (s.depthWrite) depthRow[i] = z;
      }
      const uint32_t dest = row[i] | target.alphaOr;
      const uint32_t out = s.blend ? BlendPixel(source, dest, s.srcBlend, s.destBlend) : source;
      row[i] = out | target.alphaOr;
    }
  }
}

}  // namespace d3d8
