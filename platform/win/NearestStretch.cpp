// The stretch plan and its row copy. Shrinking, as the demo's 800 x 600 frame into its 693 x 545
// client area, copies whole blocks: several times faster than a pixel at a time.
#include "platform/win/NearestStretch.h"

#include <cstddef>
#include <cstring>

namespace win {

namespace {
constexpr int kBlock = 8;

int SourceOf(int Target, int Size, int TargetSize) {
  return int((int64_t(2 * Target + 1) * Size) / (2 * int64_t(TargetSize)));
}
}  // namespace

void NearestStretch::plan(int Width, int ClientWidth) {
  if (Width == width_ && ClientWidth == clientWidth_) return;
  width_ = Width;
  clientWidth_ = ClientWidth;
  columns_.resize(size_t(ClientWidth));
  for (int x = 0; x < ClientWidth; ++x) columns_[size_t(x)] = SourceOf(x, Width, ClientWidth);
  blocks_.clear();
  exactFrom_ = 0;
  if (ClientWidth >= Width) return;  // growing repeats pixels: no runs to copy
  for (int x = 0; x < ClientWidth;) {
    const int start = x, source = columns_[size_t(x)];
    if (start + kBlock > ClientWidth || source + kBlock > Width) break;
    do ++x;
    while (x < ClientWidth && x - start < kBlock && columns_[size_t(x)] == source + (x - start));
    blocks_.push_back({source, start});
    exactFrom_ = x;
  }
}

void NearestStretch::row(const uint32_t* Source, uint32_t* Out) const {
  for (const Block& b : blocks_) std::memcpy(Out + b.target, Source + b.source, kBlock * 4);
  for (int x = exactFrom_; x < clientWidth_; ++x) Out[x] = Source[columns_[size_t(x)]];
}

void NearestStretch::Apply(const uint32_t* Pixels, int Width, int Height, int Pitch, uint32_t* Out,
                           int ClientWidth, int ClientHeight) {
  if (ClientWidth <= 0 || ClientHeight <= 0 || Width <= 0 || Height <= 0) return;
  plan(Width, ClientWidth);
  for (int y = 0; y < ClientHeight; ++y) {
    const auto* source =
        reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(Pixels) +
                                          ptrdiff_t(SourceOf(y, Height, ClientHeight)) * Pitch);
    uint32_t* out = Out + ptrdiff_t(y) * ClientWidth;
    if (ClientWidth == Width) {
      std::memcpy(out, source, size_t(Width) * 4);
    } else {
      row(source, out);
    }
  }
}

}  // namespace win
