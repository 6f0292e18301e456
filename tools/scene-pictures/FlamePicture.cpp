// "plomien": ten frames of a flickering flame on black, 32 by 48 each, five to a row. Played in
// order the flame grows from an ember to its full height and sinks back: frames 6 to 9 are
// frames 4 to 1 mirrored, so the flame sways as it sinks.
#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/scene-pictures/Noise.h"
#include "tools/scene-pictures/ScenePictures.h"

namespace {

constexpr int kTileWidth = 32, kTileHeight = 48, kColumns = 5;
constexpr int kBaseRow = 46;
constexpr double kCoreLevel = 1.12;

// From the cool rim to the hottest core; the last only shows in a few pixels of the big frames.
constexpr std::array<Rgb, 8> kHeat{{{224, 95, 3},
                                    {232, 101, 4},
                                    {250, 115, 5},
                                    {255, 149, 42},
                                    {255, 165, 62},
                                    {255, 181, 82},
                                    {255, 196, 102},
                                    {255, 212, 122}}};

// A tongue of fire: a rounded foot (an ellipse around the foot point) narrowing upwards to a
// tip. Its axis bends towards the tip and sways sideways on the way, as a flame licks.
struct Tongue {
  double foot_x, foot_y;     // centre of the rounded foot
  double half_width, depth;  // foot's horizontal and downward radii
  double tip_x, tip_y;
  double sway = 0.0;  // sideways swing of the axis, in pixels, positive to the right
};

struct Frame {
  std::vector<Tongue> tongues;  // flickers that broke off are small tongues of their own
  int left, right, top;         // the frame's extent; every frame reaches down to kBaseRow
};

// 0 on the rim to 1 on the axis; negative outside.
double TongueHeat(const Tongue& t, double x, double y) {
  if (y >= t.foot_y) {
    const double dx = (x - t.foot_x) / t.half_width, dy = (y - t.foot_y) / t.depth;
    return 1.0 - std::sqrt(dx * dx + dy * dy);
  }
  const double along = (t.foot_y - y) / (t.foot_y - t.tip_y);
  if (along > 1.0) return -1.0;
  // An S-shaped swing that leaves foot and tip in place; it peaks at 1.3 times sway either way.
  const double swing = t.sway * 13.5 * along * (1.0 - along) * (1.0 - 2.0 * along);
  const double axis = t.foot_x + (t.tip_x - t.foot_x) * along * along + swing;
  const double width = t.half_width * (1.0 - along) * (1.0 + 0.6 * along);
  return width > 0.0 ? 1.0 - std::abs(x - axis) / width : -1.0;
}

double FrameHeat(const Frame& frame, double x, double y) {
  double heat = -1.0;
  for (const Tongue& t : frame.tongues) heat = std::max(heat, TongueHeat(t, x, y));
  return heat;
}

// Frames 0 to 5; the rest mirror 4 down to 1.
const std::array<Frame, 6>& DrawnFrames() {
  static const std::array<Frame, 6> kFrames{{
      // A small ball-shaped ember.
      {{{14.5, 42.0, 4.4, 5.0, 15.0, 32.5}}, 11, 18, 33},
      // A low, wide flame with one tip.
      {{{14.5, 40.0, 9.8, 7.0, 16.5, 23.5, 1.0}}, 6, 23, 24},
      // Several tongues.
      {{{14.8, 40.0, 7.9, 7.0, 13.5, 16.5, -0.8},
        {10.5, 37.0, 3.6, 4.0, 8.0, 24.0, 0.6},
        {19.0, 37.0, 3.6, 4.0, 21.0, 21.0, -0.6}},
       7,
       22,
       17},
      // A tall flame with a separate tongue.
      {{{15.2, 39.0, 6.6, 8.0, 16.5, 5.8, 1.2}, {10.5, 34.0, 3.3, 3.0, 6.5, 14.5, -1.0}}, 7, 21, 7},
      // The tallest, flickers breaking off at the top.
      {{{15.0, 39.0, 7.4, 8.0, 14.0, 7.0, -1.5},
        {16.0, 4.0, 1.6, 1.2, 17.0, -0.5},
        {12.0, 8.0, 1.3, 1.0, 11.5, 4.0}},
       8,
       22,
       0},
      // A tall, broken flame with scattered flickers.
      {{{16.5, 39.0, 6.6, 8.0, 19.5, 12.0, 1.0},
        {18.0, 24.0, 2.6, 3.0, 21.0, 8.0, -0.5},
        {22.5, 5.0, 1.2, 1.0, 23.0, 1.5},
        {14.0, 10.0, 1.4, 1.2, 13.5, 5.0},
        {19.0, 4.0, 1.0, 1.0, 19.0, 1.5}},
       10,
       23,
       2},
  }};
  return kFrames;
}

// The flame is hotter low down; noise roughens the rim and makes the heat flicker inside.
Rgb HeatColour(double heat, int row, const Noise& noise, int frame, int x) {
  const double low = std::clamp((row - 10.0) / (kBaseRow - 10.0), 0.0, 1.0);
  const double flicker = noise.Value(x * 0.45 + frame * 13.0, row * 0.3) - 0.5;
  const double level = heat * (0.75 + 0.55 * low) + 0.25 * flicker;
  // The hottest colour is kept for the very core, a few pixels low in the biggest frames.
  if (level > kCoreLevel) return kHeat.back();
  const int index =
      std::clamp(static_cast<int>(level * (kHeat.size() - 1)), 0, int(kHeat.size()) - 2);
  return kHeat[index];
}

struct Origin {
  int x, y;
};

Origin TileOrigin(int index) {
  return {index % kColumns * kTileWidth, index / kColumns * kTileHeight};
}

void DrawFrame(Raster& picture, int index, const Frame& frame, const Noise& noise) {
  const auto [ox, oy] = TileOrigin(index);
  for (int y = frame.top; y <= kBaseRow; ++y) {
    for (int x = frame.left; x <= frame.right; ++x) {
      // Licks: noise stretched upwards, stronger towards the top where the flame is ragged.
      const double raggedness = 0.15 + 0.3 * (kBaseRow - y) / kBaseRow;
      const double rim = raggedness * (noise.Value(x * 0.8 + index * 31.0, y * 0.22) - 0.5);
      const double heat = FrameHeat(frame, x, y) + rim;
      if (heat > 0.0) picture.At(ox + x, oy + y) = HeatColour(heat, y, noise, index, x);
    }
  }
}

// The frames' extents are part of the picture's contract; a shape that misses an edge of its
// box is a drawing mistake, not something to ship.
void CheckExtent(const Raster& picture, int index, const Frame& frame) {
  const auto [ox, oy] = TileOrigin(index);
  int left = kTileWidth, right = -1, top = kTileHeight, bottom = -1;
  for (int y = 0; y < kTileHeight; ++y) {
    for (int x = 0; x < kTileWidth; ++x) {
      if (picture.At(ox + x, oy + y) == Rgb{}) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (left != frame.left || right != frame.right || top != frame.top || bottom != kBaseRow) {
    throw std::logic_error("flame frame " + std::to_string(index) + " spans columns " +
                           std::to_string(left) + "-" + std::to_string(right) + ", rows " +
                           std::to_string(top) + "-" + std::to_string(bottom));
  }
}

}  // namespace

Raster DrawFlame() {
  Raster flame(kColumns * kTileWidth, 2 * kTileHeight, Rgb{});
  const Noise noise(0x0f1a3e);
  const auto& frames = DrawnFrames();
  for (int i = 0; i < int(frames.size()); ++i) {
    DrawFrame(flame, i, frames[i], noise);
    CheckExtent(flame, i, frames[i]);
  }
  // Frames 6 to 9 are 4 to 1 mirrored within their tiles.
  for (int i = 6; i < 10; ++i) {
    const Origin from = TileOrigin(10 - i), to = TileOrigin(i);
    flame.CopyMirrored(from.x, from.y, kTileWidth, kTileHeight, to.x, to.y);
  }
  return flame;
}
