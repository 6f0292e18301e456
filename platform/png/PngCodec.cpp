// PNG decoding and encoding on libpng. libpng reports errors by longjmp, so every call into it
// happens in functions that hold no C++ object with a destructor; the structures, buffers and
// messages live in the callers, which clean up whatever way the call ended.
#include "platform/png/PngCodec.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace png {
namespace {

// Deflate cannot expand data by more than about 1032 times, so a valid file of n bytes never
// holds more than this many bytes of filtered image data; a larger claim is refused before the
// pixels are allocated (a truncated file claiming a huge picture costs nothing).
constexpr uint64_t kMaxInflateRatio = 1032;
constexpr uint64_t kInflateSlack = 4096;

constexpr size_t kSignatureSize = 8;

// What the libpng callbacks work on; plain data, so a longjmp over it leaks nothing.
struct Context {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
  std::vector<uint8_t>* output = nullptr;
  char message[200] = {};
};

Context* ContextOf(png_structp png) {
  return static_cast<Context*>(png_get_io_ptr(png));
}

void OnError(png_structp png, png_const_charp message) {
  auto* context = static_cast<Context*>(png_get_error_ptr(png));
  std::snprintf(context->message, sizeof context->message, "%s", message);
  png_longjmp(png, 1);
}

// Warnings (a bad CRC on an ancillary chunk, say) do not stop decoding and are not shown.
void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep into, size_t count) {
  Context* context = ContextOf(png);
  if (context->size - context->position < count) png_error(png, "unexpected end of file");
  std::memcpy(into, context->data + context->position, count);
  context->position += count;
}

void WriteBytes(png_structp png, png_bytep from, size_t count) {
  Context* context = ContextOf(png);
  bool stored = true;
  try {
    context->output->insert(context->output->end(), from, from + count);
  } catch (const std::bad_alloc&) {
    stored = false;
  }
  // Outside the handler: a longjmp must not leave a catch block.
  if (!stored) png_error(png, "out of memory");
}

void FlushBytes(png_structp) {}

Status Failure(const char* message) {
  return Status{false, message};
}

uint32_t ReadBigEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | bytes[3];
}

// Reads the sRGB and gAMA chunks straight from the file: libpng reports an sRGB chunk as an
// implied gAMA as well, and callers need to know which chunks the file really carries.
void ScanColorChunks(std::span<const uint8_t> data, Image& image) {
  size_t at = kSignatureSize;
  while (data.size() - at >= 12) {
    uint32_t length = ReadBigEndian32(&data[at]);
    if (length > data.size() - at - 12) return;
    const uint8_t* type = &data[at + 4];
    const uint8_t* body = type + 4;
    uint32_t crc = static_cast<uint32_t>(crc32(0, type, 4 + length));
    bool intact = crc == ReadBigEndian32(body + length);
    if (std::memcmp(type, "IDAT", 4) == 0) return;
    // Values outside the format's ranges are ignored, as libpng ignores them.
    if (intact && std::memcmp(type, "sRGB", 4) == 0 && length == 1 && body[0] <= 3)
      image.srgbIntent = body[0];
    if (intact && std::memcmp(type, "gAMA", 4) == 0 && length == 4) {
      const uint32_t gamma = ReadBigEndian32(body);
      if (gamma > 0 && gamma <= 0x7FFFFFFF) image.gamma = gamma;
    }
    at += 12 + size_t{length};
  }
}

// ---- Decoding --------------------------------------------------------------------------------

// Asks libpng to hand out every picture as 8-bit RGB or RGBA; returns the number of passes.
int RequestRgb8(png_structp png, png_infop info) {
  png_set_expand(png);
  png_set_scale_16(png);
  png_byte colorType = png_get_color_type(png, info);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(png);
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return passes;
}

void CheckSize(png_structp png, png_infop info, const Context& context) {
  uint64_t width = png_get_image_width(png, info);
  uint64_t height = png_get_image_height(png, info);
  uint64_t storedRow = (width * png_get_bit_depth(png, info) * png_get_channels(png, info) + 7) / 8;
  if (width * height > kMaxPixels) png_error(png, "picture too large");
  if ((storedRow + 1) * height > context.size * kMaxInflateRatio + kInflateSlack)
    png_error(png, "picture larger than its data can hold");
}

// Reads the picture into `image`; may leave by longjmp, so it owns nothing.
void ReadPicture(png_structp png, png_infop info, Context* context, Image* image) {
  png_read_info(png, info);
  CheckSize(png, info, *context);
  image->width = png_get_image_width(png, info);
  image->height = png_get_image_height(png, info);
  image->colorType = png_get_color_type(png, info);
  image->bitDepth = png_get_bit_depth(png, info);
  image->interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  int passes = RequestRgb8(png, info);
  image->channels = png_get_channels(png, info);
  if (png_get_rowbytes(png, info) != image->RowBytes()) png_error(png, "unsupported layout");
  image->pixels.resize(image->RowBytes() * image->height);
  for (int pass = 0; pass < passes; ++pass)
    for (uint32_t y = 0; y < image->height; ++y)
      png_read_row(png, image->pixels.data() + y * image->RowBytes(), nullptr);
  png_read_end(png, nullptr);
}

bool ReadGuarded(png_structp png, png_infop info, Context* context, Image* image) {
  if (setjmp(png_jmpbuf(png))) return false;
  ReadPicture(png, info, context, image);
  return true;
}

// ---- Encoding --------------------------------------------------------------------------------

void WritePicture(png_structp png, png_infop info, const Image* image) {
  int colorType = image->channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  png_set_IHDR(png, info, image->width, image->height, 8, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (image->srgbIntent) png_set_sRGB(png, info, *image->srgbIntent);
  if (image->gamma) png_set_gAMA_fixed(png, info, static_cast<png_fixed_point>(*image->gamma));
  png_write_info(png, info);
  for (uint32_t y = 0; y < image->height; ++y)
    png_write_row(png, image->pixels.data() + y * image->RowBytes());
  png_write_end(png, nullptr);
}

bool WriteGuarded(png_structp png, png_infop info, const Image* image) {
  if (setjmp(png_jmpbuf(png))) return false;
  WritePicture(png, info, image);
  return true;
}

Status CheckEncodable(const Image& image) {
  if (image.channels != 3 && image.channels != 4) return Failure("channels must be 3 or 4");
  if (image.width == 0 || image.height == 0) return Failure("empty picture");
  if (image.width > kMaxDimension || image.height > kMaxDimension ||
      uint64_t{image.width} * image.height > kMaxPixels)
    return Failure("picture too large");
  if (image.pixels.size() != image.RowBytes() * image.height)
    return Failure("pixel data does not match the picture size");
  if (image.gamma && *image.gamma > 0x7FFFFFFF) return Failure("gamma out of range");
  if (image.srgbIntent && *image.srgbIntent > 3) return Failure("unknown sRGB intent");
  return {};
}

// Owns a read or write structure pair for the length of one call.
struct ReadStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStructs() { png_destroy_read_struct(&png, &info, nullptr); }
};
struct WriteStructs {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteStructs() { png_destroy_write_struct(&png, &info); }
};

}  // namespace

Status Decode(std::span<const uint8_t> data, Image& image) {
  if (data.size() < kSignatureSize || png_sig_cmp(data.data(), 0, kSignatureSize) != 0)
    return Failure("not a PNG file");
  Context context{.data = data.data(), .size = data.size()};
  Image decoded;
  try {
    ReadStructs structs;
    structs.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
    if (structs.png) structs.info = png_create_info_struct(structs.png);
    if (!structs.info) return Failure("out of memory");
    png_set_user_limits(structs.png, kMaxDimension, kMaxDimension);
    png_set_read_fn(structs.png, &context, ReadBytes);
    if (!ReadGuarded(structs.png, structs.info, &context, &decoded))
      return Failure(context.message);
  } catch (const std::bad_alloc&) {
    return Failure("out of memory");
  }
  ScanColorChunks(data, decoded);
  image = std::move(decoded);
  return {};
}

Status Encode(const Image& image, std::vector<uint8_t>& out) {
  if (Status status = CheckEncodable(image); !status) return status;
  std::vector<uint8_t> encoded;
  Context context{.output = &encoded};
  WriteStructs structs;
  structs.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
  if (structs.png) structs.info = png_create_info_struct(structs.png);
  if (!structs.info) return Failure("out of memory");
  png_set_write_fn(structs.png, &context, WriteBytes, FlushBytes);
  // A gamma that does not match the sRGB chunk, or that libpng finds out of range, is written as
  // libpng corrects it rather than refused: a decoded file may carry such chunks.
  png_set_benign_errors(structs.png, 1);
  if (!WriteGuarded(structs.png, structs.info, &image)) return Failure(context.message);
  out = std::move(encoded);
  return {};
}

}  // namespace png
