// PNG codec: round trips, expansion of every stored layout to 8-bit RGB(A), and bad files.
#include "platform/png/PngCodec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

namespace {

// ---- Writing test files in layouts the codec itself never writes ------------------------------

struct RawPng {
  uint32_t width, height;
  int colorType, bitDepth;
  bool interlaced;
  std::vector<uint8_t> rows;  // packed as stored, rows top-down
  // Left empty for layouts without a palette, in which case no palette chunk is written.
  std::vector<png_color> palette;
  std::vector<uint8_t> paletteAlpha;
};

// The write callback for libpng, called for each piece of output; the pointer given to
// png_set_write_fn is the vector that collects the file.
void AppendBytes(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

// libpng reports errors by jumping back to setjmp, which then returns nonzero and gives false
// here. This frame holds only plain values and pointers, since a jump past C++ objects with
// destructors is undefined; the vector and the libpng structs belong to the caller, which can
// still release them.
bool WriteRawGuarded(png_structp png, png_infop info, const RawPng* raw) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, raw->width, raw->height, raw->bitDepth, raw->colorType,
               raw->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!raw->palette.empty())
    png_set_PLTE(png, info, raw->palette.data(), static_cast<int>(raw->palette.size()));
  // The list may be shorter than the palette. Colours past its end are opaque, so {0, 128} with
  // three colours gives the third alpha 255.
  if (!raw->paletteAlpha.empty())
    png_set_tRNS(png, info, raw->paletteAlpha.data(), static_cast<int>(raw->paletteAlpha.size()),
                 nullptr);
  png_write_info(png, info);
  // Adam7 takes seven passes, and each is handed every row; libpng picks the pixels that belong to
  // the pass. Without interlacing there is one.
  int passes = png_set_interlace_handling(png);
  // All rows have the same length, so it follows from the total: 24 bytes over two rows of 16-bit
  // RGB is 12 per row.
  size_t rowBytes = raw->rows.size() / raw->height;
  for (int pass = 0; pass < passes; ++pass)
    for (uint32_t y = 0; y < raw->height; ++y)
      png_write_row(png, const_cast<uint8_t*>(raw->rows.data()) + y * rowBytes);
  png_write_end(png, nullptr);
  return true;
}

std::vector<uint8_t> WriteRaw(const RawPng& raw) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  bool written = WriteRawGuarded(png, info, &raw);
  // Runs after success and failure alike, before the result is checked.
  png_destroy_write_struct(&png, &info);
  EXPECT_TRUE(written);
  return out;
}

png::Image MakeImage(uint32_t width, uint32_t height, uint8_t channels) {
  png::Image image{.width = width, .height = height, .channels = channels};
  image.pixels.resize(image.RowBytes() * height);
  // The factor is odd, so the byte values repeat only after 256 steps: 0, 37, 74 and so on, with
  // index 7 giving 259 - 256 = 3. Shifted or swapped bytes therefore show.
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i * 37);
  return image;
}

std::vector<uint8_t> EncodeOrDie(const png::Image& image) {
  std::vector<uint8_t> file;
  png::Status status = png::Encode(image, file);
  // A failure marks the test as failed but does not end it; the file is returned as Encode left
  // it.
  EXPECT_TRUE(status) << status.message;
  return file;
}

// Rewrites a chunk's body in place and fixes its CRC, so only the new values are wrong.
void PatchChunk(std::vector<uint8_t>& file, size_t bodyOffset, std::span<const uint8_t> body) {
  std::memcpy(&file[bodyOffset], body.data(), body.size());
  size_t typeOffset = bodyOffset - 4;
  uint32_t crc = static_cast<uint32_t>(crc32(0, &file[typeOffset], 4 + body.size()));
  uint8_t crcBytes[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
  std::memcpy(&file[bodyOffset + body.size()], crcBytes, 4);
}

constexpr size_t kIhdrBody = 16;  // signature 8, length 4, type 4

std::vector<uint8_t> WithClaimedSize(std::vector<uint8_t> file, uint32_t width, uint32_t height) {
  uint8_t size[8] = {uint8_t(width >> 24), uint8_t(width >> 16),  uint8_t(width >> 8),
                     uint8_t(width),       uint8_t(height >> 24), uint8_t(height >> 16),
                     uint8_t(height >> 8), uint8_t(height)};
  PatchChunk(file, kIhdrBody, size);
  return file;
}

// ---- Round trips -----------------------------------------------------------------------------

TEST(PngCodec, RoundTripKeepsPixelsAndColourChunks) {
  struct Case {
    uint8_t channels;
    std::optional<uint8_t> srgb;
    std::optional<uint32_t> gamma;
  };
  // An intent of 0 is a real value, so the first row also shows that it is not confused with a
  // missing chunk. Each value is tried without the other, and the last row has neither.
  for (const Case& c : {Case{3, 0, 45455}, Case{3, std::nullopt, 45455}, Case{4, 1, std::nullopt},
                        Case{4, std::nullopt, std::nullopt}}) {
    // At 37 pixels an RGB row is 111 bytes, not a multiple of 4, so padding slipped in between
    // rows would spoil the comparison.
    png::Image image = MakeImage(37, 11, c.channels);
    image.srgbIntent = c.srgb;
    image.gamma = c.gamma;
    png::Image decoded;
    ASSERT_TRUE(png::Decode(EncodeOrDie(image), decoded));
    EXPECT_EQ(decoded.width, 37u);
    EXPECT_EQ(decoded.height, 11u);
    EXPECT_EQ(decoded.channels, c.channels);
    // The test never sets colorType on the image, so the encoder has to derive it from the channel
    // count.
    EXPECT_EQ(decoded.colorType, c.channels == 4 ? png::kColorTypeRgba : png::kColorTypeRgb);
    EXPECT_EQ(decoded.bitDepth, 8);
    EXPECT_FALSE(decoded.interlaced);
    EXPECT_EQ(decoded.pixels, image.pixels);
    EXPECT_EQ(decoded.srgbIntent, c.srgb);
    EXPECT_EQ(decoded.gamma, c.gamma);
  }
}

// ---- Expansion of stored layouts --------------------------------------------------------------

TEST(PngCodec, ExpandsEveryLayoutTo8BitRgbOrRgba) {
  struct Case {
    const char* name;
    RawPng raw;
    uint8_t channels;
    std::vector<uint8_t> expected;  // 2 x 2 pixels
  };
  const std::vector<png_color> palette = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}};
  // Small pixels are packed from the high bits down: 0b00'01'0000 holds palette entries 0 and 1,
  // and its low four bits are filler. A grey bit of 1 widens to 255. 16-bit samples end as their
  // high byte here, 0x1234 as 0x12 and 0x8000 as 128. Transparency or stored alpha gives four
  // channels, the rest three.
  const std::vector<Case> cases = {
      {"palette 8-bit",
       {2, 2, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1, 2, 0}, palette, {}},
       3,
       {10, 20, 30, 40, 50, 60, 70, 80, 90, 10, 20, 30}},
      {"palette 2-bit with transparency",
       {2, 2, PNG_COLOR_TYPE_PALETTE, 2, false, {0b00'01'0000, 0b10'00'0000}, palette, {0, 128}},
       4,
       {10, 20, 30, 0, 40, 50, 60, 128, 70, 80, 90, 255, 10, 20, 30, 0}},
      {"grey 1-bit",
       {2, 2, PNG_COLOR_TYPE_GRAY, 1, false, {0b10'000000, 0b01'000000}, {}, {}},
       3,
       {255, 255, 255, 0, 0, 0, 0, 0, 0, 255, 255, 255}},
      {"grey and alpha",
       {2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {9, 1, 8, 2, 7, 3, 6, 4}, {}, {}},
       4,
       {9, 9, 9, 1, 8, 8, 8, 2, 7, 7, 7, 3, 6, 6, 6, 4}},
      {"RGB 16-bit",
       {2,
        2,
        PNG_COLOR_TYPE_RGB,
        16,
        false,
        {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC,
         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
        {},
        {}},
       3,
       {255, 0, 128, 0x12, 0x56, 0x9A, 0, 0, 0, 255, 255, 255}},
      {"RGB interlaced",
       {2, 2, PNG_COLOR_TYPE_RGB, 8, true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}, {}},
       3,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    png::Image decoded;
    png::Status status = png::Decode(WriteRaw(c.raw), decoded);
    // Stops the test at once, since the comparisons below mean nothing without a decoded image.
    ASSERT_TRUE(status) << status.message;
    // These three fields describe the file as stored, while channels and pixels describe the
    // expanded result: the 2-bit palette case reports a palette and depth 2 but holds four
    // channels.
    EXPECT_EQ(decoded.colorType, c.raw.colorType);
    EXPECT_EQ(decoded.bitDepth, c.raw.bitDepth);
    EXPECT_EQ(decoded.interlaced, c.raw.interlaced);
    EXPECT_EQ(decoded.channels, c.channels);
    EXPECT_EQ(decoded.pixels, c.expected);
  }
}

// ---- Bad files -------------------------------------------------------------------------------

TEST(PngCodec, RefusesBadFilesWithAMessageAndLeavesTheImageAlone) {
  const std::vector<uint8_t> good = EncodeOrDie(MakeImage(64, 64, 3));
  // Works on a copy and flips a single bit, leaving the file's length as it was.
  auto corrupted = [&](size_t offset) {
    std::vector<uint8_t> file = good;
    file[offset] ^= 0x40;
    return file;
  };
  auto truncated = [&](size_t size) {
    return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(size));
  };
  // The header chunk is 25 bytes: length 4, type 4, body 13, CRC 4. The sum holds only while image
  // data follows the header directly, as it does for an image without colour chunks.
  const size_t idatBody = 8 + 25 + 8;  // signature, IHDR chunk, IDAT length and type
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  // The cuts fall at different stages: 8 bytes is the bare signature, 20 ends inside the header
  // chunk, which runs to 33, and dropping the last 12 removes exactly the end chunk, which has a
  // length, a type and a CRC but no body.
  const std::vector<Case> cases = {
      {"empty", {}},
      {"not a PNG", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"signature only", truncated(8)},
      {"cut inside the header", truncated(20)},
      {"cut inside the image data", truncated(good.size() / 2)},
      {"end chunk missing", truncated(good.size() - 12)},
      {"header CRC wrong", corrupted(kIhdrBody + 3)},
      {"image data CRC wrong", corrupted(idatBody + 5)},
      {"claims 100000 x 100000", WithClaimedSize(good, 100000, 100000)},
      {"claims 16384 x 16384", WithClaimedSize(good, 16384, 16384)},
      {"claims 4000 x 4000 with a few bytes of data", WithClaimedSize(good, 4000, 4000)},
      {"claims width 0", WithClaimedSize(good, 0, 64)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A small valid image stands in the output beforehand, so that a decoder which stored a size
    // or resized the pixels before failing would be noticed.
    png::Image image = MakeImage(1, 1, 3);
    png::Status status = png::Decode(c.file, image);
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.message.empty());
    EXPECT_EQ(image.width, 1u);
    EXPECT_EQ(image.pixels.size(), 3u);
  }
}

TEST(PngCodec, RefusesToEncodeInconsistentImages) {
  png::Image shortPixels = MakeImage(4, 4, 3);
  // 47 bytes where 4 x 4 x 3 needs 48.
  shortPixels.pixels.pop_back();
  png::Image twoChannels = MakeImage(4, 4, 3);
  twoChannels.channels = 2;
  // A width of 0 gives an empty pixel buffer of just the right length, so the size itself has to
  // be refused.
  png::Image empty = MakeImage(0, 4, 3);
  png::Image badIntent = MakeImage(4, 4, 3);
  // PNG defines the rendering intents 0 to 3, so 4 is the first invalid one.
  badIntent.srgbIntent = 4;
  for (const png::Image* image : {&shortPixels, &twoChannels, &empty, &badIntent}) {
    // Filled beforehand, so that clearing it or writing part of a file before the refusal would
    // show.
    std::vector<uint8_t> out = {1, 2, 3};
    png::Status status = png::Encode(*image, out);
    EXPECT_FALSE(status);
    EXPECT_FALSE(status.message.empty());
    EXPECT_EQ(out, (std::vector<uint8_t>{1, 2, 3}));
  }
}

}  // namespace
