/*
 * Shows the formula's result as text on one line. The value and the caption are TElementText parts
 * that paintEvent draws over the frame. On each display update, UpdateDisplay formats the stored
 * value with NumericDisplayText and repaints only the value's rectangle when its text changed; it
 * lays the line out again only when CaptionLineStale says it no longer fits. Caption changes and
 * resizes go through PanelResize, which clears room_ before LayOutLine. Each property setter
 * refreshes the text or the caption and then calls FollowEditFrame.
 */
#include "instruments/uQXNumericDisp.h"

#include <QPainter>

#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uPropertyEditor.h"
#include "editing/uSheet.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uNumText.h"
#include "foundation/uStrSearch.h"
#include "instruments/uElementLabels.h"
#include "widgets/uLangStrings.h"

namespace qx {

// Null until InitFileSet runs. The constructor copies it into KeySet, so InitFileSet must run
// before any display is built.
const TFLSet* TQXNumericDisp::ClassSet = nullptr;

// The unit is appended with no separator, so a unit "V" after the text "12.5" gives "12.5V".
std::string NumericDisplayText(double value, int32_t decimals, bool fixed, bool showUnit,
                               std::string_view unit) {
  // FloatToText makes the full text first and LimitDecimals then cuts it, so the decimals setting
  // never changes the stored value, only what is shown.
  std::string t = LimitDecimals(FloatToText(value), decimals, fixed);
  if (showUnit) t += unit;
  return t;
}

TQXNumericDisp::TQXNumericDisp(QWidget* owner)
    : TQXElement(owner),
      value_(*this, Qt::AlignRight | Qt::AlignVCenter),
      // The caption stays while the value changes on every tick.
      caption_(*this, Qt::AlignLeft | Qt::AlignVCenter, false, true) {
  ClassId = 2;
  TypeName = "QXNumericDisp";
  // Cut where it shows: the sign and leading digits stay in sight.
  value_.SetElide(Qt::ElideRight);
  caption_.SetElide(Qt::ElideRight);
  ChannelRole = RoleNumberIn;
  KeySet = ClassSet;
  InUpdateList = true;
  value_.SetText("0");
  resize(200, 40);
  // Gives the new element a numeric value of 0 before the first display and layout.
  SetValue(0.0);
  UpdateDisplay();
  PanelResize();
}

TQXNumericDisp* TQXNumericDisp::ElemCreate() {
  return new TQXNumericDisp(CurrentCanvas());
}

void TQXNumericDisp::UpdateDisplay() {
  TQXElement::UpdateDisplay();
  // While the value is not a number, the last shown text stays unchanged.
  if (!ValueIsNumber.load()) return;
  if (value_.SetText(QString::fromStdString(
          NumericDisplayText(GetValue(), Decimals, FixedDecimal, ShowUnit, Unit)))) {
    // A wider value may need room the caption gives up.
    if (CaptionLineStale(caption_, value_)) LayOutLine();
    // Only the value's rectangle is repainted; the caption and frame are untouched on an ordinary
    // update.
    RepaintPart(value_.geometry());
  }
}

void TQXNumericDisp::ResetValue() {
  SetValue(0.0);
  UpdateDisplay();
}

void TQXNumericDisp::UpdateCaption() {
  std::string c;
  // With name and source both shown, Denom "T" and Source "#5" give the caption "T=#5=". An empty
  // Denom or Source is left out, along with its "=".
  if (ShowName && !Denom.empty()) c += Denom + "=";
  if (ShowSource && !Source.empty()) c += Source + "=";
  if (caption_.SetText(QString::fromStdString(c))) update(caption_.geometry());
  PanelResize();
}

void TQXNumericDisp::PanelResize() {
  // Clears what the values took since the last layout, so a resize or caption change measures
  // afresh. UpdateDisplay calls LayOutLine directly and keeps that room.
  room_.Forget();
  LayOutLine();
}

void TQXNumericDisp::LayOutLine() {
  const int w = width(), h = height(), f = FrameWidth;
  // Without a caption the value may run to the frame, not over it: a value
  // cut at its end keeps its sign inside the frame.
  const TCaptionSpans s = LayOutCaptionLine({f + 3, f, w - f - 3, 0}, caption_.text(),
                                            caption_.font(), value_.text(), value_.font(), &room_);
  // The old rectangles are kept so the update regions below cover both the vacated and the new
  // area. Without them a shrinking part would leave stale pixels.
  const QRect oldCaption = caption_.geometry(), oldValue = value_.geometry();
  if (caption_.SetGeometry(QRect(f + 3, f, s.CaptionWidth, h - 2 * f)))
    update(oldCaption | caption_.geometry());
  if (value_.SetGeometry(QRect(s.ValueLeft, f, s.ValueWidth, h - 2 * f)))
    update(oldValue | value_.geometry());
}

void TQXNumericDisp::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The frame is painted first, so both texts are drawn on top of it.
  PaintFrame(p);
  const QPalette pal = TElementText::Palette(*this);
  value_.Paint(p, *this, pal);
  caption_.Paint(p, *this, pal);
}

void TQXNumericDisp::SetDecimals(int32_t value) {
  // Decimals is clamped to 0..20; for example, 25 becomes 20 and -1 becomes 0.
  LimitInt(value, 0, 20);
  Decimals = value;
  SetValue(GetValue());
  UpdateDisplay();
  FollowEditFrame();
}

void TQXNumericDisp::SetFixedDecimal(bool value) {
  FixedDecimal = value;
  UpdateDisplay();
  FollowEditFrame();
}

void TQXNumericDisp::SetUnit(const std::string& value) {
  // Utf8Left cuts the unit to kMaxUnitLength, the same limit the listing's edit field uses.
  Unit = Utf8Left(value, kMaxUnitLength);
  UpdateDisplay();
  FollowEditFrame();
}

void TQXNumericDisp::SetShowUnit(bool value) {
  ShowUnit = value;
  UpdateDisplay();
  FollowEditFrame();
}

void TQXNumericDisp::SetShowName(bool value) {
  ShowName = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXNumericDisp::SetShowSource(bool value) {
  ShowSource = value;
  UpdateCaption();
  FollowEditFrame();
}

TFontDesc TQXNumericDisp::GetFont() const {
  // QFont carries no color, so the color from the last SetFont is stored in fontColor_ and joined
  // back in here.
  return QFontToFontDesc(value_.font(), fontColor_);
}

void TQXNumericDisp::SetFont(const TFontDesc& value) {
  fontColor_ = value.Color;
  // Value and caption share one font. PanelResize follows because the caption line must be
  // measured again.
  value_.SetFont(*this, value);
  caption_.SetFont(*this, value);
  update();
  PanelResize();
  FollowEditFrame();
}

void TQXNumericDisp::InitFileSet(TFLSetList& sets) {
  // The factory lambda lets the set build elements by key name on load. Keys are bound to the
  // getter/setter pairs below under their stored names.
  auto b = sets.Define<TQXNumericDisp>("QXNUMERICDISP",
                                       [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  KeysNameSource(b);
  b.String("unit", &TQXNumericDisp::GetUnit, &TQXNumericDisp::SetUnit);
  KeysPositionSize(b);
  b.Bool("showName", &TQXNumericDisp::GetShowName, &TQXNumericDisp::SetShowName);
  b.Bool("showSource", &TQXNumericDisp::GetShowSource, &TQXNumericDisp::SetShowSource);
  b.Bool("showUnit", &TQXNumericDisp::GetShowUnit, &TQXNumericDisp::SetShowUnit);
  b.Int("decimal", &TQXNumericDisp::GetDecimals, &TQXNumericDisp::SetDecimals);
  b.Bool("fixedDecimal", &TQXNumericDisp::GetFixedDecimal, &TQXNumericDisp::SetFixedDecimal);
  b.Font("font", &TQXNumericDisp::GetFont, &TQXNumericDisp::SetFont);
  KeyBckGndColor(b);
  KeysFrame(b);
  // Published last, after all keys are defined; elements built from then on get the full set
  // through KeySet.
  ClassSet = &b.Set();
}

QPointer<TEEListing> TQXNumericDisp::Listing;

void TQXNumericDisp::InitListing() {
  // Begin and End bracket the rows, which appear in the order they are added. TEEELinie rows are
  // separators between groups.
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXNumericDisp>(Listing);
  using A = TEEAccessors<TQXNumericDisp>;
  TEEETitelActive::Add(Tr("uqxnumericdisp.snumititel", "Numerische Digitalanzeige"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&TQXNumericDisp::GetShowName, &TQXNumericDisp::SetShowName));
  TEEEEingangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&TQXNumericDisp::GetShowSource, &TQXNumericDisp::SetShowSource));
  TEEEZeichenUAuswahl::Add(
      cap::Unit(), cap::Show(),
      A::Text(&TQXNumericDisp::GetUnit, &TQXNumericDisp::SetUnit, kMaxUnitLength),
      A::Bool(&TQXNumericDisp::GetShowUnit, &TQXNumericDisp::SetShowUnit));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  TEEEIntFeld::Add(cap::Decimals(),
                   A::Int(&TQXNumericDisp::GetDecimals, &TQXNumericDisp::SetDecimals));
  TEEEAuswahlFeld::Add(cap::FixedDecimals(), QString(),
                       A::Bool(&TQXNumericDisp::GetFixedDecimal, &TQXNumericDisp::SetFixedDecimal));
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&TQXNumericDisp::GetFont, &TQXNumericDisp::SetFont));
  TEEEFarbe::Add(cap::BackColor(),
                 A::Color(&TQXElement::GetBckGndColor, &TQXElement::SetBckGndColor));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      140, Tr("uqxnumericdisp.snumidescr",
              "Das Instrument zeigt die Zahl an, die mit der im Eingang definierten Formel "
              "berechnet wird. Eingangswerte m\xC3\xBC"
              "ssen als Zahl (\"F\") formatiert sein.\nBeispiel: Eingang \"#5+1\", Befehl "
              "\"#5F12,3;\" zeigt \"13,3\"."));
  TEEELinie::Add();
  TEEListing::End(Listing);
}

}  // namespace qx
