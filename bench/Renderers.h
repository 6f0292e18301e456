// The renderers the benchmark compares, each set up for one scene and drawing one frame of it
// at a time into an 800x600 32-bit picture, and the floor they are read against.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bench/Workloads.h"

namespace bench {

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Frame() = 0;
  // The last frame, rows top to bottom, 0x00RRGGBB.
  virtual std::vector<uint32_t> Pixels() = 0;
};

// Our software device, driven the way the system drives it: one locked, filled and drawn
// fan of two triangles per picture.
std::unique_ptr<Renderer> MakeKelvoRenderer(const Scene& scene);
// SDL2's software renderer on an ARGB surface.
std::unique_ptr<Renderer> MakeSdlRenderer(const Scene& scene);
// pixman: tinted copies, then unmasked OVER, ADD or MULTIPLY.
std::unique_ptr<Renderer> MakePixmanRenderer(const Scene& scene);
// No blending at all: the frame filled and the pixels each draw covers copied in, so the same
// bytes as the device's frame are written. Its frames are not pictures of the scene.
std::unique_ptr<Renderer> MakeFloorRenderer(const Scene& scene);

struct RendererKind {
  const char* name;
  std::function<std::unique_ptr<Renderer>(const Scene&)> make;
  bool peer;  // draws the scene, so its frames are checked against the device's
};

// The device first, the floor last.
inline const std::vector<RendererKind>& RendererKinds() {
  static const std::vector<RendererKind> kinds = {{"kelvo", MakeKelvoRenderer, false},
                                                  {"sdl2_software", MakeSdlRenderer, true},
                                                  {"pixman", MakePixmanRenderer, true},
                                                  {"floor", MakeFloorRenderer, false}};
  return kinds;
}

// The pixel centres a draw's quad covers on the frame, row by row, as [left, right) spans
// (edges taken as half-open: what the device fills, up to pixels exactly on an edge).
struct Span {
  int y, left, right;
};
std::vector<Span> CoveredSpans(const Picture& picture, const Draw& d);

}  // namespace bench
