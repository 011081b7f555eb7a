#include "widgets/uFocusHandOver.h"

#include <QWidget>

namespace qx {

bool HoldsFocus(const QWidget* area) {
  if (!area) return false;
  const QWidget* focus = area->window()->focusWidget();
  return focus && (focus == area || area->isAncestorOf(focus));
}

void HandOverFocus(const QWidget* area, QWidget* target) {
  if (!target || !target->isVisible() || !HoldsFocus(area)) return;
  if (area == target || area->isAncestorOf(target)) return;
  target->setFocus(Qt::OtherFocusReason);
}

}  // namespace qx
