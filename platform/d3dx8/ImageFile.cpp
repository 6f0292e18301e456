// Tells PNG from BMP files and decodes either into A8R8G8B8 pixels.
#include "platform/d3dx8/ImageFile.h"

#include <cstring>

#include "platform/d3dx8/BmpFile.h"

namespace d3dx {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The channel count is asked first, so a palette picture decoded to four channels is reported as
// Rgba.
StoredLayout PngLayout(const png::Image& picture) {
  if (picture.channels == 4) return StoredLayout::Rgba;
  return picture.colorType == png::kColorTypePalette ? StoredLayout::Palette : StoredLayout::Rgb24;
}

bool DecodePng(std::span<const uint8_t> data, ImageFile& image) {
  png::Image picture;
  if (!png::Decode(data, picture)) return false;
  ImageFile decoded{.width = picture.width,
                    .height = picture.height,
                    .hasAlpha = picture.channels == 4,
                    .kind = ImageFileKind::Png,
                    .layout = PngLayout(picture)};
  decoded.pixels.resize(size_t{picture.width} * picture.height);
  const uint8_t* from = picture.pixels.data();
  for (uint32_t& pixel : decoded.pixels) {
    // The fourth byte is read only when the picture has one. The bytes 0x10, 0x20, 0x30 without
    // alpha become 0xFF102030.
    uint32_t alpha = decoded.hasAlpha ? from[3] : 0xFF;
    pixel = alpha << 24 | uint32_t{from[0]} << 16 | uint32_t{from[1]} << 8 | from[2];
    from += picture.channels;
  }
  image = std::move(decoded);
  return true;
}

}  // namespace

// The sides are tested before the product, so only bounded values are multiplied and the 64-bit
// result cannot wrap.
bool SizeAcceptable(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageDimension && height <= kMaxImageDimension &&
         width * height <= kMaxImagePixels;
}

bool DecodeImageFile(std::span<const uint8_t> data, ImageFile& image) {
  // Each length test guards the bytes read after it, so empty or very short data falls through to
  // false. A signature only picks the decoder, which can still refuse the file.
  if (data.size() >= sizeof kPngSignature &&
      std::memcmp(data.data(), kPngSignature, sizeof kPngSignature) == 0)
    return DecodePng(data, image);
  if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M') return DecodeBmp(data, image);
  return false;
}

}  // namespace d3dx
