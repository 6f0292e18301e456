// Back buffer, depth buffer, clearing and presenting.
#include "platform/d3d8/FrameBuffer.h"

#include <algorithm>
#include <cstddef>

#include "platform/d3d8/PixelFormat.h"
#include "platform/d3d8/SpanKernels.h"

namespace d3d8 {

// Holds the frame as flat row-by-row arrays of pixels and depths that drawing, clearing and
// presenting share. Create sizes them, and because it may move their storage, a RenderTarget taken
// earlier must not be used after it. Target and Clear both work on rows [top, bottom), so threads
// given separate bands write separate rows. Present reads the pixels as they stand, so recorded
// draws have to be flushed first.
void FrameBuffer::Create(const D3DPRESENT_PARAMETERS& params) {
  params_ = params;
  width_ = static_cast<int>(params.BackBufferWidth);
  height_ = static_cast<int>(params.BackBufferHeight);
  const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  alphaOr_ = HasAlpha(params.BackBufferFormat) ? 0u : 0xFF000000u;
  pixels_.assign(count, alphaOr_);
  // Left empty without a depth buffer, which Target passes on as null and ClearRect takes as
  // nothing to clear.
  depth_.assign(params.EnableAutoDepthStencil ? count : 0, 1.0f);
  // Empty when windowed, so Present applies the gamma ramp in full screen only.
  shown_.assign(params.Windowed ? 0 : count, 0);
}

RenderTarget FrameBuffer::Target(int top, int bottom) {
  RenderTarget t;
  // The whole buffer's first pixel, not the band's: rows are counted from the top of the frame.
  t.pixels = pixels_.data();
  t.width = width_;
  t.height = height_;
  t.pitch = width_;
  t.top = top;
  t.bottom = bottom;
  t.alphaOr = alphaOr_;
  t.depth = depth_.empty() ? nullptr : depth_.data();
  return t;
}

void FrameBuffer::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        int top, int bottom) {
  if (count == 0) {
    ClearRect({0, top, width_, bottom}, flags, color, z);
    return;
  }
  for (DWORD k = 0; k < count; ++k) {
    // A rectangle outside the band comes out with top >= bottom, which ClearRect drops.
    ClearRect({std::max(rects[k].x1, 0), std::max(rects[k].y1, top), std::min(rects[k].x2, width_),
               std::min(rects[k].y2, bottom)},
              flags, color, z);
  }
}

void FrameBuffer::ClearRect(const RECT& r, DWORD flags, D3DCOLOR color, float z) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  const auto n = static_cast<size_t>(r.right - r.left);
  const size_t first = static_cast<size_t>(r.top) * width_ + r.left;
  if (flags & D3DCLEAR_TARGET) {
    // Rows as wide as the buffer follow one another in memory: one run fills them all.
    const int runs = r.right - r.left == width_ ? 1 : r.bottom - r.top;
    // Clearing rows 0 to 120 at full width 640 is one run of 76800 pixels.
    const size_t length = runs == 1 ? n * (r.bottom - r.top) : n;
    for (int k = 0; k < runs; ++k) {
      kernels::FillRun(pixels_.data() + first + static_cast<size_t>(k) * width_, length,
                       color | alphaOr_);
    }
  }
  if ((flags & D3DCLEAR_ZBUFFER) && !depth_.empty()) {
    for (int y = r.top; y < r.bottom; ++y) {
      std::fill_n(depth_.begin() + static_cast<ptrdiff_t>(y) * width_ + r.left, n,
                  std::clamp(z, 0.0f, 1.0f));
    }
  }
}

void FrameBuffer::Present(HWND window, const D3DGAMMARAMP* gamma, const win::RowSplitter& split) {
  const uint32_t* picture = pixels_.data();
  if (gamma && !shown_.empty()) {
    for (size_t k = 0; k < pixels_.size(); ++k) {
      const uint32_t p = pixels_[k];
      // Ramp entries are 16 bits wide and the high byte is kept: 0x80FF gives 0x80.
      shown_[k] = 0xFF000000u | uint32_t{gamma->red[(p >> 16) & 0xFF]} >> 8 << 16 |
                  uint32_t{gamma->green[(p >> 8) & 0xFF]} >> 8 << 8 |
                  uint32_t{gamma->blue[p & 0xFF]} >> 8;
    }
    picture = shown_.data();
  }
  PresentToWindow(window, picture, width_, height_, width_ * 4, split);
}

}  // namespace d3d8
