#include "shell/uWindowMode.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "shell/uMain.h"
#include "widgets/uFocusHandOver.h"

namespace qx {

TWindowMode* WindowMode = nullptr;

void TWindowMode::Init(TMainForm* form) {
  InTray = false;
  form_ = form;
  if (form_) {
    form_->installEventFilter(this);
    // Full window and Full screen hide the menu strip only for a while: its
    // fields get the keys back when it shows again.
    SetHidesForAWhile(form_->Menue);
  }
  connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
    if (s != Qt::ApplicationActive) AppDeactivate();
  });
}

bool TWindowMode::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_ && event->type() == QEvent::WindowStateChange &&
      form_->windowState().testFlag(Qt::WindowMinimized))
    QTimer::singleShot(0, this, [this] { AppMinimize(); });  // not inside the state change
  if (watched == watchedWindow_ && event->type() == QEvent::Expose && fullScreenPending_) {
    QTimer::singleShot(0, this, [this] {
      if (!fullScreenPending_ || !Placed()) return;
      fullScreenPending_ = false;
      ToggleFullScreen();
    });
  }
  return false;
}

bool TWindowMode::Placed() {
  if (!placed_) {
    const QWindow* window = form_->windowHandle();
    placed_ = window && window->isExposed();
  }
  return placed_;
}

void TWindowMode::EnterFullScreen() {
  if (Placed()) {
    ToggleFullScreen();
    return;
  }
  // Asked for right after start-up shows the window (the command line): the
  // window manager has not framed and placed it yet, so its bounds are not
  // the ones to come back to, and a window without its border never gets
  // the frame it would have had.
  fullScreenPending_ = true;
  if (!watchedWindow_) {
    (void)form_->winId();
    watchedWindow_ = form_->windowHandle();
    if (watchedWindow_) watchedWindow_->installEventFilter(this);
  }
}

void TWindowMode::HideMenu() {
  form_->Menue->hide();
  form_->Arrange();
  QCoreApplication::processEvents();
}

void TWindowMode::ShowMenu() {
  form_->Menue->show();
  form_->Arrange();
}

void TWindowMode::MoveAlive(QWidget* bar) {
  QWidget* alive = form_->Alive;
  const bool shown = !alive->isHidden();
  if (bar) {
    alive->setParent(bar);
    alive->setGeometry(22, 2, 4, 4);
  } else {
    alive->setParent(form_->Menue);
    form_->Arrange();
  }
  alive->setVisible(shown);
}

void TWindowMode::FullWindowOn() {
  if (!form_ || Mode != WindowModeNormal) return;
  Mode = WindowModeFullWindow;
  HideMenu();
  form_->FullWindowMenu->show();
  form_->FullWindowMenu->raise();
  MoveAlive(form_->FullWindowMenu);
}

void TWindowMode::FullWindowOff() {
  if (!form_ || Mode == WindowModeNormal) return;
  Mode = WindowModeNormal;
  ShowMenu();
  form_->FullWindowMenu->hide();
  MoveAlive(nullptr);
}

void TWindowMode::FullScreenOn() {
  if (!form_ || InTray || Mode != WindowModeNormal) return;
  Mode = WindowModeFullScreen;
  HideMenu();
  EnterFullScreen();
  form_->FullScreenMenu->show();
  form_->FullScreenMenu->raise();
  MoveAlive(form_->FullScreenMenu);
}

void TWindowMode::FullScreenOff() {
  if (!form_ || Mode == WindowModeNormal) return;
  Mode = WindowModeNormal;
  if (fullScreenPending_)
    fullScreenPending_ = false;  // never entered
  else
    ToggleFullScreen();
  ShowMenu();
  form_->FullScreenMenu->hide();
  MoveAlive(nullptr);
}

void TWindowMode::ToggleFullScreen() {
  if (!form_->windowFlags().testFlag(Qt::FramelessWindowHint)) {
    SavedState = form_->windowState();
    SavedBounds = form_->geometry();
    SetFrameless(true);
    QScreen* screen = form_->screen() ? form_->screen() : QGuiApplication::primaryScreen();
    if (screen) form_->setGeometry(screen->geometry());
  } else {
    SetFrameless(false);
    if (SavedState.testFlag(Qt::WindowMaximized)) {
      form_->setWindowState(Qt::WindowMaximized);
    } else {
      form_->setWindowState(Qt::WindowNoState);
      form_->setGeometry(SavedBounds);
    }
  }
}

void TWindowMode::SetFrameless(bool on) {
  Qt::WindowFlags flags = form_->windowFlags();
  flags.setFlag(Qt::FramelessWindowHint, on);
  QWindow* window = form_->windowHandle();
  if (!window || !form_->isVisible()) {
    form_->setWindowFlags(flags);
    return;
  }
  // Straight on the shown window: setWindowFlags would hide it and show it
  // anew, which takes the keyboard from the field the user types in (and,
  // without a window manager, leaves no window with it).
  form_->overrideWindowFlags(flags);
  window->setFlags(flags);
}

void TWindowMode::Maximize() {
  if (form_) form_->setWindowState(form_->windowState() | Qt::WindowMaximized);
}

void TWindowMode::Minimize() {
  if (form_) form_->setWindowState(form_->windowState() | Qt::WindowMinimized);
}

void TWindowMode::TrayModeOn() {
  InTray = true;
  // A tool window has no task-bar entry.
  if (form_) {
    const bool shown = form_->isVisible();
    form_->setWindowFlag(Qt::Tool, true);
    if (shown) ShowAgain();
  }
}

void TWindowMode::TrayModeOff() {
  InTray = false;
  if (form_) {
    const bool shown = form_->isVisible();
    form_->setWindowFlag(Qt::Tool, false);
    if (shown) ShowAgain();
  }
}

void TWindowMode::ShowAgain() {
  // The flag change made the window anew and took the keyboard from it; the
  // user did not leave the program, so it keeps the keyboard (in tray mode
  // losing it would hide the window the user is working in).
  form_->show();
  form_->raise();
  form_->activateWindow();
}

void TWindowMode::MinimizeToTray() {
  if (InTray && form_) form_->hide();
}

void TWindowMode::RestoreFromTray() {
  if (!InTray || !form_) return;
  form_->setWindowState(form_->windowState() & ~Qt::WindowMinimized);
  form_->show();
  form_->raise();
  form_->activateWindow();
}

void TWindowMode::AppDeactivate() {
  if (InTray) MinimizeToTray();
}

void TWindowMode::AppMinimize() {
  if (!InTray || !form_) return;
  form_->setWindowState(form_->windowState() & ~Qt::WindowMinimized);
}

}  // namespace qx
