// One level of pixels (a surface, or one level of a texture): its storage in the stored format,
// locking, and the A8R8G8B8 view the rasterizer samples.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/D3D8Types.h"

namespace d3d8 {

// Level pixels as the rasterizer reads them: A8R8G8B8 after OR-ing `alphaOr`.
struct TexelView {
  const uint32_t* texels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;         // in texels
  uint32_t alphaOr = 0;  // 0xFF000000 for formats without alpha
  bool opaque = false;   // every texel reads with alpha 255
  uint64_t serial = 0;   // names the level; never reused
  uint64_t version = 0;  // changes whenever the texels may have changed
};

class PixelLevel {
 public:
  // Throws std::bad_alloc when the storage cannot be had.
  PixelLevel(D3DFORMAT format, int width, int height);

  D3DFORMAT Format() const { return format_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  UINT SizeInBytes() const { return static_cast<UINT>(pitch_) * static_cast<UINT>(height_); }
  void Describe(D3DSURFACE_DESC* desc) const;

  HRESULT Lock(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
  HRESULT Unlock();
  bool IsLocked() const { return locked_; }

  TexelView View() const;
  // Writable rows for copying into the level (GetFrontBuffer); 32-bit formats only.
  uint32_t* Row32(int y) { return storage_.data() + y * (pitch_ / 4); }

 private:
  void Refresh();

  D3DFORMAT format_;
  int width_, height_;
  int pitch_;                        // bytes, a multiple of 4
  std::vector<uint32_t> storage_;    // words so 32-bit formats can be read as texels directly
  std::vector<uint32_t> converted_;  // 16-bit formats: their A8R8G8B8 copy, kept up to date
  bool opaque_ = false;
  bool locked_ = false;
  bool lockedReadOnly_ = false;
  uint64_t serial_;
  uint64_t version_ = 0;  // counts unlocks that were not read-only
};

}  // namespace d3d8
