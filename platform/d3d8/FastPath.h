// The fast drawing routines: whole spans through vectorised loops, and axis-aligned quads
// with one colour drawn as a rectangle. They cover the common states (stage 0 passing or
// modulating texture and diffuse, no alpha or depth test) and give exactly the general
// routine's pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/PixelPipeline.h"
#include "platform/d3d8/SpanKernels.h"
#include "platform/d3d8/TintCache.h"

namespace d3d8 {

class FastPath {
 public:
  // Sizes the scratch spans for targets of up to `width` by `height` pixels.
  void Reserve(int width, int height);
  // Takes the state; false when it needs the general routine.
  bool Configure(const DrawState& state);

  void DrawTriangle(const RenderTarget& target, const Triangle& t);
  // Draws the fan 0-1-2, 0-2-3 when it is an axis-aligned rectangle with one colour whose
  // texture coordinates follow its axes; false (nothing drawn) for any other quad.
  bool DrawRect(const RenderTarget& target, const RasterVertex v[4]);

 private:
  // A span's source pixels, and what the blend loop does to them first.
  struct Source {
    const uint32_t* pixels;
    uint32_t sourceOr;
    uint32_t factor;  // modulates every pixel; opaque white for none
  };

  bool SourceOpaque(const Triangle& t) const;
  // What modulates every source pixel of the triangle on its way to the blend.
  uint32_t Factor(const Triangle& t) const;
  void ChooseLoop(const Triangle& t);
  kernels::BlendParams Params(const Source& source, uint32_t destOr) const;
  Source Shade(const Triangle& t, int left, int n, float fy);
  void TexelIndices(const Triangle& t, int left, int n, float fy);
  void RectColumns(const Triangle& t, int left, int n, float fy);
  void RectRows(const Triangle& t, float fx, int top, int rows, const uint32_t* texels);
  bool Premultiplies(const Triangle& t, const RenderTarget& target) const;
  // The texels to sample for a constant-coloured draw of about `pixels` pixels: a tinted (and
  // perhaps premultiplied) copy when one is kept, with `tinted_` (and `premultiplied_`) set,
  // else the texture's own.
  const uint32_t* ChooseTexels(const Triangle& t, const RenderTarget& target, int64_t pixels);

  DrawState state_;
  bool sampleTexture_ = false;  // some channel reads the texture
  uint32_t modulateMask_ = 0;   // channels that are texture times diffuse
  uint32_t diffuseMask_ = 0;    // channels that are the diffuse colour alone
  bool wrapPow2_ = false;       // both axes wrap over power-of-two sizes
  const kernels::BlendLoop* loop_ = nullptr;
  bool tinted_ = false;         // the texels sampled already carry the colour
  bool premultiplied_ = false;  // and their colour times their alpha
  TintCache tints_;
  std::vector<uint32_t> source_, diffuse_;
  std::vector<int32_t> index_;
  std::vector<kernels::Segment> segments_;   // a rectangle's columns, run by run of texels
  std::vector<int32_t> rowIndex_;            // a rectangle's texel row for each pixel row
  std::vector<const uint32_t*> rowSources_;  // and where that row is
};

}  // namespace d3d8
