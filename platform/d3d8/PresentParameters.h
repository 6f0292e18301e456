// Checking and completing the presentation parameters of CreateDevice and Reset.
#pragma once

#include "platform/d3d8/d3d8.h"

namespace d3d8 {

// The window a device with these parameters presents to.
HWND PresentWindow(const D3DPRESENT_PARAMETERS& params, HWND focusWindow);

// Fills in what the parameters leave to the device (a windowed back buffer of size 0 takes the
// client area's, D3DFMT_UNKNOWN the desktop's format, a count of 0 means 1) and checks the
// rest: D3D_OK or D3DERR_INVALIDCALL.
HRESULT ResolvePresentParameters(D3DPRESENT_PARAMETERS* params, HWND focusWindow);

// The desktop's display mode.
D3DDISPLAYMODE DesktopMode();

}  // namespace d3d8
