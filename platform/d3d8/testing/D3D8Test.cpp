// The device's testing library: an observer that counts calls and objects and refuses the calls
// it was told to, and a way in to one device's loss and back buffer.
#include "platform/d3d8/testing/D3D8Test.h"

#include <unordered_map>

#include "platform/d3d8/Device.h"
#include "platform/d3d8/DeviceObserver.h"

namespace d3d8 {

// Declared a friend by the device and its observer.
class DeviceAccess {
 public:
  static Device& Of(IDirect3DDevice8* device) { return dynamic_cast<Device&>(*device); }
  static void Install(DeviceObserver* observer) { DeviceObserver::current_ = observer; }
  static void Lose(IDirect3DDevice8* device, bool resettable) { Of(device).Lose(resettable); }
  static RenderTarget BackBuffer(IDirect3DDevice8* device) {
    Of(device).DrawRecorded();
    return Of(device).frame_.Target();
  }
};

namespace {

// The field each call is counted in besides the total; null for the calls only totalled.
int D3DDeviceCallCounts::*CounterOf(DeviceCall call) {
  using C = D3DDeviceCallCounts;
  switch (call) {
    case DeviceCall::kSetRenderState:
      return &C::SetRenderState;
    case DeviceCall::kGetRenderState:
      return &C::GetRenderState;
    case DeviceCall::kSetTextureStageState:
      return &C::SetTextureStageState;
    case DeviceCall::kGetTextureStageState:
      return &C::GetTextureStageState;
    case DeviceCall::kSetTexture:
      return &C::SetTexture;
    case DeviceCall::kSetVertexShader:
      return &C::SetVertexShader;
    case DeviceCall::kSetStreamSource:
      return &C::SetStreamSource;
    case DeviceCall::kDrawPrimitive:
      return &C::DrawPrimitive;
    case DeviceCall::kClear:
      return &C::Clear;
    case DeviceCall::kBeginScene:
      return &C::BeginScene;
    case DeviceCall::kEndScene:
      return &C::EndScene;
    case DeviceCall::kPresent:
      return &C::Present;
    case DeviceCall::kTestCooperativeLevel:
      return &C::TestCooperativeLevel;
    case DeviceCall::kReset:
      return &C::Reset;
    case DeviceCall::kSetGammaRamp:
      return &C::SetGammaRamp;
    case DeviceCall::kCreateTexture:
      return &C::CreateTexture;
    case DeviceCall::kCreateVertexBuffer:
      return &C::CreateVertexBuffer;
    default:
      return nullptr;
  }
}

// True (and one armed failure fewer) when the call should fail.
bool Take(int* armed) {
  if (*armed <= 0) return false;
  --*armed;
  return true;
}

class Watcher final : public DeviceObserver {
 public:
  HRESULT Entering(IUnknown* object, DeviceCall call) override {
    if (call == DeviceCall::kCreateDevice) {
      return Take(&createDeviceFailures) ? D3DERR_NOTAVAILABLE : D3D_OK;
    }
    D3DDeviceCallCounts& counts = counts_[object];
    ++counts.total;
    if (const auto counter = CounterOf(call)) ++(counts.*counter);
    const bool refuse = call == DeviceCall::kGetDeviceCaps && Take(&deviceCapsFailures);
    return refuse ? D3DERR_INVALIDCALL : D3D_OK;
  }
  // An object made where another was starts with no calls.
  void Created(IUnknown* object) override {
    ++liveObjects;
    counts_.erase(object);
  }
  void Destroyed(IUnknown* object) override {
    --liveObjects;
    counts_.erase(object);
  }

  D3DDeviceCallCounts& CountsOf(IUnknown* device) { return counts_[device]; }

  int liveObjects = 0;
  int createDeviceFailures = 0;
  int deviceCapsFailures = 0;

 private:
  std::unordered_map<IUnknown*, D3DDeviceCallCounts> counts_;
};

Watcher& TheWatcher() {
  static Watcher watcher;
  return watcher;
}

// Watching starts before any device exists, so counts cover a device's whole life.
[[maybe_unused]] const bool kWatching = (DeviceAccess::Install(&TheWatcher()), true);

}  // namespace

}  // namespace d3d8

using d3d8::DeviceAccess;
using d3d8::TheWatcher;

void D3DTestLoseDevice(IDirect3DDevice8* device, bool resettable) {
  DeviceAccess::Lose(device, resettable);
}

void D3DTestFailCreateDevice(int count) {
  TheWatcher().createDeviceFailures = count;
}
void D3DTestFailGetDeviceCaps(int count) {
  TheWatcher().deviceCapsFailures = count;
}

D3DDeviceCallCounts D3DTestCallCounts(IDirect3DDevice8* device) {
  return TheWatcher().CountsOf(device);
}
void D3DTestClearCallCounts(IDirect3DDevice8* device) {
  TheWatcher().CountsOf(device) = D3DDeviceCallCounts{};
}

int D3DTestLiveObjects() {
  return TheWatcher().liveObjects;
}

D3DTestPixels D3DTestBackBuffer(IDirect3DDevice8* device) {
  const d3d8::RenderTarget target = DeviceAccess::BackBuffer(device);
  return {target.pixels, target.width, target.height, target.pitch};
}
