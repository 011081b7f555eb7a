// Where the keyboard focus goes (module uFocusHandOver).
//
// Hiding a widget that holds the focus lets the toolkit pass the focus on
// along the tab chain, to whatever control comes next: a ribbon button such
// as "Entfernen", which the next Enter or Space then clicks, a control under
// an overlay the user cannot see, or nothing at all. One keeper, installed
// once for the whole program, holds to one rule instead: the focus rests
// only on a widget that is shown, enabled and not covered, and ribbon and
// menu strip buttons take it only by the user's own click or Tab. When the
// focus lands anywhere else, or is lost inside the active window, it goes
// back to the widget that held it before, if that one is still fit, else to
// the main area of the page shown.
//
// Tab inside a ring (the property panel, the Interface page) walks round
// the ring's fit controls and never leaves it for a ribbon button. A window
// that loses the keyboard to another window is not a field being left:
// nothing the field does on leaving runs (no value applied, no rename
// ended), and the keys, caret and selection are as they were when it comes
// back.
//
// A strip that only steps aside for a while (the menu strip in Full window
// and Full screen) takes nothing with it: the widget in it that had the
// keys gets them back, with its caret and selection, when it shows again.
// Meanwhile the keys rest on the page's main area, never on an older field
// that would send what is typed.
//
// While a save or a load runs the program takes no input. The keys typed
// meanwhile are held for the control that had the keys when it began, which
// is not left for the progress page, and typed into it afterwards if it is
// still shown; otherwise they are dropped. So are the keys typed from the
// moment a file dialog is answered: those that still reach the dialog go
// with it, never into the name it took.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

class QEvent;
class QWidget;

namespace qx {

// A button that takes the focus only by the user's click or Tab (or, with
// on false, again like any other widget).
void SetUserFocusOnly(QWidget* button, bool on = true);
// An overlay (the edit panel, the modal pages): while it is shown, its
// siblings stacked under it and everything inside them take no focus.
void SetCoversSiblings(QWidget* overlay);
// Return and keypad Enter act on the button as Space does.
void SetEnterClicks(QWidget* button);
// Tab and Shift+Tab walk round the fit controls inside container, from
// the last back to the first, and never out of it.
void SetTabRing(QWidget* container);
// A strip whose hiding is a pause, not a close: what had the keys in it
// waits for it to show again.
void SetHidesForAWhile(QWidget* strip);
// Takes the keys off a page or sheet that is about to hide: hiding what has
// them makes the toolkit walk the whole focus chain, every control of every
// sheet, for the next one to take them. The keeper gives them to the page
// shown instead (into: there at once, when given).
void LeaveBeforeHiding(QWidget* page, QWidget* into = nullptr);

class TFocusKeeper final : public QObject {
 public:
  // The widget that takes the focus when nothing better is left, for the
  // given window; nullptr for a window the keeper leaves alone (dialogs).
  using TMainArea = std::function<QWidget*(QWidget* window)>;

  explicit TFocusKeeper(TMainArea mainArea);
  ~TFocusKeeper() override;
  TFocusKeeper(const TFocusKeeper&) = delete;
  TFocusKeeper& operator=(const TFocusKeeper&) = delete;

  // Keys held during a save or a load, at most: a held key's autorepeat
  // cannot fill the memory. A press and its release are one key.
  static constexpr size_t kHeldKeys = 256;
  // Keys of a burst that overflowed the hold go on being dropped until the
  // typing pauses this long, so that none of its middle is lost.
  static constexpr unsigned kBurstPauseMs = 500;

  // The program takes no input from now on: the control that has the keys
  // in w's window keeps them (nothing it does on being left runs), and keys
  // typed are held for it, also while another window (a file dialog that
  // is closing) still has the keyboard.
  static void HoldKeys(QWidget* w);
  // A key typed while input is held (a press or a release as it reaches a
  // window): held or dropped. False for any other event.
  static bool HoldKey(QObject* watched, QEvent* event);
  // Input is taken again: the held keys are typed once the caller has
  // returned to the event loop, into their control if it is still shown.
  static void ReleaseKeys();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FocusIn(QWidget* w, int reason);
  void Remember(QWidget* w);
  [[nodiscard]] bool Remembered(const QWidget* w) const;
  void CheckLater();
  void Check();
  // The newest remembered widget of window that is still fit; none, with
  // waits set, when a newer one waits for its strip to show again.
  QWidget* Previous(QWidget* window, bool& waits);
  // The next widget Tab reaches that is fit, inside ring when one is
  // given; false when there is none.
  bool TabOn(QWidget* from, bool forward, const QWidget* ring = nullptr);
  // The window goes from under the keyboard: the widget hides its caret,
  // and nothing it does on being left runs.
  void WindowLeft(QWidget* w, QEvent* event);
  // Caret and selection of the line edit that w is or holds, as they were
  // when the focus last left it, if its text is the same.
  void KeepCaret(QWidget* w);
  void RestoreCaret(QWidget* w);
  static void DeliverHeldKeys();

  TMainArea mainArea_;
  std::vector<QPointer<QWidget>> history_;  // newest last, all windows
  QPointer<QWidget> suspect_;               // took the focus against the rule
  QPointer<QWidget> tabbedOnto_;            // reached by Tab but not fit
  QPointer<QWidget> standIn_;               // holds the keys for a widget that waits
  QPointer<QWidget> windowLeft_;            // had the keys when its window lost them
  bool tabForward_ = true;
  bool tabKey_ = false;  // a Tab key is being delivered
  bool lost_ = false;
  bool checking_ = false;
  bool pending_ = false;
  struct TCaret {
    QPointer<QWidget> widget;
    QString text;
    int cursor = 0;
    int selStart = -1;
    int selLength = 0;
    bool held = false;  // kept since the widget last had the focus to stay
  };
  TCaret* CaretOf(const QWidget* w);
  std::vector<TCaret> carets_;  // of remembered widgets
};

}  // namespace qx
