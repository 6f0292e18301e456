// Span loops. The blend loops take eight pixels at a time as 16-bit channels in vector types
// the compiler maps onto the processor's registers (blue and red of each pixel in one vector,
// green and alpha in another), which holds every product and sum of two bytes exactly. Every
// blend loop is one template over a blend kernel, plain or tinted, and one table chooses it:
// adding a loop is a kernel and its rows.
#include "platform/d3d8/SpanKernels.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "platform/d3d8/PixelPipeline.h"
#include "platform/d3d8/RasterMath.h"

namespace d3d8::kernels {

namespace {

constexpr uint32_t kPairMask = 0x00FF00FFu;

// A vector of `bytes` bytes of 32-bit pixels: the group loops take eight pixels at a time
// (AVX2's width) or, where the processor has AVX-512, sixteen.
template <int bytes>
struct PixelVector {
  typedef uint32_t Type __attribute__((vector_size(bytes)));
};
using U32x8 = PixelVector<32>::Type;
using U32x16 = PixelVector<64>::Type;

template <class P>
[[gnu::always_inline]] inline P Load(const uint32_t* p) {
  P v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <class P>
[[gnu::always_inline]] inline void Store(uint32_t* p, P v) {
  std::memcpy(p, &v, sizeof v);
}

// Whether the alphas of a group of pixels are all 0, or all 255. Tested on the pixels in memory
// with scalar words: a vector register's lanes cost more to bring out than the loads.
struct GroupAlpha {
  bool transparent, opaque;
};
template <int kPixels>
[[gnu::always_inline]] inline GroupAlpha AlphaOfGroup(const uint32_t* p, uint32_t sourceOr) {
  constexpr uint64_t kAlphas = 0xFF000000FF000000u;
  const uint64_t forced = uint64_t{sourceOr} * 0x100000001u;
  // Loads of their own: one copy of the whole group to the stack would go through a vector
  // register and back.
  uint64_t either = forced, both = ~uint64_t{0};
  for (int k = 0; k < kPixels; k += 2) {
    uint64_t q;
    std::memcpy(&q, p + k, sizeof q);
    either |= q;
    both &= q;
  }
  return {(either & kAlphas) == 0, ((both | forced) & kAlphas) == kAlphas};
}

// A group of pixels as two vectors of 16-bit channels: blue and red, then green and alpha.
template <class P>
struct Pairs {
  typedef uint16_t Channels __attribute__((vector_size(sizeof(P))));
  Channels low, high;
};
template <class P>
[[gnu::always_inline]] inline Pairs<P> Split(P p) {
  using C = typename Pairs<P>::Channels;
  return {reinterpret_cast<C>(p & kPairMask), reinterpret_cast<C>(p) >> 8};
}
template <class P>
[[gnu::always_inline]] inline P Join(Pairs<P> p) {
  return reinterpret_cast<P>(p.low) | (reinterpret_cast<P>(p.high) << 8);
}
template <class P>
[[gnu::always_inline]] inline Pairs<P> SplitFactor(uint32_t factor) {
  return Split(factor - P{});
}

// x/255 rounded for products of two bytes, as Mul255: with t = x + 128 (below 2^16), the same
// as (t + (t >> 8)) >> 8. Written as a loop over plain arrays, which compilers make one
// multiply-high per register (indexing the vector's lanes instead made GCC widen to 32 bits).
template <class C>
[[gnu::always_inline]] inline C Div255(C x) {
  constexpr int kLanes = sizeof(C) / sizeof(uint16_t);
  const C t = x + 128;
  uint16_t in[kLanes], out[kLanes];
  std::memcpy(in, &t, sizeof in);
  for (int k = 0; k < kLanes; ++k) out[k] = static_cast<uint16_t>((uint32_t{in[k]} * 257u) >> 16);
  C q;
  std::memcpy(&q, out, sizeof q);
  return q;
}
template <class P>
[[gnu::always_inline]] inline Pairs<P> Modulate(Pairs<P> p, Pairs<P> f) {
  return {Div255(p.low * f.low), Div255(p.high * f.high)};
}
// The alpha of each pixel in all four of its channels.
template <class P>
[[gnu::always_inline]] inline typename Pairs<P>::Channels AlphaOf(Pairs<P> p) {
  const P a = reinterpret_cast<P>(p.high) >> 16;
  return reinterpret_cast<typename Pairs<P>::Channels>(a | (a << 16));
}
// Sums of at most 510 held to 255.
template <class C>
[[gnu::always_inline]] inline C Saturate(C x) {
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
// same integers for a group of pixels at a time.

// kScalesByAlpha: a wholly transparent source leaves the destination as it is.
// kOpaqueCopies: a wholly opaque source replaces the destination.
struct CopyKernel {
  static constexpr bool kScalesByAlpha = false;
  static constexpr bool kOpaqueCopies = false;
  static uint32_t Pixel(uint32_t s, uint32_t) { return s; }
  template <class P>
  [[gnu::always_inline]] static Pairs<P> Group(Pairs<P> s, Pairs<P>) {
    return s;
  }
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
  template <class P>
  [[gnu::always_inline]] static Pairs<P> Group(Pairs<P> s, Pairs<P> d) {
    const auto a = AlphaOf(s), ia = 255 - a;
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
  template <class P>
  [[gnu::always_inline]] static Pairs<P> Group(Pairs<P> s, Pairs<P> d) {
    const auto a = AlphaOf(s);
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
  template <class P>
  [[gnu::always_inline]] static Pairs<P> Group(Pairs<P> s, Pairs<P> d) {
    return {Saturate(s.low + d.low), Saturate(s.high + d.high)};
  }
};

// ZERO, SRCCOLOR: each channel of the destination times the source's.
struct MultiplyKernel {
  static constexpr bool kScalesByAlpha = false;
  static constexpr bool kOpaqueCopies = false;
  static uint32_t Pixel(uint32_t s, uint32_t d) { return ModulatePixel(d, s); }
  template <class P>
  [[gnu::always_inline]] static Pairs<P> Group(Pairs<P> s, Pairs<P> d) {
    return Modulate(d, s);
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
  template <class P>
  [[gnu::always_inline]] static Pairs<P> Group(Pairs<P> s, Pairs<P> d) {
    const auto ia = 255 - AlphaOf(s);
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
// `P` is the vector of a group: eight pixels, or sixteen.
template <class Kernel, bool kTinted, class P>
class Blender {
  static constexpr int kGroup = sizeof(P) / sizeof(uint32_t);

 public:
  [[gnu::always_inline]] explicit Blender(const BlendParams& p)
      : sourceOr_(p.sourceOr),
        factor_(p.factor),
        destOr_(p.destOr),
        opaqueFactor_(p.factor >> 24 == 0xFF),
        factors_(SplitFactor<P>(p.factor)),
        narrowFactors_(SplitFactor<U32x8>(p.factor)) {}

  // Blends n source pixels onto `dest`.
  [[gnu::always_inline]] void Span(uint32_t* __restrict dest, const uint32_t* __restrict source,
                                   int n) const {
    int k = 0;
    for (; k + kGroup <= n; k += kGroup) Group(dest + k, source + k, factors_);
    // Sixteen at a time leaves up to fifteen: eight of them go as a group of eight.
    if (kGroup > 8 && k + 8 <= n) {
      Group(dest + k, source + k, narrowFactors_);
      k += 8;
    }
    if (k < n) Tail(dest + k, source + k, n - k);
  }

  // Blends one source pixel onto `dest`.
  [[gnu::always_inline]] void Pixel(uint32_t* dest, uint32_t source) const {
    uint32_t s = source | sourceOr_;
    // Often the column that a quad's extra half pixel wraps to: the picture's transparent edge.
    if constexpr (Kernel::kScalesByAlpha) {
      if (s >> 24 == 0) return;
    }
    if constexpr (kTinted) s = ModulatePixel(s, factor_);
    *dest = Kernel::Pixel(s, *dest | destOr_) | destOr_;
  }

 private:
  template <class G>
  [[gnu::always_inline]] void Group(uint32_t* d, const uint32_t* s, const Pairs<G>& factors) const {
    [[maybe_unused]] const GroupAlpha alpha =
        AlphaOfGroup<sizeof(G) / sizeof(uint32_t)>(s, sourceOr_);
    // Blends that scale the source by its alpha leave the destination as it is where the
    // source is wholly transparent, which keyed and soft-edged pictures often are.
    if constexpr (Kernel::kScalesByAlpha) {
      if (alpha.transparent) return;
    }
    const G texels = Load<G>(s) | sourceOr_;
    // Where the source is wholly opaque, so is the blend's result: the (tinted) source itself.
    // The inside of a figure is mostly such groups.
    if constexpr (Kernel::kOpaqueCopies) {
      if (opaqueFactor_ && alpha.opaque) {
        Store(d, (kTinted ? Join(Modulate(Split(texels), factors)) : texels) | destOr_);
        return;
      }
    }
    Pairs<G> source = Split(texels);
    if constexpr (kTinted) source = Modulate(source, factors);
    const Pairs<G> dest = Split(Load<G>(d) | destOr_);
    Store(d, Join(Kernel::Group(source, dest)) | destOr_);
  }

  // The last n (1 to 7) pixels: a few one by one, more through a group of eight by way of a
  // padded copy.
  [[gnu::always_inline]] void Tail(uint32_t* __restrict dest, const uint32_t* __restrict source,
                                   int n) const {
    if (n < 4) {
      for (int k = 0; k < n; ++k) Pixel(dest + k, source[k]);
      return;
    }
    uint32_t s8[8] = {}, d8[8] = {};
    std::memcpy(s8, source, sizeof(uint32_t) * static_cast<size_t>(n));
    std::memcpy(d8, dest, sizeof(uint32_t) * static_cast<size_t>(n));
    Group(d8, s8, narrowFactors_);
    std::memcpy(dest, d8, sizeof(uint32_t) * static_cast<size_t>(n));
  }

  uint32_t sourceOr_, factor_, destOr_;
  bool opaqueFactor_;
  Pairs<P> factors_;
  Pairs<U32x8> narrowFactors_;
};

// Any blend pair, pixel by pixel through the blend equation.
struct GeneralKernel {};
template <class P>
class Blender<GeneralKernel, true, P> {
 public:
  explicit Blender(const BlendParams& p) : p_(p) {}
  void Span(uint32_t* __restrict dest, const uint32_t* __restrict source, int n) const {
    for (int k = 0; k < n; ++k) Pixel(dest + k, source[k]);
  }
  void Pixel(uint32_t* dest, uint32_t source) const {
    const uint32_t s = ModulatePixel(source | p_.sourceOr, p_.factor);
    *dest = BlendPixel(s, *dest | p_.destOr, p_.srcBlend, p_.destBlend) | p_.destOr;
  }

 private:
  BlendParams p_;
};

template <class Kernel, bool kTinted, class P>
[[gnu::always_inline]] inline void BlendRows(uint32_t* dest, ptrdiff_t destPitch,
                                             const uint32_t* const* sourceRows, int rows,
                                             const Segment* segments, int segmentCount,
                                             const BlendParams& params) {
  // A copy of the parameters, set up once: the compiler knows no store to `dest` changes it.
  const Blender<Kernel, kTinted, P> blender(params);
  // Segment by segment, each down all the rows: what a segment sets up is set up once, which
  // matters for the one-pixel segment most quads end in (their extra half pixel wraps around).
  for (int k = 0; k < segmentCount; ++k) {
    const Segment s = segments[k];
    uint32_t* column = dest + s.destOffset;
    if (s.length == 1) {
      // A plain loop down the rows: through the span loop, this one pixel a row cost a seventh
      // of a keyed figure's time.
      for (int r = 0; r < rows; ++r)
        blender.Pixel(column + r * destPitch, sourceRows[r][s.sourceOffset]);
      continue;
    }
    for (int r = 0; r < rows; ++r) {
      blender.Span(column + r * destPitch, sourceRows[r] + s.sourceOffset, s.length);
    }
  }
}

// The loops' entry points, `P` their group: eight pixels, or sixteen for processors with AVX-512
// (each built for every processor generation; only those with AVX-512 are given the wide ones).
template <class Kernel, bool kTinted, class P>
KELVO_BLEND_CLONES void SpanOf(uint32_t* __restrict dest, const uint32_t* __restrict source, int n,
                               const BlendParams& params) {
  Blender<Kernel, kTinted, P>(params).Span(dest, source, n);
}
template <class Kernel, bool kTinted, class P>
KELVO_BLEND_CLONES void RowsOf(uint32_t* dest, ptrdiff_t destPitch,
                               const uint32_t* const* sourceRows, int rows, const Segment* segments,
                               int segmentCount, const BlendParams& params) {
  BlendRows<Kernel, kTinted, P>(dest, destPitch, sourceRows, rows, segments, segmentCount, params);
}

// A loop in both widths. Only builds with an AVX-512 clone make the wide one; the others would
// never run it, and take the narrow one for both.
struct Loops {
  BlendLoop narrow, wide;
};
using WideGroup = std::conditional_t<KELVO_HAS_CLONES, U32x16, U32x8>;
template <class Kernel, bool kTinted>
constexpr Loops kLoop{{SpanOf<Kernel, kTinted, U32x8>, RowsOf<Kernel, kTinted, U32x8>},
                      {SpanOf<Kernel, kTinted, WideGroup>, RowsOf<Kernel, kTinted, WideGroup>}};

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
constexpr Pair kMultiply{D3DBLEND_ZERO, D3DBLEND_SRCCOLOR};

struct LoopRow {
  Pair pair;
  Source source;
  Colour colour;
  Loops loops;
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
    {kMultiply,        Source::kAny,    Colour::kPlain,         kLoop<MultiplyKernel, false>},
    {kMultiply,        Source::kAny,    Colour::kTinted,        kLoop<MultiplyKernel, true>},
    {kAnyPair,         Source::kAny,    Colour::kAny,           kLoop<GeneralKernel, true>},
};
// clang-format on

// Whether this processor runs the loops that take sixteen pixels at a time.
bool WideLoopsRun() {
#if KELVO_HAS_CLONES
  static const bool wide = __builtin_cpu_supports("x86-64-v4");
  return wide;
#else
  return false;
#endif
}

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
  const Loops& loops =
      std::find_if(std::begin(kLoopRows), std::end(kLoopRows), [&](const LoopRow& row) {
        return Fits(row, c);
      })->loops;
  return c.wide && WideLoopsRun() ? loops.wide : loops.narrow;
}

}  // namespace d3d8::kernels
