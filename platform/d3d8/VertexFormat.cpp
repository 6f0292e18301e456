// Flexible vertex format decoding.
#include "platform/d3d8/VertexFormat.h"

#include <cstring>

namespace d3d8 {

namespace {

// Floats in a texture coordinate set, from its two format bits (0 means a pair).
constexpr UINT kCoordFloats[4] = {2, 3, 4, 1};

// Copying the bytes avoids a misaligned or wrongly typed read, since a float may start at any byte
// of the buffer.
float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}

}  // namespace

bool DecodeVertexFormat(DWORD fvf, DWORD texCoordIndex, VertexLayout* layout) {
  // A refused format returns before the layout is touched, so the caller's old contents stay.
  if ((fvf & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW || (fvf & D3DFVF_NORMAL)) return false;
  *layout = VertexLayout{};
  // Fields are packed in a fixed order, so even those not drawn with must advance the offset.
  UINT offset = 16;  // x, y, z, rhw
  if (fvf & D3DFVF_PSIZE) offset += 4;
  if (fvf & D3DFVF_DIFFUSE) {
    layout->diffuse = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) offset += 4;
  const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  const DWORD wanted = texCoordIndex & 0xFFFF;
  // The cap of 8 keeps the shift below at 30 or less, inside the 32-bit format.
  for (DWORD set = 0; set < sets && set < 8; ++set) {
    const UINT floats = kCoordFloats[(fvf >> (16 + 2 * set)) & 3];
    if (set == wanted) {
      layout->texCoord = static_cast<int>(offset);
      layout->hasV = floats > 1;
    }
    offset += 4 * floats;
  }
  // With diffuse and one pair of coordinates: diffuse at 16, texCoord at 20, size 28.
  layout->size = offset;
  return true;
}

RasterVertex ReadVertex(const uint8_t* vertex, const VertexLayout& layout) {
  // The rhw at byte 12 is skipped.
  RasterVertex v{
      ReadFloat(vertex), ReadFloat(vertex + 4), ReadFloat(vertex + 8), 0xFFFFFFFFu, 0.0f, 0.0f};
  if (layout.diffuse >= 0) std::memcpy(&v.color, vertex + layout.diffuse, 4);
  if (layout.texCoord >= 0) {
    v.u = ReadFloat(vertex + layout.texCoord);
    if (layout.hasV) v.v = ReadFloat(vertex + layout.texCoord + 4);
  }
  return v;
}

}  // namespace d3d8
