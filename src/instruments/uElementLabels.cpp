#include "instruments/uElementLabels.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "foundation/drawing/uGraphicsUtilQt.h"
#include "widgets/uElidingLabel.h"

namespace qx {

QString ShownLabelText(const QLabel* label) {
  if (const auto* e = dynamic_cast<const TElidingLabel*>(label)) return e->Shown();
  return label->text();
}

TCaptionSpans LayOutCaptionLine(const TCaptionLine& line, int captionWidth, int valueWidth,
                                int minCaptionWidth) {
  const auto bare = [&] {
    return TCaptionSpans{0, line.BareLeft, std::max(0, line.Right - line.BareLeft)};
  };
  if (captionWidth <= 0) return bare();
  const int room = line.Right - line.CaptionLeft - line.Gap - std::max(0, valueWidth);
  const int shown = std::min(captionWidth, room);
  if (shown < captionWidth && shown < std::max(1, minCaptionWidth)) return bare();
  const int valueLeft = line.CaptionLeft + shown + line.Gap;
  return TCaptionSpans{shown, valueLeft, std::max(0, line.Right - valueLeft)};
}

TCaptionSpans LayOutCaptionLine(const TCaptionLine& line, const QString& caption,
                                const QFont& captionFont, const QString& value,
                                const QFont& valueFont, TValueRoom* room) {
  if (caption.isEmpty()) return LayOutCaptionLine(line, 0, 0, 0);
  int valueWidth = value.isEmpty() ? 0 : TextWidthOf(value, valueFont);
  if (room) valueWidth = room->Take(valueWidth);
  return LayOutCaptionLine(line, TextWidthOf(caption, captionFont), valueWidth,
                           TextWidthOf(QStringLiteral("\u2026"), captionFont));
}

bool CaptionLineStale(const QLabel* caption, const QLabel* value) {
  if (caption->text().isEmpty()) return false;
  return !TextSurelyFits(value->text(), value->font(), value->width());
}

bool CaptionLineStale(const TElementText& caption, const TElementText& value) {
  if (caption.text().isEmpty()) return false;
  return !value.SurelyFits();
}

QLabel* MakeElementLabel(QWidget* element, Qt::Alignment alignment, Qt::TextElideMode elide) {
  QLabel* l = elide == Qt::ElideNone ? new QLabel(element) : new TElidingLabel(element, elide);
  l->setAlignment(alignment);
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont f = l->font();
  f.setPointSize(12);
  l->setFont(f);
  l->show();
  return l;
}

void SetLabelFont(QLabel* label, const TFontDesc& font) {
  label->setFont(FontDescToQFont(font));
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, ColorToQColor(font.Color));
  label->setPalette(pal);
}

// ---- TElementLabel ------------------------------------------------------------

namespace {
// The topmost widget among the element's children.
QWidget* TopChild(const QWidget& element) {
  const QObjectList& children = element.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->isWidgetType()) return static_cast<QWidget*>(*it);
  return nullptr;
}
}  // namespace

TElementLabel::TElementLabel(QWidget& element, Qt::Alignment alignment, Qt::TextElideMode elide)
    : element_(element), alignment_(alignment), elide_(elide), below_(TopChild(element)) {
  belowAny_ = !below_.isNull();
  // MakeElementLabel's font: the element's, size 12.
  font_.setPointSize(12);
}

TElementLabel::~TElementLabel() {
  delete label_.data();
}

QLabel* TElementLabel::Label() const {
  if (label_) return label_.data();
  QLabel* l =
      elide_ == Qt::ElideNone ? new QLabel(&element_) : new TElidingLabel(&element_, elide_);
  l->setAlignment(alignment_);
  l->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (!size_) {
    // The size a label made with its element took when shown: an empty
    // one's, in MakeElementLabel's font.
    QFont f = l->font();
    f.setPointSize(12);
    l->setFont(f);
    l->adjustSize();
  }
  l->setTextFormat(format_);
  l->setFont(font_);
  if (palette_) l->setPalette(*palette_);
  l->setText(text_);
  l->move(pos_);
  if (size_) l->resize(*size_);
  // Where it would stand had it been made with its element: above the
  // children made before it, below those made after.
  if (!raised_ && !(belowAny_ && !below_)) {
    const QObjectList& children = element_.children();
    const qsizetype at = below_ ? children.indexOf(below_.data()) : -1;
    QWidget* next = nullptr;
    for (qsizetype i = at + 1; i < children.size() && !next; ++i)
      if (children[i] != l && children[i]->isWidgetType())
        next = static_cast<QWidget*>(children[i]);
    if (next) l->stackUnder(next);
  }
  l->setVisible(shown_);
  label_ = l;
  return l;
}

void TElementLabel::MakeIfSeen() {
  if (!label_ && shown_ && !text_.isEmpty()) (void)Label();
}

QString TElementLabel::text() const {
  return label_ ? label_->text() : text_;
}

void TElementLabel::setText(const QString& text) {
  if (label_) return label_->setText(text);
  text_ = text;
  MakeIfSeen();
}

void TElementLabel::setTextFormat(Qt::TextFormat format) {
  if (label_) return label_->setTextFormat(format);
  format_ = format;
}

QFont TElementLabel::font() const {
  // As a widget's: what it was given, the rest from its parent.
  return label_ ? label_->font() : font_.resolve(element_.font());
}

void TElementLabel::setFont(const QFont& font) {
  if (label_) return label_->setFont(font);
  font_ = font;
}

QPalette TElementLabel::palette() const {
  if (label_) return label_->palette();
  return palette_ ? palette_->resolve(element_.palette()) : element_.palette();
}

void TElementLabel::setPalette(const QPalette& palette) {
  if (label_) return label_->setPalette(palette);
  palette_ = palette;
}

QRect TElementLabel::geometry() const {
  if (label_ || !size_) return Label()->geometry();
  return QRect(pos_, *size_);
}

void TElementLabel::setGeometry(const QRect& rect) {
  if (label_) return label_->setGeometry(rect);
  pos_ = rect.topLeft();
  size_ = rect.size().expandedTo(QSize(0, 0));
}

void TElementLabel::move(const QPoint& to) {
  if (label_) return label_->move(to);
  pos_ = to;
}

void TElementLabel::resize(int w, int h) {
  if (label_) return label_->resize(w, h);
  size_ = QSize(std::max(w, 0), std::max(h, 0));
}

void TElementLabel::setVisible(bool visible) {
  if (label_) return label_->setVisible(visible);
  shown_ = visible;
  MakeIfSeen();
}

bool TElementLabel::isHidden() const {
  return label_ ? label_->isHidden() : !shown_;
}

bool TElementLabel::isVisible() const {
  return label_ ? label_->isVisible() : shown_ && element_.isVisible();
}

bool TElementLabel::isVisibleTo(const QWidget* ancestor) const {
  if (label_) return label_->isVisibleTo(ancestor);
  return shown_ && (ancestor == &element_ || element_.isVisibleTo(ancestor));
}

void TElementLabel::raise() {
  if (label_) return label_->raise();
  raised_ = true;
}

void TElementLabel::adjustSize() {
  if (label_) return label_->adjustSize();
  // The size of its text: an empty one's is asked of the label when needed.
  if (text_.isEmpty()) {
    size_.reset();
    return;
  }
  Label()->adjustSize();
}

void TElementLabel::update() {
  if (label_) label_->update();
}

void SetLabelFont(TElementLabel& label, const TFontDesc& font) {
  label.setFont(FontDescToQFont(font));
  QPalette pal = label.palette();
  pal.setColor(QPalette::WindowText, ColorToQColor(font.Color));
  label.setPalette(pal);
}

bool CaptionLineStale(const TElementLabel& caption, const TElementLabel& value) {
  if (caption.text().isEmpty()) return false;
  return !TextSurelyFits(value.text(), value.font(), value.width());
}

// ---- TElementText -------------------------------------------------------------

// The text laid out as the plain way (the style's item text) lays it out,
// kept until text, rectangle or font change. Drawable is false for texts
// that are always drawn the plain way.
struct TElementText::TKept {
  int Flags = 0;
  bool Drawable = false;
  std::optional<QTextLayout> Layout;
  std::vector<QPointF> At;  // where each line is drawn, relative to the rectangle
};

TElementText::TElementText(const QWidget& element, Qt::Alignment alignment, bool wordWrap,
                           bool keepLayout)
    : font_(element.font()), alignment_(alignment), wordWrap_(wordWrap), keep_(keepLayout) {
  font_.setPointSize(12);
}

TElementText::~TElementText() = default;

bool TElementText::SetText(const QString& text) {
  if (text == text_) return false;
  text_ = text;
  Forget();
  return true;
}

bool TElementText::SetGeometry(const QRect& rect) {
  const QRect r(rect.topLeft(), rect.size().expandedTo(QSize(0, 0)));
  if (r == rect_) return false;
  rect_ = r;
  Forget();
  return true;
}

void TElementText::SetFont(const QWidget& element, const TFontDesc& font) {
  font_ = FontDescToQFont(font).resolve(element.font());
  color_ = ColorToQColor(font.Color);
  advances_.reset();
  paintDpi_ = 0;
  Forget();
}

void TElementText::UseElementFont(const QWidget& element, int pointSize) {
  font_ = element.font();
  if (pointSize > 0) font_.setPointSize(pointSize);
  color_ = QColor();
  advances_.reset();
  paintDpi_ = 0;
  Forget();
}

bool TElementText::SetColor(const QColor& color) {
  if (color == color_) return false;
  color_ = color;
  return true;
}

bool TElementText::SetAlignment(Qt::Alignment alignment) {
  if (alignment == alignment_) return false;
  alignment_ = alignment;
  Forget();
  return true;
}

bool TElementText::SetShown(bool shown) {
  if (shown == !hidden_) return false;
  hidden_ = !shown;
  return true;
}

void SetElementText(QWidget& element, TElementText& text, const QString& value) {
  if (text.SetText(value) && !text.isHidden()) element.update(text.geometry());
}

void SetElementTextGeometry(QWidget& element, TElementText& text, const QRect& rect) {
  const QRect old = text.geometry();
  if (text.SetGeometry(rect) && !text.isHidden()) element.update(old | text.geometry());
}

void SetElementTextShown(QWidget& element, TElementText& text, bool shown) {
  if (text.SetShown(shown)) element.update(text.geometry());
}

void PaintElementPicture(QPainter& p, const QWidget& element, const QRect& rect,
                         const QPixmap& picture) {
  if (picture.isNull() || rect.isEmpty()) return;
  // The label drew nothing outside itself.
  const bool clip = picture.width() > rect.width() || picture.height() > rect.height();
  if (clip) {
    p.save();
    p.setClipRect(rect, Qt::IntersectClip);
  }
  const auto done = [&] {
    if (clip) p.restore();
  };
  const Qt::Alignment align =
      QStyle::visualAlignment(element.layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter);
  if (element.isEnabled()) {
    element.style()->drawItemPixmap(&p, rect, align, picture);
    done();
    return;
  }
  QStyleOption opt;
  opt.initFrom(&element);
  element.style()->drawItemPixmap(
      &p, rect, align, element.style()->generatedIconPixmap(QIcon::Disabled, picture, &opt));
  done();
}

void TElementText::Forget() {
  kept_.reset();
  shown_.reset();
}

void TElementText::SetElide(Qt::TextElideMode mode) {
  if (mode == elide_) return;
  elide_ = mode;
  Forget();
}

bool TElementText::SurelyFits() const {
  if (!advances_) advances_ = LatinAdvancesOf(font_);
  return advances_->TextSurelyFits(text_, rect_.width());
}

const QString& TElementText::ShownText() const {
  if (!shown_) {
    tall_ = false;
    // Multi-line texts are clipped as they are.
    if (wordWrap_)
      shown_ = WrapWideWords();
    else if (elide_ == Qt::ElideNone || text_.contains(u'\n') || SurelyFits())
      shown_ = text_;
    else
      shown_ = ElidedTextOf(text_, font_, rect_.width(), elide_);
  }
  return *shown_;
}

QString TElementText::WrapWideWords() const {
  if (!text_.contains(u'\n') && SurelyFits()) return text_;
  // Laid out as the plain way wraps, but breaking a word that no line
  // holds; such a break becomes a line break of its own, so the plain way
  // draws the same lines with nothing of the word clipped left and right.
  QString laid = text_;
  for (QChar& c : laid) {
    if (c == u'\n')
      c = QChar::LineSeparator;
    else if (c == u'\r')
      c = u' ';
  }
  QTextLayout layout(laid, font_);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QString shown;
  int lines = 0;
  qsizetype from = 0;
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(std::max(0, rect_.width()));
    const qsizetype start = line.textStart();
    if (lines++ > 0) {
      const QChar before = laid[start - 1];
      if (!before.isSpace()) {
        shown += QStringView(text_).sliced(from, start - from);
        shown += u'\n';
        from = start;
      }
    }
  }
  layout.endLayout();
  shown += QStringView(text_).sliced(from);
  if (lines > 1) {
    const int h =
        QFontMetrics(font_).boundingRect(QRect(0, 0, rect_.width(), 0), Flags(), shown).height();
    tall_ = h > rect_.height();
  }
  return shown;
}

Qt::Alignment TElementText::Alignment() const {
  ShownText();
  return AlignmentNow();
}

Qt::Alignment TElementText::AlignmentNow() const {
  if (!wordWrap_ || !tall_) return alignment_;
  return (alignment_ & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
}

namespace {

bool LineEnd(const QString& text, qsizetype i) {
  if (i + 1 == text.size()) return true;
  const char16_t next = text[i + 1].unicode();
  return next == u'\n' || next == QChar::LineSeparator || next == QChar::ParagraphSeparator;
}

// Texts laid out here exactly as the plain way lays them out. Not: wrapped
// text, lines ending in blanks and blanks in right-aligned right-to-left
// text (their width depends on options the plain way sets itself),
// decoration lines (the plain way draws them after all glyphs of a line),
// texts of several length variants.
bool LaysOutHere(const QString& text, const QFont& font, int flags, bool rtl) {
  if (font.underline() || font.overline() || font.strikeOut()) return false;
  if (flags & Qt::TextWordWrap) return false;
  const bool rightRtl = rtl && (flags & Qt::AlignRight);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.unicode() == 0x9C) return false;
    if (c.isSpace() && c != u'\n' && c != QChar::LineSeparator && c != QChar::ParagraphSeparator &&
        (rightRtl || LineEnd(text, i)))
      return false;
  }
  return true;
}

}  // namespace

void TElementText::MakePaintFont(QPainter& p, const QWidget& element) const {
  // The painter's font for this text, made once: a font made anew for
  // every paint looks its font engines up anew.
  const int dpi = element.logicalDpiY();
  if (dpi != paintDpi_ || !(paintFontOf_ == element.font())) {
    p.setFont(font_);
    paintFont_ = p.font();
    paintFontOf_ = element.font();
    paintDpi_ = dpi;
    kept_.reset();
  }
}

int TElementText::Flags() const {
  const bool rtl = text_.isRightToLeft();
  int flags = QStyle::visualAlignment(rtl ? Qt::RightToLeft : Qt::LeftToRight, AlignmentNow()) |
              Qt::TextExpandTabs | (rtl ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
  if (wordWrap_) flags |= Qt::TextWordWrap;
  return flags;
}

void TElementText::LayOut(TKept& k) const {
  const QString& shown = ShownText();  // before the flags, which follow it
  k.Flags = Flags();
  const int flags = k.Flags;
  const bool rtl = flags & Qt::TextForceRightToLeft;
  if (!LaysOutHere(shown, paintFont_, flags, rtl)) return;

  // Line breaks as line separators, carriage returns as blanks, tabs to
  // stops of eight 'x' where they expand, otherwise blanks.
  const QFontMetricsF fm(paintFont_);
  const bool expandTabs = ((flags & Qt::AlignLeft) && !rtl) || ((flags & Qt::AlignRight) && rtl);
  QString text = shown;
  int tabStops = 0;
  for (QChar& c : text) {
    if (c == u'\r') {
      c = u' ';
    } else if (c == u'\n') {
      c = QChar::LineSeparator;
    } else if (c == u'\t') {
      if (!expandTabs)
        c = u' ';
      else if (!tabStops)
        tabStops = qRound(fm.horizontalAdvance(u'x') * 8);
    }
  }
  QTextOption option;
  if (tabStops > 0) option.setTabStopDistance(tabStops);
  option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
  option.setAlignment(Qt::AlignLeft);
  QTextLayout& layout = k.Layout.emplace(text, paintFont_);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);

  // Lines on whole pixels, leading between them; lines below the rectangle
  // are left out, so a text that reaches below it is drawn the plain way.
  const qreal w = rect_.width(), h = rect_.height();
  const qreal lineWidth = 0x01000000;
  const qreal leading = fm.leading();
  qreal height = -leading;
  bool full = false, more = false;
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    if (full) {
      more = true;
      break;
    }
    line.setLineWidth(lineWidth);
    height += leading;
    height = std::ceil(height);
    line.setPosition(QPointF(0, height));
    height += line.ascent() + line.descent();
    full = height >= h;
  }
  layout.endLayout();
  if (more) return;

  qreal y = 0;
  if (flags & Qt::AlignBottom)
    y = h - height;
  else if (flags & Qt::AlignVCenter)
    y = (h - height) / 2;
  for (int i = 0; i < layout.lineCount(); ++i) {
    const qreal advance = layout.lineAt(i).horizontalAdvance();
    qreal x = 0;
    if (flags & Qt::AlignRight)
      x = w - advance;
    else if (flags & Qt::AlignHCenter)
      x = (w - advance) / 2;
    k.At.emplace_back(x, y);
  }
  k.Drawable = true;
}

QPalette TElementText::Palette(const QWidget& element) {
  // What a style option made from the element holds, without the rest of
  // the option's state.
  return element.palette();
}

void TElementText::Paint(QPainter& p, const QWidget& element, const QPalette& palette) const {
  fromLayout_ = false;
  if (hidden_ || text_.isEmpty() || rect_.isEmpty()) return;
  // As a plain-text label draws: the element's palette and state, the
  // alignment mirrored for right-to-left text, tabs expanded, and nothing
  // outside its rectangle.
  p.setClipRect(rect_);
  const TKept* kept = nullptr;
  if (keep_) {
    MakePaintFont(p, element);
    if (!kept_) {
      kept_ = std::make_unique<TKept>();
      LayOut(*kept_);
    }
    kept = kept_.get();
  }
  const bool enabled = element.isEnabled();
  if (kept && kept->Drawable && enabled) {
    // The pen an enabled item text is drawn with: the text brush at the
    // painter's pen width.
    const QPen saved = p.pen();
    p.setPen(QPen(color_.isValid() ? QBrush(color_) : palette.brush(QPalette::WindowText),
                  saved.widthF()));
    const QPointF origin(rect_.topLeft());
    for (int i = 0; i < static_cast<int>(kept->At.size()); ++i)
      kept->Layout->lineAt(i).draw(
          &p, QPointF(origin.x() + kept->At[i].x(), origin.y() + kept->At[i].y()));
    p.setPen(saved);
    fromLayout_ = true;
  } else {
    const QPalette* pal = &palette;
    QPalette own;
    if (color_.isValid()) {
      own = palette;
      own.setColor(QPalette::WindowText, color_);
      pal = &own;
    }
    // Where the element's own font is this text's, the painter has it
    // already: setting it anew would look its font engines up again.
    if (!(p.font() == font_)) p.setFont(font_);
    const QString& shown = ShownText();  // before the flags, which follow it
    element.style()->drawItemText(&p, rect_, kept ? kept->Flags : Flags(), *pal, enabled, shown,
                                  QPalette::WindowText);
  }
  p.setClipping(false);
}

}  // namespace qx
