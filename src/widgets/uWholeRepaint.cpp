#include "widgets/uWholeRepaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QRect>
#include <QWidget>

namespace qx {

namespace {

// The toolkit's own walk for setUpdatesEnabled(true), less its update() of
// every widget on the way.
void TakeBack(QWidget* w) {
  if (!w->testAttribute(Qt::WA_UpdatesDisabled)) return;
  w->setAttribute(Qt::WA_UpdatesDisabled, false);
  for (QObject* o : w->children()) {
    if (!o->isWidgetType()) continue;
    auto* child = static_cast<QWidget*>(o);
    if (!child->isWindow() && !child->testAttribute(Qt::WA_ForceUpdatesDisabled)) TakeBack(child);
  }
}

// The toolkit's walk for setUpdatesEnabled(false), less what is hidden: a
// hidden widget paints nothing and marks nothing while hidden, and one shown
// meanwhile marks itself as any would. The toolkit's walk also goes through
// every hidden sheet and every hidden label of each instrument.
void HoldBack(QWidget* w) {
  w->setAttribute(Qt::WA_UpdatesDisabled);
  for (QObject* o : w->children()) {
    if (!o->isWidgetType()) continue;
    auto* child = static_cast<QWidget*>(o);
    if (!child->isWindow() && !child->isHidden() && !child->testAttribute(Qt::WA_UpdatesDisabled))
      HoldBack(child);
  }
}

}  // namespace

void HoldUpdates(QWidget* w) {
  if (!w) return;
  w->setAttribute(Qt::WA_ForceUpdatesDisabled);
  if (!w->testAttribute(Qt::WA_UpdatesDisabled)) HoldBack(w);
}

void TakeBackUpdates(QWidget* w) {
  if (!w || w->updatesEnabled()) return;
  w->setAttribute(Qt::WA_ForceUpdatesDisabled, false);
  if (w->isWindow() || !w->parentWidget() || w->parentWidget()->updatesEnabled()) TakeBack(w);
}

void RepaintWhole(QWidget* w) {
  if (w) RepaintArea(w, w->rect());
}

void RepaintArea(QWidget* w, const QRect& r) {
  if (!w || !w->isVisible() || !w->updatesEnabled() || r.isEmpty()) return;
  // Hiding a widget marks the area it covered for repainting in one piece,
  // all that shows there included: a bare child over that area, shown and
  // hidden at once, leaves no other trace. The mouse passes through it, so
  // no widget under the mouse sees it come and go.
  QWidget cover(w);
  cover.setAttribute(Qt::WA_TransparentForMouseEvents);
  cover.setGeometry(r);
  cover.show();
  cover.hide();
}

void EnableUpdatesWhole(QWidget* w) {
  if (!w || w->updatesEnabled()) return;
  TakeBackUpdates(w);
  RepaintWhole(w);
}

void ChangeWhole(QWidget* w, const std::function<void()>& change) {
  const bool updating = w && w->updatesEnabled();
  if (updating) HoldUpdates(w);
  change();
  // Every widget shown has asked to be painted later; the requests find
  // the updates held and are dropped, as are the repaints change asked for.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
  if (updating) EnableUpdatesWhole(w);
}

void ShowWhole(QWidget* w) {
  if (!w || !w->isHidden()) return;
  ChangeWhole(w, [w] { w->show(); });
}

}  // namespace qx
