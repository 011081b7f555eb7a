#include "widgets/uFocusHandOver.h"

#include <QWidget>

namespace qx {

void HandOverFocus(const QWidget* area, QWidget* target) {
  if (!area || !target || !target->isVisible()) return;
  // The window's own focus widget: while a dialog holds the keyboard it is
  // the one the window gives the focus back to afterwards.
  const QWidget* focus = area->window()->focusWidget();
  if (!focus || (focus != area && !area->isAncestorOf(focus))) return;
  if (area->isAncestorOf(target) || area == target) return;
  target->setFocus(Qt::OtherFocusReason);
}

}  // namespace qx
