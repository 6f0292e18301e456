// Lattice noise from an integer hash; only floor and arithmetic, so the pixels do not depend on
// the maths library's rounding.
#include "tools/scene-pictures/Noise.h"

#include <cmath>

namespace {

uint32_t Mix(uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

double Smooth(double t) {
  return t * t * (3.0 - 2.0 * t);
}

}  // namespace

double Noise::Hash(int x, int y) const {
  uint32_t h =
      Mix(seed_ ^ Mix(static_cast<uint32_t>(x) ^ Mix(static_cast<uint32_t>(y) + 0x9e3779b9U)));
  return (h >> 8) * (1.0 / 16777216.0);
}

double Noise::Value(double x, double y) const {
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
  const double tx = Smooth(x - fx), ty = Smooth(y - fy);
  const double top = Hash(ix, iy) + (Hash(ix + 1, iy) - Hash(ix, iy)) * tx;
  const double bottom = Hash(ix, iy + 1) + (Hash(ix + 1, iy + 1) - Hash(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

double Noise::Fractal(double x, double y, int octaves) const {
  double sum = 0.0, weight = 0.5, total = 0.0;
  for (int i = 0; i < octaves; ++i) {
    sum += Value(x, y) * weight;
    total += weight;
    // Shift each octave so their lattice points do not line up.
    x = x * 2.0 + 17.31;
    y = y * 2.0 + 5.77;
    weight *= 0.5;
  }
  return sum / total;
}
