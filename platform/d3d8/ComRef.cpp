// The count of live counted objects.
#include "platform/d3d8/ComRef.h"

#include "platform/d3d8/D3D8Test.h"

namespace d3d8 {

namespace {
int liveObjects = 0;
}

void NoteObjectCreated() {
  ++liveObjects;
}
void NoteObjectDestroyed() {
  --liveObjects;
}

}  // namespace d3d8

int D3DTestLiveObjects() {
  return d3d8::liveObjects;
}
