// Turning floating-point coordinates into whole pixels, the one way the sprite engine does it.
#pragma once

#include <cstdint>

// Rounds halves away from zero after rounding X to four decimals, so a fraction short of one
// half by less than 0.00005 counts as a half (2.49999 gives 3). Works in extended precision;
// the result keeps the low 32 bits of the rounded value.
int32_t Rnd(long double X);
