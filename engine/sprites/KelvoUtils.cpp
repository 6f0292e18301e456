// Pixel rounding for the sprite engine.
#include "engine/sprites/KelvoUtils.h"

#include <cmath>

int32_t Rnd(long double X) {
  // Not-a-number takes the negative branch: only X >= 0 is shifted up.
  const long double shifted = X >= 0 ? X + 0.5L : X - 0.5L;
  // llrint rounds ties to even in the default rounding mode, as the FPU's store does.
  const int64_t scaled = std::llrint(shifted * 10000.0L);
  return static_cast<int32_t>(static_cast<uint32_t>(scaled / 10000));
}
