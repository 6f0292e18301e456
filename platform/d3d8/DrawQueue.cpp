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
// Recorded calls worth handing to the workers while the caller records more: enough that a
// batch's set-up is small beside its drawing, few enough that the workers start early.
constexpr size_t kBatchCalls = 64;

// Whether adding `extra` elements would move the vector's storage.
template <class T>
bool WouldMove(const std::vector<T>& v, size_t extra) {
  return v.size() + extra > v.capacity();
}
}  // namespace

DrawQueue::DrawQueue(FrameBuffer* frame, int threads) : frame_(frame), pool_(threads) {
  for (int k = 0; k < pool_.Threads(); ++k) lanes_.push_back(std::make_unique<Lane>());
}

DrawQueue::~DrawQueue() {
  FinishBatch();
}

void DrawQueue::RecordClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color,
                            float z) {
  BeforeRecording(0, count, 0);
  Command c{};
  c.kind = Command::kClear;
  c.first = static_cast<uint32_t>(rects_.size());
  c.count = count;
  c.flags = flags;
  c.color = color;
  c.z = z;
  rects_.insert(rects_.end(), rects, rects + count);
  commands_.Append(c);
}

void DrawQueue::RecordState(const DrawState& state, Texture* texture) {
  BeforeRecording(0, 0, 1);
  states_.push_back(state);
  if (texture) {
    texture->SetQueued(true);
    textures_.emplace_back(texture);
  }
}

DrawQueue::Command DrawQueue::DrawCommand(D3DPRIMITIVETYPE type, UINT count) const {
  Command c{};
  c.kind = Command::kDraw;
  c.type = type;
  c.first = static_cast<uint32_t>(vertices_.size());
  c.count = count;
  c.state = static_cast<uint32_t>(states_.size() - 1);
  c.top = std::numeric_limits<float>::infinity();
  c.bottom = -c.top;
  return c;
}

void DrawQueue::BeforeRecording(size_t vertices, size_t rects, size_t states) {
  if (commands_.size() - handedOut_ >= kBatchCalls) {
    // The running batch is closed only once drawn, so the caller never waits for it here.
    if (batchRunning_ && batch_.bandsDone == batch_.dealer.Bands()) FinishBatch();
    if (!batchRunning_) StartBatch();
  }
  // The workers read the stored calls: storage that would move must wait for them. Storage is
  // kept from frame to frame, so this happens in the first frames only.
  if (batchRunning_ && (commands_.WouldMove(1) || vertices_.WouldMove(vertices) ||
                        WouldMove(rects_, rects) || WouldMove(states_, states))) {
    FinishBatch();
  }
}

// Hands the calls recorded since the last batch to the workers.
void DrawQueue::StartBatch() {
  const auto first = handedOut_, last = static_cast<uint32_t>(commands_.size());
  StreamBuffer<Command>::Publish();
  batch_.first = first;
  batch_.last = last;
  batch_.dealer.Reset(frame_->Height(), pool_.Threads());
  batch_.bandsDone = 0;
  handedOut_ = last;
  batchRunning_ = true;
  pool_.Begin(batch_);
}

// Draws what is left of the running batch on the caller's thread too, and waits for it.
void DrawQueue::FinishBatch() {
  if (!batchRunning_) return;
  pool_.Finish();
  batchRunning_ = false;
}

void DrawQueue::Batch::operator()(int thread) {
  Lane& lane = *queue->lanes_[static_cast<size_t>(thread)];
  dealer.Deal([&](int top, int bottom) {
    queue->DrawBand(lane, first, last, top, bottom);
    bandsDone.fetch_add(1, std::memory_order_release);
  });
}

void DrawQueue::Dealer::Reset(int rows, int threads) {
  rows_ = rows;
  bands_ = std::min(rows, threads * kBandsPerThread);
  next_ = 0;
}

void DrawQueue::DrawBand(Lane& lane, uint32_t first, uint32_t last, int top, int bottom) {
  Rasterizer& rasterizer = lane.rasterizer;
  rasterizer.SetTarget(frame_->Target(top, bottom));
  uint32_t state = UINT32_MAX;  // none set for this band yet
  for (uint32_t index = first; index < last; ++index) {
    const Command& c = commands_[index];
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
  FinishBatch();
  if (handedOut_ < commands_.size()) {
    StartBatch();
    FinishBatch();
  }
  Forget();
}

void DrawQueue::Split(int rows, const std::function<void(int, int)>& part) {
  Dealer dealer;
  dealer.Reset(rows, pool_.Threads());
  auto work = [&](int) { dealer.Deal(part); };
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
  handedOut_ = 0;
}

}  // namespace d3d8
