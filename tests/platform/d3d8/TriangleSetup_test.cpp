// Snapping vertex coordinates to 1/256 pixel: the nearest step, ties to even, as the rounding
// of the library's nearbyint; coordinates too far out or not numbers are refused.
#include "platform/d3d8/TriangleSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(SnapCoordinate, RoundsToTheNearestStepTiesToEven) {
  constexpr float kStep = 1.0f / 256;
  const float cases[] = {0.0f,         -0.0f,         0.5f * kStep,   1.5f * kStep,
                         2.5f * kStep, -0.5f * kStep, -1.5f * kStep,  0.49f * kStep,
                         100.25f,      -333.1234f,    799.5f + kStep, 1048575.99f,
                         -1048576.0f,  1048576.0f,    3.0e-8f,        1234.5f * kStep};
  for (const float value : cases) {
    SCOPED_TRACE(value);
    int64_t fixed = -1;
    ASSERT_TRUE(d3d8::SnapCoordinate(value, &fixed));
    EXPECT_EQ(fixed, static_cast<int64_t>(std::nearbyint(double{value} * 256)));
  }
}

TEST(SnapCoordinate, RefusesFarOutAndNotANumber) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  for (const float value :
       {1048577.0f, -1048577.0f, kInf, -kInf, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(value);
    int64_t fixed = 0;
    EXPECT_FALSE(d3d8::SnapCoordinate(value, &fixed));
  }
}

}  // namespace
