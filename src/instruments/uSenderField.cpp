#include "instruments/uSenderField.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <cmath>

#include "widgets/uFocusHandOver.h"

namespace qx {

namespace {
// QLineEdit's own margins around its text line.
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;
// QLineEdit's longest text.
constexpr qsizetype kMaxLength = 32767;
const QChar kEllipsis(0x2026);

// Where a field of this font and alignment draws its text line in its
// contents (as QLineEdit lays it out).
QRect TextLine(QRect contents, const QFontMetrics& fm, const QString& shown,
               Qt::Alignment alignment) {
  const int lineHeight = std::max(fm.boundingRect(shown).height(), fm.height());
  int top = 0;
  switch (alignment & Qt::AlignVertical_Mask) {
    case Qt::AlignBottom:
      top = contents.y() + contents.height() - lineHeight - kVerticalMargin;
      break;
    case Qt::AlignTop:
      top = contents.y() + kVerticalMargin;
      break;
    default:
      top = contents.y() + (contents.height() - lineHeight + 1) / 2;
      break;
  }
  return {contents.x() + kHorizontalMargin, top, contents.width() - 2 * kHorizontalMargin,
          lineHeight};
}

// Characters of shown before the "…" in a line room wide; -1: all fit.
qsizetype CutFor(const QString& shown, const QFont& font, const QPaintDevice* device, int room) {
  if (shown.isEmpty()) return -1;
  const QFontMetricsF fm(font, device);
  // As the field measures: the text and one pixel for the cursor.
  if (std::lround(fm.horizontalAdvance(shown)) + 1 <= room) return -1;
  const qreal left = room - fm.horizontalAdvance(kEllipsis);
  // The longest start that fits beside the ellipsis; widths grow with length.
  qsizetype lo = 0, hi = shown.size();
  while (lo < hi) {
    const qsizetype mid = (lo + hi + 1) / 2;
    if (fm.horizontalAdvance(shown.left(mid)) <= left)
      lo = mid;
    else
      hi = mid - 1;
  }
  if (lo > 0 && lo < shown.size() && shown.at(lo).isLowSurrogate()) --lo;
  return lo;
}

// The "…" over the tail of a text cut at cut, in the field's contents.
void PaintEllipsis(QPainter& p, const QRect& contents, const QRect& line, const QString& shown,
                   qsizetype cut, const QFont& font, const QPaintDevice* device,
                   const QPalette& palette) {
  const QFontMetricsF fm(font, device);
  const qreal x = line.x() + fm.horizontalAdvance(shown.left(cut));
  const int from = static_cast<int>(std::floor(x));
  p.setClipRect(contents);
  p.fillRect(QRect(from, contents.y(), contents.right() + 1 - from, contents.height()),
             palette.brush(QPalette::Base));
  p.setFont(font);
  p.setPen(palette.color(QPalette::Text));
  p.drawText(QPointF(x, line.y() + fm.ascent()), QString(kEllipsis));
}

// The field and the button take the application's palette and font, as the
// painting does.
bool Paintable() {
  if (!qApp->styleSheet().isEmpty()) return false;
  const QPalette palette = QApplication::palette();
  const QFont font = QApplication::font();
  for (const char* c : {"QLineEdit", "QPushButton", "QAbstractButton", "QWidget"}) {
    if (!QApplication::palette(c).isCopyOf(palette) || QApplication::font(c) != font) return false;
  }
  return true;
}

// What a field shows of a text: characters that would draw as boxes show
// as spaces.
QString DisplayOf(QString text) {
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != 0x09) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
        c == QChar::ObjectReplacementCharacter)
      c = QChar(0x20);
  }
  return text;
}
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
  const QRect r = style()
                      ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                      .marginsRemoved(textMargins());
  return TextLine(r, fontMetrics(), displayText(), alignment());
}

qsizetype TSenderField::CutAt() const {
  // With the focus, or with the cursor elsewhere (a context menu is open),
  // the field shows what the cursor puts in view.
  if (hasFocus() || cursorPosition() != 0) return -1;
  const QString t = displayText();
  if (t.isRightToLeft() || layoutDirection() != Qt::LeftToRight) return -1;
  return CutFor(t, font(), this, TextLineRect().width());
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
  QPainter p(this);
  PaintEllipsis(p, contents, TextLineRect(), displayText(), cut, font(), this, palette());
}

// ---- TSenderParts -------------------------------------------------------------

TSenderParts::TSenderParts(QWidget& host, std::function<void(TSenderField&, QPushButton&)> made)
    : QObject(&host), host_(host), made_(std::move(made)) {
  // Where the field will stand in the tab chain.
  host_.setFocusPolicy(Qt::TabFocus);
  // A text dragged over the element finds the field to drop into.
  host_.setAcceptDrops(true);
  host_.installEventFilter(this);
}

TSenderParts::~TSenderParts() = default;

TSenderField* TSenderParts::Field() const {
  Make();
  return field_;
}

QPushButton* TSenderParts::Button() const {
  Make();
  return button_;
}

void TSenderParts::MakeUnlessPaintable() {
  // The painting lays out left to right only.
  if (!Paintable() || host_.layoutDirection() != Qt::LeftToRight) Make();
}

void TSenderParts::Make() const {
  if (field_) return;
  auto* self = const_cast<TSenderParts*>(this);
  host_.removeEventFilter(self);
  host_.setAcceptDrops(false);
  auto* f = new TSenderField(&host_);
  field_ = f;
  f->setFrame(frame_);
  f->setAlignment(alignment_);
  // The font before the text: the text is laid out once, not again for it.
  if (font_.resolveMask()) f->setFont(font_);
  if (palette_.resolveMask()) f->setPalette(palette_);
  f->setText(text_);
  if (atStart_) f->setCursorPosition(0);
  f->setGeometry(fieldRect_);
  auto* b = new QPushButton(&host_);
  button_ = b;
  b->setAutoDefault(false);
  // Enter clicks it when it has the focus, as Space does.
  SetEnterClicks(b);
  if (iconSize_.isValid()) b->setIconSize(iconSize_);
  b->setIcon(icon_);
  b->setGeometry(buttonRect_);
  // Placed before they show: shown unplaced, each would size itself first.
  f->show();
  b->show();
  // In the tab chain where the element stood for them (the toolkit orders
  // only widgets that take the focus).
  QWidget::setTabOrder(&host_, f);
  QWidget::setTabOrder(f, b);
  host_.setFocusPolicy(Qt::NoFocus);
  if (made_) made_(*f, *b);
}

bool TSenderParts::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &host_ || field_) return false;
  switch (event->type()) {
    case QEvent::Enter:
      // Made before the pointer can press on them.
      Make();
      return false;
    case QEvent::DragEnter:
      // The drag's next move enters the field.
      Make();
      event->ignore();
      return true;
    case QEvent::FocusIn: {
      // Tab came to the element: the field takes the focus, or the button
      // when Shift+Tab came back from behind.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      Make();
      if (reason == Qt::BacktabFocusReason)
        button_->setFocus(reason);
      else
        field_->setFocus(reason);
      return true;
    }
    default:
      return false;
  }
}

void TSenderParts::SetText(const QString& text, bool atStart) {
  if (field_) return atStart ? field_->SetText(text) : field_->setText(text);
  text_ = text.left(kMaxLength);
  atStart_ = atStart;
  host_.update(fieldRect_);
  // Painted only as a text that runs left to right.
  if (text_.isRightToLeft()) Make();
}

QString TSenderParts::Text() const {
  return field_ ? field_->text() : text_;
}

void TSenderParts::SetPartGeometry(QWidget* made, QRect& kept, const QRect& r) {
  if (made) return made->setGeometry(r);
  // As a widget: never below nothing.
  const QRect now(r.topLeft(), r.size().expandedTo(QSize(0, 0)));
  if (now == kept) return;
  host_.update(kept | now);
  kept = now;
}

void TSenderParts::SetFieldGeometry(const QRect& r) {
  SetPartGeometry(field_, fieldRect_, r);
}

QRect TSenderParts::FieldGeometry() const {
  return field_ ? field_->geometry() : fieldRect_;
}

void TSenderParts::SetButtonGeometry(const QRect& r) {
  SetPartGeometry(button_, buttonRect_, r);
}

QRect TSenderParts::ButtonGeometry() const {
  return button_ ? button_->geometry() : buttonRect_;
}

void TSenderParts::SetIcon(const QIcon& icon) {
  if (button_) return button_->setIcon(icon);
  if (icon.cacheKey() == icon_.cacheKey()) return;
  icon_ = icon;
  host_.update(buttonRect_);
}

QIcon TSenderParts::Icon() const {
  return button_ ? button_->icon() : icon_;
}

void TSenderParts::SetIconSize(const QSize& size) {
  if (button_) return button_->setIconSize(size);
  if (size == iconSize_) return;
  iconSize_ = size;
  host_.update(buttonRect_);
}

QSize TSenderParts::IconSize() const {
  if (button_) return button_->iconSize();
  if (iconSize_.isValid()) return iconSize_;
  const int s = host_.style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, &host_);
  return {s, s};
}

void TSenderParts::SetFont(const QFont& font) {
  if (field_) return field_->setFont(font);
  font_ = font;
  host_.update(fieldRect_);
}

QFont TSenderParts::Font() const {
  return field_ ? field_->font() : font_.resolve(host_.font());
}

void TSenderParts::SetFieldColor(QPalette::ColorRole role, const QColor& color) {
  if (field_) {
    QPalette pal = field_->palette();
    pal.setColor(role, color);
    return field_->setPalette(pal);
  }
  palette_.setColor(role, color);
  host_.update(fieldRect_);
}

QPalette TSenderParts::FieldPalette() const {
  if (field_) return field_->palette();
  const QPalette& inherited = host_.palette();
  QPalette pal = palette_.resolve(inherited);
  pal.setCurrentColorGroup(inherited.currentColorGroup());
  return pal;
}

void TSenderParts::SetAlignment(Qt::Alignment alignment) {
  if (field_) return field_->setAlignment(alignment);
  alignment_ = alignment;
  host_.update(fieldRect_);
}

void TSenderParts::SetFrame(bool frame) {
  if (field_) return field_->setFrame(frame);
  frame_ = frame;
  host_.update(fieldRect_);
}

void TSenderParts::Paint(QPainter& p) const {
  if (field_) return;
  // Stacked as they would be: the button over the field.
  if (!fieldRect_.isEmpty()) PaintField(p);
  if (!buttonRect_.isEmpty()) PaintButton(p);
}

void TSenderParts::PaintField(QPainter& p) const {
  // As QLineEdit paints itself, in a painter of its own.
  p.save();
  p.setClipRect(fieldRect_ & host_.rect(), Qt::IntersectClip);
  p.translate(fieldRect_.topLeft());
  const QFont font = Font();
  const QPalette pal = FieldPalette();
  p.setFont(font);
  p.setBrush(Qt::NoBrush);
  p.setPen(pal.color(QPalette::Text));
  QStyle* style = host_.style();
  QStyleOptionFrame panel;
  panel.initFrom(&host_);
  panel.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
  panel.rect = QRect(QPoint(), fieldRect_.size());
  panel.palette = pal;
  panel.fontMetrics = QFontMetrics(font, &host_);
  panel.lineWidth = frame_ ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, &host_) : 0;
  panel.midLineWidth = 0;
  panel.state |= QStyle::State_Sunken;
  panel.features = QStyleOptionFrame::None;
  style->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &p, &host_);
  const QRect contents = style->subElementRect(QStyle::SE_LineEditContents, &panel, &host_);
  p.setClipRect(contents, Qt::IntersectClip);
  const QString shown = DisplayOf(text_);
  const QFontMetrics fm(font, &host_);
  const QRect line = TextLine(contents, fm, shown, alignment_);
  QTextLayout layout(shown, font);
  QTextOption option = layout.textOption();
  option.setTextDirection(Qt::LeftToRight);
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine l = layout.createLine();
  layout.endLayout();
  // Scrolled as a field new to the screen scrolls: the text aligned where
  // it fits, else the cursor's end in view.
  const int used = static_cast<int>(std::lround(l.naturalTextWidth())) + 1;
  int scroll = 0;
  if (used <= line.width()) {
    switch (alignment_ & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute) {
      case Qt::AlignRight:
        scroll = used - line.width() + 1;
        break;
      case Qt::AlignHCenter:
        scroll = (used - line.width()) / 2;
        break;
      default:
        break;
    }
  } else {
    const int cursor = static_cast<int>(std::lround(l.cursorToX(atStart_ ? 0 : shown.size())));
    if (cursor >= line.width()) scroll = cursor - line.width() + 1;
  }
  const QPoint topLeft =
      line.topLeft() - QPoint(scroll, static_cast<int>(std::lround(l.ascent())) - fm.ascent());
  layout.draw(&p, topLeft, {}, contents);
  if (atStart_) {
    const qsizetype cut = CutFor(shown, font, &host_, line.width());
    if (cut >= 0) PaintEllipsis(p, contents, line, shown, cut, font, &host_, pal);
  }
  p.restore();
}

void TSenderParts::PaintButton(QPainter& p) const {
  // As QPushButton paints itself.
  p.save();
  p.setClipRect(buttonRect_ & host_.rect(), Qt::IntersectClip);
  p.translate(buttonRect_.topLeft());
  p.setFont(host_.font());
  p.setBrush(Qt::NoBrush);
  p.setPen(host_.palette().color(QPalette::ButtonText));
  QStyleOptionButton option;
  option.initFrom(&host_);
  option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
  option.rect = QRect(QPoint(), buttonRect_.size());
  option.features = QStyleOptionButton::None;
  option.state |= QStyle::State_Raised;
  option.icon = icon_;
  option.iconSize = IconSize();
  host_.style()->drawControl(QStyle::CE_PushButton, &option, &p, &host_);
  p.restore();
}

}  // namespace qx
