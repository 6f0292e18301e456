// Deterministic texture noise for the scene pictures: a hash of the lattice point and a fixed
// seed, so every run draws the same pixels (no random device, no global state).
#pragma once

#include <cstdint>

class Noise {
 public:
  explicit Noise(uint32_t seed) : seed_(seed) {}

  // A value in [0, 1) that depends only on the seed and the lattice point.
  double Hash(int x, int y) const;
  // Smoothly interpolated lattice noise in [0, 1).
  double Value(double x, double y) const;
  // Octaves of Value, each twice as fine and half as strong; in [0, 1).
  double Fractal(double x, double y, int octaves) const;

 private:
  uint32_t seed_;
};
