// The fast drawing routines.
#include "platform/d3d8/FastPath.h"

#include <algorithm>
#include <cstddef>

namespace d3d8 {

namespace {

constexpr uint32_t kColorChannels = 0x00FFFFFFu;
constexpr uint32_t kAlphaChannel = 0xFF000000u;

enum class Kind { kDiffuse, kTexture, kModulate, kOther };

Kind ArgumentKind(DWORD arg) {
  switch (arg) {
    case D3DTA_DIFFUSE:
    case D3DTA_CURRENT:
      return Kind::kDiffuse;
    case D3DTA_TEXTURE:
      return Kind::kTexture;
    default:
      return Kind::kOther;
  }
}

// What one stage operation computes, in the terms the fast routines know.
Kind OperationKind(const StageOp& o, bool textured) {
  if (o.op == D3DTOP_DISABLE || (!textured && UsesTexture(o))) return Kind::kDiffuse;
  switch (o.op) {
    case D3DTOP_SELECTARG1:
      return ArgumentKind(o.arg1);
    case D3DTOP_SELECTARG2:
      return ArgumentKind(o.arg2);
    case D3DTOP_MODULATE: {
      const Kind a = ArgumentKind(o.arg1), b = ArgumentKind(o.arg2);
      const bool pair = (a == Kind::kTexture && b == Kind::kDiffuse) ||
                        (a == Kind::kDiffuse && b == Kind::kTexture);
      return pair ? Kind::kModulate : Kind::kOther;
    }
    default:
      return Kind::kOther;
  }
}

uint32_t MaskOf(Kind color, Kind alpha, Kind wanted) {
  return (color == wanted ? kColorChannels : 0) | (alpha == wanted ? kAlphaChannel : 0);
}

// The first pixel centre at or after a fixed-point coordinate, held to [0, limit].
int PixelBound(int64_t fixed, int limit) {
  return static_cast<int>(std::clamp<int64_t>(CeilDiv(fixed, kSubpixel), 0, limit));
}

bool IsPow2(int n) {
  return n > 0 && (n & (n - 1)) == 0;
}

bool WrapsOver(DWORD mode, int size) {
  const bool wraps =
      mode != D3DTADDRESS_CLAMP && mode != D3DTADDRESS_BORDER && mode != D3DTADDRESS_MIRROR;
  return wraps && IsPow2(size);
}

// Texel indices along a span. Wrapping over powers of two is a mask, which keeps this common
// case's loop free of branches and divisions so it becomes vector code.
KELVO_CLONES
void WrappedIndices(const Triangle& t, const TexelView& tex, int left, int n, float fy,
                    int32_t* __restrict out) {
  // Locals, so the stores cannot be taken to change them.
  const Plane u = t.u, v = t.v;
  const float ru = RowTerm(u, fy), rv = RowTerm(v, fy), x0 = t.x0;
  const int32_t wmask = tex.width - 1, hmask = tex.height - 1, pitch = tex.pitch;
  for (int k = 0; k < n; ++k) {
    const float fx = static_cast<float>(left + k) - x0;
    const int32_t tu = FloorToInt(Evaluate(u, fx, ru)) & wmask;
    const int32_t tv = FloorToInt(Evaluate(v, fx, rv)) & hmask;
    out[k] = tv * pitch + tu;
  }
}

// Texel indices along a span, for any addressing and size.
void AddressedIndices(const Triangle& t, const DrawState& s, int left, int n, float fy,
                      int32_t* out) {
  const float ru = RowTerm(t.u, fy), rv = RowTerm(t.v, fy);
  const TexelView& tex = s.texture;
  for (int k = 0; k < n; ++k) {
    const float fx = static_cast<float>(left + k) - t.x0;
    const int32_t tu = AddressTexel(FloorToInt(Evaluate(t.u, fx, ru)), tex.width, s.addressU);
    const int32_t tv = AddressTexel(FloorToInt(Evaluate(t.v, fx, rv)), tex.height, s.addressV);
    out[k] = tv * tex.pitch + tu;
  }
}

// Texel indices along one axis of a rectangle, from `value(k)` for k in [0, n).
template <class Value>
[[gnu::always_inline]] inline void AxisIndices(int n, int32_t size, DWORD mode, int32_t* out,
                                               Value value) {
  if (WrapsOver(mode, size)) {
    for (int k = 0; k < n; ++k) out[k] = FloorToInt(value(k)) & (size - 1);
  } else {
    for (int k = 0; k < n; ++k) out[k] = AddressTexel(FloorToInt(value(k)), size, mode);
  }
}

// The texel columns of pixel columns left..left+n-1 of a rectangle's row.
KELVO_CLONES
void ColumnIndices(const Plane& u, float x0, float rowTerm, int left, int n, int32_t size,
                   DWORD mode, int32_t* __restrict out) {
  AxisIndices(n, size, mode, out,
              [=](int k) { return Evaluate(u, static_cast<float>(left + k) - x0, rowTerm); });
}

// The texel rows of pixel rows top..top+n-1 of a rectangle's column.
KELVO_CLONES
void RowIndices(const Plane& v, float y0, float fx, int top, int n, int32_t size, DWORD mode,
                int32_t* __restrict out) {
  AxisIndices(n, size, mode, out,
              [=](int k) { return Evaluate(v, fx, RowTerm(v, static_cast<float>(top + k) - y0)); });
}

KELVO_CLONES
void DiffuseSpan(const Triangle& t, int left, int n, float fy, uint32_t* out) {
  const RowTerms terms = MakeRowTerms(t, fy);
  for (int k = 0; k < n; ++k) out[k] = DiffuseAt(t, terms, static_cast<float>(left + k) - t.x0);
}

}  // namespace

void FastPath::Reserve(int width, int height) {
  const auto n = static_cast<size_t>(std::max({width, height, 1}));
  source_.resize(n);
  diffuse_.resize(n);
  index_.resize(n);
  rowIndex_.resize(n);
  segments_.reserve(n);
  rowSources_.resize(n);
}

bool FastPath::Configure(const DrawState& state) {
  state_ = state;
  if (!state.fastPaths || state.alphaTest || state.depthTest) return false;
  const bool wholeStageOff = state.color.op == D3DTOP_DISABLE;
  const Kind color = wholeStageOff ? Kind::kDiffuse : OperationKind(state.color, state.textured);
  const Kind alpha = wholeStageOff ? Kind::kDiffuse : OperationKind(state.alpha, state.textured);
  if (color == Kind::kOther || alpha == Kind::kOther) return false;
  modulateMask_ = MaskOf(color, alpha, Kind::kModulate);
  diffuseMask_ = MaskOf(color, alpha, Kind::kDiffuse);
  sampleTexture_ = diffuseMask_ != 0xFFFFFFFFu;
  wrapPow2_ = sampleTexture_ && WrapsOver(state.addressU, state.texture.width) &&
              WrapsOver(state.addressV, state.texture.height);
  return true;
}

// Whether every source pixel of the triangle has alpha 255, which turns the alpha blends into
// a copy and an add.
bool FastPath::SourceOpaque(const Triangle& t) const {
  const Plane& a = t.channels[3];
  const bool diffuseOpaque = a.dx == 0.0f && a.dy == 0.0f && a.base == 255.0f;
  const bool textureOpaque = state_.texture.opaque;
  if (diffuseMask_ & kAlphaChannel) return diffuseOpaque;
  if (modulateMask_ & kAlphaChannel) return diffuseOpaque && textureOpaque;
  return textureOpaque;
}

uint32_t FastPath::Factor(const Triangle& t) const {
  const bool modulates = sampleTexture_ && t.constantColor && diffuseMask_ == 0 && !tinted_;
  return modulates ? t.color | ~modulateMask_ : 0xFFFFFFFFu;
}

// Once the texels are chosen: the factor depends on whether they carry the colour already.
void FastPath::ChooseLoop(const Triangle& t) {
  const bool blend = state_.blend;
  loop_ = &kernels::ChooseBlendLoop({.srcBlend = blend ? state_.srcBlend : DWORD{D3DBLEND_ONE},
                                     .destBlend = blend ? state_.destBlend : DWORD{D3DBLEND_ZERO},
                                     .opaqueSource = SourceOpaque(t),
                                     .tinted = Factor(t) != 0xFFFFFFFFu,
                                     .premultiplied = premultiplied_,
                                     .wide = state_.wideLoops});
}

kernels::BlendParams FastPath::Params(const Source& source, uint32_t destOr) const {
  return {source.sourceOr, source.factor, destOr, state_.srcBlend, state_.destBlend};
}

void FastPath::TexelIndices(const Triangle& t, int left, int n, float fy) {
  if (wrapPow2_) {
    WrappedIndices(t, state_.texture, left, n, fy, index_.data());
  } else {
    AddressedIndices(t, state_, left, n, fy, index_.data());
  }
}

// Stage 0's output for a span whose texels (if any channel samples) are in the source span.
// With one colour modulating whole channels the blend loop does the modulation on the way.
FastPath::Source FastPath::Shade(const Triangle& t, int left, int n, float fy) {
  uint32_t* source = source_.data();
  if (!sampleTexture_) {
    if (t.constantColor) {
      kernels::Fill(source, n, t.color);
    } else {
      DiffuseSpan(t, left, n, fy, source);
    }
    return {source, 0, 0xFFFFFFFFu};
  }
  if (t.constantColor && diffuseMask_ == 0) return {source, 0, Factor(t)};
  uint32_t* diffuse = diffuse_.data();
  if (t.constantColor) {
    kernels::Fill(diffuse, n, t.color);
  } else {
    DiffuseSpan(t, left, n, fy, diffuse);
  }
  if (diffuseMask_) kernels::Replace(source, diffuse, n, diffuseMask_);
  if (modulateMask_) {
    for (int k = 0; k < n; ++k) diffuse[k] |= ~modulateMask_;
    kernels::ModulateEach(source, diffuse, n);
  }
  return {source, 0, 0xFFFFFFFFu};
}

// A copy premultiplied by alpha serves the two alpha blends where the target keeps no alpha
// (the premultiplied loops leave the result's alpha to the target).
bool FastPath::Premultiplies(const Triangle& t, const RenderTarget& target) const {
  const bool alphaBlend =
      state_.blend && state_.srcBlend == D3DBLEND_SRCALPHA &&
      (state_.destBlend == D3DBLEND_INVSRCALPHA || state_.destBlend == D3DBLEND_ONE);
  return alphaBlend && target.alphaOr == kAlphaChannel && !SourceOpaque(t);
}

const uint32_t* FastPath::ChooseTexels(const Triangle& t, const RenderTarget& target,
                                       int64_t pixels) {
  const uint32_t factor = t.color | ~modulateMask_;
  const bool constantColor = sampleTexture_ && t.constantColor && diffuseMask_ == 0;
  const bool premultiplies = constantColor && Premultiplies(t, target);
  const bool copies = constantColor && (premultiplies || factor != 0xFFFFFFFFu);
  const uint32_t* copy =
      copies ? tints_.Find(state_.texture, factor, premultiplies, pixels) : nullptr;
  tinted_ = copy != nullptr;
  premultiplied_ = tinted_ && premultiplies;
  return tinted_ ? copy : state_.texture.texels;
}

void FastPath::DrawTriangle(const RenderTarget& target, const Triangle& t) {
  const int64_t area = (t.fixedX[1] - t.fixedX[0]) * (t.fixedY[2] - t.fixedY[0]) -
                       (t.fixedX[2] - t.fixedX[0]) * (t.fixedY[1] - t.fixedY[0]);
  const uint32_t* texels = ChooseTexels(t, target, area / (2 * kSubpixel * kSubpixel));
  ChooseLoop(t);
  const uint32_t alphaOr = tinted_ ? 0 : state_.texture.alphaOr;
  SpanWalker walker(t, target.width);
  for (int j = t.firstRow; j <= t.lastRow; ++j) {
    int left, right;
    walker.Span(&left, &right);
    if (left >= right) continue;
    const int n = right - left;
    const float fy = static_cast<float>(j) - t.y0;
    if (sampleTexture_) {
      TexelIndices(t, left, n, fy);
      kernels::Gather(source_.data(), texels, index_.data(), n, alphaOr);
    }
    const Source source = Shade(t, left, n, fy);
    loop_->span(target.pixels + static_cast<ptrdiff_t>(j) * target.pitch + left, source.pixels, n,
                Params(source, target.alphaOr));
  }
}

// The texel column of each pixel column of a rectangle, as segments of columns reading
// consecutive texels. Along a row u does not depend on y, so what one row finds holds for all.
void FastPath::RectColumns(const Triangle& t, int left, int n, float fy) {
  ColumnIndices(t.u, t.x0, RowTerm(t.u, fy), left, n, state_.texture.width, state_.addressU,
                index_.data());
  // Stored whole where a run ends: lengthening the last segment column by column would keep
  // every column waiting on the store before.
  segments_.clear();
  const int32_t* index = index_.data();
  for (int start = 0, k = 1; k <= n; ++k) {
    if (k == n || index[k] != index[k - 1] + 1) {
      segments_.push_back({start, index[start], k - start});
      start = k;
    }
  }
}

// The source row of each pixel row of a rectangle; v does not depend on x there.
void FastPath::RectRows(const Triangle& t, float fx, int top, int rows, const uint32_t* texels) {
  const TexelView& tex = state_.texture;
  RowIndices(t.v, t.y0, fx, top, rows, tex.height, state_.addressV, rowIndex_.data());
  for (int r = 0; r < rows; ++r) rowSources_[r] = texels + ptrdiff_t{rowIndex_[r]} * tex.pitch;
}

bool FastPath::DrawRect(const RenderTarget& target, const RasterVertex v[4]) {
  int64_t fixedX[4], fixedY[4];
  for (int k = 0; k < 4; ++k) {
    if (!SnapCoordinate(v[k].x, &fixedX[k]) || !SnapCoordinate(v[k].y, &fixedY[k])) return false;
  }
  const bool rectangle = fixedY[1] == fixedY[0] && fixedX[2] == fixedX[1] &&
                         fixedY[3] == fixedY[2] && fixedX[3] == fixedX[0] &&
                         fixedX[1] != fixedX[0] && fixedY[2] != fixedY[0];
  // Texture coordinates must change along the axes only, so both triangles share one mapping.
  const bool alongAxes =
      v[1].u == v[2].u && v[0].u == v[3].u && v[0].v == v[1].v && v[2].v == v[3].v;
  const bool oneColor = state_.setup.flat || (v[0].color == v[1].color &&
                                              v[0].color == v[2].color && v[0].color == v[3].color);
  if (!rectangle || (sampleTexture_ && !alongAxes) || !oneColor) return false;

  // The first triangle spans the whole rectangle: if it is culled or outside, so is the quad.
  Triangle t;
  if (!SetupTriangle(v[0], v[1], v[2], state_.setup, &t)) return true;
  // Pixel centres i with min <= 256*i < max: the left and top edges are in, the others out.
  const int left = PixelBound(std::min(fixedX[0], fixedX[1]), target.width);
  const int right = PixelBound(std::max(fixedX[0], fixedX[1]), target.width);
  const int top = std::max(PixelBound(std::min(fixedY[0], fixedY[2]), target.height), target.top);
  const int bottom =
      std::min(PixelBound(std::max(fixedY[0], fixedY[2]), target.height), target.bottom);
  if (left >= right || top >= bottom) return true;

  const int n = right - left, rows = bottom - top;
  Source source{};
  const uint32_t* texels = ChooseTexels(t, target, int64_t{n} * rows);
  if (sampleTexture_) {
    RectColumns(t, left, n, static_cast<float>(top) - t.y0);
    RectRows(t, static_cast<float>(left) - t.x0, top, rows, texels);
    source = {nullptr, tinted_ ? 0 : state_.texture.alphaOr, Factor(t)};
  } else {
    source = Shade(t, left, n, 0.0f);  // one colour for every pixel
    segments_.assign(1, {0, 0, n});
    std::fill_n(rowSources_.begin(), rows, source.pixels);
  }
  uint32_t* dest = target.pixels + static_cast<ptrdiff_t>(top) * target.pitch + left;
  // Texels are read in place, segment by segment, unless the segments are short (scaled
  // pictures) or some channel is not a plain modulation.
  const bool inPlace = !sampleTexture_ || (diffuseMask_ == 0 && segments_.size() * 4 <= size_t(n));
  ChooseLoop(t);
  if (inPlace) {
    loop_->rows(dest, target.pitch, rowSources_.data(), rows, segments_.data(),
                static_cast<int>(segments_.size()), Params(source, target.alphaOr));
    return true;
  }
  const uint32_t gatherOr = source.sourceOr;
  for (int r = 0; r < rows; ++r, dest += target.pitch) {
    if (sampleTexture_) {
      kernels::Gather(source_.data(), rowSources_[r], index_.data(), n, gatherOr);
      source = Shade(t, left, n, 0.0f);
    }
    loop_->span(dest, source.pixels, n, Params(source, target.alphaOr));
  }
  return true;
}

}  // namespace d3d8
