// The texture and surface formats the device stores, and their conversion to the A8R8G8B8
// texels the rasterizer samples.
#pragma once

#include <cstdint>

#include "platform/d3d8/D3D8Types.h"

namespace d3d8 {

// Bytes per pixel of a colour format the device stores; 0 for any other format.
int BytesPerPixel(D3DFORMAT format);
bool HasAlpha(D3DFORMAT format);
// Formats a depth buffer may have; the device keeps depth as float whatever the format.
bool IsDepthFormat(D3DFORMAT format);
bool HasStencil(D3DFORMAT format);

// Converts `count` pixels of `format` to A8R8G8B8; channels the format lacks read as 255.
void ConvertToArgb(D3DFORMAT format, const uint8_t* source, uint32_t* dest, int count);

}  // namespace d3d8
