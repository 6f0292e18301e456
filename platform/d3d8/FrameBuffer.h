// The device's back buffer and depth buffer, clearing them, and presenting the back buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8/PixelPipeline.h"
#include "platform/d3d8/d3d8.h"

namespace d3d8 {

class FrameBuffer {
 public:
  // Makes the buffers for resolved parameters. Throws std::bad_alloc.
  void Create(const D3DPRESENT_PARAMETERS& params);

  const D3DPRESENT_PARAMETERS& Params() const { return params_; }
  bool HasDepth() const { return !depth_.empty(); }
  int Height() const { return height_; }
  // The target, with drawing held to rows [top, bottom) (a band of it).
  RenderTarget Target(int top, int bottom);
  RenderTarget Target() { return Target(0, height_); }

  // Clears the whole target, or the given rectangles of it, in rows [top, bottom); the flags
  // must have been checked.
  void Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, int top,
             int bottom);
  // Shows the back buffer in `window`, through `gamma` when it is given.
  void Present(HWND window, const D3DGAMMARAMP* gamma, const win::RowSplitter& split = {});

 private:
  void ClearRect(const RECT& r, DWORD flags, D3DCOLOR color, float z);

  D3DPRESENT_PARAMETERS params_{};
  int width_ = 0, height_ = 0;
  uint32_t alphaOr_ = 0;
  std::vector<uint32_t> pixels_;
  std::vector<float> depth_;
  std::vector<uint32_t> shown_;  // the gamma-corrected copy presented in full-screen mode
};

}  // namespace d3d8
