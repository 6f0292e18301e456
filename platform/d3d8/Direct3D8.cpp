// The Direct3D object and device creation.
#include <new>

#include "platform/d3d8/Device.h"
#include "platform/d3d8/PresentParameters.h"
#include "platform/d3d8/d3d8.h"

namespace d3d8 {

namespace {

D3DDeviceOptions& NextOptions() {
  static D3DDeviceOptions options;
  return options;
}

class Direct3D8 final : public TRefCounted<IDirect3D8> {
 public:
  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    if (adapter != D3DADAPTER_DEFAULT || !mode) return D3DERR_INVALIDCALL;
    *mode = DesktopMode();
    return D3D_OK;
  }

  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                       D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) override {
    if (!device || !params || adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (const HRESULT refused = DeviceObserver::Current().Entering(this, DeviceCall::kCreateDevice);
        FAILED(refused)) {
      return refused;
    }
    constexpr DWORD kProcessing = D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                                  D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                  D3DCREATE_MIXED_VERTEXPROCESSING;
    const DWORD processing = behaviorFlags & kProcessing;
    const bool oneKind = processing != 0 && (processing & (processing - 1)) == 0;
    if (!oneKind || (behaviorFlags & D3DCREATE_PUREDEVICE)) return D3DERR_INVALIDCALL;
    // A software device: no hardware vertex processing, no software rasterizer plug-in.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING ||
        (type != D3DDEVTYPE_HAL && type != D3DDEVTYPE_REF)) {
      return D3DERR_NOTAVAILABLE;
    }
    D3DPRESENT_PARAMETERS resolved = *params;
    if (const HRESULT hr = ResolvePresentParameters(&resolved, focusWindow); FAILED(hr)) {
      return hr;
    }
    try {
      *device = new Device(this, type, focusWindow, resolved);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    *params = resolved;
    return D3D_OK;
  }
};

}  // namespace

}  // namespace d3d8

IDirect3D8* Direct3DCreate8(UINT sdkVersion) {
  return sdkVersion == D3D_SDK_VERSION ? new d3d8::Direct3D8 : nullptr;
}

void D3DSetDeviceOptions(const D3DDeviceOptions& options) {
  d3d8::NextOptions() = options;
}
D3DDeviceOptions D3DGetDeviceOptions() {
  return d3d8::NextOptions();
}
