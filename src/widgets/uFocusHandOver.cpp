#include "widgets/uFocusHandOver.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace qx {

namespace {

constexpr const char* kUserFocusOnly = "qxUserFocusOnly";
constexpr const char* kEnterClicks = "qxEnterClicks";
constexpr const char* kTabRing = "qxTabRing";
constexpr size_t kHistory = 16;

// The overlays; few (one per sheet and the modal pages).
std::vector<QPointer<QWidget>> gCovers;

bool UserFocusOnly(const QWidget* w) {
  return w->property(kUserFocusOnly).toBool();
}

bool Covered(const QWidget* w) {
  for (const QPointer<QWidget>& c : gCovers) {
    if (!c || !c->isVisible()) continue;
    QWidget* p = c->parentWidget();
    if (!p || c == w || c->isAncestorOf(w) || !p->isAncestorOf(w)) continue;
    const QWidget* under = w;
    while (under->parentWidget() != p) under = under->parentWidget();
    if (!c->geometry().intersects(under->geometry())) continue;
    // Later children lie on top.
    const QObjectList& kids = p->children();
    if (kids.indexOf(c.data()) > kids.indexOf(const_cast<QWidget*>(under))) return true;
  }
  return false;
}

// Shown, enabled and not under an overlay.
bool FocusFit(const QWidget* w) {
  return w && w->isVisible() && w->isEnabled() && !Covered(w);
}

bool IsTab(int key) {
  return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

// The ring the widget lies in (or is), or nullptr.
const QWidget* RingOf(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (w->property(kTabRing).toBool()) return w;
    if (w->isWindow()) break;
  }
  return nullptr;
}

QLineEdit* LineEditOf(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->lineEdit();
  return nullptr;
}

// What Tab brings into view, as a scroll area does for its own Tab.
void ScrollTo(QWidget* w) {
  for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(p);
        area && area->widget() && area->widget()->isAncestorOf(w))
      area->ensureWidgetVisible(w, 0, 0);
    if (p->isWindow()) break;
  }
}

}  // namespace

void SetUserFocusOnly(QWidget* button, bool on) {
  if (button) button->setProperty(kUserFocusOnly, on);
}

void SetCoversSiblings(QWidget* overlay) {
  if (!overlay) return;
  std::erase_if(gCovers, [](const QPointer<QWidget>& c) { return c.isNull(); });
  gCovers.emplace_back(overlay);
}

void SetEnterClicks(QWidget* button) {
  if (button) button->setProperty(kEnterClicks, true);
}

void SetTabRing(QWidget* container) {
  if (container) container->setProperty(kTabRing, true);
}

TFocusKeeper::TFocusKeeper(TMainArea mainArea) : mainArea_(std::move(mainArea)) {
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now) return;
    lost_ = true;
    CheckLater();
  });
}

TFocusKeeper::~TFocusKeeper() {
  qApp->removeEventFilter(this);
}

bool TFocusKeeper::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      if (event->type() != QEvent::KeyRelease && IsTab(key->key())) {
        // The focus that moves while this key is delivered moves by the
        // user's Tab; a modal page may take the key itself, not the
        // override that comes first.
        tabKey_ = true;
        QTimer::singleShot(0, this, [this] { tabKey_ = false; });
        if (event->type() == QEvent::KeyPress &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            watched == QApplication::focusWidget()) {
          auto* w = static_cast<QWidget*>(watched);
          if (const QWidget* ring = RingOf(w); ring && mainArea_(w->window())) {
            // Round the ring, before a control (a table) walks its cells.
            TabOn(w, key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier), ring);
            return true;
          }
        }
      }
      if (event->type() != QEvent::ShortcutOverride &&
          (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
          watched->isWidgetType() && watched->property(kEnterClicks).toBool() &&
          static_cast<QWidget*>(watched)->hasFocus()) {
        QKeyEvent space(event->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                        key->isAutoRepeat());
        QCoreApplication::sendEvent(watched, &space);
        return true;
      }
      return false;
    }
    case QEvent::FocusIn:
      if (watched->isWidgetType())
        FocusIn(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
      return false;
    case QEvent::FocusOut: {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (!watched->isWidgetType() || reason == Qt::PopupFocusReason) return false;
      auto* w = static_cast<QWidget*>(watched);
      if (!mainArea_(w->window())) return false;
      KeepCaret(w);
      if (reason != Qt::ActiveWindowFocusReason) return false;
      WindowLeft(w, event);
      return true;
    }
    case QEvent::Show:
      // An overlay comes over the focus (the edit panel over a run page
      // button the user had tabbed to).
      if (std::any_of(gCovers.begin(), gCovers.end(),
                      [watched](const QPointer<QWidget>& c) { return c == watched; }))
        CheckLater();
      return false;
    default:
      return false;
  }
}

void TFocusKeeper::FocusIn(QWidget* w, int reason) {
  if (checking_ || !mainArea_(w->window())) return;
  if (reason == Qt::ActiveWindowFocusReason) RestoreCaret(w);
  const bool tab = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
  const bool user =
      reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason || (tab && tabKey_);
  // The toolkit passing the focus on from a widget that hid or was
  // disabled, or a button's arrow key walking it: not the user's choice.
  const bool handedOn = tab && !tabKey_;
  const bool restored = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
  const bool fit = FocusFit(w) && (!UserFocusOnly(w) || user || (restored && Remembered(w)));
  if (fit && !handedOn) {
    Remember(w);
    if (caret_.widget == w) caret_.held = false;  // the caret is the user's again
    return;
  }
  if (!fit && user && tab) {
    tabbedOnto_ = w;
    tabForward_ = reason == Qt::TabFocusReason;
  } else {
    suspect_ = w;
  }
  CheckLater();
}

void TFocusKeeper::Remember(QWidget* w) {
  std::erase_if(history_, [w](const QPointer<QWidget>& p) { return p.isNull() || p == w; });
  history_.emplace_back(w);
  if (history_.size() > kHistory) history_.erase(history_.begin());
}

bool TFocusKeeper::Remembered(const QWidget* w) const {
  return std::any_of(history_.begin(), history_.end(),
                     [w](const QPointer<QWidget>& p) { return p == w; });
}

void TFocusKeeper::CheckLater() {
  if (pending_) return;
  pending_ = true;
  // After the hide events settle: the toolkit's own hand-off has run.
  QTimer::singleShot(0, this, [this] { Check(); });
}

QWidget* TFocusKeeper::Previous(QWidget* window) {
  // Widgets gone from the screen (a page switched away, a panel closed)
  // are forgotten; covered ones wait for their overlay to go.
  std::erase_if(history_, [](const QPointer<QWidget>& p) { return p.isNull() || !p->isVisible(); });
  for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
    QWidget* w = it->data();
    // A ribbon button keeps the focus the user gave it, but is not given
    // it back.
    if (w->window() == window && !UserFocusOnly(w) && FocusFit(w)) return w;
  }
  return nullptr;
}

void TFocusKeeper::Check() {
  pending_ = false;
  QWidget* focus = QApplication::focusWidget();
  QWidget* const tabbed = tabbedOnto_;
  const bool suspect = focus && focus == suspect_;
  const bool lost = lost_;
  tabbedOnto_ = nullptr;
  suspect_ = nullptr;
  lost_ = false;
  QWidget* window = focus ? focus->window() : QApplication::activeWindow();
  if (!window || !mainArea_(window)) return;
  if (focus && focus == tabbed && TabOn(focus, tabForward_)) return;
  bool wrong = false;
  if (!focus)
    wrong = lost;
  else
    wrong = suspect || !FocusFit(focus) || (UserFocusOnly(focus) && !Remembered(focus));
  if (!wrong) return;
  QWidget* target = Previous(window);
  if (!target) {
    QWidget* main = mainArea_(window);
    if (FocusFit(main)) target = main;
  }
  if (!target) return;
  if (target == focus) {
    // Handed on to the very widget it belongs to, but as by Tab: a line
    // edit selected all its text, which the next key would replace.
    RestoreCaret(target);
    return;
  }
  checking_ = true;
  target->setFocus(Qt::OtherFocusReason);
  checking_ = false;
  if (QApplication::focusWidget() == target) {
    Remember(target);
    RestoreCaret(target);
  }
}

void TFocusKeeper::WindowLeft(QWidget* w, QEvent* event) {
  // Straight to the widget, past every filter, with its signals and those
  // of its parts (a list's edit) held: it hides its caret, but applies,
  // confirms or ends nothing.
  const QList<QWidget*> parts = w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  std::vector<QSignalBlocker> held;
  held.reserve(static_cast<size_t>(parts.size()) + 1);
  held.emplace_back(w);
  for (QWidget* p : parts) held.emplace_back(p);
  static_cast<QObject*>(w)->event(event);
}

void TFocusKeeper::KeepCaret(QWidget* w) {
  const QLineEdit* e = LineEditOf(w);
  if (!e) return;
  // Left again before the focus came back to stay (an overlay passing it
  // round): what it shows now is not where the user left it.
  if (caret_.widget == w && caret_.held) return;
  caret_ = {w, e->text(), e->cursorPosition(), e->selectionStart(), e->selectionLength(), true};
}

void TFocusKeeper::RestoreCaret(QWidget* w) {
  if (!w || caret_.widget != w) return;
  caret_.held = false;
  QLineEdit* e = LineEditOf(w);
  if (!e || e->text() != caret_.text) return;
  if (caret_.selStart >= 0 && caret_.selLength > 0) {
    // The cursor at either end of the selection, as it was.
    if (caret_.cursor == caret_.selStart)
      e->setSelection(caret_.selStart + caret_.selLength, -caret_.selLength);
    else
      e->setSelection(caret_.selStart, caret_.selLength);
  } else {
    e->setCursorPosition(caret_.cursor);
  }
}

bool TFocusKeeper::TabOn(QWidget* from, bool forward, const QWidget* ring) {
  // Tab skips what the user cannot see, as if it were not there.
  QWidget* w = from;
  for (;;) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == from) return false;
    if (w->window() != from->window() || w->focusProxy() ||
        (w->focusPolicy() & Qt::TabFocus) != Qt::TabFocus || !FocusFit(w) ||
        (ring && !ring->isAncestorOf(w)))
      continue;
    tabKey_ = true;
    w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    tabKey_ = false;
    ScrollTo(w);
    return true;
  }
}

}  // namespace qx
