// The observer that watches nothing, and the slot for another.
#include "platform/d3d8/DeviceObserver.h"

namespace d3d8 {

HRESULT DeviceObserver::Entering(IUnknown*, DeviceCall) {
  return D3D_OK;
}
void DeviceObserver::Created(IUnknown*) {}
void DeviceObserver::Destroyed(IUnknown*) {}

DeviceObserver* DeviceObserver::current_ = nullptr;

DeviceObserver& DeviceObserver::Current() {
  static DeviceObserver none;
  return current_ ? *current_ : none;
}

}  // namespace d3d8
