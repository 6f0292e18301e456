// Benchmark scenes.
#include "bench/Workloads.h"

#include <cmath>
#include <random>

namespace bench {

namespace {

constexpr uint32_t kBackgroundTint = 0xFF324B46u;  // (50, 75, 70, 255)
constexpr uint32_t kFlameTint = 0xFFC8C864u;       // (200, 200, 100, 255)
constexpr uint32_t kSpriteTint = 0xFFFFC080u;

Picture Make(int width, int height, uint32_t (*texel)(int x, int y, int w, int h)) {
  Picture p{width, height, std::vector<uint32_t>(size_t(width) * height)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p.argb[size_t(y) * width + x] = texel(x, y, width, height);
  }
  return p;
}

uint32_t Hash(int x, int y) {
  uint32_t h = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
  h ^= h >> 15;
  return h * 0x2C1B3C6Du;
}

// Opaque stone-like noise.
uint32_t Background(int x, int y, int, int) {
  return 0xFF000000u | (Hash(x, y) & 0x00FFFFFFu);
}

// A torch: opaque inside a tapering shape, the key (transparent black) around it.
uint32_t Torch(int x, int y, int w, int) {
  const int half = 4 + y / 8;
  return std::abs(x - w / 2) < half ? 0xFF000000u | (Hash(x, y) & 0x00604020u) | 0x00402010u : 0u;
}

// Soft round shapes whose alpha falls off from the middle.
uint32_t Soft(int x, int y, int w, int h) {
  const float dx = (x + 0.5f - w / 2.0f) / (w / 2.0f), dy = (y + 0.5f - h / 2.0f) / (h / 2.0f);
  const float falloff = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
  const auto alpha = uint32_t(falloff * 255.0f);
  return alpha << 24 | 0x00FFC040u;
}

}  // namespace

Scene TorchScene() {
  Scene s;
  s.pictures = {Make(629, 158, Background), Make(32, 48, Torch), Make(32, 48, Soft),
                Make(128, 128, Soft)};
  s.draws = {{0, 75, 200, 0, kBackgroundTint, Blend::kAlpha},
             {1, 380, 400, 0, 0xFFFFFFFFu, Blend::kAlpha},
             {2, 380, 360, 0, kFlameTint, Blend::kAddAlpha},
             {3, 332, 320, 0, kFlameTint, Blend::kAddAlpha}};
  return s;
}

Scene SpriteScene(int count, float degrees) {
  Scene s;
  s.pictures = {Make(32, 48, Soft)};
  std::mt19937 random(1234);
  for (int k = 0; k < count; ++k) {
    const int x = int(random() % (kFrameWidth - 40)) + 4;
    const int y = int(random() % (kFrameHeight - 56)) + 4;
    s.draws.push_back({0, x, y, degrees, kSpriteTint, Blend::kAlpha});
  }
  return s;
}

}  // namespace bench
