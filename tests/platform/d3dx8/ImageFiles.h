// Image files built in memory for the loader tests: PNG through our codec, BMP written here in
// the layouts the loader must read.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/png/PngCodec.h"

namespace testfiles {

inline void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A PNG of A8R8G8B8 pixels, RGB (alpha dropped) or RGBA.
inline std::vector<uint8_t> Png(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb,
                                bool alpha) {
  png::Image image{.width = width, .height = height, .channels = uint8_t(alpha ? 4 : 3)};
  for (uint32_t pixel : argb) {
    for (int shift : {16, 8, 0}) image.pixels.push_back(uint8_t(pixel >> shift));
    if (alpha) image.pixels.push_back(uint8_t(pixel >> 24));
  }
  std::vector<uint8_t> file;
  png::Encode(image, file);
  return file;
}

// An uncompressed BMP of 8 (palettised from the pixels' colours), 24 or 32 bits per pixel;
// 32-bit files store 0 in the fourth byte, which carries no meaning in this layout.
inline std::vector<uint8_t> Bmp(int bits, bool topDown, uint32_t width, uint32_t height,
                                const std::vector<uint32_t>& argb) {
  std::vector<uint32_t> palette;
  if (bits == 8)
    for (uint32_t pixel : argb)
      if (std::find(palette.begin(), palette.end(), pixel) == palette.end())
        palette.push_back(pixel);
  uint32_t stride = (width * bits + 31) / 32 * 4;
  uint32_t offset = 54 + 4 * uint32_t(palette.size());
  std::vector<uint8_t> out = {'B', 'M'};
  Put32(out, offset + stride * height);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, width);
  Put32(out, topDown ? uint32_t(-int32_t(height)) : height);
  Put16(out, 1);
  Put16(out, uint32_t(bits));
  for (uint32_t field : {0u, stride * height, 0u, 0u, uint32_t(palette.size()), 0u})
    Put32(out, field);
  for (uint32_t color : palette) Put32(out, color & 0xFFFFFF);
  for (uint32_t row = 0; row < height; ++row) {
    uint32_t y = topDown ? row : height - 1 - row;
    size_t start = out.size();
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t pixel = argb[y * width + x];
      if (bits == 8) {
        out.push_back(uint8_t(std::find(palette.begin(), palette.end(), pixel) - palette.begin()));
        continue;
      }
      for (int shift : {0, 8, 16}) out.push_back(uint8_t(pixel >> shift));
      if (bits == 32) out.push_back(0);
    }
    out.resize(start + stride, 0);
  }
  return out;
}

}  // namespace testfiles
