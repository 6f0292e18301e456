// Counted references: the base every device object derives from, a ready-made counter for
// implementations, and the holder callers keep them in.
#pragma once

#include <utility>

#include "platform/d3d8/D3D8Types.h"

// An object shared by counted references. AddRef and Release return the new count; the object
// destroys itself when the count reaches zero.
class IUnknown {
 public:
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

namespace d3d8 {
// Every object made from a TRefCounted (device objects, and the helper objects built on them)
// is reported to the device observer as it comes and goes (DeviceObserver.h).
void NoteObjectCreated(IUnknown* object);
void NoteObjectDestroyed(IUnknown* object);
}  // namespace d3d8

// Implements the counting for an interface; the object starts with one reference, the one its
// creator hands out.
template <class Interface>
class TRefCounted : public Interface {
 public:
  TRefCounted() { d3d8::NoteObjectCreated(this); }
  TRefCounted(const TRefCounted&) = delete;
  TRefCounted& operator=(const TRefCounted&) = delete;

  ULONG AddRef() override { return ++count_; }
  ULONG Release() override {
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ~TRefCounted() override { d3d8::NoteObjectDestroyed(this); }

 private:
  ULONG count_ = 1;
};

// Holds one counted reference and gives it back when it lets go.
//   TComRef<IDirect3DTexture8> texture;
//   device->CreateTexture(..., &texture);   // & releases what was held and hands out the slot
template <class T>
class TComRef {
 public:
  TComRef() = default;
  // Shares `object`: takes a reference of its own.
  explicit TComRef(T* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  TComRef(const TComRef& other) : TComRef(other.object_) {}
  TComRef(TComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ~TComRef() { reset(); }

  TComRef& operator=(const TComRef& other) {
    TComRef(other).swap(*this);
    return *this;
  }
  TComRef& operator=(TComRef&& other) noexcept {
    TComRef(std::move(other)).swap(*this);
    return *this;
  }
  // Shares `object` (takes a reference of its own).
  TComRef& operator=(T* object) {
    TComRef(object).swap(*this);
    return *this;
  }

  // Takes over a reference the caller already owns, without adding one.
  void attach(T* object) {
    reset();
    object_ = object;
  }
  // Gives the reference to the caller, who must release it.
  T* detach() { return std::exchange(object_, nullptr); }
  void reset() {
    if (T* old = std::exchange(object_, nullptr)) old->Release();
  }
  void swap(TComRef& other) noexcept { std::swap(object_, other.object_); }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // For out-parameters: releases what was held and returns the slot to fill.
  T** operator&() {
    reset();
    return &object_;
  }

  friend bool operator==(const TComRef& a, const T* b) { return a.object_ == b; }

 private:
  T* object_ = nullptr;
};
