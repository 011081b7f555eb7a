#include "instruments/uSenderField.h"

#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

namespace qx {

namespace {
// QLineEdit's own margins around its text line.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;
const QChar kEllipsis(0x2026);
}  // namespace

QIcon SenderGlyphIcon(const QImage& glyph) {
  if (glyph.isNull()) return {};
  // Bounded, as sizes come and go with the instruments.
  static QHash<qint64, QIcon> known;
  if (const auto it = known.constFind(glyph.cacheKey()); it != known.cend()) return it.value();
  QIcon icon(QPixmap::fromImage(glyph));
  if (known.size() >= 256) known.clear();
  known.insert(glyph.cacheKey(), icon);
  return icon;
}

TSenderField::TSenderField(QWidget* parent) : QLineEdit(parent) {}

void TSenderField::SetText(const QString& text) {
  // setText puts the cursor at the end, which brings the tail into view.
  setText(text);
  if (!hasFocus()) ShowStart();
}

void TSenderField::ShowStart() {
  setCursorPosition(0);
}

void TSenderField::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A context menu takes the focus only for a moment.
  if (event->reason() != Qt::PopupFocusReason) {
    ShowStart();
    update();
  }
}

QRect TSenderField::TextLineRect() const {
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
  r = r.marginsRemoved(textMargins());
  const QFontMetrics fm = fontMetrics();
  const int lineHeight = std::max(fm.boundingRect(displayText()).height(), fm.height());
  int top = 0;
  switch (alignment() & Qt::AlignVertical_Mask) {
    case Qt::AlignBottom:
      top = r.y() + r.height() - lineHeight - kVerticalMargin;
      break;
    case Qt::AlignTop:
      top = r.y() + kVerticalMargin;
      break;
    default:
      top = r.y() + (r.height() - lineHeight + 1) / 2;
      break;
  }
  return {r.x() + kHorizontalMargin, top, r.width() - 2 * kHorizontalMargin, lineHeight};
}

qsizetype TSenderField::CutAt() const {
  // With the focus, or with the cursor elsewhere (a context menu is open),
  // the field shows what the cursor puts in view.
  if (hasFocus() || cursorPosition() != 0) return -1;
  const QString t = displayText();
  if (t.isEmpty() || t.isRightToLeft() || layoutDirection() != Qt::LeftToRight) return -1;
  const QFontMetricsF fm(font(), this);
  const int room = TextLineRect().width();
  // As the field measures: the text and one pixel for the cursor.
  if (std::lround(fm.horizontalAdvance(t)) + 1 <= room) return -1;
  const qreal left = room - fm.horizontalAdvance(kEllipsis);
  // The longest start that fits beside the ellipsis; widths grow with length.
  qsizetype lo = 0, hi = t.size();
  while (lo < hi) {
    const qsizetype mid = (lo + hi + 1) / 2;
    if (fm.horizontalAdvance(t.left(mid)) <= left)
      lo = mid;
    else
      hi = mid - 1;
  }
  if (lo > 0 && lo < t.size() && t.at(lo).isLowSurrogate()) --lo;
  return lo;
}

QString TSenderField::UnfocusedText() const {
  const qsizetype cut = CutAt();
  if (cut < 0) return displayText();
  return displayText().left(cut) + kEllipsis;
}

void TSenderField::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  const qsizetype cut = CutAt();
  if (cut < 0) return;
  // The field drew the text from its start, clipped at its end: the tail
  // from the first character that does not fit gives way to "…".
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  const QRect contents = style()
                             ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                             .marginsRemoved(textMargins());
  const QRect line = TextLineRect();
  const QFontMetricsF fm(font(), this);
  const qreal x = line.x() + fm.horizontalAdvance(displayText().left(cut));
  const int from = static_cast<int>(std::floor(x));
  QPainter p(this);
  p.setClipRect(contents);
  p.fillRect(QRect(from, contents.y(), contents.right() + 1 - from, contents.height()),
             palette().brush(QPalette::Base));
  p.setFont(font());
  p.setPen(palette().color(QPalette::Text));
  p.drawText(QPointF(x, line.y() + fm.ascent()), QString(kEllipsis));
}

}  // namespace qx
