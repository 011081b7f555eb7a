// An X server of the test program's own: Xvfb on a display number it picks
// itself (-displayfd), so test programs running side by side never collide
// and no display number is fixed anywhere. Stopped when the object goes.
#pragma once

#include <sys/types.h>

#include <string>

struct _XDisplay;

namespace qx::test {

// A window manager has announced itself on the display's root window.
bool WindowManagerRuns(_XDisplay* dpy);

class TXvfb {
 public:
  TXvfb() = default;
  ~TXvfb();
  TXvfb(const TXvfb&) = delete;
  TXvfb& operator=(const TXvfb&) = delete;

  // Starts the server with one screen of the given size and sets DISPLAY.
  // False (and why in error) when it did not come up within a few seconds.
  [[nodiscard]] bool Start(const std::string& screen, std::string& error);
  void Stop();

 private:
  pid_t pid_ = -1;
};

// A window manager (openbox) on the display: it frames, activates and
// closes the program's windows as on a desktop. Stopped when the object goes.
class TWindowManager {
 public:
  TWindowManager() = default;
  ~TWindowManager();
  TWindowManager(const TWindowManager&) = delete;
  TWindowManager& operator=(const TWindowManager&) = delete;

  // Starts it on DISPLAY and waits until it manages the screen.
  [[nodiscard]] bool Start(std::string& error);
  void Stop();

 private:
  pid_t pid_ = -1;
};

}  // namespace qx::test
