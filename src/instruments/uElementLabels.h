// Labels that instruments place on themselves: transparent, fixed size,
// font size 12 unless a font is set.
#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QString>
#include <algorithm>
#include <memory>
#include <optional>

#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uFileLoadSet.h"

class QPainter;
class QPixmap;

namespace qx {

// With an elide mode, a text wider than the label is shown cut on that side
// with "…" instead of being clipped.
QLabel* MakeElementLabel(QWidget* element, Qt::Alignment alignment,
                         Qt::TextElideMode elide = Qt::ElideNone);
// The text a label shows: a label of MakeElementLabel shows its text cut.
QString ShownLabelText(const QLabel* label);

// A label of MakeElementLabel's made when it first has something to show:
// most of an instrument's captions are off, and a label that shows nothing
// costs a widget's making, polish and freeing, a panel of thousands at a
// time. Until then it keeps what it is told and answers as the label
// would; a question only the label can answer (its size before any was
// given) makes it. Shown with no text, it draws nothing and lets the mouse
// through, as the label would.
class TElementLabel {
 public:
  TElementLabel(QWidget& element, Qt::Alignment alignment, Qt::TextElideMode elide = Qt::ElideNone);
  ~TElementLabel();
  TElementLabel(const TElementLabel&) = delete;
  TElementLabel& operator=(const TElementLabel&) = delete;

  // The label, made now if it is not yet.
  QLabel* Label() const;
  // The label, or none while it is not made.
  QLabel* Made() const { return label_.data(); }

  // As QLabel's.
  QString text() const;
  void setText(const QString& text);
  void clear() { setText(QString()); }
  void setTextFormat(Qt::TextFormat format);
  QFont font() const;
  void setFont(const QFont& font);
  QPalette palette() const;
  void setPalette(const QPalette& palette);
  QRect geometry() const;
  void setGeometry(const QRect& rect);
  void setGeometry(int x, int y, int w, int h) { setGeometry(QRect(x, y, w, h)); }
  void move(const QPoint& to);
  void move(int x, int y) { move(QPoint(x, y)); }
  void resize(int w, int h);
  int x() const { return label_ ? label_->x() : pos_.x(); }
  int y() const { return label_ ? label_->y() : pos_.y(); }
  int width() const { return geometry().width(); }
  int height() const { return geometry().height(); }
  void setVisible(bool visible);
  void show() { setVisible(true); }
  void hide() { setVisible(false); }
  bool isHidden() const;
  bool isVisible() const;
  bool isVisibleTo(const QWidget* ancestor) const;
  void raise();
  void adjustSize();
  void update();

 private:
  // Made once there is something to show.
  void MakeIfSeen();
  QWidget& element_;
  Qt::Alignment alignment_;
  Qt::TextElideMode elide_;
  mutable QPointer<QLabel> label_;  // gone with its element too
  // Kept until the label is made.
  QPointer<QWidget> below_;  // the element's topmost child when this was made
  bool belowAny_ = false;    // there was one
  QString text_;
  Qt::TextFormat format_ = Qt::AutoText;
  QFont font_;
  std::optional<QPalette> palette_;
  QPoint pos_;
  std::optional<QSize> size_;  // none: the label's own (an empty label's)
  bool shown_ = true;
  bool raised_ = false;
};

// The same for a label made when needed.
void SetLabelFont(TElementLabel& label, const TFontDesc& font);
[[nodiscard]] bool CaptionLineStale(const TElementLabel& caption, const TElementLabel& value);

// A caption in front of a value on one line. The value starts right after the
// caption and keeps the room its text needs: a caption too long gives way
// first (it is shown cut, or not at all when not even the ellipsis fits), and
// only a value wider than the whole line is cut.
struct TCaptionLine {
  int CaptionLeft = 0;
  int BareLeft = 0;  // where the value starts when no caption is shown
  int Right = 0;     // right end of the value
  int Gap = 0;       // between the caption's end and the value
};
struct TCaptionSpans {
  int CaptionWidth = 0;  // 0: no caption shown
  int ValueLeft = 0;
  int ValueWidth = 0;
};
[[nodiscard]] TCaptionSpans LayOutCaptionLine(const TCaptionLine& line, int captionWidth,
                                              int valueWidth, int minCaptionWidth);
// The room a caption line keeps for its values: the widest value laid out
// since the line's size, font or caption last changed. A caption gives that
// room up once and keeps it so while values arrive, rather than moving with
// every value that crosses a digit.
class TValueRoom {
 public:
  // A new size, font or caption: the room follows the next value alone.
  void Forget() { widest_ = 0; }
  // The room for a value this wide: at least what earlier values took.
  int Take(int valueWidth) {
    widest_ = std::max(widest_, valueWidth);
    return widest_;
  }

 private:
  int widest_ = 0;
};
// The same in pixels of the caption's and value's texts: the least width a
// cut caption is shown at is that of the ellipsis. With a room, the value
// takes at least what the room holds.
[[nodiscard]] TCaptionSpans LayOutCaptionLine(const TCaptionLine& line, const QString& caption,
                                              const QFont& captionFont, const QString& value,
                                              const QFont& valueFont, TValueRoom* room = nullptr);
// After a new value: true when its line may have to be laid out again, the
// value perhaps wider than its room. A caption cut for a wider value before
// stays cut. Cheap for the usual case of a value that fits.
[[nodiscard]] bool CaptionLineStale(const QLabel* caption, const QLabel* value);
// Name, size, style and colour of the font onto the label.
void SetLabelFont(QLabel* label, const TFontDesc& font);

// A text that its instrument paints itself, in a rectangle of the instrument
// and looking as such a label would. Displays that change on every display
// tick use it: a child label per text made each tick lay out and repaint
// three widgets per display.
class TElementText {
 public:
  // Font: the element's, size 12. A text that seldom changes keeps its
  // layout: laying a text out costs more than drawing it. A wrapped text
  // breaks a word wider than the rectangle too, and one of several lines
  // taller than the rectangle is drawn from its top: its start is seen.
  TElementText(const QWidget& element, Qt::Alignment alignment, bool wordWrap = false,
               bool keepLayout = false);
  ~TElementText();
  TElementText(const TElementText&) = delete;
  TElementText& operator=(const TElementText&) = delete;

  const QString& text() const { return text_; }
  // A text wider than the rectangle is drawn cut on that side with "…".
  void SetElide(Qt::TextElideMode mode);
  // What is drawn: the text, the text cut to the rectangle, or a wrapped
  // text with a line break where a word wider than the rectangle breaks.
  const QString& ShownText() const;
  // The alignment drawn with: a wrapped text taller than the rectangle
  // keeps the horizontal one and starts at the top.
  Qt::Alignment Alignment() const;
  // True when the text surely fits the rectangle, found without shaping it.
  bool SurelyFits() const;
  // False when the text is already shown.
  bool SetText(const QString& text);
  const QRect& geometry() const { return rect_; }
  int x() const { return rect_.x(); }
  int y() const { return rect_.y(); }
  int width() const { return rect_.width(); }
  int height() const { return rect_.height(); }
  // Negative sizes count as 0, as for a widget. False when unchanged.
  bool SetGeometry(const QRect& rect);
  const QFont& font() const { return font_; }
  // Name, size, style and colour of the font.
  void SetFont(const QWidget& element, const TFontDesc& font);
  // The element's own font and text colour, as a label given an empty font;
  // with a point size, that size.
  void UseElementFont(const QWidget& element, int pointSize = 0);
  // The text's own colour; an invalid one: the element's text colour.
  // False when unchanged.
  bool SetColor(const QColor& color);
  const QColor& Color() const { return color_; }
  // False when unchanged.
  bool SetAlignment(Qt::Alignment alignment);
  // A hidden text is not drawn. False when unchanged.
  bool SetShown(bool shown);
  bool isHidden() const { return hidden_; }
  // The palette a label on the element would paint with (once per paint).
  static QPalette Palette(const QWidget& element);
  // Within the element's paint event, after its background.
  void Paint(QPainter& p, const QWidget& element, const QPalette& palette) const;
  // True when the last paint drew the text through its own layout rather
  // than the style's item text (for tests).
  bool PaintedFromLayout() const { return fromLayout_; }

 private:
  struct TKept;
  // The drawing flags of the text: as a plain-text label's; after
  // ShownText, as they follow what it found.
  int Flags() const;
  Qt::Alignment AlignmentNow() const;
  // A wrapped text with breaks inside words too wide for the rectangle;
  // sets tall_.
  QString WrapWideWords() const;
  void MakePaintFont(QPainter& p, const QWidget& element) const;
  // The text laid out for the painter's font.
  void LayOut(TKept& kept) const;
  void Forget();

  QString text_;
  QRect rect_;
  QFont font_;
  QColor color_;  // invalid: the element's text colour
  Qt::Alignment alignment_;
  Qt::TextElideMode elide_ = Qt::ElideNone;
  mutable std::optional<QString> shown_;
  mutable bool tall_ = false;  // wrapped, several lines, taller than rect_
  mutable std::shared_ptr<const TLatinAdvances> advances_;  // of font_
  bool wordWrap_;
  bool keep_;
  mutable std::unique_ptr<TKept> kept_;
  mutable QFont paintFont_, paintFontOf_;
  mutable int paintDpi_ = 0;  // 0: no painter font made yet
  mutable bool fromLayout_ = false;
  bool hidden_ = false;
};

// Changes to a text its element paints, each repainting what it touches.
void SetElementText(QWidget& element, TElementText& text, const QString& value);
void SetElementTextGeometry(QWidget& element, TElementText& text, const QRect& rect);
void SetElementTextShown(QWidget& element, TElementText& text, bool shown);
// A picture its element paints where a label showing it stood, drawn as that
// label drew it (left, centred vertically, greyed while disabled).
void PaintElementPicture(QPainter& p, const QWidget& element, const QRect& rect,
                         const QPixmap& picture);

// The same for a caption and value drawn by their element.
[[nodiscard]] bool CaptionLineStale(const TElementText& caption, const TElementText& value);

}  // namespace qx
