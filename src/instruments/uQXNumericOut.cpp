/*
 * Sends a typed number to the output channel and shows the send animation. The edit field and send
 * button live in TSenderParts; this element's eventFilter sees the field's key presses and passes
 * them to NumericOutKey, which lets a key through, swallows it or asks for Send. Send checks the
 * connection, the source and that the text parses, then sends "F" plus the typed text.
 * UpdateCaption measures the unit and calls PanelResize, which places the square button at the
 * right, the unit beside it and then the caption and field through LayOutField.
 */
#include "instruments/uQXNumericOut.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <algorithm>

#include "channels/uTerminal.h"
#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uPropertyEditor.h"
#include "editing/uSendAnim.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uNumText.h"
#include "foundation/uStrSearch.h"
#include "instruments/uBuiltInPictures.h"
#include "instruments/uElementLabels.h"
#include "instruments/uSenderField.h"
#include "widgets/uLangStrings.h"

namespace qx {

namespace {

// Key color: the fallback arrow's background is filled with it, and RenderGlyph passes it to
// ScaleBitmapKeyed as the color to drop.
constexpr TColor kGlyphTransparent = 0xDDDDDD;
constexpr int kFontSize = 9;

// The arrow "ausgang4" shared with the text sender: the built-in picture
// where the library ships it, else the same arrow drawn here.
QImage ArrowPicture() {
  // The shared picture, so its scaled glyph is made once for every sender.
  QImage img = BuiltInPicture("ausgang4");
  if (!img.isNull()) return img;
  // Fallback: a 120×120 image filled with the key color, with a green arrow polygon pointing
  // right.
  img = QImage(120, 120, QImage::Format_RGB32);
  img.fill(ColorToQColor(kGlyphTransparent));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x20, 0x80, 0x20));
  QPainterPath arrow;
  arrow.moveTo(12, 44);
  arrow.lineTo(62, 44);
  arrow.lineTo(62, 16);
  arrow.lineTo(108, 60);
  arrow.lineTo(62, 104);
  arrow.lineTo(62, 76);
  arrow.lineTo(12, 76);
  arrow.closeSubpath();
  p.drawPath(arrow);
  return img;
}

template <class W>
void SetFontSize(W& w, int size) {
  QFont f = w.font();
  f.setPointSize(size);
  w.setFont(f);
}

// Keys that edit or move rather than type; the X server gives Delete the
// text "\x7f", so their text says nothing.
bool IsEditingKey(int key) {
  switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Order matters: Enter sends before any other check, and editing keys and Ctrl/Alt/Meta shortcuts
// such as paste pass before the text is examined. Keys whose text is empty or a control character
// pass. Text longer than one character is swallowed. Digits and '-' pass. ',', '.', 'e' and 'E'
// pass only when intOnly is false, so with intOnly typing "3,5" keeps "35". Every other single
// character, such as 'x', is swallowed.
TNumericKey NumericOutKey(int key, const QString& text, Qt::KeyboardModifiers modifiers,
                          bool intOnly) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return TNumericKey::Send;
  if (IsEditingKey(key)) return TNumericKey::Pass;
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
    return TNumericKey::Pass;
  if (text.isEmpty() || text.at(0).unicode() < 0x20 || text.at(0).unicode() == 0x7F)
    return TNumericKey::Pass;
  if (text.size() != 1) return TNumericKey::Swallow;
  const char16_t c = text.at(0).unicode();
  if ((c >= u'0' && c <= u'9') || c == u'-') return TNumericKey::Pass;
  if (c == u',' || c == u'.' || c == u'e' || c == u'E')
    return intOnly ? TNumericKey::Swallow : TNumericKey::Pass;
  return TNumericKey::Swallow;
}

const TFLSet* TQXNumericOut::ClassSet = nullptr;

TQXNumericOut::TQXNumericOut(QWidget* owner) : TQXAnimElement(owner) {
  ClassId = 14;
  TypeName = "QXNumericOut";
  ChannelRole = RoleOutput;
  KeySet = ClassSet;
  SetBckGndColor(0xF0F0F0);
  // Receives nothing: the value stays 0 as a number.
  StoreValue(0.0);
  ValueIsNumber = true;
  InUpdateList = false;
  IsStreamElement = false;
  ShowAnim = true;

  unit_ = std::make_unique<TElementLabel>(*this, Qt::AlignRight | Qt::AlignTop);
  name_ = std::make_unique<TElementLabel>(*this, Qt::AlignLeft | Qt::AlignTop, Qt::ElideRight);
  // The callback wires the field and button that TSenderParts hands it. Key presses then reach
  // eventFilter, and button clicks call Send.
  parts_ = new TSenderParts(*this, [this](TSenderField& edit, QPushButton& button) {
    edit.installEventFilter(this);
    connect(&button, &QPushButton::clicked, this, [this] { Send(); });
  });
  parts_->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont font;
  font.setPointSize(kFontSize);
  parts_->SetFont(font);
  parts_->SetText("0", false);
  // Field, name and unit all start at kFontSize points until SetFont replaces them.
  for (TElementLabel* l : {unit_.get(), name_.get()}) SetFontSize(*l, kFontSize);
  glyphSource_ = ArrowPicture();

  resize(200, 40);
  PanelResize();
  parts_->MakeUnlessPaintable();
  FollowEditFrame();
}

TQXNumericOut* TQXNumericOut::ElemCreate() {
  return new TQXNumericOut(CurrentCanvas());
}

void TQXNumericOut::paintEvent(QPaintEvent* event) {
  TQXAnimElement::paintEvent(event);
  QPainter p(this);
  parts_->Paint(p);
}

bool TQXNumericOut::eventFilter(QObject* watched, QEvent* event) {
  // Acts only on key presses of the field once it exists; everything else goes to the base filter.
  if (parts_->Made() && watched == parts_->Field() && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (NumericOutKey(key->key(), key->text(), key->modifiers(), IntOnly)) {
      case TNumericKey::Pass:
        break;
      case TNumericKey::Swallow:
        // Returning true consumes the key, so the field never inserts it.
        return true;
      case TNumericKey::Send:
        // Auto-repeat of a held Enter would send again and again.
        if (!key->isAutoRepeat()) Send();
        // Enter is consumed even on auto-repeat, so the field never acts on it itself.
        return true;
    }
  }
  return TQXAnimElement::eventFilter(watched, event);
}

int32_t TQXNumericOut::Send() {
  // Check order decides the animation shown: no terminal or no connection gives AnimNotSent before
  // the source is checked; then an invalid source gives AnimInvalid. The returned code is the one
  // animated.
  if (!Terminal || !Terminal->Connected.load()) {
    Animate(AnimNotSent);
    return AnimNotSent;
  }
  if (!SourceValid) {
    Animate(AnimInvalid);
    return AnimInvalid;
  }
  // Pasted or loaded text was never filtered.
  const std::string text = parts_->Text().toStdString();
  bool ok = false;
  (void)TextToFloat(ToSystemSeparator(text), ok);
  if (!ok) {
    Animate(AnimInvalid);
    return AnimInvalid;
  }
  // The typed text itself goes out: 1e3 stays 1e3, 007 stays 007.
  std::string payload = "F";
  payload += ToDisplaySeparator(text);
  // SendPayload's result becomes Send's result, so the keyboard path and the button path report
  // the same way.
  return SendPayload(payload);
}

void TQXNumericOut::ResetValue() {
  StoreValue(0.0);
  UpdateDisplay();
}

void TQXNumericOut::UpdateCaption() {
  std::string c;
  if (ShowName && !Denom.empty()) c += Denom + "=";
  if (ShowSource && !Source.empty()) c += Source + "=";
  // Built like the display's caption: name then source, each followed by "=" and left out when
  // empty or not shown.
  name_->setText(QString::fromStdString(c));
  if (ShowUnit) {
    // UnitWidth must be set before PanelResize below, which reads it to place the unit.
    UnitWidth = TextWidthOf(Unit, unit_->font());
    unit_->setText(QString::fromStdString(Unit));
  } else {
    UnitWidth = 0;
    unit_->clear();
  }
  PanelResize();
}

void TQXNumericOut::PanelResize() {
  const int w = width(), h = height(), f = FrameWidth;
  // The button is square, as tall as the space inside the frame. With w=200, h=40 and f=1, b=38
  // and the button spans x 161..198.
  const int b = std::max(0, h - 2 * f);
  parts_->SetButtonGeometry(QRect(w - f - b, f, b, b));
  // The unit whole beside the button or, where the element is too small for
  // it, not at all.
  const int unitLeft = w - f - 3 - UnitWidth - b;
  // With UnitWidth 20 in that case, unitLeft = 200-1-3-20-38 = 138, so the unit shows. At w=60,
  // unitLeft = -2 falls left of f+3, and the unit gets width 0 and is hidden.
  const int unit = unitLeft >= f + 3 ? UnitWidth : 0;
  unit_->setGeometry(unitLeft, f + 3, unit, std::max(0, h - 2 * f - 3));
  unit_->setVisible(unit > 0);
  LayOutField(unit);
  RenderGlyph(b);
}

void TQXNumericOut::LayOutField(int unitWidth) {
  const int w = width(), h = height(), f = FrameWidth;
  const int b = std::max(0, h - 2 * f);
  // The field ends 5 pixels left of the unit when the unit is shown, else right at the button. In
  // the example that is 133 with the unit and 161 without it.
  const int right = unitWidth > 0 ? w - f - 3 - unitWidth - b - 5 : w - f - b;
  // The caption keeps the field room for a few digits, beside its frame and
  // margins. What is typed never moves it: a longer number scrolls in the
  // field, as in any edit field.
  const QFont font = parts_->Font();
  // Field frame on both sides plus 6 pixels of margin are added to the width of four digits to
  // give the room the field asks for.
  const int pad = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 6;
  const int need = TextWidthOf(QStringLiteral("0000"), font) + pad;
  // An empty caption counts as width 0, so the field can start at the left margin.
  const int n = name_->text().isEmpty() ? 0 : TextWidthOf(name_->text(), name_->font());
  const TCaptionSpans s = LayOutCaptionLine({f + 3, f, right, 5}, n, need,
                                            TextWidthOf(QStringLiteral("\u2026"), name_->font()));
  // Name and field share one line. LayOutCaptionLine decides how much of the caption shows; the
  // rest is elided at the right by the label.
  name_->setGeometry(f + 3, f + 3, s.CaptionWidth, std::max(0, h - 2 * f - 3));
  parts_->SetFieldGeometry(QRect(s.ValueLeft, f, s.ValueWidth, b));
}

void TQXNumericOut::RenderGlyph(int buttonSize) {
  // The icon is 4 pixels smaller than the button: 34 pixels for b=38. A button of 4 pixels or
  // less, or no source picture, clears the icon instead.
  const int s = buttonSize - 4;
  if (s <= 0 || glyphSource_.isNull()) {
    parts_->SetIcon(QIcon());
    return;
  }
  const QIcon icon = SenderGlyphIcon(ScaleBitmapKeyed(glyphSource_, s, s, kGlyphTransparent));
  // The size is set on every call, even when the icon itself is kept.
  parts_->SetIconSize(QSize(s, s));
  // A resize that keeps the button's size keeps its icon.
  if (icon.cacheKey() != parts_->Icon().cacheKey()) parts_->SetIcon(icon);
}

void TQXNumericOut::SetUnit(const std::string& value) {
  // Cut to kMaxUnitLength, the same limit as the listing's unit field. UpdateCaption then measures
  // the new unit and relays the line.
  Unit = Utf8Left(value, kMaxUnitLength);
  UpdateCaption();
  FollowEditFrame();
}

void TQXNumericOut::SetShowName(bool value) {
  ShowName = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXNumericOut::SetShowSource(bool value) {
  ShowSource = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXNumericOut::SetShowUnit(bool value) {
  ShowUnit = value;
  UpdateCaption();
  FollowEditFrame();
}

TFontDesc TQXNumericOut::GetFont() const {
  // QFont has no color, so the color from SetFont is kept in fontColor_ and joined back in here.
  return QFontToFontDesc(parts_->Font(), fontColor_);
}

void TQXNumericOut::SetFont(const TFontDesc& value) {
  fontColor_ = value.Color;
  parts_->SetFont(FontDescToQFont(value));
  // The font color becomes the field's text color; the labels get it through SetLabelFont.
  parts_->SetFieldColor(QPalette::Text, ColorToQColor(value.Color));
  for (TElementLabel* l : {name_.get(), unit_.get()}) SetLabelFont(*l, value);
  // The unit's width depends on the font, so UnitWidth is measured again before the layout.
  UpdateCaption();
  PanelResize();
  FollowEditFrame();
}

// Saved as the "edittext" key, so the typed number survives saving and loading.
std::string TQXNumericOut::GetEditText() const {
  return parts_->Text().toStdString();
}

void TQXNumericOut::SetEditText(const std::string& value) {
  parts_->SetText(QString::fromStdString(value));
}

void TQXNumericOut::InitFileSet(TFLSetList& sets) {
  // The factory lambda lets the set build elements by key name when a file is loaded.
  auto b = sets.Define<TQXNumericOut>("QXNUMERICOUT",
                                      [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  KeysNameSource(b);
  b.String("unit", &TQXNumericOut::GetUnit, &TQXNumericOut::SetUnit);
  KeysPositionSize(b);
  b.Bool("showName", &TQXNumericOut::GetShowName, &TQXNumericOut::SetShowName);
  b.Bool("showSource", &TQXNumericOut::GetShowSource, &TQXNumericOut::SetShowSource);
  b.Bool("showUnit", &TQXNumericOut::GetShowUnit, &TQXNumericOut::SetShowUnit);
  b.Bool("intOnly", &TQXNumericOut::GetIntOnly, &TQXNumericOut::SetIntOnly);
  b.Font("font", &TQXNumericOut::GetFont, &TQXNumericOut::SetFont);
  KeyBckGndColor(b);
  KeysFrame(b);
  b.String("edittext", &TQXNumericOut::GetEditText, &TQXNumericOut::SetEditText);
  KeyShowAnim(b);
  // Published last; the constructor copies ClassSet into KeySet, so this must run before any
  // element is built.
  ClassSet = &b.Set();
}

QPointer<TEEListing> TQXNumericOut::Listing;

void TQXNumericOut::InitListing() {
  // Rows appear in the order added, with TEEELinie rows as separators. Begin and End bracket the
  // listing.
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXNumericOut>(Listing);
  using A = TEEAccessors<TQXNumericOut>;
  TEEETitelActive::Add(Tr("uqxnumericout.snumotitel", "Numerische Ausgabe"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&TQXNumericOut::GetShowName, &TQXNumericOut::SetShowName));
  TEEEAusgangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&TQXNumericOut::GetShowSource, &TQXNumericOut::SetShowSource));
  TEEEZeichenUAuswahl::Add(
      cap::Unit(), cap::Show(),
      A::Text(&TQXNumericOut::GetUnit, &TQXNumericOut::SetUnit, kMaxUnitLength),
      A::Bool(&TQXNumericOut::GetShowUnit, &TQXNumericOut::SetShowUnit));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  // Bound to the same IntOnly flag that eventFilter passes to NumericOutKey.
  TEEEAuswahlFeld::Add(Tr("uqxnumericout.sintonly", "Nur Ganzzahlen"), QString(),
                       A::Bool(&TQXNumericOut::GetIntOnly, &TQXNumericOut::SetIntOnly));
  TEEEAuswahlFeld::Add(cap::SendAnim(), cap::Show(),
                       A::Bool(&TQXAnimElement::GetShowAnim, &TQXAnimElement::SetShowAnim));
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&TQXNumericOut::GetFont, &TQXNumericOut::SetFont));
  TEEEFarbe::Add(cap::BackColor(),
                 A::Color(&TQXElement::GetBckGndColor, &TQXElement::SetBckGndColor));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      100, Tr("uqxnumericout.snumodescr",
              "Das Instrument sendet Zahlen an den angegebenen Kanal, formatiert als Zahl "
              "(\"F\").\nBeispiel: Ausgang \"#5\" und die Eingabe 12,3 senden \"#5F12,3;\"."));
  TEEELinie::Add();
  TEEListing::End(Listing);
}

}  // namespace qx
