// Counted objects tell the device observer when they come and go.
#include "platform/d3d8/ComRef.h"

#include "platform/d3d8/DeviceObserver.h"

namespace d3d8 {

void NoteObjectCreated(IUnknown* object) {
  DeviceObserver::Current().Created(object);
}
void NoteObjectDestroyed(IUnknown* object) {
  DeviceObserver::Current().Destroyed(object);
}

}  // namespace d3d8
