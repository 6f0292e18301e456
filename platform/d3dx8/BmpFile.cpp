// Windows bitmap files. Every size and offset read from a file is checked against the file's
// length before it is used, so a damaged file is refused rather than read past its end.
#include "platform/d3dx8/BmpFile.h"

#include <array>
#include <bit>

namespace d3dx {
namespace {

// Turns bitmap bytes into top-down A8R8G8B8 pixels, and writes such pixels back out as a 32-bit
// file. Decoding runs in a fixed order: the headers are read into a Header, MakeReader accepts the
// depth and compression and fills a PixelReader with a palette or channel masks, and only then are
// the rows located and converted pixel by pixel. Later steps rely on limits checked by earlier
// ones. The caller's image is replaced only once the whole picture has been decoded.
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// Headers of this size or more hold an alpha mask after the three colour masks.
constexpr uint32_t kInfoHeaderWithAlphaMask = 56;
constexpr uint32_t kCompressionNone = 0;
constexpr uint32_t kCompressionBitFields = 3;

// Bytes are combined by hand, low byte first, so neither the host's byte order nor the alignment
// of `at` matters.
uint16_t Read16(const uint8_t* at) {
  return static_cast<uint16_t>(at[0] | at[1] << 8);
}
uint32_t Read32(const uint8_t* at) {
  return uint32_t{Read16(at)} | uint32_t{Read16(at + 2)} << 16;
}

void Append16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void Append32(std::vector<uint8_t>& out, uint32_t value) {
  Append16(out, static_cast<uint16_t>(value));
  Append16(out, static_cast<uint16_t>(value >> 16));
}

struct Header {
  uint32_t pixelOffset;
  uint32_t infoSize;
  int64_t width;
  int64_t height;  // negative for top-down files
  uint16_t planes;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t colorsUsed;
};

bool ReadHeader(std::span<const uint8_t> data, Header& header) {
  // The two headers take 54 bytes, so the fixed offsets read below lie inside the data once this
  // passes.
  if (data.size() < kFileHeaderSize + kInfoHeaderSize) return false;
  const uint8_t* info = data.data() + kFileHeaderSize;
  // Width and height go through int32_t so that the sign survives the widening to 64 bits: a
  // stored 0xFFFFFFFE becomes -2, a top-down file two rows high.
  header = {.pixelOffset = Read32(data.data() + 10),
            .infoSize = Read32(info),
            .width = static_cast<int32_t>(Read32(info + 4)),
            .height = static_cast<int32_t>(Read32(info + 8)),
            .planes = Read16(info + 12),
            .bitCount = Read16(info + 14),
            .compression = Read32(info + 16),
            .colorsUsed = Read32(info + 32)};
  return header.infoSize >= kInfoHeaderSize && header.infoSize <= data.size() - kFileHeaderSize &&
         header.planes == 1;
}

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  // Accepts a mask that is zero or one unbroken run of ones. 0x7C00 shifted down by 10 is 0x1F,
  // and adding one gives 0x20, a single bit; 0x5000 leaves 5, and 6 has two bits, so it is
  // refused. The sum is made in 64 bits because a mask of 0xFFFFFFFF would otherwise wrap to zero.
  static bool Make(uint32_t mask, Channel& channel) {
    channel = {mask, mask ? std::countr_zero(mask) : 0, std::popcount(mask)};
    return !mask || std::has_single_bit((mask >> channel.shift) + uint64_t{1});
  }
  uint32_t Extract(uint32_t pixel) const {
    if (bits == 0) return 0;
    uint32_t value = (pixel & mask) >> shift;
    if (bits >= 8) return value >> (bits - 8);
    // Narrow channels are scaled with rounding so that full intensity reaches 255: in 5 bits, 31
    // gives 255 and 16 gives (4080 + 15) / 31 = 132.
    uint32_t max = (1u << bits) - 1;
    return (value * 255 + max / 2) / max;
  }
};

// How a row of stored pixels becomes A8R8G8B8.
struct PixelReader {
  uint16_t bitCount = 0;
  std::array<uint32_t, 256> palette{};
  Channel red, green, blue, alpha;

  uint32_t FromFields(uint32_t stored) const {
    uint32_t a = alpha.mask ? alpha.Extract(stored) : 0xFF;
    return a << 24 | red.Extract(stored) << 16 | green.Extract(stored) << 8 | blue.Extract(stored);
  }
  uint32_t At(const uint8_t* row, uint32_t x) const {
    switch (bitCount) {
      case 16:
        return FromFields(Read16(row + 2 * size_t{x}));
      case 24:
        return 0xFF000000 | uint32_t{row[3 * size_t{x} + 2]} << 16 |
               uint32_t{row[3 * size_t{x} + 1]} << 8 | row[3 * size_t{x}];
      case 32:
        return FromFields(Read32(row + 4 * size_t{x}));
      default: {
        // Palette indices are packed from the high bits of each byte down. At 4 bits, x = 2 gives
        // bit 8 and a shift of 4, the high half of byte 1; x = 3 gives bit 12 and a shift of 0,
        // the low half.
        size_t bit = size_t{x} * bitCount;
        unsigned index = row[bit / 8] >> (8 - bitCount - bit % 8) & ((1u << bitCount) - 1);
        return palette[index];
      }
    }
  }
};

bool ReadPalette(std::span<const uint8_t> data, const Header& header, PixelReader& reader) {
  uint32_t capacity = 1u << header.bitCount;
  uint32_t count = header.colorsUsed ? header.colorsUsed : capacity;
  if (count > capacity) return false;
  size_t at = kFileHeaderSize + header.infoSize;
  if (data.size() < at || (data.size() - at) / 4 < count) return false;
  // Pixels may use an index past the end of a short palette; those come out opaque black.
  reader.palette.fill(0xFF000000);
  for (uint32_t i = 0; i < count; ++i, at += 4)
    reader.palette[i] =
        0xFF000000 | uint32_t{data[at + 2]} << 16 | uint32_t{data[at + 1]} << 8 | data[at];
  return true;
}

// Masks of an uncompressed 16- or 32-bit file, or those stored after the basic header.
bool ReadMasks(std::span<const uint8_t> data, const Header& header, PixelReader& reader) {
  std::array<uint32_t, 4> masks = header.bitCount == 16
                                      ? std::array<uint32_t, 4>{0x7C00, 0x03E0, 0x001F, 0}
                                      : std::array<uint32_t, 4>{0xFF0000, 0xFF00, 0xFF, 0};
  if (header.compression == kCompressionBitFields) {
    size_t at = kFileHeaderSize + kInfoHeaderSize;
    // The masks start 54 bytes into the file whether they follow a 40-byte header or belong to a
    // longer one. When three are stored, the alpha mask keeps its default of zero.
    size_t stored = header.infoSize >= kInfoHeaderWithAlphaMask ? 4 : 3;
    if (data.size() < at + 4 * stored) return false;
    for (size_t i = 0; i < stored; ++i) masks[i] = Read32(data.data() + at + 4 * i);
  }
  // PixelReader::At fetches just 16 bits for these pixels, so a mask reaching higher would select
  // bits that are not there.
  if (header.bitCount == 16 && (masks[0] | masks[1] | masks[2] | masks[3]) > 0xFFFF) return false;
  return Channel::Make(masks[0], reader.red) && Channel::Make(masks[1], reader.green) &&
         Channel::Make(masks[2], reader.blue) && Channel::Make(masks[3], reader.alpha);
}

bool MakeReader(std::span<const uint8_t> data, const Header& header, PixelReader& reader) {
  reader.bitCount = header.bitCount;
  switch (header.bitCount) {
    case 1:
    case 4:
    case 8:
      return header.compression == kCompressionNone && ReadPalette(data, header, reader);
    case 24:
      return header.compression == kCompressionNone;
    case 16:
    case 32:
      return (header.compression == kCompressionNone ||
              header.compression == kCompressionBitFields) &&
             ReadMasks(data, header, reader);
    default:
      return false;
  }
}

StoredLayout LayoutOf(const PixelReader& reader) {
  // Alpha is tested first, so a 16-bit file with an alpha mask is reported as Rgba, not Rgb16.
  if (reader.alpha.mask) return StoredLayout::Rgba;
  switch (reader.bitCount) {
    case 16:
      return StoredLayout::Rgb16;
    case 24:
      return StoredLayout::Rgb24;
    case 32:
      return StoredLayout::Rgb32;
    default:
      return StoredLayout::Palette;
  }
}

}  // namespace

bool DecodeBmp(std::span<const uint8_t> data, ImageFile& image) {
  Header header;
  PixelReader reader;
  if (!ReadHeader(data, header) || !MakeReader(data, header, reader)) return false;
  uint64_t width = header.width > 0 ? uint64_t(header.width) : 0;
  uint64_t height = header.height < 0 ? uint64_t(-header.height) : uint64_t(header.height);
  if (!SizeAcceptable(width, height)) return false;
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32
  // = 3 words, or 12 bytes.
  uint64_t stride = (width * header.bitCount + 31) / 32 * 4;
  if (header.pixelOffset > data.size() || stride * height > data.size() - header.pixelOffset)
    return false;
  ImageFile decoded{.width = uint32_t(width),
                    .height = uint32_t(height),
                    .hasAlpha = reader.alpha.mask != 0,
                    .kind = ImageFileKind::Bmp,
                    .layout = LayoutOf(reader)};
  decoded.pixels.resize(width * height);
  bool topDown = header.height < 0;
  for (uint32_t row = 0; row < height; ++row) {
    const uint8_t* from = data.data() + header.pixelOffset + row * stride;
    // The first stored row of a bottom-up file is the picture's last: with a height of 4, row 0
    // lands in row 3.
    uint32_t* to = decoded.pixels.data() + (topDown ? row : height - 1 - row) * width;
    for (uint32_t x = 0; x < width; ++x) to[x] = reader.At(from, x);
  }
  image = std::move(decoded);
  return true;
}

std::vector<uint8_t> EncodeBmp32(uint32_t width, uint32_t height, const uint32_t* pixels,
                                 size_t pitch) {
  uint32_t imageSize = 4 * width * height;
  uint32_t offset = kFileHeaderSize + kInfoHeaderSize;
  std::vector<uint8_t> out;
  out.reserve(offset + imageSize);
  Append16(out, 0x4D42);  // "BM"
  Append32(out, offset + imageSize);
  Append32(out, 0);
  Append32(out, offset);
  for (uint32_t field : {kInfoHeaderSize, width, height}) Append32(out, field);
  Append16(out, 1);   // planes
  Append16(out, 32);  // bits per pixel
  for (uint32_t field : {kCompressionNone, imageSize, 0u, 0u, 0u, 0u}) Append32(out, field);
  // The positive height in the header marks the file as bottom-up, so the last row goes out first.
  // Rows of 4-byte pixels need no padding.
  for (uint32_t row = height; row-- > 0;)
    for (uint32_t x = 0; x < width; ++x) Append32(out, pixels[row * pitch + x] | 0xFF000000);
  return out;
}

}  // namespace d3dx
