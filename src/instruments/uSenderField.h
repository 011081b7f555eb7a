// The field a sender's text is typed into: an edit field like any other
// while it has the focus (the cursor decides what part shows); without the
// focus its text shows from its start, and a text too long for the field is
// cut after its last whole character with "…", never in the middle of a
// digit. A number with its tail in view reads as another number.
#pragma once

#include <QFont>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;
class QPushButton;

namespace qx {

// The send button's icon of a glyph: one icon for every button showing the
// same glyph (the resampled glyph is shared the same way), rather than a
// pixmap converted and an icon made for each button on each resize.
QIcon SenderGlyphIcon(const QImage& glyph);

class TSenderField : public QLineEdit {
  Q_OBJECT

 public:
  explicit TSenderField(QWidget* parent);

  // A text from outside (a loaded project, the listing): without the focus
  // the field shows its start.
  void SetText(const QString& text);

  // What the field shows while it has no focus: the text, or its start with
  // "…" when it is too long.
  QString UnfocusedText() const;
  // Where the field draws its text line (as QLineEdit lays it out).
  QRect TextLineRect() const;

 protected:
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // The start of the text in view.
  void ShowStart();
  // Characters of the text shown before the "…"; -1: the whole text fits.
  qsizetype CutAt() const;
};

// A sender's field and send button, made when first needed: a panel holds
// thousands of senders, most never typed into, and each field and button
// cost a widget's making, polish, accessibility and painting. Until then
// the element paints them as they paint themselves and they are made as
// the user comes to them: the pointer entering the element, or Tab (the
// element stands in the tab chain where they will stand). What they are
// told meanwhile is kept for them. A drag coming over the element makes them
// too.
class TSenderParts : public QObject {
 public:
  // made: wires the new field and button to the element (filters, slots).
  TSenderParts(QWidget& host, std::function<void(TSenderField&, QPushButton&)> made);
  ~TSenderParts() override;

  bool Made() const { return field_ != nullptr; }
  // Made at once where the painting could look other than they do: the
  // application gives line edits or buttons a palette or font of their own
  // (a platform theme's) or has a style sheet, or lays out right to left.
  // Called once the element is set up.
  void MakeUnlessPaintable();
  // Made now if they are not yet.
  TSenderField* Field() const;
  QPushButton* Button() const;

  // As TSenderField::SetText; with atStart false as setText (the cursor at
  // the end).
  void SetText(const QString& text, bool atStart = true);
  QString Text() const;
  void SetFieldGeometry(const QRect& r);
  QRect FieldGeometry() const;
  void SetButtonGeometry(const QRect& r);
  QRect ButtonGeometry() const;
  void SetIcon(const QIcon& icon);
  QIcon Icon() const;
  void SetIconSize(const QSize& size);
  QSize IconSize() const;
  // The field's font: the element's with what is set resolved over it.
  void SetFont(const QFont& font);
  QFont Font() const;
  void SetFieldColor(QPalette::ColorRole role, const QColor& color);
  QPalette FieldPalette() const;
  void SetAlignment(Qt::Alignment alignment);
  void SetFrame(bool frame);

  // Paints the field and the button while they are not made; the element's
  // own painting comes first.
  void Paint(QPainter& p) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Make() const;
  // The field's or the button's place: the widget's where made, else kept.
  void SetPartGeometry(QWidget* made, QRect& kept, const QRect& r);
  void PaintField(QPainter& p) const;
  void PaintButton(QPainter& p) const;

  QWidget& host_;
  std::function<void(TSenderField&, QPushButton&)> made_;
  mutable TSenderField* field_ = nullptr;
  mutable QPushButton* button_ = nullptr;
  // Kept until they are made.
  QString text_;
  bool atStart_ = false;  // the cursor at the text's start, not its end
  QRect fieldRect_;
  QRect buttonRect_;
  QIcon icon_;
  QSize iconSize_;
  QFont font_;
  QPalette palette_;  // the roles set on the field
  Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
  bool frame_ = true;
};

}  // namespace qx
