// Vertex buffers.
#include "platform/d3d8/VertexBuffer.h"

namespace d3d8 {

VertexBuffer::VertexBuffer(ResourceOwner* owner, D3DPOOL pool, UINT length)
    : DeviceResource(owner, pool), bytes_(length) {}

HRESULT VertexBuffer::Lock(UINT offset, UINT size, BYTE** data, DWORD flags) {
  if (!data || offset > Length() || size > Length() - offset) return D3DERR_INVALIDCALL;
  // Drawing finishes inside DrawPrimitive, so nothing can still be reading the memory: a
  // discarding lock (D3DLOCK_DISCARD, meant for dynamic buffers and tolerated on others) can
  // hand out the same bytes.
  (void)flags;
  *data = bytes_.data() + offset;
  ++locks_;
  return D3D_OK;
}

HRESULT VertexBuffer::Unlock() {
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  --locks_;
  return D3D_OK;
}

}  // namespace d3d8
