// An 8-bit RGB picture in memory: the canvas every scene picture is drawn on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Clamps a channel value worked out in floating point to 0..255, rounding to nearest.
uint8_t ToChannel(double value);

// A colour from floating-point channels, each clamped and rounded.
Rgb MakeRgb(double r, double g, double b);

class Raster {
 public:
  Raster(int width, int height, Rgb fill);

  int Width() const { return width_; }
  int Height() const { return height_; }

  Rgb& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  const Rgb& At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

  // Copies the w by h block at (sx, sy) to (dx, dy), mirrored left to right.
  void CopyMirrored(int sx, int sy, int w, int h, int dx, int dy);

 private:
  int width_;
  int height_;
  std::vector<Rgb> pixels_;
};
