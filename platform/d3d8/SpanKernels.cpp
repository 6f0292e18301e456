// Span loops. The blend loops take eight pixels at a time as 16-bit channels in vector types
// the compiler maps onto the processor's registers (blue and red of each pixel in one vector,
// green and alpha in another), which holds every product and sum of two bytes exactly. Every
// blend loop is one template over a blend kernel, plain or tinted, and one table chooses it:
// adding a loop is a kernel and its rows.
#include "platform/d3d8/SpanKernels.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/d3d8/PixelPipeline.h"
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

// Whether the alphas of eight pixels are all 0, or all 255. Tested on the pixels in memory with
// scalar words: a vector register's lanes cost more to bring out than the four loads.
struct GroupAlpha {
  bool transparent, opaque;
};
inline GroupAlpha AlphaOfGroup(const uint32_t* p, uint32_t sourceOr) {
  constexpr uint64_t kAlphas = 0xFF000000FF000000u;
  // Four loads of their own: one copy of the whole group to the stack would go through a vector
  // register and back.
  uint64_t q[4];
  for (int k = 0; k < 4; ++k) std::memcpy(&q[k], p + 2 * k, sizeof q[k]);
  const uint64_t either = (q[0] | q[1]) | (q[2] | q[3]), both = (q[0] & q[1]) & (q[2] & q[3]);
  const uint64_t forced = uint64_t{sourceOr} * 0x100000001u;
  return {((either | forced) & kAlphas) == 0, ((both | forced) & kAlphas) == kAlphas};
}

// Eight pixels as two vectors of 16-bit channels: blue and red, then green and alpha.
struct Pairs {
  U16x16 low, high;
};
inline Pairs Split(U32x8 p) {
  return {reinterpret_cast<U16x16>(p & kPairMask), reinterpret_cast<U16x16>(p) >> 8};
}
inline U32x8 Join(Pairs p) {
  return reinterpret_cast<U32x8>(p.low) | (reinterpret_cast<U32x8>(p.high) << 8);
}
inline Pairs SplitFactor(uint32_t factor) {
  return Split(factor - U32x8{});
}

// x/255 rounded for products of two bytes, as Mul255: with t = x + 128 (below 2^16), the same
// as (t + (t >> 8)) >> 8. Written as a loop over plain arrays, which compilers make one
// multiply-high per register (indexing the vector's lanes instead made GCC widen to 32 bits).
inline U16x16 Div255(U16x16 x) {
  const U16x16 t = x + 128;
  uint16_t in[16], out[16];
  std::memcpy(in, &t, sizeof in);
  for (int k = 0; k < 16; ++k) out[k] = static_cast<uint16_t>((uint32_t{in[k]} * 257u) >> 16);
  U16x16 q;
  std::memcpy(&q, out, sizeof q);
  return q;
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

// ---- Blend kernels ---------------------------------------------------------------------------
// One per blend loop: the blend of one pixel, two channels per 16-bit half of a word, and the
// same integers for eight pixels at a time.

// kScalesByAlpha: a wholly transparent source leaves the destination as it is.
// kOpaqueCopies: a wholly opaque source replaces the destination.
struct CopyKernel {
  static constexpr bool kScalesByAlpha = false;
  static constexpr bool kOpaqueCopies = false;
  static uint32_t Pixel(uint32_t s, uint32_t) { return s; }
  static Pairs Eight(Pairs s, Pairs) { return s; }
};

// SRCALPHA, INVSRCALPHA.
struct AlphaKernel {
  static constexpr bool kScalesByAlpha = true;
  static constexpr bool kOpaqueCopies = true;
  static uint32_t Pixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24, ia = 255 - a;
    const uint32_t low = MulPairs(Low(s), a) + MulPairs(Low(d), ia);
    const uint32_t high = MulPairs(High(s), a) + MulPairs(High(d), ia);
    return low | (high << 8);
  }
  static Pairs Eight(Pairs s, Pairs d) {
    const U16x16 a = AlphaOf(s), ia = 255 - a;
    return {Div255(s.low * a) + Div255(d.low * ia), Div255(s.high * a) + Div255(d.high * ia)};
  }
};

// SRCALPHA, ONE.
struct AddAlphaKernel {
  static constexpr bool kScalesByAlpha = true;
  static constexpr bool kOpaqueCopies = false;
  static uint32_t Pixel(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    return SaturatePairs(MulPairs(Low(s), a) + Low(d)) |
           SaturatePairs(MulPairs(High(s), a) + High(d)) << 8;
  }
  static Pairs Eight(Pairs s, Pairs d) {
    const U16x16 a = AlphaOf(s);
    return {Saturate(Div255(s.low * a) + d.low), Saturate(Div255(s.high * a) + d.high)};
  }
};

// ONE, ONE.
struct AddKernel {
  static constexpr bool kScalesByAlpha = false;
  static constexpr bool kOpaqueCopies = false;
  static uint32_t Pixel(uint32_t s, uint32_t d) {
    return SaturatePairs(Low(s) + Low(d)) | SaturatePairs(High(s) + High(d)) << 8;
  }
  static Pairs Eight(Pairs s, Pairs d) {
    return {Saturate(s.low + d.low), Saturate(s.high + d.high)};
  }
};

// SRCALPHA, INVSRCALPHA onto a target without alpha, from a source whose colour is already
// multiplied by its alpha (the alpha kept as it was): half the products of AlphaKernel. The
// result's alpha is meaningless and the target's own alpha covers it.
struct OverKernel {
  static constexpr bool kScalesByAlpha = true;
  static constexpr bool kOpaqueCopies = true;
  static uint32_t Pixel(uint32_t s, uint32_t d) {
    const uint32_t ia = 255 - (s >> 24);
    return (Low(s) + MulPairs(Low(d), ia)) | (High(s) + MulPairs(High(d), ia)) << 8;
  }
  static Pairs Eight(Pairs s, Pairs d) {
    const U16x16 ia = 255 - AlphaOf(s);
    return {s.low + Div255(d.low * ia), s.high + Div255(d.high * ia)};
  }
};

// SRCALPHA, ONE from a source already multiplied by its alpha: the sum, where the source is
// not wholly transparent.
struct AddPremultipliedKernel : AddKernel {
  static constexpr bool kScalesByAlpha = true;
};

// ---- Blend loops -----------------------------------------------------------------------------

// What a blend loop does to each span, its constants set up once for all the spans it is given.
template <class Kernel, bool kTinted>
class Blender {
 public:
  explicit Blender(const BlendParams& p)
      : sourceOr_(p.sourceOr),
        factor_(p.factor),
        destOr_(p.destOr),
        opaqueFactor_(p.factor >> 24 == 0xFF),
        factors_(SplitFactor(p.factor)) {}

  // Blends n source pixels onto `dest`.
  [[gnu::always_inline]] void Span(uint32_t* __restrict dest, const uint32_t* __restrict source,
                                   int n) const {
    const int groups = n & ~7;
    for (int k = 0; k < groups; k += 8) Group(dest + k, source + k);
    if (groups < n) Tail(dest + groups, source + groups, n - groups);
  }

 private:
  [[gnu::always_inline]] void Group(uint32_t* d8, const uint32_t* s8) const {
    [[maybe_unused]] const GroupAlpha alpha = AlphaOfGroup(s8, sourceOr_);
    // Blends that scale the source by its alpha leave the destination as it is where the
    // source is wholly transparent, which keyed and soft-edged pictures often are.
    if constexpr (Kernel::kScalesByAlpha) {
      if (alpha.transparent) return;
    }
    const U32x8 texels = Load8(s8) | sourceOr_;
    // Where the source is wholly opaque, so is the blend's result: the (tinted) source itself.
    // The inside of a figure is mostly such groups.
    if constexpr (Kernel::kOpaqueCopies) {
      if (opaqueFactor_ && alpha.opaque) {
        Store8(d8, (kTinted ? Join(Modulate(Split(texels), factors_)) : texels) | destOr_);
        return;
      }
    }
    Pairs s = Split(texels);
    if constexpr (kTinted) s = Modulate(s, factors_);
    const Pairs d = Split(Load8(d8) | destOr_);
    Store8(d8, Join(Kernel::Eight(s, d)) | destOr_);
  }

  // The last n (1 to 7) pixels: a few one by one, more through the vector code by way of a
  // padded copy.
  [[gnu::always_inline]] void Tail(uint32_t* __restrict dest, const uint32_t* __restrict source,
                                   int n) const {
    if (n < 4) {
      for (int k = 0; k < n; ++k) {
        uint32_t s = source[k] | sourceOr_;
        // Often the column that a quad's extra half pixel wraps to: the picture's transparent
        // edge.
        if constexpr (Kernel::kScalesByAlpha) {
          if (s >> 24 == 0) continue;
        }
        if constexpr (kTinted) s = ModulatePixel(s, factor_);
        dest[k] = Kernel::Pixel(s, dest[k] | destOr_) | destOr_;
      }
      return;
    }
    uint32_t s8[8] = {}, d8[8] = {};
    std::memcpy(s8, source, sizeof(uint32_t) * static_cast<size_t>(n));
    std::memcpy(d8, dest, sizeof(uint32_t) * static_cast<size_t>(n));
    Group(d8, s8);
    std::memcpy(dest, d8, sizeof(uint32_t) * static_cast<size_t>(n));
  }

  uint32_t sourceOr_, factor_, destOr_;
  bool opaqueFactor_;
  Pairs factors_;
};

// Any blend pair, pixel by pixel through the blend equation.
struct GeneralKernel {};
template <>
class Blender<GeneralKernel, true> {
 public:
  explicit Blender(const BlendParams& p) : p_(p) {}
  void Span(uint32_t* __restrict dest, const uint32_t* __restrict source, int n) const {
    for (int k = 0; k < n; ++k) {
      const uint32_t s = ModulatePixel(source[k] | p_.sourceOr, p_.factor);
      dest[k] = BlendPixel(s, dest[k] | p_.destOr, p_.srcBlend, p_.destBlend) | p_.destOr;
    }
  }

 private:
  BlendParams p_;
};

template <class Kernel, bool kTinted>
KELVO_CLONES void SpanOf(uint32_t* __restrict dest, const uint32_t* __restrict source, int n,
                         const BlendParams& params) {
  Blender<Kernel, kTinted>(params).Span(dest, source, n);
}

template <class Kernel, bool kTinted>
KELVO_CLONES void RowsOf(uint32_t* dest, ptrdiff_t destPitch, const uint32_t* const* sourceRows,
                         int rows, const Segment* segments, int segmentCount,
                         const BlendParams& params) {
  // A copy of the parameters, set up once: the compiler knows no store to `dest` changes it.
  const Blender<Kernel, kTinted> blender(params);
  // Segment by segment, each down all the rows: what a segment sets up is set up once, which
  // matters for the one-pixel segment most quads end in (their extra half pixel wraps around).
  for (int k = 0; k < segmentCount; ++k) {
    const Segment s = segments[k];
    for (int r = 0; r < rows; ++r) {
      blender.Span(dest + r * destPitch + s.destOffset, sourceRows[r] + s.sourceOffset, s.length);
    }
  }
}

template <class Kernel, bool kTinted>
constexpr BlendLoop kLoop{SpanOf<Kernel, kTinted>, RowsOf<Kernel, kTinted>};

// ---- Choosing a loop -------------------------------------------------------------------------

enum class Source { kOpaque, kAny };
enum class Colour { kPlain, kTinted, kPremultiplied, kAny };

struct Pair {
  DWORD src, dest;
};
constexpr Pair kAnyPair{0, 0};
constexpr Pair kOneZero{D3DBLEND_ONE, D3DBLEND_ZERO}, kOneOne{D3DBLEND_ONE, D3DBLEND_ONE};
constexpr Pair kAlphaInvAlpha{D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA};
constexpr Pair kAlphaOne{D3DBLEND_SRCALPHA, D3DBLEND_ONE};

struct LoopRow {
  Pair pair;
  Source source;
  Colour colour;
  BlendLoop loop;
};

// The first row that fits the case gives its loop. A source already multiplied by its alpha
// needs half the products; an opaque source turns the alpha blends into a copy and an add.
// clang-format off
constexpr LoopRow kLoopRows[] = {
    // blend pair      source           colour                  loop
    {kOneZero,         Source::kAny,    Colour::kPlain,         kLoop<CopyKernel, false>},
    {kOneZero,         Source::kAny,    Colour::kTinted,        kLoop<CopyKernel, true>},
    {kOneOne,          Source::kAny,    Colour::kPlain,         kLoop<AddKernel, false>},
    {kOneOne,          Source::kAny,    Colour::kTinted,        kLoop<AddKernel, true>},
    {kAlphaInvAlpha,   Source::kAny,    Colour::kPremultiplied, kLoop<OverKernel, false>},
    {kAlphaOne,        Source::kAny,    Colour::kPremultiplied, kLoop<AddPremultipliedKernel, false>},
    {kAlphaInvAlpha,   Source::kOpaque, Colour::kPlain,         kLoop<CopyKernel, false>},
    {kAlphaInvAlpha,   Source::kOpaque, Colour::kTinted,        kLoop<CopyKernel, true>},
    {kAlphaInvAlpha,   Source::kAny,    Colour::kPlain,         kLoop<AlphaKernel, false>},
    {kAlphaInvAlpha,   Source::kAny,    Colour::kTinted,        kLoop<AlphaKernel, true>},
    {kAlphaOne,        Source::kOpaque, Colour::kPlain,         kLoop<AddKernel, false>},
    {kAlphaOne,        Source::kOpaque, Colour::kTinted,        kLoop<AddKernel, true>},
    {kAlphaOne,        Source::kAny,    Colour::kPlain,         kLoop<AddAlphaKernel, false>},
    {kAlphaOne,        Source::kAny,    Colour::kTinted,        kLoop<AddAlphaKernel, true>},
    {kAnyPair,         Source::kAny,    Colour::kAny,           kLoop<GeneralKernel, true>},
};
// clang-format on

bool Fits(const LoopRow& row, const BlendCase& c) {
  const bool pair = (row.pair.src == kAnyPair.src && row.pair.dest == kAnyPair.dest) ||
                    (row.pair.src == c.srcBlend && row.pair.dest == c.destBlend);
  const bool source = row.source == Source::kAny || c.opaqueSource;
  const Colour kind = c.premultiplied ? Colour::kPremultiplied
                      : c.tinted      ? Colour::kTinted
                                      : Colour::kPlain;
  const bool colour = row.colour == Colour::kAny || row.colour == kind;
  return pair && source && colour;
}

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

void FillRun(uint32_t* run, size_t n, uint32_t value) {
  if (value == (value & 0xFFu) * 0x01010101u) {
    std::memset(run, static_cast<int>(value & 0xFFu), n * sizeof value);
    return;
  }
#if defined(__x86_64__) && defined(__GNUC__)
  // The string store writes whole cache lines without reading them first, as memset does; a
  // loop of vector stores fetches every line it is about to overwrite and takes twice as long.
  asm volatile("rep stosl" : "+D"(run), "+c"(n) : "a"(value) : "memory");
#else
  std::fill_n(run, n, value);
#endif
}

const BlendLoop& ChooseBlendLoop(const BlendCase& c) {
  return std::find_if(std::begin(kLoopRows), std::end(kLoopRows),
                      [&](const LoopRow& row) { return Fits(row, c); })
      ->loop;
}

}  // namespace d3d8::kernels
