// The link between a resource and the device that made it. A resource keeps its device's
// storage alive (the device object goes away only when the last of its resources has), and the
// device counts its default-pool resources because Reset must refuse while any exist.
#pragma once

#include "platform/d3d8/ComRef.h"
#include "platform/d3d8/D3D8Types.h"

namespace d3d8 {

class ResourceOwner {
 public:
  virtual void ResourceCreated(D3DPOOL pool) = 0;
  virtual void ResourceDestroyed(D3DPOOL pool) = 0;
  // A resource that recorded draws read is about to change: they are drawn first.
  virtual void DrawRecorded() = 0;

 protected:
  ~ResourceOwner() = default;
};

template <class Interface>
class DeviceResource : public TRefCounted<Interface> {
 public:
  DeviceResource(ResourceOwner* owner, D3DPOOL pool) : owner_(owner), pool_(pool) {
    owner_->ResourceCreated(pool_);
  }
  D3DPOOL Pool() const { return pool_; }

 protected:
  ResourceOwner& Owner() const { return *owner_; }
  ~DeviceResource() override { owner_->ResourceDestroyed(pool_); }

 private:
  ResourceOwner* owner_;
  D3DPOOL pool_;
};

}  // namespace d3d8
