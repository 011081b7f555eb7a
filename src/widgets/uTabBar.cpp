/*
 * Draws a strip of tabs in which one tab at a time is shown as selected. TTabBar creates TabCount
 * TTabElement children and lays them out in Arrange, which runs again on every resize: it draws
 * the background, places each tab from Widths, gives it its caption and renders it. Each element
 * draws two pictures up front in Render: the inactive one, and an active one 4 pixels wider and
 * taller. paintEvent only copies the picture that matches Active. So any change to bounds,
 * caption, colour or enabled state must be followed by Render. A click goes through OnMouseDown to
 * TabClick and SelectTab, which swaps the active tab and then calls OnChange.
 */
#include "widgets/uTabBar.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "foundation/drawing/uGraphicsUtilQt.h"

namespace qx {

namespace {
constexpr TColor EdgeColor = 0x8F8F8F;
constexpr TColor DisabledText = 0x808080;
constexpr TColor White = 0xFFFFFF;
constexpr int DefaultTabWidth = 100;

TColor Grey(int level) {
  // Clamping keeps the narrowing to uint8_t from wrapping a level outside 0..255.
  const auto v = static_cast<uint8_t>(std::clamp(level, 0, 255));
  return RGBToColor(v, v, v);
}

void Fill(QPainter& p, const QRect& r, TColor c) {
  if (r.width() > 0 && r.height() > 0) p.fillRect(r, ColorToQColor(c));
}

// The caption keeps 2 pixels from each edge when it is cut.
void DrawCentred(QPainter& p, const QFont& font, const QString& text, int w, int h, TColor c) {
  DrawTabCaption(p, font, text, 2, w - 2, h, ColorToQColor(c));
}
}  // namespace

void DrawTabCaption(QPainter& p, const QFont& font, const QString& caption, int left, int right,
                    int h, const QColor& color) {
  if (caption.isEmpty()) return;
  const QString shown = ElidedTextOf(caption, font, right - left, Qt::ElideRight);
  p.setFont(font);
  p.setPen(color);
  // Example: left 2, right 98 and a 40 pixel wide text give x = (100 - 40) / 2 = 30.
  const int x = (left + right - TextWidthOf(shown, font)) / 2;
  const int y = (h - TextHeightOf(font)) / 2;
  // drawText takes a baseline, so the ascent is added to the top of the centred text box.
  p.drawText(x, y + QFontMetrics(font, p.device()).ascent(), shown);
}

std::vector<int> TabLefts(const std::vector<int>& widths, int count) {
  std::vector<int> lefts(static_cast<size_t>(std::max(count, 0)));
  int left = 2;
  for (size_t i = 0; i < lefts.size(); ++i) {
    lefts[i] = left;
    // Example: widths {100, 80} with count 3 give lefts 2, 103 and 184; the third tab has no width
    // and counts as 0.
    left += (i < widths.size() ? widths[i] : 0) + 1;
  }
  return lefts;
}

QRect ActiveTabBounds(const QRect& inactive) {
  // Example: (10, 4, 100 × 20) becomes (8, 0, 104 × 24), which matches the aw and ah sizes Render
  // uses.
  return inactive.adjusted(-2, -4, 2, 0);
}

int InactiveTabGrey(int y, int h) {
  if (y <= 10) return 245 - 3 * (y - 2);
  // A 13 pixel tab has the single line 11; guard its zero divisor.
  return 220 - (15 * (y - 11)) / std::max(h - 13, 1);
}

// ---------------------------------------------------------------- element

TTabElement::TTabElement(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TTabElement::Render() {
  const int w = InactiveBounds.width();
  const int h = InactiveBounds.height();
  const TColor text = Enabled() ? clWindowText : DisabledText;
  // With null pictures, paintEvent draws nothing.
  if (w <= 0 || h <= 0) {
    InactiveImage = QImage();
    ActiveImage = QImage();
    return;
  }

  InactiveImage = QImage(w, h, QImage::Format_RGB32);
  {
    QPainter p(&InactiveImage);
    Fill(p, QRect(0, 0, w, h), EdgeColor);
    Fill(p, QRect(1, 1, w - 2, h - 2), White);
    for (int y = 2; y <= h - 2; ++y) Fill(p, QRect(1, y, w - 2, 1), Grey(InactiveTabGrey(y, h)));
    DrawCentred(p, font(), Caption, w, h, text);
  }

  const int aw = w + 4;
  const int ah = h + 4;
  ActiveImage = QImage(aw, ah, QImage::Format_RGB32);
  {
    QPainter p(&ActiveImage);
    Fill(p, QRect(0, 0, aw, ah), White);
    // The bottom fades into the tab colour of the ribbon below.
    for (int i = 0; i < 4; ++i)
      Fill(p, QRect(0, ah - 4 + i, aw, 1), BlendColor(TabColor, White, 0.2 * (i + 1)));
    // There is no bottom edge, so the active tab stays open towards what lies below the strip.
    Fill(p, QRect(0, 0, 1, ah), EdgeColor);
    Fill(p, QRect(0, 0, aw, 1), EdgeColor);
    Fill(p, QRect(aw - 1, 0, 1, ah), EdgeColor);
    DrawCentred(p, font(), Caption, aw, ah, text);
  }
}

void TTabElement::SetActive(bool value) {
  Active = value;
  // The active tab is never lowered again; the next tab to become active raises itself above it.
  setGeometry(value ? ActiveTabBounds(InactiveBounds) : InactiveBounds);
  // The wider active tab covers the edges of its neighbours.
  if (value) raise();
  update();
}

void TTabElement::SetEnabled(bool value) {
  if (value == Enabled()) return;
  setEnabled(value);
  // The caption colour depends on Enabled(), so both pictures are drawn again.
  Render();
  update();
}

void TTabElement::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QImage& img = Active ? ActiveImage : InactiveImage;
  if (!img.isNull()) p.drawImage(0, 0, img);
}

void TTabElement::mousePressEvent(QMouseEvent*) {
  if (OnMouseDown) OnMouseDown(this);
}

// ---------------------------------------------------------------- strip

TTabBar::TTabBar(QWidget* parent, int tabCount) : QWidget(parent), TabCount(std::max(tabCount, 0)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Every tab starts 100 pixels wide with an empty caption.
  Widths.assign(static_cast<size_t>(TabCount), DefaultTabWidth);
  Captions.resize(static_cast<size_t>(TabCount));
  for (int i = 0; i < TabCount; ++i) {
    auto* tab = new TTabElement(this);
    tab->OnMouseDown = [this](TTabElement* t) { TabClick(t); };
    Tabs.push_back(tab);
  }
  // The strip may still have no height here; resizeEvent arranges everything again.
  Arrange();
}

void TTabBar::DrawBackground() {
  const int w = width();
  const int h = height();
  if (w <= 0 || h <= 0) {
    Buffer = QImage();
    return;
  }
  Buffer = QImage(w, h, QImage::Format_RGB32);
  QPainter p(&Buffer);
  Fill(p, QRect(0, 0, w, h), FStripColor);
  Fill(p, QRect(0, h - 1, w, 1), EdgeColor);
}

void TTabBar::Arrange() {
  DrawBackground();
  Lefts = TabLefts(Widths, TabCount);
  // Tabs start 4 pixels down and end at the bottom of the strip, where they cover its bottom edge
  // line.
  const int h = std::max(height() - 4, 0);
  for (int i = 0; i < TabCount; ++i) {
    TTabElement* tab = Tabs[static_cast<size_t>(i)];
    const auto k = static_cast<size_t>(i);
    tab->Index = i;
    tab->Caption = k < Captions.size() ? Captions[k] : QString();
    tab->InactiveBounds = QRect(Lefts[k], 4, k < Widths.size() ? std::max(Widths[k], 0) : 0, h);
    // All tabs are reset first, so that only ItemIndex ends up active and raised.
    tab->SetActive(false);
    tab->Render();
  }
  if (ItemIndex >= 0 && ItemIndex < TabCount) Tabs[static_cast<size_t>(ItemIndex)]->SetActive(true);
  update();
}

void TTabBar::SelectTab(int index) {
  if (index == ItemIndex || index < 0 || index >= TabCount) return;
  if (ItemIndex >= 0 && ItemIndex < TabCount)
    Tabs[static_cast<size_t>(ItemIndex)]->SetActive(false);
  ItemIndex = index;
  Tabs[static_cast<size_t>(index)]->SetActive(true);
  // OnChange runs only for a real change, because repeated or out-of-range indexes return early.
  if (OnChange) OnChange(this);
}

void TTabBar::TabClick(TTabElement* tab) {
  if (tab->Enabled()) SelectTab(tab->Index);
}

void TTabBar::SetTabColor(TColor color) {
  for (TTabElement* tab : Tabs) {
    tab->TabColor = color;
    // Only the active picture uses TabColor, but Render draws both pictures.
    tab->Render();
    tab->update();
  }
}

void TTabBar::SetStripColor(TColor color) {
  FStripColor = color;
  DrawBackground();
  update();
}

void TTabBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!Buffer.isNull()) p.drawImage(0, 0, Buffer);
}

void TTabBar::resizeEvent(QResizeEvent*) {
  // Tab heights follow the strip's height.
  Arrange();
}

}  // namespace qx
