// "tlo": a side view of a castle hall, drawn band by band from the top: dark ceiling, a wall of
// concave stone bays with scalloped tops, a strip of diamond floor tiles, a row of stone and
// chequered blocks, rubble at the bottom, and a tall arched window at the left edge. Noise
// shading gives the stone its texture (and the picture its thousands of colours); the ceiling
// stays one flat colour.
#include <algorithm>
#include <cmath>

#include "tools/scene-pictures/Noise.h"
#include "tools/scene-pictures/ScenePictures.h"

namespace {

constexpr int kWidth = 629, kHeight = 158;
constexpr Rgb kCeiling{48, 40, 40};

constexpr int kWallTop = 26, kWallBottom = 92;  // rows of the bays, arch crowns at the top
constexpr int kBayWidth = 32;
constexpr double kArchDrop = 9.0;  // how far the arch falls from crown to pier
constexpr int kFloorTop = 93, kFloorBottom = 110;
constexpr int kBlocksTop = 111, kBlocksBottom = 125;
constexpr int kRubbleTop = 126;
constexpr int kFirstBlockX = 12;  // left of it the hall's dark shows under the window

constexpr int kWindowLeft = 1, kWindowRight = 39, kWindowTop = 12, kWindowBottom = 90;
constexpr int kBeamTop = 29, kBeamBottom = 32;

const Noise& Texture() {
  static const Noise noise(0x7a11);
  return noise;
}

// Grey with a little warmth or coolness from broad noise, so the stone is not a flat ramp.
Rgb Stone(double level, int x, int y) {
  const double tint = (Texture().Value(x * 0.05 + 40.0, y * 0.08) - 0.5) * 10.0;
  const double grain = (Texture().Hash(x, y + 5000) - 0.5) * 6.0;
  return MakeRgb(level + tint + grain, level + grain, level - tint + grain);
}

// Top edge of the bay at column x: an arch, highest in the middle of the bay.
double ArchTop(int x) {
  const double u = ((x % kBayWidth) + 0.5 - kBayWidth / 2.0) / (kBayWidth / 2.0);
  return kWallTop + kArchDrop * (1.0 - std::sqrt(1.0 - u * u));
}

// Inside a bay: light under the arch, darker downwards, darker towards the piers (the bay is
// hollowed), with courses of stone.
Rgb BayStone(int x, int y) {
  const double down = double(y - kWallTop) / (kWallBottom - kWallTop);
  const double u = ((x % kBayWidth) + 0.5 - kBayWidth / 2.0) / (kBayWidth / 2.0);
  double level = (226.0 - 134.0 * down) * (0.74 + 0.26 * (1.0 - u * u));
  level *= 0.9 + 0.2 * Texture().Fractal(x * 0.15, y * 0.15, 3);
  const int course = (y - kWallTop) / 8;
  const bool bed_joint = (y - kWallTop) % 8 == 7;
  const bool head_joint = (x + course * 11) % 16 == 0;
  if (bed_joint || head_joint) level *= 0.8;
  const int in_bay = x % kBayWidth;
  if (in_bay == 0) level *= 0.55;  // the pier between two bays
  if (in_bay == 1) level *= 1.12;  // its lit edge
  return Stone(level, x, y);
}

// The arch's rim, lit orange-brown by the fire below.
Rgb ArchRim(int x, int y, double depth) {
  const double glow = 0.8 + 0.3 * Texture().Hash(x, y);
  if (depth < 1.0) return MakeRgb(130 * glow, 72 * glow, 36 * glow);
  return MakeRgb(186 * glow, 112 * glow, 54 * glow);
}

void DrawWall(Raster& hall) {
  for (int x = 0; x < kWidth; ++x) {
    const double top = ArchTop(x);
    for (int y = kWallTop; y <= kWallBottom; ++y) {
      const double depth = y - top;
      if (depth < 0.0) continue;
      hall.At(x, y) = depth < 2.0 ? ArchRim(x, y, depth) : BayStone(x, y);
    }
  }
}

// Diamond tiles, dark red-brown and light grey, with dark grout between them.
void DrawFloorStrip(Raster& hall) {
  constexpr double kHalf = (kFloorBottom - kFloorTop + 1) / 2.0;
  for (int y = kFloorTop; y <= kFloorBottom; ++y) {
    for (int x = kFirstBlockX; x < kWidth; ++x) {
      const double a = (x + (y - kFloorTop) + 0.5) / (2 * kHalf);
      const double b = (x - (y - kFloorTop) + 0.5 + 1000.0) / (2 * kHalf);
      const double edge =
          std::min({a - std::floor(a), std::ceil(a) - a, b - std::floor(b), std::ceil(b) - b});
      const bool red = (int(std::floor(a)) + int(std::floor(b))) % 2 == 0;
      double shade = 0.85 + 0.25 * Texture().Fractal(x * 0.3, y * 0.3, 2);
      if (edge < 0.04) shade *= 0.45;
      shade *= 1.0 - 0.2 * (y - kFloorTop) / (kFloorBottom - kFloorTop);
      hall.At(x, y) = red ? MakeRgb(112 * shade, 48 * shade, 38 * shade)
                          : MakeRgb(188 * shade, 184 * shade, 176 * shade);
    }
  }
}

// A bevelled block: lit on its top and left edge, shadowed on its bottom and right edge.
double Bevel(int x, int y, int left, int right, int top, int bottom) {
  if (x == right || y == bottom) return 0.35;  // mortar
  if (y == top || x == left) return 1.15;
  if (y == bottom - 1 || x == right - 1) return 0.8;
  return 1.0;
}

// Light stone blocks alternating with grey chequered ones, 22 pixels each.
void DrawBlockRow(Raster& hall) {
  constexpr int kBlock = 22;
  for (int y = kBlocksTop; y <= kBlocksBottom; ++y) {
    for (int x = kFirstBlockX; x < kWidth; ++x) {
      const int index = (x - kFirstBlockX) / kBlock;
      const int left = kFirstBlockX + index * kBlock;
      const double bevel = Bevel(x, y, left, left + kBlock - 1, kBlocksTop, kBlocksBottom);
      const double shade = bevel * (0.9 + 0.2 * Texture().Fractal(x * 0.25, y * 0.25, 2));
      if (index % 2 == 0) {
        hall.At(x, y) = MakeRgb(206 * shade, 198 * shade, 182 * shade);
      } else {
        const bool dark = ((x - left) / 4 + (y - kBlocksTop) / 4) % 2 == 1;
        const double level = (dark ? 112.0 : 150.0) * shade;
        hall.At(x, y) = Stone(level, x, y);
      }
    }
  }
}

// Broken stones: cells around jittered points, shaded as lumps, with dark gaps and a scatter
// of moss (green) and verdigris (teal) flecks.
struct Cell {
  double distance = 1e9, second = 1e9;
  int id_x = 0, id_y = 0;
  double dx = 0.0, dy = 0.0;
};

Cell NearestStone(int x, int y) {
  constexpr double kCellW = 7.0, kCellH = 6.0;
  const int cx = int(x / kCellW), cy = int((y - kRubbleTop) / kCellH);
  Cell cell;
  for (int j = cy - 1; j <= cy + 1; ++j) {
    for (int i = cx - 1; i <= cx + 1; ++i) {
      const double px = (i + 0.15 + 0.7 * Texture().Hash(i, j + 9000)) * kCellW;
      const double py = kRubbleTop + (j + 0.15 + 0.7 * Texture().Hash(i + 9000, j)) * kCellH;
      const double d = std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
      if (d < cell.distance) {
        cell = {d, cell.distance, i, j, x - px, y - py};
      } else if (d < cell.second) {
        cell.second = d;
      }
    }
  }
  return cell;
}

Rgb RubbleColour(int x, int y) {
  const double fleck = Texture().Hash(x + 20000, y);
  if (fleck < 0.03) {
    return Texture().Hash(x, y + 20000) < 0.5 ? MakeRgb(72 + fleck * 900, 124, 58)
                                              : MakeRgb(48, 118 + fleck * 600, 112);
  }
  const Cell cell = NearestStone(x, y);
  if (cell.second - cell.distance < 0.9) return MakeRgb(34, 30, 28);
  const double tone = 0.75 + 0.5 * Texture().Hash(cell.id_x, cell.id_y);
  const double lit = std::clamp(1.0 - 0.05 * (cell.dx + cell.dy), 0.7, 1.3);
  const double shade = tone * lit * (0.9 + 0.2 * Texture().Hash(x, y + 7000));
  return MakeRgb(88 * shade, 78 * shade, 66 * shade);
}

void DrawRubble(Raster& hall) {
  for (int y = kRubbleTop; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) hall.At(x, y) = RubbleColour(x, y);
  }
}

// Whether (x, y) is inside the window's opening, shrunk by inset: a rectangle with a round arch.
bool InWindow(int x, int y, double inset) {
  constexpr double kCentreX = (kWindowLeft + kWindowRight) / 2.0;
  constexpr double kRadius = (kWindowRight - kWindowLeft) / 2.0;
  constexpr double kSpringLine = kWindowTop + kRadius;
  if (x < kWindowLeft + inset || x > kWindowRight - inset || y > kWindowBottom - inset) {
    return false;
  }
  if (y >= kSpringLine) return true;
  const double dx = x - kCentreX, dy = y - kSpringLine;
  return std::sqrt(dx * dx + dy * dy) <= kRadius - inset;
}

// Leaded glass: light panes, brighter towards the top, behind a grid of dark bars.
Rgb WindowGlass(int x, int y) {
  const bool bar = (x - kWindowLeft) % 9 == 5 || (y - kWindowTop) % 10 == 9;
  if (bar) return MakeRgb(44, 40, 42);
  const double sky = 1.0 - 0.25 * double(y - kWindowTop) / (kWindowBottom - kWindowTop);
  const double ripple = 0.92 + 0.12 * Texture().Fractal(x * 0.4, y * 0.2, 2);
  return MakeRgb(206 * sky * ripple, 218 * sky * ripple, 224 * sky * ripple);
}

Rgb Beam(int x, int y) {
  const double grain = 0.85 + 0.3 * Texture().Value(x * 0.6, y * 3.0);
  const double lit = y == kBeamTop ? 1.25 : (y == kBeamBottom ? 0.7 : 1.0);
  return MakeRgb(118 * grain * lit, 72 * grain * lit, 38 * grain * lit);
}

void DrawWindow(Raster& hall) {
  for (int y = kWindowTop; y <= kWindowBottom; ++y) {
    // The beam rests on the wall a little beyond the window's right side.
    for (int x = 0; x <= kWindowRight + 2; ++x) {
      if (y >= kBeamTop && y <= kBeamBottom) {
        hall.At(x, y) = Beam(x, y);
      } else if (InWindow(x, y, 2.0)) {
        hall.At(x, y) = WindowGlass(x, y);
      } else if (InWindow(x, y, 0.0)) {
        hall.At(x, y) = Stone(70.0 + 30.0 * Texture().Hash(x, y), x, y);  // the deep reveal
      }
    }
  }
}

// The dark corner under the window, left of the first block.
void DrawCornerUnderWindow(Raster& hall) {
  for (int y = kWindowBottom + 1; y <= kBlocksBottom; ++y) {
    for (int x = 0; x < kFirstBlockX; ++x) hall.At(x, y) = kCeiling;
  }
}

}  // namespace

Raster DrawHall() {
  Raster hall(kWidth, kHeight, kCeiling);
  DrawWall(hall);
  DrawFloorStrip(hall);
  DrawBlockRow(hall);
  DrawRubble(hall);
  DrawWindow(hall);
  DrawCornerUnderWindow(hall);
  return hall;
}
