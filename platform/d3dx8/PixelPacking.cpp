// A8R8G8B8 to the 16-bit formats: each channel rounded to its width.
#include "platform/d3dx8/PixelPacking.h"

#include <cstring>

namespace d3dx {
namespace {

// Where each channel of a 16-bit format sits; alphaBits 0 means the format has none.
struct Layout16 {
  // Shifts count from bit 0. Blue needs none, as it sits at the bottom of each format here.
  int alphaShift, alphaBits, redShift, redBits, greenShift, greenBits, blueBits;
};

// False means the format is not one of the 16-bit ones, and PackRow then copies 32-bit texels.
bool LayoutOf(D3DFORMAT format, Layout16& layout) {
  switch (format) {
    case D3DFMT_R5G6B5:
      layout = {0, 0, 11, 5, 5, 6, 5};
      return true;
    case D3DFMT_X1R5G5B5:
      layout = {0, 0, 10, 5, 5, 5, 5};
      return true;
    case D3DFMT_A1R5G5B5:
      layout = {15, 1, 10, 5, 5, 5, 5};
      return true;
    case D3DFMT_A4R4G4B4:
      layout = {12, 4, 8, 4, 4, 4, 4};
      return true;
    default:
      return false;
  }
}

uint32_t Narrow(uint32_t value8, int bits) {
  uint32_t max = (1u << bits) - 1;
  // Adding 127 rounds to nearest: 200 in 5 bits is (200 * 31 + 127) / 255 = 24. For a single alpha
  // bit, 127 gives 0 and 128 gives 1.
  return (value8 * max + 127) / 255;
}

uint16_t Pack(const Layout16& l, uint32_t argb) {
  uint32_t packed = Narrow(argb >> 16 & 0xFF, l.redBits) << l.redShift |
                    Narrow(argb >> 8 & 0xFF, l.greenBits) << l.greenShift |
                    Narrow(argb & 0xFF, l.blueBits);
  if (l.alphaBits) packed |= Narrow(argb >> 24, l.alphaBits) << l.alphaShift;
  return static_cast<uint16_t>(packed);
}

}  // namespace

void PackRow(D3DFORMAT format, const uint32_t* argb, uint8_t* to, uint32_t count) {
  Layout16 layout;
  if (!LayoutOf(format, layout)) {
    // The texels are copied whole, so the top byte is stored even for a format without alpha.
    std::memcpy(to, argb, 4 * size_t{count});
    return;
  }
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t packed = Pack(layout, argb[i]);
    // Copied as bytes because nothing promises that the destination is aligned for 16-bit writes.
    std::memcpy(to + 2 * size_t{i}, &packed, 2);
  }
}

}  // namespace d3dx
