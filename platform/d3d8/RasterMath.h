// The per-pixel arithmetic every drawing path shares, so that the general and the fast paths
// give the same pixels: 8-bit products, attribute planes, texel coordinates.
#pragma once

#include <cstdint>

#include "platform/d3d8/D3D8Types.h"

namespace d3d8 {

// a*b/255 rounded to nearest, exactly (a*b + 127) / 255 for bytes; 255 is the identity.
constexpr uint32_t Mul255(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 128;
  return (t + (t >> 8)) >> 8;
}

constexpr uint32_t Channel(uint32_t argb, int shift) {
  return (argb >> shift) & 0xFF;
}

// Every channel of `p` times the same channel of `f`, each rounded as Mul255.
constexpr uint32_t ModulatePixel(uint32_t p, uint32_t f) {
  return Mul255(Channel(p, 0), Channel(f, 0)) | Mul255(Channel(p, 8), Channel(f, 8)) << 8 |
         Mul255(Channel(p, 16), Channel(f, 16)) << 16 |
         Mul255(Channel(p, 24), Channel(f, 24)) << 24;
}

// A vertex attribute over a triangle: value(i, j) = (base + dx*fx) + dy*fy, with fx, fy the
// pixel centre's offset from the triangle's first vertex. Evaluated exactly this way
// everywhere; the fast paths rely on dy*fy adding a zero when the attribute does not vary
// with y (and likewise for x).
struct Plane {
  float base = 0, dx = 0, dy = 0;
};

inline float RowTerm(const Plane& p, float fy) {
  return p.dy * fy;
}
inline float Evaluate(const Plane& p, float fx, float rowTerm) {
  return (p.base + p.dx * fx) + rowTerm;
}

// floor(a) as an integer, with far-out and not-a-number values held to a range that keeps the
// conversion defined. Written without branches so that loops over it turn into vector code.
inline int32_t FloorToInt(float a) {
  constexpr float kLimit = 1073741824.0f;  // 2^30
  a = a > kLimit ? kLimit : a;
  a = a >= -kLimit ? a : -kLimit;  // not-a-number fails the test too
  const auto k = static_cast<int32_t>(a);
  return k - (static_cast<float>(k) > a ? 1 : 0);
}

// A texel index brought into [0, size) by the addressing mode. Border addressing clamps (no
// border colour is kept); unknown modes wrap.
inline int32_t AddressTexel(int32_t k, int32_t size, DWORD mode) {
  switch (mode) {
    case D3DTADDRESS_CLAMP:
    case D3DTADDRESS_BORDER:
      return k < 0 ? 0 : (k >= size ? size - 1 : k);
    case D3DTADDRESS_MIRROR: {
      int32_t m = k % (2 * size);
      if (m < 0) m += 2 * size;
      return m < size ? m : 2 * size - 1 - m;
    }
    default: {
      if ((size & (size - 1)) == 0) return k & (size - 1);
      const int32_t m = k % size;
      return m < 0 ? m + size : m;
    }
  }
}

// A colour channel from its interpolated value, rounded to nearest and held to a byte.
inline uint32_t ChannelFromFloat(float c) {
  if (!(c >= 0.0f)) return 0;
  if (c >= 255.0f) return 255;
  return static_cast<uint32_t>(c + 0.5f);
}

}  // namespace d3d8
