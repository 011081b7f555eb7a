// The field a sender's text is typed into: an edit field like any other
// while it has the focus (the cursor decides what part shows); without the
// focus its text shows from its start, and a text too long for the field is
// cut after its last whole character with "…", never in the middle of a
// digit. A number with its tail in view reads as another number.
#pragma once

#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QRect>
#include <QString>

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

}  // namespace qx
