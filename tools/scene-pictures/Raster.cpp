// The RGB canvas of the scene pictures.
#include "tools/scene-pictures/Raster.h"

#include <algorithm>
#include <cmath>

uint8_t ToChannel(double value) {
  // Rounds first, then clamps: 254.6 gives 255, -3.2 gives 0. The long bounds match lround's type.
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

Rgb MakeRgb(double r, double g, double b) {
  return {ToChannel(r), ToChannel(g), ToChannel(b)};
}

Raster::Raster(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

void Raster::CopyMirrored(int sx, int sy, int w, int h, int dx, int dy) {
  for (int y = 0; y < h; ++y) {
    // With sx = 0 and w = dx = 32, column 0 lands in column 63. Overlapping blocks would read
    // pixels already overwritten.
    for (int x = 0; x < w; ++x) At(dx + w - 1 - x, dy + y) = At(sx + x, sy + y);
  }
}
