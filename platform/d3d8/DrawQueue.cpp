// Recording and band-by-band drawing.
#include "platform/d3d8/DrawQueue.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace d3d8 {

namespace {
// Bands per thread: threads that finish early take more bands, which evens out frames whose
// drawing is heavier in some rows than in others; but every band sets up again each draw that
// crosses into it, and with sprites about 50 rows high more bands cost more than they even out.
constexpr int kBandsPerThread = 2;
}  // namespace

DrawQueue::DrawQueue(FrameBuffer* frame, int threads) : frame_(frame), pool_(threads) {
  for (int k = 0; k < pool_.Threads(); ++k) lanes_.push_back(std::make_unique<Lane>());
}

void DrawQueue::RecordClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                            float z) {
  Command c{};
  c.kind = Command::kClear;
  c.first = static_cast<uint32_t>(rects_.size());
  c.count = count;
  c.flags = flags;
  c.color = color;
  c.z = z;
  rects_.insert(rects_.end(), rects, rects + count);
  commands_.push_back(c);
}

void DrawQueue::RecordState(const DrawState& state, Texture* texture) {
  states_.push_back(state);
  if (texture) {
    texture->SetQueued(true);
    textures_.emplace_back(texture);
  }
}

RasterVertex* DrawQueue::RecordDraw(D3DPRIMITIVETYPE type, UINT count) {
  Command c{};
  c.kind = Command::kDraw;
  c.type = type;
  c.first = static_cast<uint32_t>(vertices_.size());
  c.count = count;
  c.state = static_cast<uint32_t>(states_.size() - 1);
  commands_.push_back(c);
  vertices_.resize(vertices_.size() + count);
  return vertices_.data() + c.first;
}

void DrawQueue::DrawBand(Lane& lane, int top, int bottom) {
  Rasterizer& rasterizer = lane.rasterizer;
  rasterizer.SetTarget(frame_->Target(top, bottom));
  uint32_t state = UINT32_MAX;  // none set for this band yet
  for (const Command& c : commands_) {
    if (c.kind == Command::kClear) {
      frame_->Clear(c.count, c.count ? rects_.data() + c.first : nullptr, c.flags, c.color, c.z,
                    top, bottom);
      continue;
    }
    // A row is covered only by a centre inside the vertices' span; a row of margin covers the
    // snapping of coordinates to sub-pixels.
    if (c.bottom < static_cast<float>(top) - 1 || c.top > static_cast<float>(bottom) + 1) continue;
    if (c.state != state) {
      state = c.state;
      rasterizer.SetState(states_[state]);
    }
    const RasterVertex* vertices = vertices_.data() + c.first;
    rasterizer.DrawPrimitives(c.type, c.count, [=](UINT k) { return vertices[k]; });
  }
}

void DrawQueue::Flush() {
  if (commands_.empty()) return;
  // The rows each draw spans, found once here rather than by every band.
  for (Command& c : commands_) {
    if (c.kind != Command::kDraw) continue;
    float top = std::numeric_limits<float>::infinity(), bottom = -top;
    for (uint32_t k = 0; k < c.count; ++k) {
      const float y = vertices_[c.first + k].y;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    }
    c.top = top;
    c.bottom = bottom;
  }
  InBands(frame_->Height(), [this](int thread, int top, int bottom) {
    DrawBand(*lanes_[static_cast<size_t>(thread)], top, bottom);
  });
  Forget();
}

void DrawQueue::Split(int rows, const std::function<void(int, int)>& part) {
  InBands(rows, [&](int, int first, int last) { part(first, last); });
}

template <class Band>
void DrawQueue::InBands(int rows, Band band) {
  const int bands = std::min(rows, pool_.Threads() * kBandsPerThread);
  std::atomic<int> next{0};
  auto work = [&](int thread) {
    for (int b = next++; b < bands; b = next++)
      band(thread, rows * b / bands, rows * (b + 1) / bands);
  };
  pool_.Run(work);
}

// Keeps the buffers' capacity, so a steady stream of frames records without allocating.
void DrawQueue::Forget() {
  for (const TComRef<Texture>& texture : textures_) texture->SetQueued(false);
  commands_.clear();
  vertices_.clear();
  rects_.clear();
  states_.clear();
  textures_.clear();
}

}  // namespace d3d8
