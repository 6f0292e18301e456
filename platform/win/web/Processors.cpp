// The processor-affinity calls, which the web build's C library declares but does not define. A
// page runs the program on one thread, so the program may run on one processor.
#include <sched.h>

#include <bit>
#include <cstring>

extern "C" {

int sched_getaffinity(pid_t, size_t size, cpu_set_t* set) {
  std::memset(set, 0, size);
  if (size > 0) CPU_SET_S(0, size, set);
  return 0;
}

int __sched_cpucount(size_t size, const cpu_set_t* set) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(set);
  int count = 0;
  for (size_t i = 0; i < size; ++i) count += std::popcount(bytes[i]);
  return count;
}
}
