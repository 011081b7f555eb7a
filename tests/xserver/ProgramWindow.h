// The program itself, started from the command line with a project on an X
// server of its own (Xvfb, with openbox where installed), and
// closed as the window manager's close button closes it.
#pragma once

#include <functional>
#include <string>

namespace qx::test {

struct TProgramTimes {
  // From the start until the window shows the project and answers.
  double StartMs = 0;
  // From the close message until the process has ended.
  double CloseMs = 0;
};

// The X server is up (started at the first call); false, and why in error,
// where it cannot be started.
[[nodiscard]] bool ScreenReady(std::string& error);

// What a start is called in the figures, and how the program is started.
struct TProgramRun {
  const char* StartFigure = "cmdline";
  const char* CloseFigure = "close";
  bool Connect = false;  // started with -connect: a run under way at the close
  // Runs once the window answers, before the close (untimed).
  std::function<void()> WhileOpen;
  // The program's settings folder (XDG_CONFIG_HOME), kept; empty: a new one
  // of its own, removed at the end.
  std::string Config;
};

// Runs `program project` once. False, and why in error, when the X server
// could not be started or the program did not answer or end in time.
// aroundTimed runs with true before each timed stretch (the start, then
// the close, by their figures' names) and with false after it (a
// profiler's switch).
[[nodiscard]] bool TimeProgram(const std::string& program, const std::string& project,
                               const TProgramRun& run, TProgramTimes& times, std::string& error,
                               void (*aroundTimed)(const char* figure, bool on) = nullptr);

}  // namespace qx::test
