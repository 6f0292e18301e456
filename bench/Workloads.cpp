// Benchmark scenes. Beside the system's own frame there are sprite workloads chosen so that no
// shortcut of one renderer carries all of them: one colour and texture for all (where copies of
// tinted textures pay off), a colour per sprite, sixteen textures in turn, blend modes mixed,
// scaled and turned sprites, and the clear alone.
#include "bench/Workloads.h"

#include <cmath>
#include <random>

namespace bench {

namespace {

constexpr uint32_t kBackgroundTint = 0xFF324B46u;  // (50, 75, 70, 255)
constexpr uint32_t kFlameTint = 0xFFC8C864u;       // (200, 200, 100, 255)
constexpr uint32_t kSpriteTint = 0xFFFFC080u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

template <class Texel>
Picture Make(int width, int height, Texel texel) {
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

// Soft round shapes in `rgb` whose alpha falls off from the middle.
auto Soft(uint32_t rgb) {
  return [rgb](int x, int y, int w, int h) {
    const float dx = (x + 0.5f - w / 2.0f) / (w / 2.0f), dy = (y + 0.5f - h / 2.0f) / (h / 2.0f);
    const float falloff = std::fmax(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
    const auto alpha = uint32_t(falloff * 255.0f);
    return alpha << 24 | rgb;
  };
}

// A figure on the key: an opaque, textured body whose alpha falls to zero over two texels at
// its outline, and fully transparent black around it, as keyed sprites are drawn.
uint32_t Figure(int x, int y, int w, int h) {
  const float dx = (x + 0.5f - w / 2.0f) / (w * 0.4f), dy = (y + 0.5f - h / 2.0f) / (h * 0.45f);
  const float inside = (1.0f - std::sqrt(dx * dx + dy * dy)) * w * 0.4f / 2.0f;  // in ~texels
  if (inside <= 0.0f) return 0u;
  const auto alpha = uint32_t(std::fmin(inside, 1.0f) * 255.0f);
  return alpha << 24 | (Hash(x, y) & 0x003F3F3Fu) | 0x00A06040u;
}

// A colour with each channel in 64..255, opaque.
uint32_t OwnColour(std::mt19937& random) {
  auto channel = [&random] { return 64 + random() % 192; };
  return 0xFF000000u | channel() << 16 | channel() << 8 | channel();
}

// `count` draws of `picture` at fixed pseudo-random places where a sprite `scale` times the
// largest picture's size still fits; `vary` then sets each draw's other fields.
template <class Vary>
Scene Sprites(std::vector<Picture> pictures, int count, float scale, Vary vary) {
  Scene s{std::move(pictures), {}};
  const int reach = int(std::ceil(64 * scale)) + 8;  // pictures are at most 64 texels
  std::mt19937 random(1234);
  for (int k = 0; k < count; ++k) {
    const int x = int(random() % unsigned(kFrameWidth - reach)) + 4;
    const int y = int(random() % unsigned(kFrameHeight - reach)) + 4;
    Draw d{0, x, y, 0.0f, kSpriteTint, Blend::kAlpha};
    vary(k, d, random);
    s.draws.push_back(d);
  }
  return s;
}

Scene TorchScene() {
  Scene s;
  s.pictures = {Make(629, 158, Background), Make(32, 48, Torch), Make(32, 48, Soft(0xFFC040u)),
                Make(128, 128, Soft(0xFFC040u))};
  s.draws = {{0, 75, 200, 0, kBackgroundTint, Blend::kAlpha},
             {1, 380, 400, 0, kWhite, Blend::kAlpha},
             {2, 380, 360, 0, kFlameTint, Blend::kAddAlpha},
             {3, 332, 320, 0, kFlameTint, Blend::kAddAlpha}};
  return s;
}

std::vector<Workload> MakeWorkloads() {
  using R = std::mt19937;
  const auto sprite = [] { return std::vector{Make(32, 48, Soft(0xFFC040u))}; };
  const auto turned = [](int, Draw& d, R&) { d.degrees = 30.0f; };
  const auto ownColour = [](int, Draw& d, R& r) { d.color = OwnColour(r); };
  std::vector<Picture> sixteen;
  for (uint32_t k = 0; k < 16; ++k) sixteen.push_back(Make(32, 48, Soft(Hash(int(k), 7) >> 8)));
  constexpr int kN = 2000;
  std::vector<Workload> w;
  w.push_back({"TorchScene", TorchScene(), 1});
  w.push_back({"ClearOnly", Scene{}, 1});
  for (int count : {kN, 20000}) {
    const std::string n = std::to_string(count);
    w.push_back({"OneTint" + n, Sprites(sprite(), count, 1, [](int, Draw&, R&) {}), count});
    w.push_back({"OneTintTurned" + n, Sprites(sprite(), count, 1, turned), count});
  }
  w.push_back({"OwnColours", Sprites(sprite(), kN, 1, ownColour), kN});
  w.push_back({"OwnColoursTurned",
               Sprites(sprite(), kN, 1,
                       [&](int k, Draw& d, R& r) {
                         ownColour(k, d, r);
                         turned(k, d, r);
                       }),
               kN});
  w.push_back({"KeyedFigure",
               Sprites({Make(32, 48, Figure)}, kN, 1, [](int, Draw& d, R&) { d.color = kWhite; }),
               kN});
  w.push_back({"SixteenTextures",
               Sprites(sixteen, kN, 1, [](int k, Draw& d, R&) { d.picture = k % 16; }), kN});
  w.push_back(
      {"MixedBlends",
       Sprites(sprite(), kN, 1,
               [](int k, Draw& d, R&) {
                 constexpr Blend kTurn[] = {Blend::kAlpha, Blend::kAddAlpha, Blend::kMultiply};
                 d.blend = kTurn[k % 3];
               }),
       kN});
  w.push_back({"Scaled",
               Sprites(sprite(), kN, 2, [](int k, Draw& d, R&) { d.scale = k % 2 ? 2.0f : 0.5f; }),
               kN});
  return w;
}

}  // namespace

std::array<Corner, 4> QuadFor(const Picture& picture, const Draw& d) {
  const float w = float(picture.width), h = float(picture.height);
  const float x = float(d.x), y = float(d.y);
  const float right = x + w * d.scale + 0.5f, bottom = y + h * d.scale + 0.5f;
  std::array<Corner, 4> q = {Corner{x, y, 0, 0}, Corner{right, y, w, 0},
                             Corner{right, bottom, w, h}, Corner{x, bottom, 0, h}};
  const float angle = float(d.degrees * 0.017453292519943295);
  const float c = std::cos(angle), s = std::sin(angle);
  const float cx = x + w * d.scale * 0.5f, cy = y + h * d.scale * 0.5f;
  for (Corner& v : q) {
    const float dx = v.x - cx, dy = v.y - cy;
    v.x = cx + c * dx - s * dy;
    v.y = cy + s * dx + c * dy;
  }
  return q;
}

const std::vector<Workload>& Workloads() {
  static const std::vector<Workload> workloads = MakeWorkloads();
  return workloads;
}

}  // namespace bench
