// "swiatlo": a grey disc whose brightness falls off linearly from a point a little above the
// middle, so that added onto the frame it lights a round patch around the flame.
#include <cmath>

#include "tools/scene-pictures/ScenePictures.h"

namespace {

constexpr int kSize = 128;
constexpr int kCentreX = 64, kCentreY = 60;
constexpr double kPeak = 254.0;
constexpr double kFalloffPerPixel = 4.4;

}  // namespace

Raster DrawGlow() {
  Raster glow(kSize, kSize, Rgb{});
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double distance =
          std::sqrt(double((x - kCentreX) * (x - kCentreX) + (y - kCentreY) * (y - kCentreY)));
      const uint8_t level = ToChannel(kPeak - kFalloffPerPixel * distance);
      glow.At(x, y) = {level, level, level};
    }
  }
  return glow;
}
