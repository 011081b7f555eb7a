/*
 * Shows a send outcome as a short coloured bar sliding across the top of an element. PostAnim may
 * be called from any thread: it claims the element's busy flag and queues, on the GUI thread, a
 * lookup by serial so a deleted element is skipped. The animation then moves the bar for six 25 ms
 * ticks, clears the flag and deletes itself.
 */
#include "editing/uSendAnim.h"

#include <QCoreApplication>
#include <QPalette>
#include <QTimer>
#include <QWidget>
#include <utility>

#include "editing/uSheet.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "editing/uQXControls.h"

namespace qx {

// Any other kind answers -1, which the constructor paints as white.
int64_t AnimColor(int32_t kind) {
  switch (kind) {
    case AnimSent:
      return 0x008000;
    case AnimNotSent:
      return 0x00FFFF;
    case AnimInvalid:
      return 0x0000FF;
    default:
      return -1;
  }
}

TAnim::TAnim(QWidget* element, int elementWidth, int barHeight, int32_t kind)
    : QObject(element), bar_(new QWidget(element)), timer_(new QTimer(this)) {
  bar_->setGeometry(elementWidth - 80, 0, 40, barHeight);
  const int64_t color = AnimColor(kind);
  bar_->setAutoFillBackground(true);
  QPalette pal = bar_->palette();
  pal.setColor(QPalette::Window,
               color >= 0 ? ColorToQColor(static_cast<TColor>(color)) : QColor(Qt::white));
  bar_->setPalette(pal);
  bar_->show();
  bar_->raise();
  // The bar starts 80 px from the right edge and is 40 px wide, so delta is 13: six ticks move it
  // 78 px, ending 2 px short of the edge.
  delta_ = bar_->width() / 3;
  timer_->setInterval(25);
  connect(timer_, &QTimer::timeout, this, [this] { TimerTick(); });
  timer_->start();
}

void TAnim::TimerTick() {
  bar_->move(bar_->x() + delta_, bar_->y());
  if (++step_ >= 6) {
    timer_->stop();
    // Clearing the flag lets PostAnim accept the element's next animation.
    if (owner_) owner_->animBusy_.store(false);
    // Bar() answers null from here on, also while the deletion is pending.
    delete std::exchange(bar_, nullptr);
    deleteLater();
  }
}

void TAnim::PostAnim(const TQXElement& element, int32_t kind) {
  // One animation per element at a time: a port thread forwarding a flood
  // would otherwise queue a bar (and its timer) for every frame.
  if (element.animBusy_.exchange(true)) return;
  const uint64_t serial = element.Serial();
  QMetaObject::invokeMethod(
      qApp,
      [serial, kind] {
        TQXElement* e = TQXElement::FindBySerial(serial);
        if (!e) return;
        const int sheet = TSheet::IndexOfElement(e);
        // When the element is not on the shown sheet, no bar is made, but the flag must still be
        // cleared or the element would never animate again.
        if (sheet < 0 || SheetList[static_cast<size_t>(sheet)] != CurrentSheet) {
          e->animBusy_.store(false);
          return;
        }
        Create(e, e->width(), 6, kind)->owner_ = e;
      },
      Qt::QueuedConnection);
}

}  // namespace qx
