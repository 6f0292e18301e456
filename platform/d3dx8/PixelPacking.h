// Packing A8R8G8B8 rows into the formats the device stores (its own conversions go the other
// way, platform/d3d8/PixelFormat.h).
#pragma once

#include <cstdint>

#include "platform/d3d8/D3D8Types.h"

namespace d3dx {

// `format` must be one the device stores (d3d8::BytesPerPixel non-zero). Narrow channels are
// rounded, so a texel read back from the device and packed again is unchanged.
void PackRow(D3DFORMAT format, const uint32_t* argb, uint8_t* to, uint32_t count);

}  // namespace d3dx
