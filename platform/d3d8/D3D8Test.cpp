// Test seams of the software device.
#include "platform/d3d8/D3D8Test.h"

#include "platform/d3d8/Device.h"
#include "platform/d3d8/TestHooks.h"

namespace d3d8 {

namespace {

int createDeviceFailures = 0;
int deviceCapsFailures = 0;

// Uses up one armed failure: with 2 armed, two calls return true and the third returns false. A
// zero or negative count leaves nothing to fail and is not changed.
bool Take(int* armed) {
  if (*armed <= 0) return false;
  --*armed;
  return true;
}

// A cast to a reference cannot give null, so a device of some other class throws std::bad_cast
// here.
Device& Of(IDirect3DDevice8* device) {
  return dynamic_cast<Device&>(*device);
}

}  // namespace

bool TakeCreateDeviceFailure() {
  return Take(&createDeviceFailures);
}
bool TakeDeviceCapsFailure() {
  return Take(&deviceCapsFailures);
}

}  // namespace d3d8

void D3DTestLoseDevice(IDirect3DDevice8* device, bool resettable) {
  d3d8::Of(device).LoseForTest(resettable);
}

// Replaces the count still armed instead of adding to it, so 0 disarms.
void D3DTestFailCreateDevice(int count) {
  d3d8::createDeviceFailures = count;
}
void D3DTestFailGetDeviceCaps(int count) {
  d3d8::deviceCapsFailures = count;
}

D3DDeviceCallCounts D3DTestCallCounts(IDirect3DDevice8* device) {
  return d3d8::Of(device).CallCounts();
}

void D3DTestClearCallCounts(IDirect3DDevice8* device) {
  d3d8::Of(device).CallCounts() = D3DDeviceCallCounts{};
}

D3DTestPixels D3DTestBackBuffer(IDirect3DDevice8* device) {
  return d3d8::Of(device).BackBuffer();
}
