// Vectorisable loops over one span of pixels, used by the fast paths. Each gives exactly the
// pixels the general routine gives for the case it covers. Built for several processor
// generations; the best one is picked at run time.
#pragma once

#include <cstddef>
#include <cstdint>

// Builds a hot loop for several processor generations and picks one at run time.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__)
#define KELVO_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KELVO_CLONES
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

// The blend factor pairs with a loop of their own.
enum class BlendOp {
  kCopy,      // no blending, or ONE/ZERO, or an opaque source with SRCALPHA/INVSRCALPHA
  kAlpha,     // SRCALPHA, INVSRCALPHA
  kAddAlpha,  // SRCALPHA, ONE
  kAdd,       // ONE, ONE, or an opaque source with SRCALPHA/ONE
};

// Blends n source pixels onto `dest`, each source pixel first ORed with `sourceOr` and, when
// `factor` is not opaque white, modulated by it channel by channel; every result is ORed with
// `destOr` (set for targets that keep no alpha, whose alpha then reads as 255).
void Blend(BlendOp op, uint32_t* __restrict dest, const uint32_t* __restrict source, int n,
           uint32_t sourceOr, uint32_t factor, uint32_t destOr);

// A stretch of each row of a block: `length` pixels from `destOffset` in the destination row,
// read from `sourceOffset` in the source row.
struct Segment {
  int destOffset, sourceOffset, length;
};

// Blend() over a block of rows: row r of `dest` (rows `destPitch` pixels apart) takes the
// segments of sourceRows[r].
void BlendRows(BlendOp op, uint32_t* dest, ptrdiff_t destPitch, const uint32_t* const* sourceRows,
               int rows, const Segment* segments, int segmentCount, uint32_t sourceOr,
               uint32_t factor, uint32_t destOr);

}  // namespace d3d8::kernels
