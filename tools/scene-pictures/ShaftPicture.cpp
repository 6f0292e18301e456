// "drzewce": a crooked wooden torch shaft on magenta (the colour key). Tile 0 leans its upper end
// to the right; tile 1 is its mirror image for the torch travelling left.
#include <array>

#include "tools/scene-pictures/ScenePictures.h"

namespace {

constexpr int kTileWidth = 32, kTileHeight = 48;
constexpr Rgb kMagenta{255, 0, 255};
constexpr Rgb kOutline{128, 0, 0};
constexpr Rgb kBody{128, 64, 0};
constexpr Rgb kHighlight{128, 97, 66};
constexpr Rgb kShadow{0, 0, 0};
constexpr Rgb kKnot{128, 64, 64};
constexpr Rgb kPitch{128, 128, 0};

constexpr int kTopRow = 8, kBottomRow = 41;

// Left edge of the shaft on each row from the top: straight stretches with kinks between them
// make it look cut from a branch rather than turned.
constexpr std::array<int, kBottomRow - kTopRow + 1> kLeftEdge{
    19, 20, 20, 20, 19, 19, 18, 18, 17, 17,  // rows 8-17
    16, 16, 16, 16, 16, 15, 15, 14, 13, 12,  // rows 18-27
    12, 11, 11, 11, 11, 11, 10, 10, 9,  9,   // rows 28-37
    8,  8,  7,  7};                          // rows 38-41

// Across the shaft, left to right: outline, highlight, body, and the black shadow on the side
// turned away from the light.
constexpr std::array<Rgb, 5> kCrossSection{kOutline, kHighlight, kBody, kBody, kShadow};

struct Mark {
  int row, offset;
  Rgb colour;
};

// A knot in the wood and a few drops of pitch under the head.
constexpr std::array<Mark, 5> kMarks{
    {{29, 2, kKnot}, {30, 3, kKnot}, {10, 2, kPitch}, {11, 3, kPitch}, {12, 2, kPitch}}};

void DrawRow(Raster& tile, int row) {
  const int left = kLeftEdge[row - kTopRow];
  if (row == kTopRow) {
    // The cut end at the top is a little wider than the shaft.
    for (int x = left; x < left + 6; ++x) tile.At(x, row) = kOutline;
  } else if (row == kBottomRow) {
    for (int x = left; x < left + 3; ++x) tile.At(x, row) = kOutline;
  } else {
    for (int i = 0; i < 5; ++i) tile.At(left + i, row) = kCrossSection[i];
  }
}

}  // namespace

Raster DrawShaft() {
  Raster shaft(2 * kTileWidth, kTileHeight, kMagenta);
  for (int row = kTopRow; row <= kBottomRow; ++row) DrawRow(shaft, row);
  for (const Mark& mark : kMarks)
    shaft.At(kLeftEdge[mark.row - kTopRow] + mark.offset, mark.row) = mark.colour;
  shaft.CopyMirrored(0, 0, kTileWidth, kTileHeight, kTileWidth, 0);
  return shaft;
}
