// Presentation parameter rules.
#include "platform/d3d8/PresentParameters.h"

#include "platform/d3d8/PixelFormat.h"

namespace d3d8 {

namespace {

// Checks presentation parameters and fills in the ones left open. ResolvePresentParameters first
// finds the window, then applies the rules common to both modes, and last hands over to the
// windowed or the full-screen rules. Windowed mode takes missing values from the desktop and the
// client area, while full-screen mode accepts only listed sizes and formats and completes nothing.
// DesktopMode reports a fixed refresh rate and format, and the windowed format has to equal that
// one.
constexpr UINT kMaxBackBufferSide = 8192;
constexpr UINT kDesktopRefreshRate = 60;

struct Size {
  UINT width, height;
};
constexpr Size kFullScreenSizes[] = {{320, 200}, {320, 240},  {640, 400},  {640, 480},
                                     {800, 600}, {1024, 768}, {1280, 1024}};

bool IsFullScreenSize(UINT width, UINT height) {
  for (const Size& s : kFullScreenSizes) {
    if (s.width == width && s.height == height) return true;
  }
  return false;
}

bool IsFullScreenFormat(D3DFORMAT format) {
  return format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 || format == D3DFMT_X8R8G8B8 ||
         format == D3DFMT_A8R8G8B8;
}

bool IsPresentationInterval(UINT interval) {
  return interval == D3DPRESENT_INTERVAL_DEFAULT || interval == D3DPRESENT_INTERVAL_ONE ||
         interval == D3DPRESENT_INTERVAL_IMMEDIATE;
}

HRESULT ResolveWindowed(D3DPRESENT_PARAMETERS* p, HWND window) {
  // The default is filled in before the comparison, so an unknown format passes and any other than
  // the desktop's fails.
  if (p->BackBufferFormat == D3DFMT_UNKNOWN) p->BackBufferFormat = DesktopMode().Format;
  if (p->BackBufferFormat != DesktopMode().Format) return D3DERR_INVALIDCALL;
  RECT client{};
  GetClientRect(window, &client);
  // Width and height are completed separately, so a caller may fix one and leave the other to the
  // window.
  if (p->BackBufferWidth == 0) p->BackBufferWidth = static_cast<UINT>(client.right - client.left);
  if (p->BackBufferHeight == 0) {
    p->BackBufferHeight = static_cast<UINT>(client.bottom - client.top);
  }
  // Tested after the completion, so a window whose client area is empty is refused unless the
  // caller gave a size.
  if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0 ||
      p->BackBufferWidth > kMaxBackBufferSide || p->BackBufferHeight > kMaxBackBufferSide) {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

HRESULT ResolveFullScreen(const D3DPRESENT_PARAMETERS* p) {
  // A rate of 0 leaves the choice to the device.
  const bool refreshOk =
      p->FullScreen_RefreshRateInHz == 0 || p->FullScreen_RefreshRateInHz == kDesktopRefreshRate;
  if (!IsFullScreenSize(p->BackBufferWidth, p->BackBufferHeight) ||
      !IsFullScreenFormat(p->BackBufferFormat) || !refreshOk ||
      !IsPresentationInterval(p->FullScreen_PresentationInterval)) {
    return D3DERR_INVALIDCALL;
  }
  return D3D_OK;
}

}  // namespace

D3DDISPLAYMODE DesktopMode() {
  int width = 0, height = 0;
  GetDesktopSize(&width, &height);
  return {static_cast<UINT>(width), static_cast<UINT>(height), kDesktopRefreshRate,
          D3DFMT_X8R8G8B8};
}

HWND PresentWindow(const D3DPRESENT_PARAMETERS& params, HWND focusWindow) {
  return params.hDeviceWindow ? params.hDeviceWindow : focusWindow;
}

HRESULT ResolvePresentParameters(D3DPRESENT_PARAMETERS* p, HWND focusWindow) {
  const HWND window = PresentWindow(*p, focusWindow);
  if (!window || !IsWindow(window)) return D3DERR_INVALIDCALL;
  // D3DSWAPEFFECT_DISCARD is 1, so a swap effect left at zero is refused.
  if (p->MultiSampleType != D3DMULTISAMPLE_NONE || p->SwapEffect < D3DSWAPEFFECT_DISCARD ||
      p->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC || p->BackBufferCount > 3) {
    return D3DERR_INVALIDCALL;
  }
  // The depth format matters only when the automatic depth buffer is asked for; otherwise it may
  // hold anything.
  if (p->EnableAutoDepthStencil && !IsDepthFormat(p->AutoDepthStencilFormat)) {
    return D3DERR_INVALIDCALL;
  }
  // The caller's structure is changed from here on, even if the mode's own rules then refuse it.
  if (p->BackBufferCount == 0) p->BackBufferCount = 1;
  return p->Windowed ? ResolveWindowed(p, window) : ResolveFullScreen(p);
}

}  // namespace d3d8
