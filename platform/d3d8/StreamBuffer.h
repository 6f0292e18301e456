// A growing array of plain records written with streaming stores, which send each cache line to
// memory without first taking it from wherever it is cached. The draw queue records into these
// what its worker threads read: with ordinary stores, every line a worker had read the frame
// before had to be taken back from that worker's cache before the recording thread could write
// it again, and recording spent a third of its time waiting for that.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>

#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#define KELVO_STREAMING_STORES 1
#endif

namespace d3d8 {

template <class T>
class StreamBuffer {
  static_assert(std::is_trivially_copyable_v<T> && sizeof(T) % 8 == 0);

 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](size_t k) const { return data_[k]; }
  const T* data() const { return data_.get(); }
  // Whether appending `extra` records would move those already stored.
  bool WouldMove(size_t extra) const { return size_ + extra > capacity_; }

  void Append(const T& record) {
    if (size_ == capacity_) Grow();
    Stream(data_.get() + size_, record);
    ++size_;
  }
  // Keeps the storage, so a steady stream of frames records without allocating.
  void clear() { size_ = 0; }

  // Streaming stores are not ordered with other stores: this must come after the records are
  // written and before another thread is told of them.
  static void Publish() {
#if KELVO_STREAMING_STORES
    _mm_sfence();
#endif
  }

 private:
  static void Stream(T* to, const T& record) {
#if KELVO_STREAMING_STORES
    const auto* from = reinterpret_cast<const char*>(&record);
    for (size_t k = 0; k < sizeof(T); k += 8) {
      long long word;
      std::memcpy(&word, from + k, sizeof word);
      _mm_stream_si64(reinterpret_cast<long long*>(reinterpret_cast<char*>(to) + k), word);
    }
#else
    std::memcpy(to, &record, sizeof(T));
#endif
  }

  void Grow() {
    capacity_ = capacity_ ? 2 * capacity_ : 256;
    std::unique_ptr<T[]> bigger(new T[capacity_]);  // left unset: every record is written
    if (size_) std::memcpy(bigger.get(), data_.get(), size_ * sizeof(T));
    data_ = std::move(bigger);
  }

  std::unique_ptr<T[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

}  // namespace d3d8
