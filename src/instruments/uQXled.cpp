/*
 * Implements the LED element, which paints its background in one of its colours chosen by its
 * number and shows a centred label of name and formula. UpdateDisplay turns the current value into
 * an index with ValueToIndex and takes that entry of Colors. ColorQty decides how many light
 * colours are in use: SetColorQty clamps it, and both the property panel rows (UpdateColorRows)
 * and the file keys (ActiveWhen) follow it. InitFileSet must run before any LED is made, because
 * the constructor copies ClassSet into KeySet.
 */
#include "instruments/uQXled.h"

#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uPropertyEditor.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uNumText.h"
#include "instruments/uElementLabels.h"
#include "widgets/uLangStrings.h"

namespace qx {

const TFLSet* TQXled::ClassSet = nullptr;

int32_t ValueToIndex(double value, int32_t count) {
  const double v = value - 0.000001;
  for (int32_t i = 0; i < count; ++i)
    if (v < i) return i;
  return count;
}

// Example: denom "A" and source "#5" give "A=#5". With only the source shown the result is "=#5",
// and with neither shown it is empty.
std::string NameSourceCaption(bool showDenom, bool showSource, std::string_view denom,
                              std::string_view source) {
  std::string c;
  if (showDenom) c += denom;
  if (showSource) {
    c += '=';
    c += source;
  }
  return c;
}

TQXled::TQXled(QWidget* owner) : TQXElement(owner) {
  ClassId = 9;
  TypeName = "QXLed";
  ChannelRole = RoleNumberIn;
  KeySet = ClassSet;
  InUpdateList = true;
  // The label must exist before the next line, because GetFont reads the label's font.
  label_ = std::make_unique<TElementLabel>(*this, Qt::AlignCenter);
  SetLabelFont(*label_, GetFont());
  // The element starts in the night colour, Colors[0].
  TQXElement::SetBckGndColor(Colors[0]);
  resize(50, 50);
  // Places the label inside the frame for the 50 x 50 size just set.
  PanelResize();
}

TQXled* TQXled::ElemCreate() {
  return new TQXled(CurrentCanvas());
}

void TQXled::UpdateDisplay() {
  TQXElement::UpdateDisplay();
  // The index runs from 0 to ColorQty, so while ColorQty is at most kMaxColors it stays within the
  // 11 entries of Colors. A value above ColorQty keeps the last colour in use, and a value at or
  // below 0 gives the night colour.
  const TColor c = Colors[static_cast<size_t>(ValueToIndex(GetValue(), ColorQty))];
  // Setting the colour only when it differs leaves the background untouched on ticks where the
  // index stays the same.
  if (c != GetBckGndColor()) TQXElement::SetBckGndColor(c);
}

void TQXled::UpdateCaption() {
  label_->setText(QString::fromStdString(NameSourceCaption(ShowDenom, ShowSource, Denom, Source)));
}

void TQXled::PanelResize() {
  const int f = FrameWidth;
  // Example: a 50 x 50 element with frame width 2 gives a 46 x 46 label at (2, 2). A frame wider
  // than the element gives size 0, not a negative one.
  label_->setGeometry(f, f, std::max(0, width() - 2 * f), std::max(0, height() - 2 * f));
}

int32_t TQXled::GetColorQty() const {
  // Reading the count also refreshes which colour rows the panel shows.
  UpdateColorRows();
  return ColorQty;
}

void TQXled::SetColorQty(int32_t value) {
  // Which colour keys are written follows ColorQty (see InitFileSet).
  LimitInt(value, 1, kMaxColors);
  ColorQty = value;
  UpdateColorRows();
  FollowEditFrame();
}

TColor TQXled::GetColor(int32_t index) const {
  // Valid indices are 0 through kMaxColors; any other index reads as colour 0.
  if (index < 0 || index > kMaxColors) return 0;
  return Colors[static_cast<size_t>(index)];
}

void TQXled::SetColor(int32_t index, TColor value) {
  if (index < 0 || index > kMaxColors) return;
  Colors[static_cast<size_t>(index)] = value;
  // The LED takes the colour at once, in edit mode as in a run.
  SetValue(GetValue());
  UpdateDisplay();
  FollowEditFrame();
}

void TQXled::SetShowDenom(bool value) {
  ShowDenom = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXled::SetShowSource(bool value) {
  ShowSource = value;
  UpdateCaption();
  FollowEditFrame();
}

TFontDesc TQXled::GetFont() const {
  return QFontToFontDesc(label_->font(), fontColor_);
}

void TQXled::SetFont(const TFontDesc& value) {
  fontColor_ = value.Color;
  SetLabelFont(*label_, value);
  FollowEditFrame();
}

// ---- property listing ----------------------------------------------------------

QPointer<TEEListing> TQXled::Listing;

namespace {
// The light-colour rows, index 1..10 at 0..9.
std::array<QPointer<TEEEintrag>, TQXled::kMaxColors> LedColorRows;
}  // namespace

void TQXled::UpdateColorRows() const {
  // Rows change only while the panel is built and is showing this very LED.
  if (!Listing || TPropertyEditor::ShownObject() != static_cast<const TFLObject*>(this)) return;
  // Light colour 1 is always in use, since ColorQty is at least 1, so only rows 2 and up are shown
  // or hidden.
  for (int32_t i = 2; i <= kMaxColors; ++i)
    if (TEEEintrag* row = LedColorRows[static_cast<size_t>(i - 1)]) row->setVisible(i <= ColorQty);
  Listing->Arrange();
}

void TQXled::InitListing() {
  // True only when no listing exists yet. Only then are rows 2..10 hidden at first, and
  // UpdateColorRows shows the ones in use later.
  const bool building = !Listing;
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXled>(Listing);
  using A = TEEAccessors<TQXled>;
  TEEETitelActive::Add(Tr("uqxled.sledtitel", "LED-Anzeige"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&TQXled::GetShowDenom, &TQXled::SetShowDenom));
  TEEEEingangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&TQXled::GetShowSource, &TQXled::SetShowSource));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  TEEEIntFeld::Add(Tr("uqxled.scolorqty", "Anzahl Farben"),
                   A::Int(&TQXled::GetColorQty, &TQXled::SetColorQty));
  // All colour rows share the indexed accessors; each row carries its index.
  const auto colors = A::Color(&TQXled::GetColor, &TQXled::SetColor);
  TEEEFarbe* night = TEEEFarbe::Add(Tr("uqxled.snightcolor", "Nachtfarbe") + " (=0)", colors);
  // The index makes the shared GetColor and SetColor act on colour 0.
  night->HasIndex = true;
  night->Index = 0;
  for (int32_t i = 1; i <= kMaxColors; ++i) {
    TEEEFarbe* row =
        TEEEFarbe::Add(Tr("uqxled.slightcolor", "LeuchtFarbe") + QString(" (=%1)").arg(i), colors);
    row->HasIndex = true;
    row->Index = i;
    LedColorRows[static_cast<size_t>(i - 1)] = row;
    if (building && i >= 2) row->hide();
  }
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&TQXled::GetFont, &TQXled::SetFont));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      160, Tr("uqxled.sleddescr",
              "Eine einzelne LED mit bis zu 10 Leuchtfarben. Der Eingang w\xC3\xA4"
              "hlt die Farbe \xC3\xBC"
              "ber ihren Index: 0 zeigt die Nachtfarbe, 1 die Leuchtfarbe 1 und so weiter. "
              "Zwischenwerte werden aufgerundet.\nBeispiel: Eingang \"#5\", Befehl \"#5F1;\" "
              "zeigt die Leuchtfarbe 1."));
  TEEListing::End(Listing);
}

void TQXled::InitFileSet(TFLSetList& sets) {
  auto b = sets.Define<TQXled>("QXLED", [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  KeysNameSource(b);
  b.Bool("showDenom", &TQXled::GetShowDenom, &TQXled::SetShowDenom);
  b.Bool("showSource", &TQXled::GetShowSource, &TQXled::SetShowSource);
  KeysPositionSize(b);
  b.Int("colorQty", &TQXled::GetColorQty, &TQXled::SetColorQty);
  b.Color("ledOff", &TQXled::GetColor, &TQXled::SetColor).SetIndex(0);
  for (int32_t i = 1; i <= kMaxColors; ++i) {
    auto& e = b.Color("ledColor" + std::to_string(i), &TQXled::GetColor, &TQXled::SetColor);
    e.SetIndex(i);
    // A ledColor key counts only while its index is within ColorQty, so light colours beyond the
    // count are not part of the element's file data.
    b.ActiveWhen(e, [](TQXled& led, int32_t index) { return index <= led.ColorQty; });
  }
  b.Font("font", &TQXled::GetFont, &TQXled::SetFont);
  KeysFrame(b);
  // Elements take this set as their KeySet when they are constructed.
  ClassSet = &b.Set();
}

}  // namespace qx
