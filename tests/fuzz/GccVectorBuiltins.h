// The one GCC vector builtin the software device's span loops use, for the clang fuzz build:
// __builtin_shuffle(v, mask) with a constant mask, element by element. Forced into that
// library; not needed once the loops spell it __builtin_shufflevector, which both compilers know.
#pragma once

#if defined(__clang__)
template <class V>
inline V KelvoShuffle(V v, V mask) {
  constexpr int n = sizeof(V) / sizeof(v[0]);
  V result{};
  for (int i = 0; i < n; ++i) result[i] = v[mask[i] % n];
  return result;
}
#define __builtin_shuffle(v, ...) KelvoShuffle(v, __VA_ARGS__)
#endif
