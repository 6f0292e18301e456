// The processor-affinity calls the web build supplies itself (platform/win/web/Processors.cpp):
// one processor to run on, and sets counted bit by bit. Natively they are the C library's.
#include <gtest/gtest.h>
#include <sched.h>

#include <cstring>
#include <vector>

namespace {

#if defined(__EMSCRIPTEN__)
TEST(Processors, OnTheWebTheProgramRunsOnProcessorZeroAlone) {
  cpu_set_t set;
  std::memset(&set, 0xFF, sizeof set);
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_TRUE(CPU_ISSET(0, &set));
  EXPECT_EQ(CPU_COUNT(&set), 1) << "every other processor is cleared";
}

TEST(Processors, OnTheWebASetCountsItsProcessors) {
  const std::vector<std::vector<int>> sets = {{}, {0}, {1, 7, 8}, {0, 31, 32, 63, 127}};
  for (const std::vector<int>& processors : sets) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int processor : processors) CPU_SET(processor, &set);
    EXPECT_EQ(CPU_COUNT(&set), int(processors.size()));
  }
}
#endif

}  // namespace
