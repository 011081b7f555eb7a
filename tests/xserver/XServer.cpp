#include "xserver/XServer.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

// Xlib last: its macros would clash with what comes before.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qx::test {

namespace {

// The window the property names, or 0.
Window SupportingWindow(Display* dpy, Window on, Atom check) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  const int rc = XGetWindowProperty(dpy, on, check, 0, 1, False, XA_WINDOW, &type, &format, &items,
                                    &after, &data);
  Window w = 0;
  if (rc == Success && items == 1 && format == 32 && data) w = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  return w;
}

int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

bool WindowManagerRuns(Display* dpy) {
  // The root names a window that names itself: a manager that ended may
  // have left the root's property behind.
  const Atom check = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
  const Window w = SupportingWindow(dpy, DefaultRootWindow(dpy), check);
  if (!w) return false;
  XSync(dpy, False);
  const auto old = XSetErrorHandler(IgnoreError);
  const bool alive = SupportingWindow(dpy, w, check) == w;
  XSync(dpy, False);
  XSetErrorHandler(old);
  return alive;
}

namespace {

void StopChild(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = -1;
}

}  // namespace

TXvfb::~TXvfb() {
  Stop();
}

bool TXvfb::Start(const std::string& screen, std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    // The server goes with the test program, even when that one crashes.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
           "tcp", "-ac", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  pid_ = pid;
  close(fds[1]);
  // The server writes its display number once it accepts clients.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 200) <= 0) continue;
    char c = 0;
    const ssize_t got = read(fds[0], &c, 1);
    if (got <= 0) break;  // the server ended
    if (c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (number.empty()) {
    error = "Xvfb did not start (is the xvfb package installed?)";
    Stop();
    return false;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return true;
}

void TXvfb::Stop() {
  StopChild(pid_);
}

TWindowManager::~TWindowManager() {
  Stop();
}

bool TWindowManager::Start(std::string& error) {
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    error = "no X display for the window manager";
    return false;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    XCloseDisplay(dpy);
    return false;
  }
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  pid_ = pid;
  // It announces itself before it handles windows: a window mapped in
  // between stays unmapped. So a probe window is mapped (again and again)
  // until the manager has framed it.
  const Window probe = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
  bool up = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!up && std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      break;  // it ended
    }
    if (WindowManagerRuns(dpy)) {
      XMapWindow(dpy, probe);
      XSync(dpy, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      Window root = 0, parent = 0, *children = nullptr;
      unsigned count = 0;
      if (XQueryTree(dpy, probe, &root, &parent, &children, &count)) {
        if (children) XFree(children);
        up = parent != root;
      }
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  XDestroyWindow(dpy, probe);
  XSync(dpy, False);
  XCloseDisplay(dpy);
  if (!up) {
    error = "openbox did not start (is the openbox package installed?)";
    Stop();
  }
  return up;
}

void TWindowManager::Stop() {
  StopChild(pid_);
}

}  // namespace qx::test
