/*
 * Paints a flat colour fill, a sunken border while pressed, and a picture scaled into the area one
 * pixel inside the edge, and emits clicked on a left click. Prepare builds that picture into
 * Buffer from the picture, passed through MaskColor with a key colour, at the current size. It
 * runs on a new picture, alpha, base colour or size, so paintEvent only copies Buffer. Hover and
 * press swap FColor and keep the previous colour, so leaving and releasing put it back.
 */
#include "widgets/IconButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "foundation/drawing/uGraphicsUtilQt.h"
#include "widgets/uFocusHandOver.h"
#include "widgets/uRibbonButton.h"

namespace qx {

TIconButton::TIconButton(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  SetUserFocusOnly(this);
  Prepare();
}

void TIconButton::SetPicture(const QImage& picture) {
  FPicture = picture;
  Prepare();
  update();
}

void TIconButton::SetAlpha(TColor alpha) {
  FAlpha = alpha;
  Prepare();
  update();
}

void TIconButton::SetCaption(const QString& caption) {
  FCaption = caption;
  setToolTip(caption);
}

void TIconButton::SetColor(TColor color) {
  FColor = color;
  BaseColor = color;
  // Only with the default alpha does the key follow BaseColor, so only then does a new colour need
  // a new picture.
  if (FAlpha == AlphaDefault) Prepare();
  update();
}

void TIconButton::Prepare() {
  // A one-pixel margin on each side leaves room for the sunken border: a 24×24 button gets a 22×22
  // picture drawn at (1,1). At 2 pixels or less the buffer is empty and only the fill is painted.
  const int w = width() - 2;
  const int h = height() - 2;
  if (w <= 0 || h <= 0) {
    Buffer = QImage();
    return;
  }
  // Not the hover colour: the picture is prepared only on changes.
  const TColor key = FAlpha == AlphaDefault ? BaseColor : FAlpha;
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  if (!FPicture.isNull()) {
    // The transparent colour goes before the picture is stretched, and the
    // picture's own alpha stays: its edges blend into the colour the button
    // shows, never into the transparent one. No smoothing, as before.
    QPainter p(&img);
    p.drawImage(QRect(0, 0, w, h), MaskColor(FPicture, key));
  }
  Buffer = img;
}

void TIconButton::resizeEvent(QResizeEvent*) {
  Prepare();
}

void TIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int w = width();
  const int h = height();
  p.fillRect(rect(), ColorToQColor(FColor));
  if (FLowered && w > 0 && h > 0) {
    const QColor shadow = ColorToQColor(clBtnShadow);
    const QColor light = ColorToQColor(clBtnHighlight);
    p.fillRect(QRect(0, 0, w, 1), shadow);
    p.fillRect(QRect(0, 0, 1, h), shadow);
    p.fillRect(QRect(0, h - 1, w, 1), light);
    p.fillRect(QRect(w - 1, 0, 1, h), light);
  }
  if (!Buffer.isNull()) p.drawImage(1, 1, Buffer);
}

void TIconButton::enterEvent(QEnterEvent*) {
  if (Hovered) return;
  Hovered = true;
  // Leaving puts this colour back.
  NormalColor = FColor;
  FColor = HoverColor;
  update();
}

void TIconButton::leaveEvent(QEvent*) {
  if (!Hovered) return;
  Hovered = false;
  FColor = NormalColor;
  update();
}

void TIconButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  Pressed = true;
  ColorBeforePress = FColor;
  FColor = PressedColor;
  FLowered = true;
  update();
}

void TIconButton::mouseReleaseEvent(QMouseEvent* event) {
  // A release with no left press of its own goes to QWidget.
  if (event->button() != Qt::LeftButton || !Pressed) return QWidget::mouseReleaseEvent(event);
  Pressed = false;
  FLowered = false;
  FColor = ColorBeforePress;
  update();
  // Released outside the button, the press ends without a click.
  if (rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace qx
