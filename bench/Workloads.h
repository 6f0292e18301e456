// The scenes every renderer in the benchmark draws: pictures (straight, not premultiplied,
// A8R8G8B8), the quads drawn from them, in order, and the named workloads built from them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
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
  kMultiply,  // zero, source colour: the frame times the source's colour
};

// A picture drawn with its top-left corner at (x, y), `scale` times its size, turned by
// `degrees` (clockwise) about its centre, colour and alpha multiplied by `color`.
struct Draw {
  int picture;
  int x, y;
  float degrees;
  uint32_t color;
  Blend blend;
  float scale = 1.0f;
};

struct Scene {
  std::vector<Picture> pictures;
  std::vector<Draw> draws;
};

// A corner of the quad the system submits for a draw: where it lands on the frame and the
// picture coordinate (in texels) it carries.
struct Corner {
  float x, y;
  float u, v;
};

// The quad for a draw, clockwise from the top left: right and bottom edges half a pixel out,
// as the system submits it, then turned about the picture's centre.
std::array<Corner, 4> QuadFor(const Picture& picture, const Draw& d);

struct Workload {
  std::string name;
  Scene scene;
  int64_t items;  // sprites, or 1 for a whole frame
};

// Every workload of the renderer comparison, in the order they are reported.
const std::vector<Workload>& Workloads();

}  // namespace bench
