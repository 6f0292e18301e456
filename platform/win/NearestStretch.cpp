// The stretch plan and its row copy. Shrinking, as the demo's 800 x 600 frame into its 693 x 545
// client area, copies whole blocks: several times faster than a pixel at a time.
#include "platform/win/NearestStretch.h"

#include <cstddef>
#include <cstring>

namespace win {

namespace {
constexpr int kBlock = 8;

int SourceOf(int target, int size, int targetSize) {
  return int((int64_t(2 * target + 1) * size) / (2 * int64_t(targetSize)));
}
}  // namespace

void NearestStretch::Plan(int width, int clientWidth) {
  if (width == width_ && clientWidth == clientWidth_) return;
  width_ = width;
  clientWidth_ = clientWidth;
  columns_.resize(size_t(clientWidth));
  for (int x = 0; x < clientWidth; ++x) columns_[size_t(x)] = SourceOf(x, width, clientWidth);
  blocks_.clear();
  exactFrom_ = 0;
  if (clientWidth >= width) return;  // growing repeats pixels: no runs to copy
  for (int x = 0; x < clientWidth;) {
    const int start = x, source = columns_[size_t(x)];
    if (start + kBlock > clientWidth || source + kBlock > width) break;
    do ++x;
    while (x < clientWidth && x - start < kBlock && columns_[size_t(x)] == source + (x - start));
    blocks_.push_back({source, start});
    exactFrom_ = x;
  }
}

void NearestStretch::Row(const uint32_t* source, uint32_t* out) const {
  for (const Block& b : blocks_) std::memcpy(out + b.target, source + b.source, kBlock * 4);
  for (int x = exactFrom_; x < clientWidth_; ++x) out[x] = source[columns_[size_t(x)]];
}

void NearestStretch::Apply(const uint32_t* pixels, int width, int height, int pitch, uint32_t* out,
                           int clientWidth, int clientHeight, const RowSplitter& split) {
  if (clientWidth <= 0 || clientHeight <= 0 || width <= 0 || height <= 0) return;
  Plan(width, clientWidth);
  const auto rows = [&](int first, int last) {
    for (int y = first; y < last; ++y) {
      const auto* sourceRow =
          reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                            ptrdiff_t(SourceOf(y, height, clientHeight)) * pitch);
      uint32_t* outRow = out + ptrdiff_t(y) * clientWidth;
      if (clientWidth == width) {
        std::memcpy(outRow, sourceRow, size_t(width) * 4);
      } else {
        Row(sourceRow, outRow);
      }
    }
  };
  if (split) {
    // Handed on through one reference, which a std::function holds without allocating: this
    // runs every frame.
    split(clientHeight, [&rows](int first, int last) { rows(first, last); });
  } else {
    rows(0, clientHeight);
  }
}

}  // namespace win
