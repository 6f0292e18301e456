// Nearest-neighbour stretching of a picture to a window's client area: client pixel (x, y) shows
// source pixel (floor((x + 0.5) * width / clientWidth), floor((y + 0.5) * height / clientHeight)).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace win {

// Calls part(first, last) for ranges of rows that together cover [0, rows) once each, perhaps on
// several threads at once, and returns when every call has returned.
using RowSplitter = std::function<void(int rows, const std::function<void(int, int)>& part)>;

class NearestStretch {
 public:
  // Stretches width x height pixels (rows pitch bytes apart) into out, clientWidth x
  // clientHeight pixels with no gaps between rows, the rows parted by `split` when given. Keeps
  // its plan between calls: no allocation while the sizes stay the same.
  void Apply(const uint32_t* pixels, int width, int height, int pitch, uint32_t* out,
             int clientWidth, int clientHeight, const RowSplitter& split = {});

 private:
  struct Block {
    int source, target;
  };
  void Plan(int width, int clientWidth);
  void Row(const uint32_t* source, uint32_t* out) const;

  int width_ = -1, clientWidth_ = -1;
  std::vector<int> columns_;  // source column of each client column
  // When shrinking, runs of up to 8 neighbouring source pixels, each copied as a block of 8 (the
  // next block overwrites what lies past a run's end); from exactFrom_ on, pixel by pixel, so
  // that no block reaches past either row.
  std::vector<Block> blocks_;
  int exactFrom_ = 0;
};

}  // namespace win
