// Failures the test seams (D3D8Test.h) arm and the device consumes.
#pragma once

namespace d3d8 {

// True (and one armed failure fewer) when the call should fail.
bool TakeCreateDeviceFailure();
bool TakeDeviceCapsFailure();

}  // namespace d3d8
