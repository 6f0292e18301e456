// The stretch against the nearest-neighbour rule, pixel by pixel, over shrinking, growing and
// equal sizes, with rows further apart than the picture is wide, whole or in parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/win/NearestStretch.h"

namespace {

struct TSize {
  int width, height, clientWidth, clientHeight;
};
void PrintTo(const TSize& S, std::ostream* Out) {
  *Out << S.width << "x" << S.height << " to " << S.clientWidth << "x" << S.clientHeight;
}

class NearestStretchTest : public ::testing::TestWithParam<TSize> {};

TEST_P(NearestStretchTest, EveryClientPixelShowsTheNearestSourcePixel) {
  const TSize s = GetParam();
  const int pitchPixels = s.width + 3;
  // Exactly the picture's rows and no more, so that a read past the last row is caught by the
  // sanitizers; every pixel different.
  std::vector<uint32_t> pixels(size_t(pitchPixels) * size_t(s.height - 1) + size_t(s.width));
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u);
  std::vector<uint32_t> out(size_t(s.clientWidth) * size_t(s.clientHeight), 0xDEADBEEF);
  // The second pass reuses the plan and takes the rows in three parts, the last first, as a
  // device with several threads may.
  const win::RowSplitter lastFirst = [](int rows, const std::function<void(int, int)>& part) {
    for (int k = 2; k >= 0; --k) part(rows * k / 3, rows * (k + 1) / 3);
  };
  win::NearestStretch stretch;
  for (int pass = 0; pass < 2; ++pass) {
    std::fill(out.begin(), out.end(), 0xDEADBEEF);
    stretch.Apply(pixels.data(), s.width, s.height, pitchPixels * 4, out.data(), s.clientWidth,
                  s.clientHeight, pass == 1 ? lastFirst : win::RowSplitter{});
    for (int y = 0; y < s.clientHeight; ++y) {
      for (int x = 0; x < s.clientWidth; ++x) {
        const int sx = (2 * x + 1) * s.width / (2 * s.clientWidth);
        const int sy = (2 * y + 1) * s.height / (2 * s.clientHeight);
        ASSERT_EQ(out[size_t(y * s.clientWidth + x)], pixels[size_t(sy * pitchPixels + sx)])
            << "pass " << pass << " at " << x << ", " << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, NearestStretchTest,
                         ::testing::Values(TSize{800, 600, 693, 545},  // the demo's window
                                           TSize{800, 600, 800, 600}, TSize{640, 480, 1280, 1024},
                                           TSize{100, 2, 99, 2}, TSize{64, 3, 60, 2},
                                           TSize{16, 4, 9, 4}, TSize{100, 3, 7, 2},
                                           TSize{9, 2, 8, 2}, TSize{5, 5, 3, 7}, TSize{1, 1, 13, 3},
                                           TSize{13, 1, 1, 1}));

TEST(NearestStretch, NothingToShowWritesNothing) {
  const uint32_t pixel = 1;
  uint32_t out = 7;
  win::NearestStretch stretch;
  stretch.Apply(&pixel, 1, 1, 4, &out, 0, 1);
  stretch.Apply(&pixel, 0, 1, 4, &out, 1, 1);
  EXPECT_EQ(out, 7u);
}

}  // namespace
