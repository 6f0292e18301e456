// The one place from which the device's objects and calls can be watched: tracing, profiling
// or simulating faults hook in here. By default nothing watches and every call goes ahead.
#pragma once

#include "platform/d3d8/ComRef.h"
#include "platform/d3d8/D3D8Types.h"

namespace d3d8 {

// The calls an observer is told about: CreateDevice on the Direct3D object, the rest on a device.
enum class DeviceCall {
  kCreateDevice,
  kTestCooperativeLevel,
  kGetDeviceCaps,
  kGetDisplayMode,
  kReset,
  kPresent,
  kGetFrontBuffer,
  kSetGammaRamp,
  kGetGammaRamp,
  kCreateTexture,
  kCreateVertexBuffer,
  kCreateImageSurface,
  kBeginScene,
  kEndScene,
  kClear,
  kSetRenderState,
  kGetRenderState,
  kSetTextureStageState,
  kGetTextureStageState,
  kSetTexture,
  kGetTexture,
  kSetVertexShader,
  kGetVertexShader,
  kSetStreamSource,
  kGetStreamSource,
  kDrawPrimitive,
};

class DeviceObserver {
 public:
  virtual ~DeviceObserver() = default;

  // Before `call` runs on `object` (CreateDevice: once its out-pointer has been cleared). A
  // failure code is what the call returns instead of running; calls without a result go ahead
  // regardless.
  virtual HRESULT Entering(IUnknown* object, DeviceCall call);
  // Every counted object (devices, the Direct3D object, resources) as it comes and goes.
  virtual void Created(IUnknown* object);
  virtual void Destroyed(IUnknown* object);

  // The observer in place: one that watches nothing, unless another was installed.
  static DeviceObserver& Current();

 private:
  friend class DeviceAccess;  // installs another observer
  static DeviceObserver* current_;
};

}  // namespace d3d8
