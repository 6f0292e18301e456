// Font sizes in points and pixels, and the rounding multiply-divide they go through.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/vcl/Graphics.h"

namespace {

TEST(MulDivTest, RoundsHalvesAwayFromZeroAndGivesMinusOneWhenNothingFits) {
  struct TCase {
    int32_t a, b, c, result;
  };
  const TCase cases[] = {
      {8, 96, 72, 11},                               // 10.67
      {10, 96, 72, 13},                              // 13.33
      {3, 1, 2, 2},                                  // 1.5 rounds up
      {-3, 1, 2, -2},                                // and -1.5 down
      {3, 1, -2, -2},                                // a negative divisor likewise
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},  // the product may exceed 32 bits
      {INT32_MAX, 2, 1, -1},                         // the result may not
      {5, 7, 0, -1},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
  }
}

TEST(FontTest, SizeInPointsIsANegativePixelHeightAtTheFontsPixelsPerInch) {
  TFont font;
  EXPECT_EQ(font.Height(), -11);
  EXPECT_EQ(font.Size(), 8);
  const std::pair<int32_t, int32_t> sizes[] = {{8, -11}, {9, -12}, {10, -13}, {12, -16}, {0, 0}};
  for (const auto& [size, height] : sizes) {
    font.SetSize(size);
    EXPECT_EQ(font.Height(), height) << size << " pt";
    EXPECT_EQ(font.Size(), size);
  }
  font.SetPixelsPerInch(120);
  font.SetSize(8);
  EXPECT_EQ(font.Height(), -13);  // 13.33
}

}  // namespace
