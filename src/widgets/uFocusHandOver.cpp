#include "widgets/uFocusHandOver.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <memory>

namespace qx {

namespace {

constexpr const char* kUserFocusOnly = "qxUserFocusOnly";
constexpr const char* kEnterClicks = "qxEnterClicks";
constexpr const char* kTabRing = "qxTabRing";
constexpr size_t kHistory = 16;

// The overlays; few (one per sheet and the modal pages).
std::vector<QPointer<QWidget>> gCovers;
// The strips that step aside for a while; few (the menu strip).
std::vector<QPointer<QWidget>> gStrips;

TFocusKeeper* gKeeper = nullptr;

struct THeldKey {
  QPointer<QWidget> target;  // the control it was typed at
  std::unique_ptr<QKeyEvent> key;
};

// Input held during a save or a load.
struct THold {
  bool on = false;
  bool pending = false;              // taken again, the keys not yet typed
  QPointer<QWidget> target;          // had the keys when the hold began
  std::vector<THeldKey> keys;        // in the order typed
  size_t count = 0;                  // keys held; a press and its release are one
  bool overflow = false;             // a burst went past the limit
  quint64 lastTyped = 0;             // when the overflowing burst last typed
  std::vector<quint32> droppedDown;  // keys whose press was dropped
} gHold;

bool Contains(const std::vector<QPointer<QWidget>>& list, const QObject* o) {
  return std::any_of(list.begin(), list.end(), [o](const QPointer<QWidget>& p) { return p == o; });
}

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

// Hidden only because a strip that steps aside for a while is: it comes
// back with the strip.
bool Waiting(const QWidget* w) {
  if (w->isVisible() || !w->window()->isVisible()) return false;
  bool aside = false;
  for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget()) {
    if (!p->isHidden()) continue;
    if (!Contains(gStrips, p)) return false;
    aside = true;
  }
  return aside;
}

// Counts a key typed while held or while an overflowing burst goes on;
// true when it is dropped: past the last whole key that fits, the rest of
// the burst, so that the keys kept are its start, without a gap.
bool DropFromBurst(const QKeyEvent* key) {
  THold& h = gHold;
  const quint32 code = key->nativeScanCode();
  if (key->type() == QEvent::KeyRelease) {
    // The end of a dropped key goes with it; any other release ends a
    // key that was kept or pressed before.
    const auto it = std::find(h.droppedDown.begin(), h.droppedDown.end(), code);
    if (it == h.droppedDown.end()) return false;
    h.droppedDown.erase(it);
    return true;
  }
  if (h.overflow && key->timestamp() - h.lastTyped > TFocusKeeper::kBurstPauseMs)
    h.overflow = false;  // a pause: the burst is over
  if (!h.overflow && (!(h.on || h.pending) || h.count < TFocusKeeper::kHeldKeys)) {
    if (h.on || h.pending) ++h.count;
    return false;
  }
  h.overflow = true;
  h.lastTyped = key->timestamp();
  if (std::find(h.droppedDown.begin(), h.droppedDown.end(), code) == h.droppedDown.end())
    h.droppedDown.push_back(code);
  return true;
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

void LeaveBeforeHiding(QWidget* page, QWidget* into) {
  QWidget* focus = QApplication::focusWidget();
  if (!page || !focus || (focus != page && !page->isAncestorOf(focus))) return;
  if (into && into->isVisible())
    into->setFocus(Qt::OtherFocusReason);
  else
    focus->clearFocus();
}

void SetHidesForAWhile(QWidget* strip) {
  if (!strip) return;
  std::erase_if(gStrips, [](const QPointer<QWidget>& s) { return s.isNull(); });
  gStrips.emplace_back(strip);
}

TFocusKeeper::TFocusKeeper(TMainArea mainArea) : mainArea_(std::move(mainArea)) {
  gKeeper = this;
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now) return;
    lost_ = true;
    CheckLater();
  });
}

TFocusKeeper::~TFocusKeeper() {
  qApp->removeEventFilter(this);
  if (gKeeper == this) gKeeper = nullptr;
}

void TFocusKeeper::HoldKeys(QWidget* w) {
  if (!gHold.on && !gHold.pending) {
    // The window may be without the keyboard for a moment (a file dialog
    // just closed, or just answered and still closing): then the widget it
    // gives the keys when it has it.
    QWidget* focus = QApplication::focusWidget();
    if (w && (!focus || focus->window() != w->window())) focus = w->window()->focusWidget();
    gHold.target = focus;
    gHold.count = 0;
  }
  gHold.on = true;
}

bool TFocusKeeper::HoldKey(QObject* watched, QEvent* event) {
  if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) ||
      !watched->isWindowType())
    return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  if (DropFromBurst(key)) return true;
  // Typed at the control that had the keys when the hold began; in another
  // window, at that window's.
  auto* window = static_cast<QWindow*>(watched);
  QPointer<QWidget> target = gHold.target;
  if (!target || target->window()->windowHandle() != window)
    target = qobject_cast<QWidget*>(window->focusObject());
  gHold.keys.push_back({target, std::unique_ptr<QKeyEvent>(key->clone())});
  return true;
}

void TFocusKeeper::ReleaseKeys() {
  if (!gHold.on) return;
  gHold.on = false;
  if (gHold.pending) return;
  gHold.pending = true;
  // Keys typed until then are held too, so that none overtakes them.
  QTimer::singleShot(0, qApp, [] { DeliverHeldKeys(); });
}

void TFocusKeeper::DeliverHeldKeys() {
  gHold.pending = false;
  if (gHold.on) return;  // held again meanwhile: typed once that ends
  std::vector<THeldKey> keys = std::move(gHold.keys);
  gHold.keys.clear();
  gHold.target = nullptr;
  gHold.count = 0;
  for (THeldKey& k : keys) {
    QWidget* target = k.target;
    // Gone, hidden, covered or disabled since: the key goes with it.
    if (!target || !FocusFit(target)) continue;
    if (QApplication::focusWidget() != target) {
      target->setFocus(Qt::OtherFocusReason);
      // Another window has the keyboard (a message about the save).
      if (QApplication::focusWidget() != target) continue;
      if (gKeeper) gKeeper->RestoreCaret(target);
    }
    QCoreApplication::sendEvent(target, k.key.get());
  }
}

bool TFocusKeeper::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* key = static_cast<QKeyEvent*>(event);
      // Typed while held, or until the held keys have been typed; or the
      // rest of a burst that overflowed the hold.
      if (event->type() != QEvent::ShortcutOverride && event->spontaneous() &&
          watched->isWindowType()) {
        if (gHold.on || gHold.pending) return HoldKey(watched, event);
        if (DropFromBurst(key)) return true;
      }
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
      // The progress page of a save or a load takes the keys for a while,
      // as another window does: the control that had them is not left.
      const bool held = gHold.on && w == gHold.target;
      if (reason != Qt::ActiveWindowFocusReason && !held) return false;
      WindowLeft(w, event);
      return true;
    }
    case QEvent::Show:
      // An overlay comes over the focus (the edit panel over a run page
      // button the user had tabbed to), or a strip comes back with the
      // widget the keys wait for.
      if (Contains(gCovers, watched) || Contains(gStrips, watched)) CheckLater();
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
  // The window back, but the keys not where they were when it went (its
  // focus went to a page that has closed meanwhile, and the toolkit took
  // the first control): the one that had them is still there.
  const bool elsewhere = reason == Qt::ActiveWindowFocusReason && windowLeft_ && windowLeft_ != w &&
                         windowLeft_->window() == w->window() && FocusFit(windowLeft_);
  // The toolkit passing the focus on from a widget that hid or was
  // disabled, or a button's arrow key walking it: not the user's choice.
  const bool handedOn = (tab && !tabKey_) || elsewhere;
  const bool restored = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
  // The window coming back to a widget that stands in: it goes on standing
  // in; the user's own click makes it the user's.
  if (w == standIn_ && !user && !handedOn) return;
  const bool fit = FocusFit(w) && (!UserFocusOnly(w) || user || (restored && Remembered(w)));
  if (fit && !handedOn) {
    Remember(w);
    if (w == standIn_) standIn_ = nullptr;
    if (TCaret* c = CaretOf(w)) c->held = false;  // the caret is the user's again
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

QWidget* TFocusKeeper::Previous(QWidget* window, bool& waits) {
  // Widgets gone from the screen (a page switched away, a panel closed)
  // are forgotten; covered ones wait for their overlay to go, and those of
  // a strip stepping aside for the strip.
  std::erase_if(history_, [](const QPointer<QWidget>& p) {
    return p.isNull() || (!p->isVisible() && !Waiting(p));
  });
  waits = false;
  for (auto it = history_.rbegin(); it != history_.rend(); ++it) {
    QWidget* w = it->data();
    // A ribbon button keeps the focus the user gave it, but is not given
    // it back.
    if (w->window() != window || UserFocusOnly(w)) continue;
    if (FocusFit(w)) return w;
    // The keys are its: no older widget takes them meanwhile.
    if (Waiting(w)) {
      waits = true;
      return nullptr;
    }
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
  const bool standingIn = focus && focus == standIn_;
  if (!wrong && !standingIn) return;
  bool waits = false;
  QWidget* target = Previous(window, waits);
  bool standIn = false;
  if (!target) {
    if (standingIn && !wrong) return;  // what it stands in for is not back yet
    QWidget* main = mainArea_(window);
    if (!FocusFit(main)) return;
    // Until the widget that waits is back, not remembered as the user's.
    target = main;
    standIn = waits;
  }
  standIn_ = standIn ? target : nullptr;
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
    if (!standIn) Remember(target);
    RestoreCaret(target);
  }
}

void TFocusKeeper::WindowLeft(QWidget* w, QEvent* event) {
  if (static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) windowLeft_ = w;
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

TFocusKeeper::TCaret* TFocusKeeper::CaretOf(const QWidget* w) {
  for (TCaret& c : carets_)
    if (c.widget == w) return &c;
  return nullptr;
}

void TFocusKeeper::KeepCaret(QWidget* w) {
  const QLineEdit* e = LineEditOf(w);
  if (!e) return;
  TCaret* c = CaretOf(w);
  // Left again before the focus came back to stay (an overlay passing it
  // round): what it shows now is not where the user left it.
  if (c && c->held) return;
  if (!c) {
    // Only where the user had the keys: a widget merely passed through
    // (handed the focus on) is never given it back.
    if (!Remembered(w)) return;
    std::erase_if(carets_, [this](const TCaret& k) { return !k.widget || !Remembered(k.widget); });
    c = &carets_.emplace_back();
  }
  *c = {w, e->text(), e->cursorPosition(), e->selectionStart(), e->selectionLength(), true};
}

void TFocusKeeper::RestoreCaret(QWidget* w) {
  TCaret* c = w ? CaretOf(w) : nullptr;
  if (!c) return;
  c->held = false;
  QLineEdit* e = LineEditOf(w);
  if (!e || e->text() != c->text) return;
  if (c->selStart >= 0 && c->selLength > 0) {
    // The cursor at either end of the selection, as it was.
    if (c->cursor == c->selStart)
      e->setSelection(c->selStart + c->selLength, -c->selLength);
    else
      e->setSelection(c->selStart, c->selLength);
  } else {
    e->setCursorPosition(c->cursor);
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
