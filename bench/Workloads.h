// The scenes every renderer in the benchmark draws: pictures (straight, not premultiplied,
// A8R8G8B8) and the quads drawn from them, in order.
#pragma once

#include <cstdint>
#include <vector>

namespace bench {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
};

enum class Blend {
  kAlpha,     // source alpha, inverse source alpha
  kAddAlpha,  // source alpha, one
};

// A picture drawn 1:1 with its top-left corner at (x, y), turned by `degrees` (clockwise)
// about its centre, colour and alpha multiplied by `color`.
struct Draw {
  int picture;
  int x, y;
  float degrees;
  uint32_t color;
  Blend blend;
};

struct Scene {
  std::vector<Picture> pictures;
  std::vector<Draw> draws;
};

// Clear 800x600; the 629x158 opaque background at (75, 200) tinted (50, 75, 70); the 32x48
// keyed torch; a 32x48 flame and a 128x128 glow added with (200, 200, 100).
Scene TorchScene();
// `count` alpha-blended, tinted 32x48 sprites at fixed pseudo-random places.
Scene SpriteScene(int count, float degrees);

}  // namespace bench
