// The real main window through the X server: the normal start-up on the
// xcb platform, and input only through XTest, as a user's mouse and
// keyboard make it. Every step waits (bounded) until the X server's events
// have reached the program's windows, then lets the posted work run, so a
// test asserts on what the user would see next.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editing/uPropertyEditor.h"
#include "gui_support/ScriptedDialogs.h"
#include "shell/uMain.h"
#include "xserver/XServer.h"

struct _XDisplay;

namespace qx {
class TComPort;
}

namespace qx::test {

class TFarEnd;

// Keyboard modifiers held while a key is pressed.
enum TMod : unsigned { ModNone = 0, ModShift = 1, ModCtrl = 2, ModAlt = 4 };

class XAppFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The program's command line (without its name) when a test starts it
  // with one: then the window goes where the window manager puts it, as the
  // program's does. Null: started without, at the top left of the screen.
  virtual const std::vector<std::string>* CommandLine() const { return nullptr; }

  // ---- input (global screen positions come from the widget) ----
  // pos defaults to the widget's middle.
  void Click(QWidget* w, std::optional<QPoint> pos = std::nullopt, int button = 1);
  void DoubleClick(QWidget* w, std::optional<QPoint> pos = std::nullopt);
  void Drag(QWidget* w, QPoint from, QPoint to, int steps = 6);
  // Drag and drop with the left button: pressed at from in w (where a drag
  // starts, such as selected text), let go at to in target. The drag runs
  // an event loop of its own, from which the rest of the way is driven.
  void DragAndDrop(QWidget* w, QPoint from, QWidget* target, QPoint to);
  // Waits for the open menu, then clicks the item with this text.
  void ClickMenuItem(QMenu* menu, const QString& text);
  void MoveTo(QWidget* w, QPoint pos);
  // The window of w stands where the program thinks it stands.
  bool WhereTheServerHasIt(const QWidget* w) const;
  void Press(int button = 1);
  void Release(int button = 1);
  // One notch of the wheel where the pointer is: X button 5 turns it down
  // (towards the end of a list), 4 up.
  void Wheel(int button = 5);
  // One key by its keysym (XK_Tab, XK_Delete, 'a' ...) with modifiers held.
  void Key(unsigned long keysym, unsigned mods = ModNone);
  // A key the window manager takes for itself (Alt+F4): sent, and the
  // program's windows are not waited on for it.
  void WindowManagerKey(unsigned long keysym, unsigned mods = ModNone);
  // Escape on an open menu, once it is on the screen; waits until it closes.
  void CloseMenuByKey(QMenu* menu);
  // Printable ASCII text, key by key (Shift where the keymap needs it).
  void Type(const std::string& text);
  // Printable ASCII text sent without waiting for it to arrive: typed ahead
  // of a program that is busy.
  void TypeAhead(const std::string& text);
  // One key sent the same way.
  void KeyAhead(unsigned long keysym, unsigned mods = ModNone);
  // Types over the edit's text and confirms with Return.
  void TypeInto(QWidget* edit, const std::string& text);
  // Characters no key of the keymap types (beyond Latin-1, outside the
  // Basic Multilingual Plane), key by key: a spare key is given the
  // character's keysym for its press, as a keyboard layout that has it would.
  void TypeCharacters(const std::u32string& text);

  // A modal page waits in an event loop of its own: open() opens it, body
  // then runs inside that loop (input and checks as anywhere else), and the
  // page is answered "not OK" afterwards if body left it open. False when
  // no page came.
  bool WhileModal(const std::function<void()>& open, const std::function<void()>& body);

  // ---- waiting ----
  static bool ProcessUntil(const std::function<bool()>& pred, int ms = 10000);
  static void ProcessFor(int ms);
  // Gives the main window the keyboard (there is no window manager).
  void Activate();
  // Gives another of the program's windows the keyboard, as a window
  // manager does when the user clicks it.
  void ActivateWindow(QWidget* window);
  // Takes the keyboard from every window, as minimising does.
  void KeyboardToNoWindow();
  // A window manager frames the windows (it gives the keyboard to a window
  // of its choice where none has it).
  bool WindowManagerRuns() const { return qx::test::WindowManagerRuns(dpy_); }

  // ---- the screen ----
  // The X server's picture of w's area (what is really shown, popups too).
  static QImage OnScreen(const QWidget* w);
  static QImage Screen();
  // Writes the screen to <QX_TEST_TMP>/xshots/<name>.png when QX_XSHOTS is
  // set (for looking at what a test did); returns the path or empty.
  static std::string Shot(const std::string& name);

  // ---- the project, its listings and pages ----
  // Opens the file through the Open icon: the file dialog was asked, and no
  // message was shown.
  void OpenProject(const std::string& path);
  // Shows the Interface page by its tab.
  void OpenInterfacePage();
  // On the Interface page, the box of the new project's serial port clicked,
  // so its settings show; the port, or nullptr.
  TComPort* ShowSerialPort();
  // The shown listing's row of this kind with this caption.
  template <class R>
  static R* Row(const QString& caption) {
    TEEListing* l = TPropertyEditor::CurrentListing();
    if (!l) return nullptr;
    for (TEEEintrag* e : l->Entries) {
      auto* r = dynamic_cast<R*>(e);
      if (r && r->Label->text() == caption) return r;
    }
    return nullptr;
  }

  // The far end's line started; a project of a serial port on it and these
  // sheets opened, on the Run page and connected; what the far end got
  // meanwhile read away.
  void RunOverSerialLine(TFarEnd& far, const std::string& sheets);

  // A temporary file that holds text (CR LF lines as projects are written).
  std::string TempFile(const std::string& name, const std::string& text);
  // The example project with its UDP port rewritten (local, then remote).
  std::string ExampleCopy(const std::string& localPort, const std::string& clientPort);

  std::unique_ptr<TMainForm> form;
  TScriptedDialogs dialogs;  // "yes" to every question

  // ---- keyboard focus ----
  // A click with modifiers held (Ctrl+click adds to the selection).
  void ClickWith(QWidget* w, unsigned mods, std::optional<QPoint> pos = std::nullopt);
  // Lets the focus settle after a page, panel or load: no load or save runs,
  // no page is shown, and the queued work has run.
  static void Settle();

 private:
  bool WaitInput(int type, int count);
  // Presses and releases the key with its modifiers; how many keys went
  // down (0: not in the keymap).
  int SendKey(unsigned long keysym, unsigned mods);
  // The modifiers the character's key needs; false when no key types it.
  bool Typed(char c, unsigned& mods);
  void Sync();
  _XDisplay* dpy_ = nullptr;
  QPoint pointer_{-1, -1};
};

// The tests of Fixture under a window manager (openbox), started once for
// the suite: it frames the windows, gives a shown window the keyboard and
// takes part in full screen and closing, as on a desktop.
template <class Fixture>
class UnderAWindowManager : public Fixture {
 protected:
  static void SetUpTestSuite() {
    error_.clear();
    wm_ = std::make_unique<TWindowManager>();
    if (!wm_->Start(error_)) wm_.reset();
  }
  static void TearDownTestSuite() { wm_.reset(); }
  void SetUp() override {
    ASSERT_TRUE(wm_) << error_;
    Fixture::SetUp();
  }

 private:
  static inline std::unique_ptr<TWindowManager> wm_;
  static inline std::string error_;
};

// Counts the input events the X server delivered to the program's windows.
int DeliveredInput(int qeventType);

}  // namespace qx::test
