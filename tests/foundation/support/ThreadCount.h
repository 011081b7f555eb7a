// The threads this process runs now, as the kernel lists them.
#pragma once

#include <filesystem>

namespace qx::test {

inline int ThreadCount() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) {
    (void)e;
    ++n;
  }
  return n;
}

}  // namespace qx::test
