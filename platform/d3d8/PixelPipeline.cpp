// Stage 0, the blend equation and the draw state derived from the device's states.
#include "platform/d3d8/PixelPipeline.h"

#include <algorithm>

namespace d3d8 {

namespace {

// Works out a pixel's colour from the device states. DrawState::From gathers the render states,
// the stage 0 states, the texture view and the target's limits into one DrawState, which
// StageOutput then reads for each pixel to combine diffuse colour, texel and texture factor.
// BlendPixel mixes that result with the destination. Both work on packed A8R8G8B8 values, one byte
// channel at a time, and hold each channel's sum or product to 255 so that nothing spills into the
// next channel.
constexpr uint32_t Broadcast(uint32_t byte) {
  return byte * 0x01010101u;
}

// `f` may return more than a byte; the clamp here is what makes the scaling and adding operations
// saturate, as 200 + 100 = 300 is stored as 255.
template <class F>
uint32_t PerChannel(uint32_t a, uint32_t b, F f) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    out |= std::min<uint32_t>(f(Channel(a, shift), Channel(b, shift)), 255) << shift;
  }
  return out;
}

uint32_t ArgumentValue(DWORD arg, uint32_t diffuse, uint32_t texel, uint32_t factor) {
  constexpr DWORD kComplement = 0x10, kAlphaReplicate = 0x20;
  uint32_t v = 0;  // specular and temporary registers are not kept: they read as zero
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
    case D3DTA_CURRENT:  // at stage 0 the current colour is the diffuse one
      v = diffuse;
      break;
    case D3DTA_TEXTURE:
      v = texel;
      break;
    case D3DTA_TFACTOR:
      v = factor;
      break;
    default:
      break;
  }
  // The complement comes before the replication, so with both flags an alpha of 0x40 is first
  // inverted to 0xBF and then spread as 0xBFBFBFBF.
  if (arg & kComplement) v = ~v;
  if (arg & kAlphaReplicate) v = Broadcast(v >> 24);
  return v;
}

bool IsTexture(DWORD arg) {
  return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
}

// One operation of the stage. An operation that reads a texture when none is bound passes the
// diffuse colour on, as a disabled stage would.
uint32_t ApplyOp(const DrawState& s, const StageOp& o, uint32_t diffuse, uint32_t texel) {
  if (!s.textured && UsesTexture(o)) return diffuse;
  const uint32_t a1 = ArgumentValue(o.arg1, diffuse, texel, s.textureFactor);
  const uint32_t a2 = ArgumentValue(o.arg2, diffuse, texel, s.textureFactor);
  switch (o.op) {
    case D3DTOP_SELECTARG1:
      return a1;
    case D3DTOP_SELECTARG2:
      return a2;
    case D3DTOP_MODULATE2X:
      // The product is rounded to a byte before it is doubled: 200 and 180 give 141, then 282,
      // which PerChannel holds to 255. Doubling before rounding would give different pixels.
      return PerChannel(a1, a2, [](uint32_t x, uint32_t y) { return 2 * Mul255(x, y); });
    case D3DTOP_MODULATE4X:
      return PerChannel(a1, a2, [](uint32_t x, uint32_t y) { return 4 * Mul255(x, y); });
    case D3DTOP_ADD:
      return PerChannel(a1, a2, [](uint32_t x, uint32_t y) { return x + y; });
    default:  // MODULATE, and the operations this device does not offer
      return PerChannel(a1, a2, Mul255);
  }
}

// The per-channel factor of a blend factor; unknown factors count as zero.
uint32_t Factor(DWORD factor, uint32_t s, uint32_t d) {
  switch (factor) {
    case D3DBLEND_ONE:
      return 0xFFFFFFFFu;
    case D3DBLEND_SRCCOLOR:
      return s;
    case D3DBLEND_INVSRCCOLOR:
      return ~s;
    case D3DBLEND_SRCALPHA:
      return Broadcast(s >> 24);
    case D3DBLEND_INVSRCALPHA:
      return Broadcast(255 - (s >> 24));
    case D3DBLEND_DESTALPHA:
      return Broadcast(d >> 24);
    case D3DBLEND_INVDESTALPHA:
      return Broadcast(255 - (d >> 24));
    case D3DBLEND_DESTCOLOR:
      return d;
    case D3DBLEND_INVDESTCOLOR:
      return ~d;
    case D3DBLEND_SRCALPHASAT:
      // Colour channels take the smaller of source alpha and inverse destination alpha, while the
      // alpha channel's factor is always 255. Alphas of 200 and 100 give min(200, 155) = 155, or
      // 0xFF9B9B9B.
      return 0xFF000000u | (Broadcast(std::min(s >> 24, 255 - (d >> 24))) & 0x00FFFFFFu);
    default:
      return 0;
  }
}

}  // namespace

bool UsesTexture(const StageOp& o) {
  // The select operations count only the argument they return, so a texture named in the other one
  // doesn't matter. D3DTOP_DISABLE has no case of its own; StageOutput deals with it before
  // ApplyOp gets here.
  switch (o.op) {
    case D3DTOP_SELECTARG1:
      return IsTexture(o.arg1);
    case D3DTOP_SELECTARG2:
      return IsTexture(o.arg2);
    default:
      return IsTexture(o.arg1) || IsTexture(o.arg2);
  }
}

DrawState DrawState::From(const RenderStates& states, const TexelView* texture,
                          const RenderTarget& target, const D3DDeviceOptions& options) {
  const auto& r = states.render;
  const auto& t = states.stage[0];
  DrawState s;
  s.textured = texture != nullptr;
  if (texture) {
    // The view is copied but its texel pointer still refers to the level's own memory, so the
    // level must outlive the drawing done with this state.
    s.texture = *texture;
    s.setup.texWidth = texture->width;
    s.setup.texHeight = texture->height;
  }
  s.addressU = t[D3DTSS_ADDRESSU];
  s.addressV = t[D3DTSS_ADDRESSV];
  s.color = {t[D3DTSS_COLOROP], t[D3DTSS_COLORARG1], t[D3DTSS_COLORARG2]};
  s.alpha = {t[D3DTSS_ALPHAOP], t[D3DTSS_ALPHAARG1], t[D3DTSS_ALPHAARG2]};
  s.textureFactor = r[D3DRS_TEXTUREFACTOR];
  s.blend = r[D3DRS_ALPHABLENDENABLE] != FALSE;
  s.srcBlend = r[D3DRS_SRCBLEND];
  s.destBlend = r[D3DRS_DESTBLEND];
  s.alphaTest = r[D3DRS_ALPHATESTENABLE] != FALSE;
  s.alphaFunc = r[D3DRS_ALPHAFUNC];
  // Only the low byte is kept, to match the 8-bit source alpha it is compared with.
  s.alphaRef = r[D3DRS_ALPHAREF] & 0xFF;
  // Including the null check here means a set depthTest guarantees a depth buffer, which the
  // drawing loop relies on when it indexes the depth row.
  s.depthTest = target.depth != nullptr && r[D3DRS_ZENABLE] != D3DZB_FALSE;
  s.depthFunc = r[D3DRS_ZFUNC];
  s.depthWrite = r[D3DRS_ZWRITEENABLE] != FALSE;
  s.setup.cull = r[D3DRS_CULLMODE];
  s.setup.flat = r[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
  s.setup.targetWidth = target.width;
  s.setup.top = target.top;
  s.setup.bottom = target.bottom;
  s.fastPaths = options.fastPaths;
  s.wideLoops = options.wideLoops;
  return s;
}

uint32_t StageOutput(const DrawState& s, uint32_t diffuse, uint32_t texel) {
  // A disabled colour operation turns off the whole stage, so the alpha operation is not looked at
  // either. A disabled alpha operation alone just passes the diffuse alpha on.
  if (s.color.op == D3DTOP_DISABLE) return diffuse;
  const uint32_t color = ApplyOp(s, s.color, diffuse, texel);
  const uint32_t alpha =
      s.alpha.op == D3DTOP_DISABLE ? diffuse : ApplyOp(s, s.alpha, diffuse, texel);
  return (color & 0x00FFFFFFu) | (alpha & 0xFF000000u);
}

uint32_t BlendPixel(uint32_t source, uint32_t dest, DWORD srcBlend, DWORD destBlend) {
  uint32_t sf, df;
  if (srcBlend == D3DBLEND_BOTHSRCALPHA || srcBlend == D3DBLEND_BOTHINVSRCALPHA) {
    // These set both factors and leave the destination blend unused.
    const bool inverse = srcBlend == D3DBLEND_BOTHINVSRCALPHA;
    sf = Factor(inverse ? D3DBLEND_INVSRCALPHA : D3DBLEND_SRCALPHA, source, dest);
    df = Factor(inverse ? D3DBLEND_SRCALPHA : D3DBLEND_INVSRCALPHA, source, dest);
  } else {
    sf = Factor(srcBlend, source, dest);
    df = Factor(destBlend, source, dest);
  }
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // With source 200 at alpha 128 over destination 100, SRCALPHA and INVSRCALPHA give factors 128
    // and 127, products 100 and 50, and a sum of 150. Factors such as ONE and ONE can pass 255,
    // hence the clamp.
    const uint32_t sum = Mul255(Channel(source, shift), Channel(sf, shift)) +
                         Mul255(Channel(dest, shift), Channel(df, shift));
    out |= std::min<uint32_t>(sum, 255) << shift;
  }
  return out;
}

}  // namespace d3d8
