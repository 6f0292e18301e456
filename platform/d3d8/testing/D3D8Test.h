// Reaching inside the software device: losing a device on demand, failing creation and the
// capability query, counting calls and live objects, and reading the back buffer. Tests, fuzz
// targets and tools link this; the program does not, nor does the benchmark (the call counter
// would slow every call it times).
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

// Loses the device as if its window had been minimised. `resettable` true: it reports
// D3DERR_DEVICENOTRESET from now on, until Reset. False: it reports D3DERR_DEVICELOST until a
// later call with `resettable` true (or until Reset succeeds).
void D3DTestLoseDevice(IDirect3DDevice8* device, bool resettable = true);

// The next `count` CreateDevice calls fail with D3DERR_NOTAVAILABLE (0 stops failing).
void D3DTestFailCreateDevice(int count);
// The next `count` GetDeviceCaps calls, on any device, fail with D3DERR_INVALIDCALL.
void D3DTestFailGetDeviceCaps(int count);

// Calls made on one device since it was created or since D3DTestClearCallCounts.
struct D3DDeviceCallCounts {
  int total = 0;  // every device call, whatever it is
  int SetRenderState = 0;
  int GetRenderState = 0;
  int SetTextureStageState = 0;
  int GetTextureStageState = 0;
  int SetTexture = 0;
  int SetVertexShader = 0;
  int SetStreamSource = 0;
  int DrawPrimitive = 0;
  int Clear = 0;
  int BeginScene = 0;
  int EndScene = 0;
  int Present = 0;
  int TestCooperativeLevel = 0;
  int Reset = 0;
  int SetGammaRamp = 0;
  int CreateTexture = 0;
  int CreateVertexBuffer = 0;
};
D3DDeviceCallCounts D3DTestCallCounts(IDirect3DDevice8* device);
void D3DTestClearCallCounts(IDirect3DDevice8* device);

// Objects made from TRefCounted that still exist (devices, Direct3D objects, textures,
// surfaces, vertex buffers and any helper object built the same way).
int D3DTestLiveObjects();

// The back buffer as it stands: A8R8G8B8 rows `pitch` pixels apart (alpha 255 in formats
// without alpha). Valid until the next Reset or the device's release.
struct D3DTestPixels {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
  uint32_t at(int x, int y) const { return pixels[y * pitch + x]; }
};
D3DTestPixels D3DTestBackBuffer(IDirect3DDevice8* device);
