// The program itself, started from the command line with a project on an X
// server of the benchmark's own (Xvfb, with openbox where installed), and
// closed as the window manager's close button closes it.
#pragma once

#include <string>

namespace qx::bench {

struct TProgramTimes {
  // From the start until the window shows the project and answers.
  double StartMs = 0;
  // From the close message until the process has ended.
  double CloseMs = 0;
};

// The X server is up (started at the first call); false, and why in error,
// where it cannot be started.
[[nodiscard]] bool ScreenReady(std::string& error);

// Runs `program project` once. False, and why in error, when the X server
// could not be started or the program did not answer or end in time.
// aroundTimed runs with true before each timed stretch ("cmdline", then
// "close") and with false after it (a profiler's switch).
[[nodiscard]] bool TimeProgram(const std::string& program, const std::string& project,
                               TProgramTimes& times, std::string& error,
                               void (*aroundTimed)(const char* figure, bool on) = nullptr);

}  // namespace qx::bench
