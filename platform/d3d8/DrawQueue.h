// Clears and draws recorded as they are called and drawn later, band by band, on every thread
// of a worker pool. A recorded draw keeps its own copy of its vertices, the draw state it was
// called with and a reference to its texture, so later calls cannot change what it draws. Each
// band draws every recorded call that reaches its rows, in the order they were called, so the
// pixels are the ones drawing each call as it came would give.
//
// While the caller goes on recording, the workers already draw what was recorded before, one
// batch of calls at a time: a batch is drawn whole before the next begins, and the flush draws
// the rest with the caller's thread too.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/d3d8/FrameBuffer.h"
#include "platform/d3d8/Rasterizer.h"
#include "platform/d3d8/StreamBuffer.h"
#include "platform/d3d8/Texture.h"
#include "platform/d3d8/WorkerPool.h"

namespace d3d8 {

class DrawQueue {
 public:
  // Draws into `frame` with `threads` threads (the caller's among them).
  DrawQueue(FrameBuffer* frame, int threads);
  ~DrawQueue();

  bool Empty() const { return commands_.empty(); }
  // Whether a state has been recorded since the last flush (draws need one).
  bool HasState() const { return !states_.empty(); }

  // Rectangles and flags as FrameBuffer::Clear takes them.
  void RecordClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z);
  // The state the draws recorded after it are drawn with; `texture` is what it samples.
  void RecordState(const DrawState& state, Texture* texture);
  // A draw of `count` vertices, vertexAt(k) giving each.
  template <class VertexAt>
  void RecordDraw(D3DPRIMITIVETYPE type, UINT count, const VertexAt& vertexAt) {
    BeforeRecording(count, 0, 0);
    Command c = DrawCommand(type, count);
    for (UINT k = 0; k < count; ++k) {
      const RasterVertex v = vertexAt(k);
      // The rows the draw spans, for bands to pass over the draws outside them (NaN left out).
      if (v.y < c.top) c.top = v.y;
      if (v.y > c.bottom) c.bottom = v.y;
      vertices_.Append(v);
    }
    commands_.Append(c);
  }

  // Draws everything recorded and forgets it. The frame must be the size it was when recorded.
  void Flush();
  // Calls part(first, last) for bands covering [0, rows) once each, on every thread.
  void Split(int rows, const std::function<void(int, int)>& part);

 private:
  struct Command {
    enum Kind { kClear, kDraw } kind;
    D3DPRIMITIVETYPE type;  // draws
    uint32_t first, count;  // draws: vertices; clears: rectangles
    uint32_t state;         // draws: index into states_
    float top, bottom;      // draws: the rows the vertices span (NaN coordinates left out)
    DWORD flags;            // clears
    D3DCOLOR color;
    float z;
  };
  // What one thread draws with; each its own so no two threads share scratch space.
  struct Lane {
    Rasterizer rasterizer;
  };

  // Bands covering rows [0, rows), each dealt once, to whichever thread asks next.
  class Dealer {
   public:
    // Bands for `threads` threads to share.
    void Reset(int rows, int threads);
    int Bands() const { return bands_; }
    template <class Band>
    void Deal(const Band& band) {
      for (int b = next_++; b < bands_; b = next_++)
        band(rows_ * b / bands_, rows_ * (b + 1) / bands_);
    }

   private:
    int rows_ = 0, bands_ = 0;
    std::atomic<int> next_{0};
  };
  // Recorded calls [first, last) drawn band by band on the threads that come.
  struct Batch {
    DrawQueue* queue;
    uint32_t first = 0, last = 0;
    Dealer dealer;
    std::atomic<int> bandsDone{0};
    void operator()(int thread);
  };

  // A draw's command, its rows still to be found.
  Command DrawCommand(D3DPRIMITIVETYPE type, UINT count) const;
  void DrawBand(Lane& lane, uint32_t first, uint32_t last, int top, int bottom);
  // Before a call is recorded: hands what is recorded to the workers when they are free, and
  // makes sure the call can be stored without moving what they read.
  void BeforeRecording(size_t vertices, size_t rects, size_t states);
  void StartBatch();
  void FinishBatch();
  void Forget();

  FrameBuffer* frame_;
  WorkerPool pool_;
  std::vector<std::unique_ptr<Lane>> lanes_;  // one per thread, apart in memory
  // What the workers read most, so written with streaming stores.
  StreamBuffer<Command> commands_;
  StreamBuffer<RasterVertex> vertices_;
  std::vector<D3DRECT> rects_;
  std::vector<DrawState> states_;
  std::vector<TComRef<Texture>> textures_;  // what the recorded states sample, kept alive
  Batch batch_{this};
  bool batchRunning_ = false;
  uint32_t handedOut_ = 0;  // calls given to batches since the last flush
};

}  // namespace d3d8
