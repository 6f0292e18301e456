// Textures and their levels.
#include "platform/d3d8/Texture.h"

#include <algorithm>

namespace d3d8 {

// Builds every level up front, then checks each level index before passing a description or lock
// request to that level. Locking also makes the owner draw its recorded work first if the texture
// is marked as queued.
Texture::Texture(ResourceOwner* owner, D3DPOOL pool, DWORD usage, D3DFORMAT format, int width,
                 int height, int levels)
    : DeviceResource(owner, pool), usage_(usage) {
  levels_.reserve(static_cast<size_t>(levels));
  for (int i = 0; i < levels; ++i) {
    // The shorter side reaches zero first and is held at 1: for 64 by 16, level 5 is 2 by 1.
    levels_.emplace_back(format, std::max(1, width >> i), std::max(1, height >> i));
  }
}

int Texture::FullChainLength(int width, int height) {
  int levels = 1;
  // Runs until both sides are 1, so the longer side sets the count: 8 by 2 gives 4 levels.
  while (width > 1 || height > 1) {
    width = std::max(1, width / 2);
    height = std::max(1, height / 2);
    ++levels;
  }
  return levels;
}

DWORD Texture::GetLevelCount() {
  return static_cast<DWORD>(levels_.size());
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
  if (!desc || level >= levels_.size()) return D3DERR_INVALIDCALL;
  levels_[level].Describe(desc);
  desc->Usage = usage_;
  desc->Pool = Pool();
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  if (queued_) Owner().DrawRecorded();  // they must see the texels they were called with
  return levels_[level].Lock(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level) {
  if (level >= levels_.size()) return D3DERR_INVALIDCALL;
  return levels_[level].Unlock();
}

}  // namespace d3d8
