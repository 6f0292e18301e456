// Pixel format facts and conversion to A8R8G8B8.
#include "platform/d3d8/PixelFormat.h"

#include <cstring>

namespace d3d8 {

// Answers what a pixel format stores and turns runs of stored pixels into 32-bit A8R8G8B8.
// ConvertToArgb copies the 32-bit formats whole and sends each 16-bit format through Convert16,
// instantiated with that format's one-pixel converter. A format outside the six colour ones has
// size 0 here, and converting it leaves the destination untouched.
int BytesPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
      return 2;
    default:
      return 0;
  }
}

bool HasAlpha(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A4R4G4B4;
}

bool IsDepthFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D24X8:
    case D3DFMT_D24S8:
    case D3DFMT_D32:
      return true;
    default:
      return false;
  }
}

bool HasStencil(D3DFORMAT format) {
  return format == D3DFMT_D24S8;
}

namespace {

// Widens an n-bit channel to 8 bits by repeating its top bits, so 0 stays 0 and full stays 255.
constexpr uint32_t Widen(uint32_t value, int bits) {
  // For 5 bits the shifts are 3 and 2, so 21 gives 168 | 5 = 173. The right shift would be
  // negative below 4 bits, so narrower channels can't go through here.
  return (value << (8 - bits)) | (value >> (2 * bits - 8));
}

uint32_t FromR5G6B5(uint16_t p) {
  return 0xFF000000u | Widen(p >> 11, 5) << 16 | Widen((p >> 5) & 0x3F, 6) << 8 |
         Widen(p & 0x1F, 5);
}

uint32_t FromX1R5G5B5(uint16_t p) {
  return 0xFF000000u | Widen((p >> 10) & 0x1F, 5) << 16 | Widen((p >> 5) & 0x1F, 5) << 8 |
         Widen(p & 0x1F, 5);
}

uint32_t FromA1R5G5B5(uint16_t p) {
  // The colour bits sit where X1R5G5B5 has them; the top bit alone decides alpha, which is either
  // 0 or 255.
  return (p & 0x8000 ? 0xFF000000u : 0u) | (FromX1R5G5B5(p) & 0x00FFFFFFu);
}

uint32_t FromA4R4G4B4(uint16_t p) {
  // Multiplying a 4-bit value by 17 repeats its digit: 0xA becomes 0xAA and 0xF becomes 0xFF.
  return ((p >> 12) & 0xF) * 17u << 24 | ((p >> 8) & 0xF) * 17u << 16 |
         ((p >> 4) & 0xF) * 17u << 8 | (p & 0xF) * 17u;
}

template <uint32_t (*Convert)(uint16_t)>
void Convert16(const uint8_t* source, uint32_t* dest, int count) {
  for (int i = 0; i < count; ++i) {
    uint16_t p;
    // Copying the bytes lets the source have any alignment.
    std::memcpy(&p, source + 2 * i, 2);
    dest[i] = Convert(p);
  }
}

}  // namespace

void ConvertToArgb(D3DFORMAT format, const uint8_t* source, uint32_t* dest, int count) {
  switch (format) {
    case D3DFMT_A8R8G8B8:
      std::memcpy(dest, source, 4 * static_cast<size_t>(count));
      break;
    case D3DFMT_X8R8G8B8:
      std::memcpy(dest, source, 4 * static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) dest[i] |= 0xFF000000u;
      break;
    case D3DFMT_R5G6B5:
      Convert16<FromR5G6B5>(source, dest, count);
      break;
    case D3DFMT_X1R5G5B5:
      Convert16<FromX1R5G5B5>(source, dest, count);
      break;
    case D3DFMT_A1R5G5B5:
      Convert16<FromA1R5G5B5>(source, dest, count);
      break;
    case D3DFMT_A4R4G4B4:
      Convert16<FromA4R4G4B4>(source, dest, count);
      break;
    default:
      break;
  }
}

}  // namespace d3d8
