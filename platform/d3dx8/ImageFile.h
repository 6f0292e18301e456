// Image files the texture loader reads (PNG and BMP), decoded into one A8R8G8B8 record.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/png/PngCodec.h"

namespace d3dx {

// Larger pictures are refused before their pixels are allocated (the same bounds for both
// kinds of file).
constexpr uint32_t kMaxImageDimension = png::kMaxDimension;
constexpr uint64_t kMaxImagePixels = png::kMaxPixels;

enum class ImageFileKind : uint8_t { Bmp = 0, Png = 3 };

// How the file stored its pixels, for the loader's report of the source.
enum class StoredLayout : uint8_t { Palette, Rgb16, Rgb24, Rgb32, Rgba };

struct ImageFile {
  uint32_t width = 0;
  uint32_t height = 0;
  // A8R8G8B8, rows top-down. Without a source alpha channel every alpha byte is 0xFF.
  std::vector<uint32_t> pixels;
  bool hasAlpha = false;
  ImageFileKind kind = ImageFileKind::Bmp;
  StoredLayout layout = StoredLayout::Rgb24;
};

bool SizeAcceptable(uint64_t width, uint64_t height);

// Decodes a PNG or BMP file, told apart by their signatures. False for anything else, and for
// damaged, truncated or oversized files; `image` is then left unchanged.
bool DecodeImageFile(std::span<const uint8_t> data, ImageFile& image);

}  // namespace d3dx
