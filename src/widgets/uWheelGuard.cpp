#include "widgets/uWheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

namespace qx {

namespace {

// The toolkit hands the focus to a wheel-focus control before any filter
// sees the wheel, so the guard could no longer tell it was not focused.
void NoFocusByWheel(QWidget* w) {
  if (TWheelGuard::StepsByWheel(w) && w->focusPolicy() == Qt::WheelFocus)
    w->setFocusPolicy(Qt::StrongFocus);
}

}  // namespace

TWheelGuard::TWheelGuard() {
  // Those made before start-up; later ones as they are polished.
  for (QWidget* w : QApplication::allWidgets()) NoFocusByWheel(w);
  qApp->installEventFilter(this);
}

TWheelGuard::~TWheelGuard() {
  if (qApp) qApp->removeEventFilter(this);
}

bool TWheelGuard::StepsByWheel(const QWidget* w) {
  if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) return true;
  return qobject_cast<const QAbstractSlider*>(w) && !qobject_cast<const QScrollBar*>(w);
}

bool TWheelGuard::InScrollArea(const QWidget* w) {
  for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
    if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    if (p->isWindow()) break;
  }
  return false;
}

bool TWheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (!watched->isWidgetType()) return false;
  auto* w = static_cast<QWidget*>(watched);
  if (event->type() == QEvent::Polish) {
    NoFocusByWheel(w);
  } else if (event->type() == QEvent::Wheel && StepsByWheel(w) && !w->hasFocus() &&
             (qobject_cast<QComboBox*>(w) || InScrollArea(w))) {
    // Ignored, the wheel goes on to the parents: the scroll area scrolls.
    event->ignore();
    return true;
  }
  return false;
}

}  // namespace qx
