// Windows bitmap files: reading the uncompressed kinds, writing 32-bit ones.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/d3dx8/ImageFile.h"

namespace d3dx {

// Reads 1-, 4- and 8-bit palettised, 16-, 24- and 32-bit pictures, uncompressed or with bit
// fields, bottom-up or top-down. False for anything else and for damaged or truncated files.
bool DecodeBmp(std::span<const uint8_t> data, ImageFile& image);

// A 32-bit bottom-up file of `width` x `height` pixels taken from A8R8G8B8 rows (top-down,
// `pitch` pixels apart); every alpha byte written is 0xFF.
std::vector<uint8_t> EncodeBmp32(uint32_t width, uint32_t height, const uint32_t* pixels,
                                 size_t pitch);

}  // namespace d3dx
