// The software device: states, resources, loss and reset, drawing and presenting.
#pragma once

#include <array>
#include <memory>

#include "platform/d3d8/DeviceObserver.h"
#include "platform/d3d8/DeviceResource.h"
#include "platform/d3d8/DrawQueue.h"
#include "platform/d3d8/FrameBuffer.h"
#include "platform/d3d8/Rasterizer.h"
#include "platform/d3d8/RenderStates.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/VertexBuffer.h"
#include "platform/d3d8/VertexFormat.h"
#include "platform/d3d8/d3d8.h"

namespace d3d8 {

class Device final : public IDirect3DDevice8, public ResourceOwner {
 public:
  // `params` must be resolved (ResolvePresentParameters). Throws std::bad_alloc.
  Device(IDirect3D8* direct3d, D3DDEVTYPE type, HWND focusWindow,
         const D3DPRESENT_PARAMETERS& params);
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT TestCooperativeLevel() override;
  HRESULT GetDeviceCaps(D3DCAPS8* caps) override;
  HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT Present(const RECT* source, const RECT* dest, HWND destWindow,
                  const void* dirtyRegion) override;
  HRESULT GetFrontBuffer(IDirect3DSurface8* dest) override;
  void SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override;
  void GetGammaRamp(D3DGAMMARAMP* ramp) override;

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture8** texture) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                             IDirect3DSurface8** surface) override;

  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;

  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
  HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD* value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
  HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;

  HRESULT SetVertexShader(DWORD fvf) override;
  HRESULT GetVertexShader(DWORD* fvf) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;

  void ResourceCreated(D3DPOOL pool) override;
  void ResourceDestroyed(D3DPOOL pool) override;
  // Draws what was recorded: wherever the back buffer's pixels are needed.
  void DrawRecorded() override;

 private:
  friend class DeviceAccess;  // reaches the back buffer, the options and loss from outside
  enum class Status { kOperational, kLost, kNotReset };

  ~Device() override;
  // Tells the observer; a failure code refuses the call.
  HRESULT Enter(DeviceCall call);
  void PollWindow();
  // Takes the device away. Resettable: it waits for Reset. Otherwise it stays lost, whatever its
  // window does, until Lose(true) or a successful Reset.
  void Lose(bool resettable);
  D3DDISPLAYMODE DisplayMode() const;
  void Shutdown();
  void ResetStates();
  void PrepareDraw();

  ULONG references_ = 1;
  int resources_ = 0;  // live resources made by this device (they keep it in memory)
  int defaultPoolResources_ = 0;
  TComRef<IDirect3D8> direct3d_;
  D3DDEVTYPE type_;
  HWND focusWindow_;
  HWND window_;
  D3DDeviceOptions options_;
  FrameBuffer frame_;
  RenderStates states_;
  std::array<TComRef<IDirect3DBaseTexture8>, D3D_STAGE_COUNT> textures_;
  Texture* texture0_ = nullptr;  // what textures_[0] holds
  TComRef<IDirect3DVertexBuffer8> stream_;
  VertexBuffer* streamBuffer_ = nullptr;  // what stream_ holds
  UINT stride_ = 0;
  DWORD fvf_ = 0;
  D3DGAMMARAMP gamma_{};
  bool gammaIdentity_ = true;
  Status status_ = Status::kOperational;
  bool holdLost_ = false;     // lost until Lose(true), not until the window is back
  bool windowShown_ = false;  // the window has been seen on screen during the device's life
  bool inScene_ = false;
  Rasterizer rasterizer_;             // draws each call as it comes, when there is no queue
  std::unique_ptr<DrawQueue> queue_;  // records calls for the threads, when there are several
  bool drawStateStale_ = true;
  TexelView drawnTexture_;  // the texture level the draw state was made for
};

}  // namespace d3d8
