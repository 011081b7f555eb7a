/*
 * Draws the label's plain single-line text cut to its width when it does not fit, and leaves
 * everything else to QLabel.
 */
#include "widgets/uElidingLabel.h"

#include <QPainter>
#include <QStyle>

#include "foundation/drawing/uGraphicsUtilQt.h"

namespace qx {

QString TElidingLabel::Shown() const {
  const QString& t = text();
  if (textFormat() == Qt::RichText || (textFormat() == Qt::AutoText && Qt::mightBeRichText(t)) ||
      t.contains(u'\n'))
    return t;
  return ElidedTextOf(t, font(), contentsRect().width(), mode_);
}

void TElidingLabel::paintEvent(QPaintEvent* event) {
  const QString shown = Shown();
  if (shown == text()) {
    QLabel::paintEvent(event);
    return;
  }
  // The cut text goes in the contents rectangle, with the label's alignment and a direction forced
  // to match the text.
  QPainter p(this);
  const int flags = QStyle::visualAlignment(layoutDirection(), alignment()) |
                    (shown.isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
  style()->drawItemText(&p, contentsRect(), flags, palette(), isEnabled(), shown, foregroundRole());
}

}  // namespace qx
