// The largest single allocation the process asks for while a watch is open: proof that a file
// claiming an absurd size is refused before its pixels are allocated. It sees malloc, calloc and
// realloc (so operator new and libpng's own buffers as well).
#pragma once

#include <cstddef>

class TAllocationWatch {
 public:
  // Starts watching with nothing seen.
  TAllocationWatch();
  ~TAllocationWatch();
  TAllocationWatch(const TAllocationWatch&) = delete;
  TAllocationWatch& operator=(const TAllocationWatch&) = delete;

  // Bytes of the largest request since the watch began.
  size_t Largest() const;
};
