// Vectorisable loops over one span of pixels, used by the fast paths. Each gives exactly the
// pixels the general routine gives for the case it covers. Built for several processor
// generations; the best one is picked at run time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3d8/D3D8Types.h"

// Builds a hot loop for several processor generations and picks one at run time. The blend loops
// are built for AVX-512 too; the others are not, as what GCC makes of them there (gathers above
// all) ran slower than their AVX2 build.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__)
#define KELVO_CLONES __attribute__((target_clones("avx2", "default")))
#define KELVO_BLEND_CLONES __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#define KELVO_HAS_CLONES 1
#else
#define KELVO_CLONES
#define KELVO_BLEND_CLONES
#define KELVO_HAS_CLONES 0
#endif

namespace d3d8::kernels {

// out[k] = texels[index[k]] | alphaOr.
void Gather(uint32_t* __restrict out, const uint32_t* __restrict texels,
            const int32_t* __restrict index, int n, uint32_t alphaOr);
// Every channel of span[k] times the same channel of factors[k], over 255.
void ModulateEach(uint32_t* __restrict span, const uint32_t* __restrict factors, int n);
// The channels in `mask` taken from values[k], the others kept.
void Replace(uint32_t* __restrict span, const uint32_t* __restrict values, int n, uint32_t mask);
void Fill(uint32_t* span, int n, uint32_t value);
// Fill for long runs (clearing whole buffers): at the speed of memset.
void FillRun(uint32_t* run, size_t n, uint32_t value);

// What a blend loop does around the blend: each source pixel is ORed with `sourceOr`, then
// modulated channel by channel by `factor` (opaque white leaves it as it is); each destination
// pixel and each result is ORed with `destOr` (set for targets that keep no alpha, whose alpha
// then reads as 255). Only the general loop reads the blend pair; the others are made for theirs.
struct BlendParams {
  uint32_t sourceOr = 0;
  uint32_t factor = 0xFFFFFFFFu;
  uint32_t destOr = 0;
  DWORD srcBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO;
};

// A stretch of each row of a block: `length` pixels from `destOffset` in the destination row,
// read from `sourceOffset` in the source row.
struct Segment {
  int destOffset, sourceOffset, length;
};

// Blends n source pixels onto `dest`.
using SpanLoop = void (*)(uint32_t* __restrict dest, const uint32_t* __restrict source, int n,
                          const BlendParams& params);
// A span loop over a block of rows: row r of `dest` (rows `destPitch` pixels apart) takes the
// segments of sourceRows[r].
using RowsLoop = void (*)(uint32_t* dest, ptrdiff_t destPitch, const uint32_t* const* sourceRows,
                          int rows, const Segment* segments, int segmentCount,
                          const BlendParams& params);
struct BlendLoop {
  SpanLoop span;
  RowsLoop rows;
};

// What the choice of a blend loop depends on.
struct BlendCase {
  DWORD srcBlend, destBlend;  // ONE, ZERO when blending is off
  bool opaqueSource;          // every source pixel has alpha 255
  bool tinted;                // the factor is not opaque white
  // The source's colour is already multiplied by its alpha, for one of the alpha blends onto a
  // target without alpha.
  bool premultiplied = false;
  // Sixteen pixels at a time where the processor can (the same pixels as eight at a time).
  bool wide = true;
};
// The quickest loop that gives the general blend's pixels in this case.
const BlendLoop& ChooseBlendLoop(const BlendCase& c);

}  // namespace d3d8::kernels
