// PNG decoding and encoding on libpng, for the picture class and the texture loader.
// Every input is expanded to 8-bit RGB or RGBA; every output is colour type 2 or 6, not
// interlaced. Bad data gives a failed status with a message, never a crash or a leak.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace png {

// Colour types as stored in the IHDR chunk.
constexpr uint8_t kColorTypeGray = 0;
constexpr uint8_t kColorTypeRgb = 2;
constexpr uint8_t kColorTypePalette = 3;
constexpr uint8_t kColorTypeGrayAlpha = 4;
constexpr uint8_t kColorTypeRgba = 6;

// Larger pictures are refused before anything is allocated for their pixels.
constexpr uint32_t kMaxDimension = 16384;
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  // How the file stored the picture (after decoding); ignored when encoding.
  uint8_t colorType = kColorTypeRgb;
  uint8_t bitDepth = 8;
  bool interlaced = false;
  // 3 (RGB) or 4 (RGBA): the layout of `pixels`, and what an encode writes (type 2 or 6).
  uint8_t channels = 3;
  // Rows top-down, width * channels bytes each, no padding.
  std::vector<uint8_t> pixels;
  // Rendering intent of an sRGB chunk, and the value of a gAMA chunk (gamma * 100000), each
  // present only when the file has that chunk.
  std::optional<uint8_t> srgbIntent;
  std::optional<uint32_t> gamma;

  size_t RowBytes() const { return size_t{width} * channels; }
};

struct Status {
  bool ok = true;
  std::string message;
  explicit operator bool() const { return ok; }
};

// Decodes a whole PNG file. On failure `image` is left unchanged.
Status Decode(std::span<const uint8_t> data, Image& image);

// Encodes `image` as a PNG file into `out` (replacing its contents).
Status Encode(const Image& image, std::vector<uint8_t>& out);

}  // namespace png
