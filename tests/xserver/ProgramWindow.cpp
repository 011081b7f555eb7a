/*
 * Starts the program as a child process on one X server shared by the whole run. It finds the
 * program's window by process id and title, and proves its event loop has run with two
 * _NET_WM_PING round trips. It then sends WM_DELETE_WINDOW and waits for the process to end,
 * timing the start and the close separately. Screen creates the shared TScreen lazily; its display
 * connection and interned atoms serve FindWindow, SendProtocol and Pinged. Drain empties the event
 * queue before each run, so replies left over from an earlier run are not read as answers.
 */
#include "xserver/ProgramWindow.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "xserver/XServer.h"

// Xlib last: its macros would clash with what comes before.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// The test's own environment, copied for the child with two variables replaced.
extern char** environ;

namespace qx::test {

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Returning 0 keeps Xlib's default handler from ending the test process on errors such as a window
// vanishing between query and read.
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

// The X server of these runs, started at the first need and stopped at
// exit; openbox on it where installed, as on a desktop.
struct TScreen {
  test::TXvfb Xvfb;
  test::TWindowManager Manager;
  Display* Dpy = nullptr;
  std::string Error;
  Atom Protocols = 0, Ping = 0, Delete = 0, Pid = 0, Name = 0, Utf8 = 0;
  ~TScreen() {
    if (Dpy) XCloseDisplay(Dpy);
  }
};

// Created on the first call and kept for the process's life. Later calls see the object already
// exists; when its display never opened, they copy the stored reason into error.
TScreen* Screen(std::string& error) {
  static std::unique_ptr<TScreen> screen;
  if (!screen) {
    screen = std::make_unique<TScreen>();
    TScreen& s = *screen;
    if (!s.Xvfb.Start("1920x1200x24", s.Error)) return nullptr;
    std::string noManager;
    // A missing window manager is only reported, so runs go on on a bare X server.
    if (!s.Manager.Start(noManager))
      std::fprintf(stderr, "no window manager on the X server (%s)\n", noManager.c_str());
    s.Dpy = XOpenDisplay(nullptr);
    if (!s.Dpy) {
      s.Error = "cannot connect to its own X server";
      return nullptr;
    }
    // Windows of the program may go while they are looked at.
    XSetErrorHandler(IgnoreError);
    s.Protocols = XInternAtom(s.Dpy, "WM_PROTOCOLS", False);
    s.Ping = XInternAtom(s.Dpy, "_NET_WM_PING", False);
    s.Delete = XInternAtom(s.Dpy, "WM_DELETE_WINDOW", False);
    s.Pid = XInternAtom(s.Dpy, "_NET_WM_PID", False);
    s.Name = XInternAtom(s.Dpy, "_NET_WM_NAME", False);
    s.Utf8 = XInternAtom(s.Dpy, "UTF8_STRING", False);
    // The program answers a ping on the root window, to those who listen
    // to its structure (and to the window manager).
    XSelectInput(s.Dpy, DefaultRootWindow(s.Dpy), StructureNotifyMask);
    // The sync makes the root selection take effect before the first ping is sent.
    XSync(s.Dpy, False);
  }
  if (!screen->Dpy) {
    error = screen->Error;
    return nullptr;
  }
  return screen.get();
}

// The length argument counts 32-bit units. Format-32 data arrives as longs in memory, so the byte
// count uses sizeof(long): one _NET_WM_PID item gives 8 bytes where long is 64-bit. The result is
// false when the property is missing or of another type.
bool Property(Display* dpy, Window w, Atom name, Atom type, std::vector<unsigned char>& out,
              int& format) {
  Atom got = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  out.clear();
  if (XGetWindowProperty(dpy, w, name, 0, 1024, False, type, &got, &format, &items, &after,
                         &data) != Success)
    return false;
  const bool ok = got == type && data;
  if (ok) out.assign(data, data + items * (format == 32 ? sizeof(long) : format / 8));
  if (data) XFree(data);
  return ok;
}

// A mapped window of the process whose title names the project, searched
// from w down (a window manager puts the program's window into a frame).
Window FindWindow(const TScreen& s, Window w, pid_t pid, const std::string& title, int depth) {
  std::vector<unsigned char> v;
  int format = 0;
  // The first long of _NET_WM_PID is compared with the child's pid. The title only has to contain
  // the given text.
  if (Property(s.Dpy, w, s.Pid, XA_CARDINAL, v, format) && format == 32 &&
      static_cast<pid_t>(*reinterpret_cast<const long*>(v.data())) == pid &&
      Property(s.Dpy, w, s.Name, s.Utf8, v, format) &&
      std::string(v.begin(), v.end()).find(title) != std::string::npos) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(s.Dpy, w, &a) && a.map_state == IsViewable) return w;
  }
  // Called with depth 2 from the root, the search reaches the root's children (frames under a
  // window manager) and their children.
  if (depth == 0) return 0;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(s.Dpy, w, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i)
    found = FindWindow(s, children[i], pid, title, depth - 1);
  if (children) XFree(children);
  return found;
}

// A WM_PROTOCOLS client message. For a ping, data.l[2] carries the window itself, and the program
// is expected to return the message to the root window.
void SendProtocol(const TScreen& s, Window w, Atom protocol, long stamp) {
  XEvent e{};
  XClientMessageEvent& c = e.xclient;
  c.type = ClientMessage;
  c.window = w;
  c.message_type = s.Protocols;
  c.format = 32;
  c.data.l[0] = static_cast<long>(protocol);
  c.data.l[1] = stamp;
  c.data.l[2] = static_cast<long>(w);
  XSendEvent(s.Dpy, w, False, NoEventMask, &e);
  XFlush(s.Dpy);
}

// WNOHANG keeps this from blocking. A true result has also reaped the child and filled status.
bool Ended(pid_t pid, int* status) {
  return waitpid(pid, status, WNOHANG) == pid;
}

// A ping answered: the program's event loop has run since it was sent.
bool Pinged(const TScreen& s, Window w, long stamp, pid_t pid, Clock::time_point deadline,
            std::string& error) {
  SendProtocol(s, w, s.Ping, stamp);
  const Window root = DefaultRootWindow(s.Dpy);
  while (Clock::now() < deadline) {
    while (XPending(s.Dpy)) {
      XEvent e;
      XNextEvent(s.Dpy, &e);
      const XClientMessageEvent& c = e.xclient;
      if (e.type == ClientMessage && c.window == root && c.message_type == s.Protocols &&
          static_cast<Atom>(c.data.l[0]) == s.Ping && c.data.l[1] == stamp)
        return true;
    }
    pollfd p{ConnectionNumber(s.Dpy), POLLIN, 0};
    poll(&p, 1, 5);
    int status = 0;
    if (Ended(pid, &status)) {
      error = "the program ended before its window answered";
      return false;
    }
  }
  error = "the program's window did not answer in time";
  return false;
}

void Drain(Display* dpy) {
  XSync(dpy, False);
  while (XPending(dpy)) {
    XEvent e;
    XNextEvent(dpy, &e);
  }
}

}  // namespace

bool ScreenReady(std::string& error) {
  return Screen(error) != nullptr;
}

bool TimeProgram(const std::string& program, const std::string& project, const TProgramRun& run,
                 TProgramTimes& times, std::string& error,
                 void (*aroundTimed)(const char* figure, bool on)) {
  const TScreen* s = Screen(error);
  if (!s) return false;
  Drain(s->Dpy);

  // Settings of its own: no language or last project of the user's.
  char dirTemplate[] = "/tmp/qx_panel_XXXXXX";
  // A temporary folder is made only when run.Config is empty, and removeConfig deletes only that
  // one.
  if (run.Config.empty() && !mkdtemp(dirTemplate)) {
    error = std::string("mkdtemp: ") + std::strerror(errno);
    return false;
  }
  const std::string config = run.Config.empty() ? std::string(dirTemplate) : run.Config;
  const auto removeConfig = [&] {
    if (run.Config.empty()) std::filesystem::remove_all(config);
  };
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("QT_QPA_PLATFORM=", 0) != 0 && v.rfind("XDG_CONFIG_HOME=", 0) != 0)
      env.push_back(v);
  }
  env.push_back("QT_QPA_PLATFORM=xcb");
  env.push_back("XDG_CONFIG_HOME=" + config);
  std::vector<char*> envp;
  // envp points into env's strings, which must stay alive until posix_spawn has returned.
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string arg0 = program, arg1 = project, arg2 = "-connect";
  // Without Connect the third slot is null and ends argv after the project.
  char* argv[] = {arg0.data(), arg1.data(), run.Connect ? arg2.data() : nullptr, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  // The title names the project once it is open.
  const std::filesystem::path path(project);
  // For example, project "/tmp/bilder.qxproj" gives "bilder - ", which the window title holds once
  // the project is open.
  const std::string title = path.stem().string() + " - ";
  // Static, so stamps keep rising across runs and a late reply to an earlier ping cannot match a
  // new one.
  static long stamp = 0;

  const char* stretch = run.StartFigure;
  if (aroundTimed) aroundTimed(stretch, true);
  const auto t0 = Clock::now();
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // This ends the profiler stretch that is open, kills and reaps the child while pid is positive,
  // and removes the temporary settings.
  auto fail = [&](const std::string& why) {
    if (aroundTimed) aroundTimed(stretch, false);
    error = why;
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    removeConfig();
    return false;
  };
  if (rc != 0) {
    pid = -1;
    return fail("cannot start " + program + ": " + std::strerror(rc));
  }
  // One 120 s limit covers both the window search and the two pings.
  const auto deadline = t0 + std::chrono::seconds(120);
  Window w = 0;
  while (!w) {
    if (Clock::now() > deadline) return fail("the program's window did not show the project");
    int status = 0;
    if (Ended(pid, &status)) {
      // Ended has already reaped the child, so pid is cleared to keep fail from signalling a
      // process id that may since be reused.
      pid = -1;
      return fail("the program ended before its window showed");
    }
    w = FindWindow(*s, DefaultRootWindow(s->Dpy), pid, title, 2);
    if (!w) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Two round trips: the second is answered only after a whole pass of the
  // event loop, the painting the first pass posted included.
  for (int i = 0; i < 2; ++i) {
    if (!Pinged(*s, w, ++stamp, pid, deadline, error)) return fail(error);
  }
  times.StartMs = Ms(Clock::now() - t0);
  if (aroundTimed) aroundTimed(stretch, false);

  if (run.WhileOpen) run.WhileOpen();

  // The window manager's close button: the program closes its window,
  // frees everything and ends.
  stretch = run.CloseFigure;
  if (aroundTimed) aroundTimed(stretch, true);
  const auto t1 = Clock::now();
  SendProtocol(*s, w, s->Delete, CurrentTime);
  const auto closeDeadline = t1 + std::chrono::seconds(60);
  int status = 0;
  while (!Ended(pid, &status)) {
    if (Clock::now() > closeDeadline) return fail("the program did not end after its close");
    // Polling every 250 µs keeps CloseMs close to the moment the process actually ended.
    std::this_thread::sleep_for(std::chrono::microseconds(250));
  }
  times.CloseMs = Ms(Clock::now() - t1);
  if (aroundTimed) aroundTimed(stretch, false);
  pid = -1;
  removeConfig();
  // The times are already stored, yet an exit by signal or with a non-zero code still makes the
  // run fail.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    error = WIFSIGNALED(status) ? "the program ended by signal " + std::to_string(WTERMSIG(status))
                                : "the program ended with " + std::to_string(WEXITSTATUS(status));
    return false;
  }
  return true;
}

}  // namespace qx::test
