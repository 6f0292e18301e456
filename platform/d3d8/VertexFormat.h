// Reading pre-transformed vertices of a flexible vertex format.
#pragma once

#include <cstdint>

#include "platform/d3d8/TriangleSetup.h"
#include "platform/d3d8/d3d8.h"

namespace d3d8 {

struct VertexLayout {
  UINT size = 0;      // bytes per vertex
  int diffuse = -1;   // byte offsets, -1 when absent
  int texCoord = -1;  // the coordinate set stage 0 reads
  bool hasV = false;  // that set has a second coordinate
};

// The layout of a format; false when the format is not pre-transformed (D3DFVF_XYZRHW), the
// only kind this device draws. `texCoordIndex` picks the coordinate set stage 0 reads.
bool DecodeVertexFormat(DWORD fvf, DWORD texCoordIndex, VertexLayout* layout);

// A vertex without a diffuse colour is opaque white; one without the coordinate set sits at 0.
RasterVertex ReadVertex(const uint8_t* vertex, const VertexLayout& layout);

}  // namespace d3d8
