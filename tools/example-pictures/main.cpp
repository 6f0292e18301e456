// flarwick-example-pictures: draws the examples' small pictures (RGBA PNG files, fully transparent
// texels all zero so that the texel collision test sees through them) into the examples' folders.
//
//   flarwick-example-pictures EXAMPLES_DIR
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/png/PngCodec.h"

namespace {

struct Rgba {
  double r, g, b, a;  // 0 to 1
};

// A picture of `tiles` tiles side by side, each texel given by shade(tile, x, y) with x and y
// the texel's centre in the tile.
bool Write(const std::string& path, int tileWidth, int height, int tiles,
           const std::function<Rgba(int tile, double x, double y)>& shade) {
  png::Image image;
  image.width = uint32_t(tileWidth * tiles);
  image.height = uint32_t(height);
  image.channels = 4;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < tileWidth * tiles; ++x) {
      const Rgba c = shade(x / tileWidth, x % tileWidth + 0.5, y + 0.5);
      const double a = std::clamp(c.a, 0.0, 1.0);
      const auto byte = [&](double v) {
        return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
      };
      const bool clear = byte(a) == 0;
      for (double v : {c.r, c.g, c.b}) image.pixels.push_back(clear ? 0 : byte(v));
      image.pixels.push_back(byte(a));
    }
  std::vector<uint8_t> file;
  if (!png::Encode(image, file)) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  return bool(out);
}

// The ship: an arrowhead pointing right, pale blue with a darker cockpit.
Rgba Ship(int, double x, double y) {
  const double dy = std::abs(y - 16);
  if (x < 3 || x > 30 || dy > (30 - x) * 0.5 || (x < 9 && dy < 4)) return {0, 0, 0, 0};
  const bool cockpit = std::hypot(x - 17, y - 16) < 3.5;
  const double light = 0.6 + 0.4 * (1 - dy / 14);
  return cockpit ? Rgba{0.1, 0.2, 0.5, 1} : Rgba{0.55 * light, 0.8 * light, light, 1};
}

// The orb's pulse: a red-orange ball growing over four tiles, lit from the top left.
Rgba Orb(int tile, double x, double y) {
  const double radius = 8 + tile;
  const double d = std::hypot(x - 12, y - 12);
  if (d > radius) return {0, 0, 0, 0};
  const double shine = std::max(0.0, 1 - std::hypot(x - 9, y - 9) / radius);
  return {0.8 + 0.2 * shine, 0.3 + 0.6 * shine * shine, 0.1 + 0.5 * shine * shine, 1};
}

// The halo: a soft glow with four curved arms (a pinwheel, so mirroring shows).
Rgba Halo(int, double x, double y) {
  const double dx = x - 32, dy = y - 32;
  const double d = std::hypot(dx, dy) / 32;
  if (d >= 1) return {0, 0, 0, 0};
  const double arm = std::pow(std::max(0.0, std::cos(4 * (std::atan2(dy, dx) + 2.5 * d))), 4);
  const double v = (1 - d) * (1 - d) * (0.35 + 0.65 * arm);
  return {v, v, v, 1};
}

// The bat: a green rounded bar.
Rgba Bat(int, double x, double y) {
  const double dx = std::max({0.0, 8 - x, x - 56});
  const double dy = y - 8;
  if (std::hypot(dx, dy) > 7) return {0, 0, 0, 0};
  const double light = 1 - std::abs(dy) / 10;
  return {0.2 * light, 0.85 * light, 0.35 * light, 1};
}

// The gem's spin: a diamond that narrows and widens over four tiles.
Rgba Gem(int tile, double x, double y) {
  const double width = 7.5 * std::abs(std::cos(tile * 0.6));
  const double dx = std::abs(x - 8), dy = std::abs(y - 8);
  if (dx / std::max(width, 1.0) + dy / 7.5 > 1) return {0, 0, 0, 0};
  const double facet = x < 8 ? 1.0 : 0.7;
  return {0.4 * facet, 0.8 * facet, 1.0 * facet, 1};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s EXAMPLES_DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const bool ok = Write(dir + "/first-game/ship.png", 32, 32, 1, Ship) &&
                  Write(dir + "/first-game/orb.png", 24, 24, 4, Orb) &&
                  Write(dir + "/first-game/halo.png", 64, 64, 1, Halo) &&
                  Write(dir + "/form-game/bat.png", 64, 16, 1, Bat) &&
                  Write(dir + "/form-game/gem.png", 16, 16, 4, Gem);
  if (!ok) std::fprintf(stderr, "%s: cannot write the pictures into %s\n", argv[0], dir.c_str());
  return ok ? 0 : 1;
}
