// Image surfaces.
#include "platform/d3d8/Surface.h"

namespace d3d8 {

// Wraps a single pixel level, created with the surface in the system-memory pool, and returns that
// level's own result from each lock and unlock.
Surface::Surface(ResourceOwner* owner, D3DFORMAT format, int width, int height)
    : DeviceResource(owner, D3DPOOL_SYSTEMMEM), level_(format, width, height) {}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  level_.Describe(desc);
  // The level is built without usage or pool, so both are filled in here.
  desc->Usage = 0;
  desc->Pool = Pool();
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  return level_.Lock(locked, rect, flags);
}

HRESULT Surface::UnlockRect() {
  return level_.Unlock();
}

}  // namespace d3d8
