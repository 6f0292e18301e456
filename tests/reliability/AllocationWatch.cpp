// The allocation watch. Under AddressSanitizer the sanitizer's allocation hook reports every
// allocation made; otherwise this program's own malloc, calloc and realloc note each request
// and hand it to the C library's allocator.
#include "tests/reliability/AllocationWatch.h"

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};

void Note(size_t Size) {
  if (!watching.load(std::memory_order_relaxed)) return;
  size_t seen = largest.load(std::memory_order_relaxed);
  while (Size > seen && !largest.compare_exchange_weak(seen, Size)) {
  }
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*MallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*FreeHook)(const volatile void*));

namespace {
const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(
    [](const volatile void*, size_t Size) { Note(Size); }, [](const volatile void*) {});
}  // namespace

#else

// The C library's own declarations: noexcept with glibc, plain with the web's.
#if defined(__EMSCRIPTEN__)
#define ALLOCATOR_NOEXCEPT
#else
#define ALLOCATOR_NOEXCEPT noexcept
#endif

extern "C" {
void* __libc_malloc(size_t Size);
#if !defined(__EMSCRIPTEN__)
void* __libc_calloc(size_t Count, size_t Size);
#endif
void* __libc_realloc(void* Block, size_t Size);

void* malloc(size_t Size) ALLOCATOR_NOEXCEPT {
  Note(Size);
  return __libc_malloc(Size);
}
void* calloc(size_t Count, size_t Size) ALLOCATOR_NOEXCEPT {
  size_t total;
  const bool overflows = __builtin_mul_overflow(Count, Size, &total);
  Note(overflows ? SIZE_MAX : total);
#if defined(__EMSCRIPTEN__)
  // The web's C library gives its __libc_calloc one parameter; the cleared block is made here.
  if (overflows) return nullptr;
  void* block = __libc_malloc(total);
  if (block) std::memset(block, 0, total);
  return block;
#else
  return __libc_calloc(Count, Size);
#endif
}
void* realloc(void* Block, size_t Size) ALLOCATOR_NOEXCEPT {
  Note(Size);
  return __libc_realloc(Block, Size);
}
}

#endif

TAllocationWatch::TAllocationWatch() {
  largest = 0;
  watching = true;
}

TAllocationWatch::~TAllocationWatch() {
  watching = false;
}

size_t TAllocationWatch::Largest() const {
  return largest;
}
