// The three renderers the benchmark compares, each set up for one scene and drawing one frame
// of it at a time into an 800x600 32-bit picture.
#pragma once

#include <memory>

#include "bench/Workloads.h"

namespace bench {

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void Frame() = 0;
};

// Our software device, driven the way the system drives it: one locked, filled and drawn
// fan of two triangles per picture.
std::unique_ptr<Renderer> MakeKelvoRenderer(const Scene& scene);
// SDL2's software renderer on an ARGB surface.
std::unique_ptr<Renderer> MakeSdlRenderer(const Scene& scene);
// pixman compositing with a solid component-alpha mask for the tint.
std::unique_ptr<Renderer> MakePixmanRenderer(const Scene& scene);

}  // namespace bench
