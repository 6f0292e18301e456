// A stand-alone system-memory surface (CreateImageSurface), the target of GetFrontBuffer.
#pragma once

#include "platform/d3d8/DeviceResource.h"
#include "platform/d3d8/PixelLevel.h"
#include "platform/d3d8/d3d8.h"

namespace d3d8 {

// Joins the device-resource interface to one pixel level held by value, so the pixels live exactly
// as long as the surface.
class Surface final : public DeviceResource<IDirect3DSurface8> {
 public:
  Surface(ResourceOwner* owner, D3DFORMAT format, int width, int height);

  HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT UnlockRect() override;

  // A reference, not a copy: changes made through it reach the pixels that LockRect exposes.
  PixelLevel& Level() { return level_; }

 private:
  PixelLevel level_;
};

}  // namespace d3d8
