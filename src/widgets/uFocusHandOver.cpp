#include "widgets/uFocusHandOver.h"

#include <QApplication>
#include <QWidget>

namespace qx {

void HandOverFocus(const QWidget* area, QWidget* target) {
  if (!area || !target || !target->isVisible()) return;
  QWidget* focus = QApplication::focusWidget();
  if (!focus || (focus != area && !area->isAncestorOf(focus))) return;
  if (area->isAncestorOf(target) || area == target) return;
  target->setFocus(Qt::OtherFocusReason);
}

}  // namespace qx
