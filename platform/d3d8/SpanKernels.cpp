// Span loops. The blend loops take eight pixels at a time as 16-bit channels in vector types
// the compiler maps onto the processor's registers (blue and red of each pixel in one vector,
// green and alpha in another), which holds every product and sum of two bytes exactly. Every
// blend loop is built from one template, per blend pair, with and without modulation.
#include "platform/d3d8/SpanKernels.h"

#include <cstring>

#include "platform/d3d8/RasterMath.h"

namespace d3d8::kernels {

namespace {

constexpr uint32_t kPairMask = 0x00FF00FFu;

using U16x16 = uint16_t __attribute__((vector_size(32)));
using U32x8 = uint32_t __attribute__((vector_size(32)));

inline U32x8 Load8(const uint32_t* p) {
  U32x8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store8(uint32_t* p, U32x8 v) {
  std::memcpy(p, &v, sizeof v);
}
inline bool IsZero(U32x8 v) {
  const U32x8 folded = v | __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
  return (folded[0] | folded[1] | folded[2] | folded[3]) == 0;
}

// Eight pixels as two vectors of 16-bit channels: blue and red, then green and alpha.
struct Pairs {
  U16x16 low, high;
};
inline Pairs Split(U32x8 p) {
  return {reinterpret_cast<U16x16>(p & kPairMask), reinterpret_cast<U16x16>((p >> 8) & kPairMask)};
}
inline U32x8 Join(Pairs p) {
  return reinterpret_cast<U32x8>(p.low) | (reinterpret_cast<U32x8>(p.high) << 8);
}
inline Pairs SplitFactor(uint32_t factor) {
  return Split(factor - U32x8{});
}

// x/255 rounded for products of two bytes, as Mul255.
inline U16x16 Div255(U16x16 x) {
  const U16x16 t = x + 128;
  return (t + (t >> 8)) >> 8;
}
inline Pairs Modulate(Pairs p, Pairs f) {
  return {Div255(p.low * f.low), Div255(p.high * f.high)};
}
// The alpha of each pixel in all four of its channels.
inline U16x16 AlphaOf(Pairs p) {
  const U32x8 a = reinterpret_cast<U32x8>(p.high) >> 16;
  return reinterpret_cast<U16x16>(a | (a << 16));
}
// Sums of at most 510 held to 255.
inline U16x16 Saturate(U16x16 x) {
  return (x | ((x >> 8) * 255)) & 255;
}

// Two channels (each in the low byte of a 16-bit half) times `factor`, each rounded as Mul255.
inline uint32_t MulPairs(uint32_t pairs, uint32_t factor) {
  const uint32_t t = pairs * factor + 0x00800080u;
  return ((t + ((t >> 8) & kPairMask)) >> 8) & kPairMask;
}
// Two sums of at most 510, each held to 255.
inline uint32_t SaturatePairs(uint32_t sums) {
  return (sums | (((sums >> 8) & 0x00010001u) * 0xFF)) & kPairMask;
}
inline uint32_t Low(uint32_t p) {
  return p & kPairMask;
}
inline uint32_t High(uint32_t p) {
  return (p >> 8) & kPairMask;
}

// One pixel, two channels per 16-bit half of a word: the same integers as BlendVector.
template <BlendOp kOp>
inline uint32_t BlendPixel(uint32_t s, uint32_t d) {
  if constexpr (kOp == BlendOp::kCopy) {
    return s;
  } else if constexpr (kOp == BlendOp::kAlpha) {
    const uint32_t a = s >> 24, ia = 255 - a;
    const uint32_t low = MulPairs(Low(s), a) + MulPairs(Low(d), ia);
    const uint32_t high = MulPairs(High(s), a) + MulPairs(High(d), ia);
    return low | (high << 8);
  } else if constexpr (kOp == BlendOp::kAddAlpha) {
    const uint32_t a = s >> 24;
    return SaturatePairs(MulPairs(Low(s), a) + Low(d)) |
           SaturatePairs(MulPairs(High(s), a) + High(d)) << 8;
  } else {
    return SaturatePairs(Low(s) + Low(d)) | SaturatePairs(High(s) + High(d)) << 8;
  }
}

template <BlendOp kOp>
inline Pairs BlendVector(Pairs s, Pairs d) {
  if constexpr (kOp == BlendOp::kCopy) {
    return s;
  } else if constexpr (kOp == BlendOp::kAlpha) {
    const U16x16 a = AlphaOf(s), ia = 255 - a;
    return {Div255(s.low * a) + Div255(d.low * ia), Div255(s.high * a) + Div255(d.high * ia)};
  } else if constexpr (kOp == BlendOp::kAddAlpha) {
    const U16x16 a = AlphaOf(s);
    return {Saturate(Div255(s.low * a) + d.low), Saturate(Div255(s.high * a) + d.high)};
  } else {
    return {Saturate(s.low + d.low), Saturate(s.high + d.high)};
  }
}

template <BlendOp kOp, bool kModulate>
[[gnu::always_inline]] inline void BlendLoop(uint32_t* __restrict dest,
                                             const uint32_t* __restrict source, int n,
                                             uint32_t sourceOr, uint32_t factor, uint32_t destOr) {
  const Pairs factors = SplitFactor(factor);
  auto blend8 = [&](uint32_t* d8, const uint32_t* s8) {
    const U32x8 texels = Load8(s8) | sourceOr;
    // Blends that scale the source by its alpha leave the destination as it is where the
    // source is wholly transparent, which keyed and soft-edged pictures often are.
    if constexpr (kOp == BlendOp::kAlpha || kOp == BlendOp::kAddAlpha) {
      if (IsZero(texels >> 24)) return;
    }
    Pairs s = Split(texels);
    if constexpr (kModulate) s = Modulate(s, factors);
    const Pairs d = Split(Load8(d8) | destOr);
    Store8(d8, Join(BlendVector<kOp>(s, d)) | destOr);
  };
  int k = 0;
  for (; k + 8 <= n; k += 8) blend8(dest + k, source + k);
  // A few last pixels go one by one; more go through the vector code by way of a padded copy.
  const int left = n - k;
  if (left < 4) {
    for (; k < n; ++k) {
      uint32_t s = source[k] | sourceOr;
      if constexpr (kModulate) s = ModulatePixel(s, factor);
      dest[k] = BlendPixel<kOp>(s, dest[k] | destOr) | destOr;
    }
  } else {
    uint32_t s8[8] = {}, d8[8] = {};
    std::memcpy(s8, source + k, sizeof(uint32_t) * static_cast<size_t>(left));
    std::memcpy(d8, dest + k, sizeof(uint32_t) * static_cast<size_t>(left));
    blend8(d8, s8);
    std::memcpy(dest + k, d8, sizeof(uint32_t) * static_cast<size_t>(left));
  }
}

template <BlendOp kOp, bool kModulate>
[[gnu::always_inline]] inline void RowsLoop(uint32_t* dest, ptrdiff_t destPitch,
                                            const uint32_t* const* sourceRows, int rows,
                                            const Segment* segments, int segmentCount,
                                            uint32_t sourceOr, uint32_t factor, uint32_t destOr) {
  for (int r = 0; r < rows; ++r) {
    uint32_t* row = dest + r * destPitch;
    for (int k = 0; k < segmentCount; ++k) {
      const Segment& s = segments[k];
      BlendLoop<kOp, kModulate>(row + s.destOffset, sourceRows[r] + s.sourceOffset, s.length,
                                sourceOr, factor, destOr);
    }
  }
}

using Loop = void (*)(uint32_t* __restrict, const uint32_t* __restrict, int, uint32_t, uint32_t,
                      uint32_t);
using RowLoop = void (*)(uint32_t*, ptrdiff_t, const uint32_t* const*, int, const Segment*, int,
                         uint32_t, uint32_t, uint32_t);

// One span loop and one block loop per blend pair, with and without modulation.
#define KELVO_BLEND_LOOPS(name, op, modulate)                                                   \
  KELVO_CLONES void name(uint32_t* __restrict dest, const uint32_t* __restrict source, int n,   \
                         uint32_t sourceOr, uint32_t factor, uint32_t destOr) {                 \
    BlendLoop<op, modulate>(dest, source, n, sourceOr, factor, destOr);                         \
  }                                                                                             \
  KELVO_CLONES void name##Rows(uint32_t* dest, ptrdiff_t destPitch,                             \
                               const uint32_t* const* sourceRows, int rows,                     \
                               const Segment* segments, int segmentCount, uint32_t sourceOr,    \
                               uint32_t factor, uint32_t destOr) {                              \
    RowsLoop<op, modulate>(dest, destPitch, sourceRows, rows, segments, segmentCount, sourceOr, \
                           factor, destOr);                                                     \
  }
KELVO_BLEND_LOOPS(Copy, BlendOp::kCopy, false)
KELVO_BLEND_LOOPS(ModulateCopy, BlendOp::kCopy, true)
KELVO_BLEND_LOOPS(Alpha, BlendOp::kAlpha, false)
KELVO_BLEND_LOOPS(ModulateAlpha, BlendOp::kAlpha, true)
KELVO_BLEND_LOOPS(AddAlpha, BlendOp::kAddAlpha, false)
KELVO_BLEND_LOOPS(ModulateAddAlpha, BlendOp::kAddAlpha, true)
KELVO_BLEND_LOOPS(Add, BlendOp::kAdd, false)
KELVO_BLEND_LOOPS(ModulateAdd, BlendOp::kAdd, true)
#undef KELVO_BLEND_LOOPS

// Indexed by BlendOp, then by modulation.
constexpr Loop kLoops[4][2] = {
    {Copy, ModulateCopy}, {Alpha, ModulateAlpha}, {AddAlpha, ModulateAddAlpha}, {Add, ModulateAdd}};
constexpr RowLoop kRowLoops[4][2] = {{CopyRows, ModulateCopyRows},
                                     {AlphaRows, ModulateAlphaRows},
                                     {AddAlphaRows, ModulateAddAlphaRows},
                                     {AddRows, ModulateAddRows}};

}  // namespace

KELVO_CLONES
void Gather(uint32_t* __restrict out, const uint32_t* __restrict texels,
            const int32_t* __restrict index, int n, uint32_t alphaOr) {
  for (int k = 0; k < n; ++k) out[k] = texels[index[k]] | alphaOr;
}

KELVO_CLONES
void ModulateEach(uint32_t* __restrict span, const uint32_t* __restrict factors, int n) {
  for (int k = 0; k < n; ++k) span[k] = ModulatePixel(span[k], factors[k]);
}

KELVO_CLONES
void Replace(uint32_t* __restrict span, const uint32_t* __restrict values, int n, uint32_t mask) {
  for (int k = 0; k < n; ++k) span[k] = (span[k] & ~mask) | (values[k] & mask);
}

KELVO_CLONES
void Fill(uint32_t* span, int n, uint32_t value) {
  for (int k = 0; k < n; ++k) span[k] = value;
}

void Blend(BlendOp op, uint32_t* __restrict dest, const uint32_t* __restrict source, int n,
           uint32_t sourceOr, uint32_t factor, uint32_t destOr) {
  kLoops[static_cast<int>(op)][factor != 0xFFFFFFFFu](dest, source, n, sourceOr, factor, destOr);
}

void BlendRows(BlendOp op, uint32_t* dest, ptrdiff_t destPitch, const uint32_t* const* sourceRows,
               int rows, const Segment* segments, int segmentCount, uint32_t sourceOr,
               uint32_t factor, uint32_t destOr) {
  kRowLoops[static_cast<int>(op)][factor != 0xFFFFFFFFu](
      dest, destPitch, sourceRows, rows, segments, segmentCount, sourceOr, factor, destOr);
}

}  // namespace d3d8::kernels
