// Textures: a chain of levels in one format and pool. The rasterizer samples level 0 only.
#pragma once

#include <vector>

#include "platform/d3d8/DeviceResource.h"
#include "platform/d3d8/PixelLevel.h"
#include "platform/d3d8/d3d8.h"

namespace d3d8 {

class Texture final : public DeviceResource<IDirect3DTexture8> {
 public:
  // `levels` must already be resolved (at least 1, no more than the full chain).
  Texture(ResourceOwner* owner, D3DPOOL pool, DWORD usage, D3DFORMAT format, int width, int height,
          int levels);

  DWORD GetLevelCount() override;
  HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect(UINT level) override;

  TexelView View() const { return levels_.front().View(); }
  // Set while draws recorded and not yet drawn sample this texture: a lock draws them first.
  void SetQueued(bool queued) { queued_ = queued; }

  // Levels in a full chain down to 1 by 1.
  static int FullChainLength(int width, int height);

 private:
  DWORD usage_;
  std::vector<PixelLevel> levels_;
  bool queued_ = false;
};

}  // namespace d3d8
