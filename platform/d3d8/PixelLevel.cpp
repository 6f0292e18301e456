// Pixel storage, locking and the sampled view of a level.
#include "platform/d3d8/PixelLevel.h"

#include <algorithm>

#include "platform/d3d8/PixelFormat.h"

namespace d3d8 {

namespace {
// Keeps a level's pixels in their stored format and offers them to the rasterizer as 32-bit
// texels. Lock hands out a pointer into the storage; Unlock, after a writable lock, has Refresh
// redo the converted copy and the opacity flag, then raises the version. View points at the
// storage or the converted copy, and its serial and version together tell a reader whether texels
// seen earlier are still current.
uint64_t lastSerial = 0;
}

// pitch_ is declared before storage_, so it is ready when the storage is sized. Rows are padded to
// whole 32-bit words: 3 pixels of 2 bytes take (6 + 3) & ~3 = 8 bytes.
PixelLevel::PixelLevel(D3DFORMAT format, int width, int height)
    : format_(format),
      width_(width),
      height_(height),
      pitch_((width * BytesPerPixel(format) + 3) & ~3),
      storage_(static_cast<size_t>(pitch_ / 4) * static_cast<size_t>(height)),
      serial_(++lastSerial) {
  if (BytesPerPixel(format) == 2) converted_.resize(static_cast<size_t>(width) * height);
  Refresh();
}

void PixelLevel::Describe(D3DSURFACE_DESC* desc) const {
  desc->Format = format_;
  desc->Type = D3DRTYPE_SURFACE;
  desc->MultiSampleType = D3DMULTISAMPLE_NONE;
  desc->Size = SizeInBytes();
  desc->Width = static_cast<UINT>(width_);
  desc->Height = static_cast<UINT>(height_);
}

HRESULT PixelLevel::Lock(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
  if (!locked || locked_) return D3DERR_INVALIDCALL;
  const RECT whole{0, 0, width_, height_};
  const RECT r = rect ? *rect : whole;
  // An empty or inverted rectangle is refused, as is one that reaches outside the level.
  if (r.left < 0 || r.top < 0 || r.right > width_ || r.bottom > height_ || r.left >= r.right ||
      r.top >= r.bottom) {
    return D3DERR_INVALIDCALL;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(storage_.data());
  locked->Pitch = pitch_;
  locked->pBits = bytes + static_cast<size_t>(r.top) * pitch_ + r.left * BytesPerPixel(format_);
  locked_ = true;
  lockedReadOnly_ = (flags & D3DLOCK_READONLY) != 0;
  return D3D_OK;
}

HRESULT PixelLevel::Unlock() {
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // A read-only lock promised no change, so the sampled view stays as it is.
  if (!lockedReadOnly_) {
    Refresh();
    ++version_;
  }
  return D3D_OK;
}

// Brings the A8R8G8B8 copy and the opacity flag up to date with the stored pixels.
void PixelLevel::Refresh() {
  const auto* bytes = reinterpret_cast<const uint8_t*>(storage_.data());
  if (!converted_.empty()) {
    for (int y = 0; y < height_; ++y) {
      ConvertToArgb(format_, bytes + static_cast<size_t>(y) * pitch_,
                    converted_.data() + static_cast<size_t>(y) * width_, width_);
    }
  }
  if (!HasAlpha(format_)) {
    opaque_ = true;
    return;
  }
  // The conversion above has to come first, because for 16-bit formats this view reads the
  // converted copy.
  const TexelView view = View();
  // ANDing the texels keeps alpha at 255 only if none has a lower one; a single 0xFE clears the
  // flag.
  uint32_t all = 0xFFFFFFFFu;
  for (int y = 0; y < view.height; ++y) {
    const uint32_t* row = view.texels + static_cast<size_t>(y) * view.pitch;
    for (int x = 0; x < view.width; ++x) all &= row[x];
  }
  opaque_ = (all >> 24) == 0xFF;
}

TexelView PixelLevel::View() const {
  TexelView view;
  view.width = width_;
  view.height = height_;
  if (converted_.empty()) {
    view.texels = storage_.data();
    view.pitch = pitch_ / 4;
  } else {
    view.texels = converted_.data();
    view.pitch = width_;
  }
  view.alphaOr = format_ == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0u;
  view.opaque = opaque_;
  view.serial = serial_;
  view.version = version_;
  return view;
}

}  // namespace d3d8
