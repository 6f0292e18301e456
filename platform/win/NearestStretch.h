// Nearest-neighbour stretching of a picture to a window's client area: client pixel (x, y) shows
// source pixel (floor((x + 0.5) * width / clientWidth), floor((y + 0.5) * height / clientHeight)).
#pragma once

#include <cstdint>
#include <vector>

namespace win {

class NearestStretch {
 public:
  // Stretches Width x Height pixels (rows Pitch bytes apart) into Out, ClientWidth x
  // ClientHeight pixels with no gaps between rows. Keeps its plan between calls: no allocation
  // while the sizes stay the same.
  void Apply(const uint32_t* Pixels, int Width, int Height, int Pitch, uint32_t* Out,
             int ClientWidth, int ClientHeight);

 private:
  struct Block {
    int source, target;
  };
  void plan(int Width, int ClientWidth);
  void row(const uint32_t* Source, uint32_t* Out) const;

  int width_ = -1, clientWidth_ = -1;
  std::vector<int> columns_;  // source column of each client column
  // When shrinking, runs of up to 8 neighbouring source pixels, each copied as a block of 8 (the
  // next block overwrites what lies past a run's end); from exactFrom_ on, pixel by pixel, so
  // that no block reaches past either row.
  std::vector<Block> blocks_;
  int exactFrom_ = 0;
};

}  // namespace win
