/*
 * Drives the program through a real X server, so each input takes the same path that a user's
 * would. XTest fakes pointer and key events, and every step waits until Qt has delivered the
 * matching input event to one of the program's windows, as counted by an application-wide event
 * filter. SetUp opens the display, builds and shows the main form and gives it the keyboard, and
 * TearDown releases the mouse buttons and frees everything again. The higher helpers are built
 * from the lower ones: Click is MoveTo, Press and Release, Type is Typed and Key, and OpenProject
 * hands a path to the dialog provider. They share the display connection, the last known pointer
 * position and that provider.
 */
#include "xserver/XFixture.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <map>

#include "channels/uComPort.h"
#include "channels/uTerminal.h"
#include "foundation/uFileLoader.h"
#include "foundation/uSettingLoader.h"
#include "shell/EmbeddedModalForm.h"
#include "shell/uInit.h"
#include "shell/uInterfaceSheet.h"
#include "shell/uPortBox.h"
#include "widgets/IconButton.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/FarEnd.h"

// Xlib last: its macros (KeyPress, None, Bool ...) would break the Qt headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef KeyPress
#undef KeyRelease

namespace qx::test {

namespace {

// Input events as they reach the program's windows from the X server.
class TInputCounter final : public QObject {
 public:
  // Counts per QEvent type. The counts only ever grow, so a caller reads a count before sending
  // input and then waits for it to rise.
  std::map<int, int> Count;

 protected:
  // Only receivers that are windows are counted, so an event Qt passes on to a widget is not
  // counted a second time. Returning false lets every event go on unchanged.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched->isWindowType()) {
      switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
          ++Count[event->type()];
          break;
        default:
          break;
      }
    }
    return false;
  }
};

// The counter is created and installed on the first call only, and it lives for the rest of the
// process. SetUp calls this first, so counting has begun before any fake input is sent.
TInputCounter* Counter() {
  static TInputCounter* counter = [] {
    auto* c = new TInputCounter;
    qApp->installEventFilter(c);
    return c;
  }();
  return counter;
}

// Upper bound, in milliseconds, for any wait on the delivery of input.
constexpr int kInputWaitMs = 10000;

}  // namespace

// A type never seen yet is inserted with the value 0.
int DeliveredInput(int qeventType) {
  return Counter()->Count[qeventType];
}

void XAppFixture::SetUp() {
  Counter();
  dpy_ = XOpenDisplay(nullptr);
  ASSERT_NE(dpy_, nullptr) << "no X display";
  int ev = 0, err = 0, major = 0, minor = 0;
  ASSERT_TRUE(XTestQueryExtension(dpy_, &ev, &err, &major, &minor)) << "no XTest";
  // Confirmation dialogs are answered yes, so they never stop a test.
  dialogs.Answer = true;
  SetDialogProvider(&dialogs);
  form = std::make_unique<TMainForm>();
  GlobalInit(*form);
  const std::vector<std::string>* args = CommandLine();
  // Only when there is no command line is the window placed at the screen origin.
  if (!args) form->move(0, 0);
  form->resize(1200, 800);
  form->show();
  SecondInit(args);  // the settings file of an earlier test may say otherwise:
  GlobalSettings->SetDecimalSeparator(2);
  // The window must be shown on screen before Activate: X refuses to focus a window that is not
  // viewable.
  ASSERT_TRUE(ProcessUntil([this] {
    return form->windowHandle() && form->windowHandle()->isExposed();
  })) << "the main window was never shown";
  Activate();
}

void XAppFixture::TearDown() {
  // Buttons and keys left down by a failed test would reach the next one.
  if (dpy_) {
    // Buttons 1 to 3 are released, and XSync makes the server apply this before the display is
    // closed.
    for (int b = 1; b <= 3; ++b) XTestFakeButtonEvent(dpy_, b, False, CurrentTime);
    XSync(dpy_, False);
  }
  // Queued events reach widgets that still exist before GlobalFree runs. The second round lets
  // deletions queued during teardown run before the display closes.
  ProcessFor(20);
  GlobalFree();
  form.reset();
  SetDialogProvider(nullptr);
  ProcessFor(20);
  if (dpy_) XCloseDisplay(dpy_);
  dpy_ = nullptr;
}

// The project is a QXCOMPORT section naming the far end's port, followed by the sheets given.
// After Connect the far end is drained for 200 ms, so later Received calls see only what the test
// itself causes.
void XAppFixture::RunOverSerialLine(TFarEnd& far, const std::string& sheets) {
  std::string error;
  ASSERT_TRUE(far.Start(error)) << error;
  const std::string project = "QXCOMPORT\r\nport \"" + far.Port() + "\"\r\n" + sheets;
  ASSERT_NO_FATAL_FAILURE(OpenProject(TempFile("serial-line.qxproj", project)));
  Click(form->TabBar->Tabs[0]);
  Click(form->ButtonConnect);
  ASSERT_TRUE(ProcessUntil([] { return Terminal->Connected.load(); }));
  (void)far.Received(200);
}

void XAppFixture::Activate() {
  ActivateWindow(form.get());
}

// raise and activateWindow are only requests to the window system. XSetInputFocus moves the
// server's focus directly, so this works with or without a window manager. RevertToParent hands
// the focus to the parent if the window becomes unviewable. A failed wait only records a failure,
// and the test goes on.
void XAppFixture::ActivateWindow(QWidget* window) {
  window->raise();
  window->activateWindow();
  XSetInputFocus(dpy_, static_cast<Window>(window->winId()), RevertToParent, CurrentTime);
  XSync(dpy_, False);
  EXPECT_TRUE(ProcessUntil([window] { return QApplication::activeWindow() == window; }))
      << "the window did not get the keyboard";
}

// With no focus window at all, the server sends key presses to no window, and Qt reports no active
// window.
void XAppFixture::KeyboardToNoWindow() {
  XSetInputFocus(dpy_, None, RevertToNone, CurrentTime);
  XSync(dpy_, False);
  EXPECT_TRUE(ProcessUntil([] { return QApplication::activeWindow() == nullptr; }))
      << "a window kept the keyboard";
}

// The timer fires from whatever event loop is running, so body can run while open() is still
// inside a modal wait. It runs at most once. A modal wait that is still open and not done
// afterwards is answered no, which closes it. The return value says whether body ran at all.
bool XAppFixture::WhileModal(const std::function<void()>& open, const std::function<void()>& body) {
  bool ran = false;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (ran || !ModalManager || !ModalManager->Waiting()) return;
    ran = true;
    poll.stop();
    body();
    if (ModalManager && ModalManager->Waiting() && !ModalManager->Done) ModalManager->Answer(false);
  });
  poll.start();
  open();
  ProcessUntil([&] { return ran && !(ModalManager && ModalManager->Waiting()); }, 3000);
  poll.stop();
  return ran;
}

// pred is checked before each round, so a predicate that is already true returns at once without
// processing any events. Each round processes events for at most 10 ms, and false comes back once
// more than ms have passed.
bool XAppFixture::ProcessUntil(const std::function<bool()>& pred, int ms) {
  QElapsedTimer t;
  t.start();
  while (!pred()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

void XAppFixture::ProcessFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void XAppFixture::Sync() {
  XSync(dpy_, False);
}

// Waits until the count for type reaches count, not for one more event, so input that already
// arrived is not waited for again.
bool XAppFixture::WaitInput(int type, int count) {
  const bool arrived = ProcessUntil([&] { return DeliveredInput(type) >= count; }, kInputWaitMs);
  // What the event started (posted calls, repaints) runs before the next step.
  ProcessFor(15);
  return arrived;
}

// Returns true when the window is not created, is hidden, or cannot be queried, so that callers
// never wait forever on something they cannot compare. Otherwise the server's root-relative origin
// and size must match Qt's geometry. For example, the server at 0,0 1920x1080 while Qt still holds
// 0,0 1200x800 gives false.
bool XAppFixture::WhereTheServerHasIt(const QWidget* w) const {
  const QWidget* top = w->window();
  if (!top->testAttribute(Qt::WA_WState_Created) || !top->isVisible()) return true;
  const auto id = static_cast<Window>(top->winId());
  Window child = 0, root = 0;
  int x = 0, y = 0, gx = 0, gy = 0;
  unsigned width = 0, height = 0, border = 0, depth = 0;
  if (!XTranslateCoordinates(dpy_, id, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child) ||
      !XGetGeometry(dpy_, id, &root, &gx, &gy, &width, &height, &border, &depth))
    return true;
  // The bounds the program asked for and the origin it maps points from can
  // differ for a while: both must be the server's.
  const QRect server(x, y, static_cast<int>(width), static_cast<int>(height));
  return server == top->geometry() && top->mapToGlobal(QPoint(0, 0)) == server.topLeft();
}

void XAppFixture::MoveTo(QWidget* w, QPoint pos) {
  // A window manager framing the window anew (into or back from full
  // screen) moves and sizes it a moment after the program has its new
  // bounds, a long moment on a loaded machine, and the program hears of the
  // steps on the way after it asked for the last: the pointer goes where the
  // widget really is once the server and the program agree and stay agreed.
  Sync();
  // Needs two agreeing checks in a row, 50 ms apart, and any disagreement sets the tally back to
  // 0. If 10 s pass without agreement the loop gives up, and the move goes ahead anyway.
  if (!WhereTheServerHasIt(w)) {
    for (int settled = 0; settled < 2;) {
      if (!ProcessUntil([this, w] { return WhereTheServerHasIt(w); }, 10000)) break;
      Sync();
      ProcessFor(50);
      settled = WhereTheServerHasIt(w) ? settled + 1 : 0;
    }
  }
  // The widget is mapped to the screen only after the settling, so the point used comes from the
  // final geometry.
  const QPoint g = w->mapToGlobal(pos);
  // Where the pointer really is (an earlier test may have left it here).
  Window root = 0, child = 0;
  int rx = 0, ry = 0, wx = 0, wy = 0;
  unsigned mask = 0;
  // XQueryPointer fails when the pointer is on another screen, and then pointer_ keeps the
  // position last known.
  if (XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root, &child, &rx, &ry, &wx, &wy, &mask))
    pointer_ = QPoint(rx, ry);
  if (g == pointer_) return;  // no motion, no event
  const int before = DeliveredInput(QEvent::MouseMove);
  // A screen of -1 means the screen the pointer is on now.
  XTestFakeMotionEvent(dpy_, -1, g.x(), g.y(), CurrentTime);
  Sync();
  pointer_ = g;
  // The first motion may land outside every window of ours.
  if (QGuiApplication::topLevelAt(g)) {
    EXPECT_TRUE(WaitInput(QEvent::MouseMove, before + 1)) << "motion to " << g.x() << "," << g.y();
  } else {
    ProcessFor(20);
  }
}

void XAppFixture::Press(int button) {
  const int before = DeliveredInput(QEvent::MouseButtonPress);
  XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), True, CurrentTime);
  Sync();
  EXPECT_TRUE(WaitInput(QEvent::MouseButtonPress, before + 1)) << "button press not delivered";
}

void XAppFixture::Release(int button) {
  const int before = DeliveredInput(QEvent::MouseButtonRelease);
  XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), False, CurrentTime);
  Sync();
  EXPECT_TRUE(WaitInput(QEvent::MouseButtonRelease, before + 1)) << "button release not delivered";
}

// One press and release of the button makes one Wheel event in Qt, so exactly one is waited for.
void XAppFixture::Wheel(int button) {
  const int before = DeliveredInput(QEvent::Wheel);
  XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(dpy_, static_cast<unsigned>(button), False, CurrentTime);
  Sync();
  EXPECT_TRUE(WaitInput(QEvent::Wheel, before + 1)) << "wheel notch not delivered";
}

// pos is in the widget's own coordinates. Without it, the click goes to the centre of the widget.
void XAppFixture::Click(QWidget* w, std::optional<QPoint> pos, int button) {
  ASSERT_TRUE(w);
  MoveTo(w, pos.value_or(w->rect().center()));
  Press(button);
  Release(button);
}

void XAppFixture::DoubleClick(QWidget* w, std::optional<QPoint> pos) {
  ASSERT_TRUE(w);
  MoveTo(w, pos.value_or(w->rect().center()));
  // Both clicks well inside the double-click interval: no waiting between.
  const int presses = DeliveredInput(QEvent::MouseButtonPress);
  const int releases = DeliveredInput(QEvent::MouseButtonRelease);
  for (int i = 0; i < 2; ++i) {
    XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
  }
  Sync();
  // The second press reaches the window as a double-click event.
  EXPECT_TRUE(WaitInput(QEvent::MouseButtonRelease, releases + 2));
  // Qt turns the second press into a double-click event rather than a press, so only one press is
  // required.
  EXPECT_GE(DeliveredInput(QEvent::MouseButtonPress), presses + 1);
}

void XAppFixture::Drag(QWidget* w, QPoint from, QPoint to, int steps) {
  ASSERT_TRUE(w);
  MoveTo(w, from);
  Press(1);
  // The points are interpolated from the start, with QPoint division rounding to the nearest
  // pixel. From 0,0 to 10,0 in 3 steps, the pointer goes to 3, then 7 (20/3 rounded), then 10.
  for (int i = 1; i <= steps; ++i) MoveTo(w, from + (to - from) * i / steps);
  Release(1);
}

namespace {

// Where the drag last reached one of the program's windows.
class TDragSeen final : public QObject {
 public:
  // Stays at -1,-1 until a DragEnter or DragMove reaches a window.
  QPoint Pos{-1, -1};
  QWindow* Window = nullptr;

 protected:
  // The position is in the window's coordinates, which is why DragAndDrop compares it with a point
  // mapped to the target's window.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched->isWindowType() &&
        (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove)) {
      Window = static_cast<QWindow*>(watched);
      Pos = static_cast<QDropEvent*>(event)->position().toPoint();
    }
    return false;
  }
};

}  // namespace

// The motion comes from a timer, so it keeps going even while a nested event loop runs, as a
// blocking drag does. The filter is installed before the press, so the very first drag event is
// already seen.
void XAppFixture::DragAndDrop(QWidget* w, QPoint from, QWidget* target, QPoint to) {
  ASSERT_TRUE(w && target);
  TDragSeen seen;
  qApp->installEventFilter(&seen);
  MoveTo(w, from);
  Press(1);
  const QPoint start = w->mapToGlobal(from);
  const QPoint end = target->mapToGlobal(to);
  const QPoint inWindow = target->mapTo(target->window(), to);
  // Moves in steps, the last one onto the target; lets go once the drag has
  // told the target's window that it is there (bounded: then the last
  // motion is sent again now and then, in case the drag began after it).
  constexpr int kSteps = 8;
  int tick = 0;
  bool done = false;
  QTimer drive;
  drive.setInterval(10);
  QObject::connect(&drive, &QTimer::timeout, [&] {
    ++tick;
    if (tick <= kSteps) {
      // Ticks 1 to 8 walk the straight line; tick 4, for example, is halfway.
      const QPoint p = start + (end - start) * tick / kSteps;
      XTestFakeMotionEvent(dpy_, -1, p.x(), p.y(), CurrentTime);
      Sync();
      return;
    }
    const bool there = seen.Pos == inWindow && seen.Window == target->window()->windowHandle();
    // For up to 300 more ticks, about 3 s, every 20th tick moves one pixel right and back. This
    // gives a drag that began late a fresh motion exactly on the end point.
    if (!there && tick < kSteps + 300) {
      if (tick % 20 == 0) {
        XTestFakeMotionEvent(dpy_, -1, end.x() + 1, end.y(), CurrentTime);
        XTestFakeMotionEvent(dpy_, -1, end.x(), end.y(), CurrentTime);
        Sync();
      }
      return;
    }
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    Sync();
    done = true;
    drive.stop();
  });
  drive.start();
  const bool finished = ProcessUntil([&] { return done; }, kInputWaitMs);
  drive.stop();
  // A drag that never ended still gets its button released, so the button is not left down for the
  // next step.
  if (!finished) {
    XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
    Sync();
  }
  EXPECT_TRUE(finished) << "the drag did not end";
  EXPECT_EQ(seen.Pos, inWindow) << "the drag never reached the target";
  // The motion bypassed MoveTo, so the last known pointer position is updated here.
  pointer_ = end;
  ProcessFor(30);
  qApp->removeEventFilter(&seen);
}

void XAppFixture::ClickMenuItem(QMenu* menu, const QString& text) {
  ASSERT_TRUE(menu);
  ASSERT_TRUE(ProcessUntil([menu] { return menu->isVisible(); })) << "the menu did not open";
  for (QAction* a : menu->actions()) {
    // The text must match exactly, and the first action that matches is the one clicked.
    if (a->text() == text) {
      Click(menu, menu->actionGeometry(a).center());
      return;
    }
  }
  FAIL() << "no menu item " << text.toStdString();
}

// Modifiers go down in the order Shift, Ctrl, Alt and come up in reverse. The return value is the
// number of keys pressed, so Ctrl+Shift+a gives 3. A keysym without a keycode sends nothing and
// returns 0.
int XAppFixture::SendKey(unsigned long keysym, unsigned mods) {
  const KeyCode code = XKeysymToKeycode(dpy_, keysym);
  if (code == 0) return 0;
  std::vector<KeyCode> held;
  if (mods & ModShift) held.push_back(XKeysymToKeycode(dpy_, XK_Shift_L));
  if (mods & ModCtrl) held.push_back(XKeysymToKeycode(dpy_, XK_Control_L));
  if (mods & ModAlt) held.push_back(XKeysymToKeycode(dpy_, XK_Alt_L));
  for (KeyCode m : held) XTestFakeKeyEvent(dpy_, m, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
  for (auto it = held.rbegin(); it != held.rend(); ++it)
    XTestFakeKeyEvent(dpy_, *it, False, CurrentTime);
  Sync();
  return static_cast<int>(held.size()) + 1;
}

void XAppFixture::Key(unsigned long keysym, unsigned mods) {
  const int presses = DeliveredInput(QEvent::KeyPress);
  const int releases = DeliveredInput(QEvent::KeyRelease);
  const int n = SendKey(keysym, mods);
  ASSERT_NE(n, 0) << "keysym " << keysym << " not in the keymap";
  // Modifiers are key events of their own: Ctrl+a waits for 2 releases and at least 2 presses.
  EXPECT_TRUE(WaitInput(QEvent::KeyRelease, releases + n))
      << "key " << keysym << " not delivered (no focus window?)";
  EXPECT_GE(DeliveredInput(QEvent::KeyPress), presses + n);
}

// Nothing is waited for here, since a key taken by the window manager may never reach the program.
void XAppFixture::WindowManagerKey(unsigned long keysym, unsigned mods) {
  ASSERT_NE(SendKey(keysym, mods), 0) << "keysym " << keysym << " not in the keymap";
  ProcessFor(15);
}

void XAppFixture::CloseMenuByKey(QMenu* menu) {
  ASSERT_TRUE(menu);
  // The QPointer turns null if the menu is deleted, so the checks below never touch a freed menu.
  const QPointer<QMenu> open(menu);  // a menu may delete itself once closed
  ASSERT_TRUE(ProcessUntil([open] {
    return open && open->isVisible() && open->windowHandle() && open->windowHandle()->isExposed();
  })) << "the menu did not open";
  const KeyCode code = XKeysymToKeycode(dpy_, XK_Escape);
  const int presses = DeliveredInput(QEvent::KeyPress);
  XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
  XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
  Sync();
  // The press closes the menu; its release goes to a window that is gone,
  // so only the press and the closing are waited for.
  EXPECT_TRUE(WaitInput(QEvent::KeyPress, presses + 1)) << "Escape not delivered";
  EXPECT_TRUE(ProcessUntil([open] { return !open || !open->isVisible(); }))
      << "the menu stayed open";
  ProcessFor(30);
}

// Each character is sent as the keysym equal to its byte value, which for ASCII is the character's
// Latin-1 keysym.
void XAppFixture::Type(const std::string& text) {
  for (const char c : text) {
    unsigned mods = ModNone;
    ASSERT_TRUE(Typed(c, mods)) << "'" << c << "' not in the keymap";
    Key(static_cast<unsigned char>(c), mods);
  }
}

// Nothing waits between keys, so they pile up in the server and arrive as fast as the program
// reads them.
void XAppFixture::TypeAhead(const std::string& text) {
  for (const char c : text) {
    unsigned mods = ModNone;
    ASSERT_TRUE(Typed(c, mods)) << "'" << c << "' not in the keymap";
    SendKey(static_cast<unsigned char>(c), mods);
  }
}

void XAppFixture::KeyAhead(unsigned long keysym, unsigned mods) {
  ASSERT_NE(SendKey(keysym, mods), 0) << "keysym " << keysym << " not in the keymap";
}

// Shift is needed when the key's unshifted symbol, at group 0 and level 0, is not the character
// itself: 'A' shares its key with 'a', so it gets Shift. An unmapped character returns false and
// leaves mods as they were.
bool XAppFixture::Typed(char c, unsigned& mods) {
  const auto sym = static_cast<KeySym>(static_cast<unsigned char>(c));
  const KeyCode code = XKeysymToKeycode(dpy_, sym);
  if (code == 0) return false;
  mods = XkbKeycodeToKeysym(dpy_, code, 0, 0) != sym ? ModShift : ModNone;
  return true;
}

// Binds each character in turn to the highest keycode that has no symbols, presses that key, and
// unbinds it at the end. Both levels get the same symbol, so the state of Shift does not matter.
// For example, 'é' (U+00E9) becomes keysym 0xE9, and U+20AC becomes 0x010020AC.
void XAppFixture::TypeCharacters(const std::u32string& text) {
  int minCode = 0, maxCode = 0;
  XDisplayKeycodes(dpy_, &minCode, &maxCode);
  int perCode = 0;
  KeySym* map =
      XGetKeyboardMapping(dpy_, static_cast<KeyCode>(minCode), maxCode - minCode + 1, &perCode);
  ASSERT_TRUE(map);
  KeyCode spare = 0;
  for (int code = maxCode; code >= minCode && spare == 0; --code) {
    bool empty = true;
    for (int i = 0; i < perCode; ++i)
      empty = empty && map[(code - minCode) * perCode + i] == NoSymbol;
    if (empty) spare = static_cast<KeyCode>(code);
  }
  XFree(map);
  ASSERT_NE(spare, 0) << "no spare key in the keymap";
  for (const char32_t c : text) {
    // Latin-1 keysyms are the characters; every other is 0x01000000 + code.
    KeySym syms[2];
    syms[0] = syms[1] = c < 0x100 ? c : 0x01000000 | c;
    XChangeKeyboardMapping(dpy_, spare, 2, syms, 1);
    Sync();
    // The program reads the new keymap before the key (the X server sends
    // the change first).
    const int releases = DeliveredInput(QEvent::KeyRelease);
    XTestFakeKeyEvent(dpy_, spare, True, CurrentTime);
    XTestFakeKeyEvent(dpy_, spare, False, CurrentTime);
    Sync();
    EXPECT_TRUE(WaitInput(QEvent::KeyRelease, releases + 1)) << "character not delivered";
  }
  KeySym none[2] = {NoSymbol, NoSymbol};
  XChangeKeyboardMapping(dpy_, spare, 2, none, 1);
  Sync();
  ProcessFor(15);
}

// Selecting all first makes the text replace what the field held, and Return confirms it.
void XAppFixture::TypeInto(QWidget* edit, const std::string& text) {
  Click(edit);
  Key(XK_a, ModCtrl);
  Type(text);
  Key(XK_Return);
}

// The dialog provider takes the queued path when the file dialog is asked. The queue being empty
// afterwards proves the dialog was asked, and any message shows the load complained.
void XAppFixture::OpenProject(const std::string& path) {
  dialogs.Files.push_back(path);
  Click(form->IconButtonOeffnen);
  ASSERT_TRUE(dialogs.Files.empty()) << "the file dialog was not asked";
  ASSERT_TRUE(dialogs.Messages.empty()) << dialogs.Messages.front().toStdString();
}

void XAppFixture::OpenInterfacePage() {
  Click(form->TabBar->Tabs[4]);
  ASSERT_TRUE(InterfaceSheet->isVisible());
}

// Returns nullptr when there is no port box, and the cast also gives nullptr when the first box's
// port is not a TComPort.
TComPort* XAppFixture::ShowSerialPort() {
  OpenInterfacePage();
  if (TPortBox::PortBoxList.empty()) return nullptr;
  TPortBox* box = TPortBox::PortBoxList.front();
  Click(box, QPoint(box->width() / 2, 10));
  return dynamic_cast<TComPort*>(box->Port);
}

// Window id 0 grabs the root window, that is, the whole screen.
QImage XAppFixture::Screen() {
  return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

QImage XAppFixture::OnScreen(const QWidget* w) {
  return Screen().copy(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

// Without QX_XSHOTS set, nothing is saved and the path is empty. The crop of 1200x800 from the
// origin covers the main window as SetUp sizes and places it when there is no command line.
std::string XAppFixture::Shot(const std::string& name) {
  if (!std::getenv("QX_XSHOTS")) return {};
  const char* tmp = std::getenv("QX_TEST_TMP");
  const QString dir = QString(tmp ? tmp : "/tmp") + "/xshots";
  QDir().mkpath(dir);
  const QString path = dir + "/" + QString::fromStdString(name) + ".png";
  Screen().copy(0, 0, 1200, 800).save(path);
  return path.toStdString();
}

// Every call makes a new unique directory with mkdtemp, so files of the same name never collide.
// If mkdtemp fails, the file goes under /tmp instead.
std::string XAppFixture::TempFile(const std::string& name, const std::string& text) {
  const char* tmp = std::getenv("QX_TEST_TMP");
  QString base = QString(tmp ? tmp : "/tmp") + "/xserver";
  QDir().mkpath(base);
  std::string tmpl = (base + "/XXXXXX").toStdString();
  const char* dir = mkdtemp(tmpl.data());
  EXPECT_TRUE(dir);
  const std::string path = std::string(dir ? dir : "/tmp") + "/" + name;
  QFile f(QString::fromStdString(path));
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray::fromStdString(text));
  return path;
}

std::string XAppFixture::ExampleCopy(const std::string& localPort, const std::string& clientPort) {
  QFile f(QString(QX_SOURCE_DIR) + "/examples/first-panel.qxproj");
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(f.readAll());
  // The replacements match exact text only. If the example does not contain it, the copy keeps the
  // example's own ports.
  text.replace("port \"15005\"", QString("port \"%1\"").arg(QString::fromStdString(localPort)));
  text.replace("clientPort \"15006\"",
               QString("clientPort \"%1\"").arg(QString::fromStdString(clientPort)));
  return TempFile("first-panel.qxproj", text.toStdString());
}

// ---- keyboard focus ----

void XAppFixture::ClickWith(QWidget* w, unsigned mods, std::optional<QPoint> pos) {
  // The modifiers are held down, and their delivery waited for, before the click, so the widget
  // sees them with the press. They are released only after the click.
  std::vector<KeyCode> held;
  if (mods & ModShift) held.push_back(XKeysymToKeycode(dpy_, XK_Shift_L));
  if (mods & ModCtrl) held.push_back(XKeysymToKeycode(dpy_, XK_Control_L));
  if (mods & ModAlt) held.push_back(XKeysymToKeycode(dpy_, XK_Alt_L));
  const int presses = DeliveredInput(QEvent::KeyPress);
  for (KeyCode m : held) XTestFakeKeyEvent(dpy_, m, True, CurrentTime);
  Sync();
  EXPECT_TRUE(WaitInput(QEvent::KeyPress, presses + static_cast<int>(held.size())));
  Click(w, pos);
  const int releases = DeliveredInput(QEvent::KeyRelease);
  for (auto it = held.rbegin(); it != held.rend(); ++it)
    XTestFakeKeyEvent(dpy_, *it, False, CurrentTime);
  Sync();
  EXPECT_TRUE(WaitInput(QEvent::KeyRelease, releases + static_cast<int>(held.size())));
}

// Waits until no modal page is shown and no file is loading or saving, then allows 30 ms for what
// they started.
void XAppFixture::Settle() {
  EXPECT_TRUE(ProcessUntil([] {
    return !(ModalManager && ModalManager->isVisible()) &&
           !(FileLoad && (FileLoad->Loading() || FileLoad->Saving()));
  })) << "a page stays shown";
  ProcessFor(30);
}

}  // namespace qx::test
