// The Direct3D 8 objects the system draws with, provided by our own software device: the
// Direct3D object, the device, textures, surfaces and vertex buffers. Every object is a counted
// reference (see ComRef.h); each holder releases its own.
//
// What the device does, in brief:
// - Renders into 32-bit back buffers with Direct3D's rasterization rules: pixel centres at
//   integer coordinates, the top-left fill rule, pre-transformed vertices (D3DFVF_XYZRHW) drawn
//   as triangle lists, strips and fans, Gouraud colour, linear texture coordinates, point
//   sampling of level 0, texture stage 0, alpha blending with the D3DBLEND factors. Products of
//   8-bit values are (a*b + 127) / 255, sums clamp at 255. Points and lines are not drawn.
//   Back buffers of every format are drawn at 8 bits a channel.
// - Textures store A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5 and A4R4G4B4 and are sampled
//   as A8R8G8B8 (alpha 255 where the format has none). R8G8B8 is refused.
// - A windowed device is lost while its window is minimised, or hidden after having been shown
//   during the device's life. It then reports
//   D3DERR_DEVICELOST, and D3DERR_DEVICENOTRESET once the window is back. While lost, drawing,
//   locking and creation succeed without drawing anything and Present reports the loss. Reset
//   refuses (D3DERR_INVALIDCALL) while default-pool resources exist; a successful Reset keeps
//   managed ones and puts every state back to its default.
// - Present stretches the back buffer over the window's client area (nearest neighbour). The
//   gamma ramp applies in full-screen mode only. GetFrontBuffer gives what was last presented as
//   a desktop-sized A8R8G8B8 picture with the client area at its place on the desktop.
#pragma once

#include "platform/d3d8/ComRef.h"
#include "platform/d3d8/D3D8Types.h"
#include "platform/win/Windows.h"

class IDirect3DDevice8;

// ---- Resources -------------------------------------------------------------------------------

class IDirect3DSurface8 : public IUnknown {
 public:
  virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
  // `rect` null locks the whole surface. D3DLOCK_READONLY promises no writes.
  virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture8 : public IUnknown {
 public:
  virtual DWORD GetLevelCount() = 0;
};

class IDirect3DTexture8 : public IDirect3DBaseTexture8 {
 public:
  virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
  // `rect` null locks the whole level. D3DLOCK_READONLY promises no writes.
  virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
  virtual HRESULT UnlockRect(UINT level) = 0;
};

class IDirect3DVertexBuffer8 : public IUnknown {
 public:
  // `size` 0 locks from `offset` to the end. D3DLOCK_DISCARD (dynamic buffers only) hands out
  // memory whose old contents no longer matter.
  virtual HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) = 0;
  virtual HRESULT Unlock() = 0;
};

// ---- Device ----------------------------------------------------------------------------------

class IDirect3DDevice8 : public IUnknown {
 public:
  // D3D_OK, D3DERR_DEVICELOST or D3DERR_DEVICENOTRESET.
  virtual HRESULT TestCooperativeLevel() = 0;
  virtual HRESULT GetDeviceCaps(D3DCAPS8* caps) = 0;
  // The mode of the display the device shows on: the desktop's when windowed.
  virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) = 0;
  virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
  // The whole back buffer over the whole client area: source and destination rectangles must
  // be null. `destWindow` null presents to the device's window. `dirtyRegion` is not used.
  virtual HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow,
                          const void* dirtyRegion) = 0;
  // Copies what was last presented into `dest`, a desktop-sized A8R8G8B8 surface.
  virtual HRESULT GetFrontBuffer(IDirect3DSurface8* dest) = 0;
  virtual void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) = 0;
  virtual void GetGammaRamp(D3DGAMMARAMP* ramp) = 0;

  // `levels` 0 makes the full chain down to 1 by 1. Sizes up to 4096; with the POW2 cap (the
  // default, see D3DDeviceOptions) both must be powers of two. Usage 0 or D3DUSAGE_DYNAMIC.
  virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture8** texture) = 0;
  virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer8** buffer) = 0;
  // A system-memory surface.
  virtual HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                     IDirect3DSurface8** surface) = 0;

  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // `count` 0 and `rects` null clear the whole target.
  virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) = 0;

  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
  virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state,
                                       DWORD value) = 0;
  virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state,
                                       DWORD* value) = 0;
  // The device holds a reference to a bound texture until it is unbound.
  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) = 0;
  // Hands out a new reference (null when none is bound).
  virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) = 0;

  // A flexible vertex format; only pre-transformed ones (D3DFVF_XYZRHW) can be drawn.
  virtual HRESULT SetVertexShader(DWORD fvf) = 0;
  virtual HRESULT GetVertexShader(DWORD* fvf) = 0;
  // The device holds a reference to a bound buffer until it is unbound.
  virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) = 0;
  // Hands out a new reference (null when none is bound).
  virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) = 0;
  // Triangle lists, strips and fans from stream 0.
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
};

// ---- Direct3D object -------------------------------------------------------------------------

class IDirect3D8 : public IUnknown {
 public:
  // The desktop: its size and D3DFMT_X8R8G8B8.
  virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
  // HAL and REF devices with software vertex processing. Windowed: the back buffer is in the
  // desktop's format (or D3DFMT_UNKNOWN for it), sized by the parameters or, when those are 0,
  // by the client area. Full-screen: one of the sizes 320x200, 320x240, 640x400, 640x480,
  // 800x600, 1024x768, 1280x1024 in R5G6B5, X1R5G5B5, X8R8G8B8 or A8R8G8B8.
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                               D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** device) = 0;
};

// Null unless `sdkVersion` is D3D_SDK_VERSION (220).
IDirect3D8* Direct3DCreate8(UINT sdkVersion);

// ---- Device options --------------------------------------------------------------------------

// What CreateDevice makes devices with; the defaults are what the system runs on.
struct D3DDeviceOptions {
  // Specialised drawing routines for the common cases (axis-aligned quads, frequent blend
  // pairs). Turning them off draws everything through the general routine, with the same pixels.
  bool fastPaths = true;
  // Blend sixteen pixels at a time where the processor has AVX-512, else eight: the same pixels
  // either way.
  bool wideLoops = true;
  // Report D3DPTEXTURECAPS_POW2: texture sizes must be powers of two.
  bool pow2Textures = true;
  // Threads that draw a frame, each a band of its rows. 0: the environment variable
  // KELVO_THREADS when set, else one for each processor the program may run on (one in the web
  // build). 1 draws every call as it comes, on the calling thread.
  int threads = 0;
};

// The options the next devices are made with (the defaults until changed); devices made
// before a change keep what they were made with.
void D3DSetDeviceOptions(const D3DDeviceOptions& options);
D3DDeviceOptions D3DGetDeviceOptions();
