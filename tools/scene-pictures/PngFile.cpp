// PNG output through libpng.
#include "tools/scene-pictures/PngFile.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace {

// libpng holds fixed-point gamma as the value times 100000, so 1/2.2 = 0.45455 becomes 45455.
constexpr png_fixed_point kGammaOneOver2_2 = 45455;

struct FileCloser {
  // unique_ptr skips the deleter for a null pointer, so a failed fopen never reaches fclose.
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng requires that its error handler does not return. The exception ends the write and lands
// in WritePngFile's catch block, which frees the structs.
[[noreturn]] void OnPngError(png_structp, png_const_charp message) {
  throw std::runtime_error(message);
}

// libpng's warnings (none are expected) are not worth a line on the console.
void OnPngWarning(png_structp, png_const_charp) {}

void WriteRows(png_structp png, const Raster& raster) {
  for (int y = 0; y < raster.Height(); ++y) {
    // libpng's row type is non-const, but writing only reads from it.
    auto* row = reinterpret_cast<png_bytep>(const_cast<Rgb*>(&raster.At(0, y)));
    png_write_row(png, row);
  }
}

}  // namespace

void WritePngFile(const std::string& path, const Raster& raster, ColourChunks chunks) {
  static_assert(sizeof(Rgb) == 3, "rows are handed to libpng as packed RGB bytes");
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error("cannot create " + path);
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A null info covers either allocation failing; png_destroy_write_struct accepts a null png, so
  // one cleanup serves both.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("out of memory writing " + path);
  }
  try {
    png_init_io(png, file.get());
    png_set_IHDR(png, info, raster.Width(), raster.Height(), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Colour chunks must be set before png_write_info, which writes them ahead of the pixel rows.
    if (chunks == ColourChunks::SrgbAndGamma) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_gAMA_fixed(png, info, kGammaOneOver2_2);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    WriteRows(png, raster);
    png_write_end(png, info);
  } catch (...) {
    // The structs have no owner that frees them during unwinding; the file does, and closes as the
    // exception leaves.
    png_destroy_write_struct(&png, &info);
    throw;
  }
  png_destroy_write_struct(&png, &info);
}
