// The general drawing routine: every pixel of a triangle through the full pipeline, one at a
// time. It is the reference the fast paths are checked against.
#pragma once

#include "platform/d3d8/PixelPipeline.h"

namespace d3d8 {

void DrawTriangleGeneral(const DrawState& s, const RenderTarget& target, const Triangle& t);

}  // namespace d3d8
