// Vertex buffers: plain memory the device reads vertices from when drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/DeviceResource.h"
#include "platform/d3d8/d3d8.h"

namespace d3d8 {

class VertexBuffer final : public DeviceResource<IDirect3DVertexBuffer8> {
 public:
  VertexBuffer(ResourceOwner* owner, D3DPOOL pool, UINT length);

  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD flags) override;
  HRESULT Unlock() override;

  const uint8_t* Data() const { return bytes_.data(); }
  UINT Length() const { return static_cast<UINT>(bytes_.size()); }

 private:
  std::vector<uint8_t> bytes_;
  int locks_ = 0;
};

}  // namespace d3d8
