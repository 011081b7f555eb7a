// The bytes the process holds on its heap now: glibc's count of the arena in
// use plus the large blocks it maps on their own (a long text or list).
#pragma once

#include <malloc.h>

#include <cstdint>

namespace qx::test {

inline int64_t HeapBytes() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<int64_t>(m.uordblks) + static_cast<int64_t>(m.hblkhd);
}

}  // namespace qx::test
