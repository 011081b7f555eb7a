/*
 * Implements an analog instrument that shows a received number as a needle on a scale and, in
 * output or in-out mode, works as a slider whose value is sent with an 'F' prefix. Received values
 * go through UpdateDisplay to the needle and the input line's number; the slider's value is stored
 * in OutElement, sent by SendSliderValue and read back from there for the knob. Layout runs in two
 * steps: UpdateLabels sets the caption texts, which lines exist and their heights, then
 * PanelResize fits the name lines, places the scale labels through PlaceScaleLabels and sizes the
 * gauge. Setters that change the lines wrap these steps in SaveGaugeSize and RestoreGaugeSize so
 * that the gauge keeps its size. InitListing and InitFileSet register the properties for the
 * editor and for project files.
 */
#include "instruments/uQXAnalogDisp.h"

#include <algorithm>

#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uFileLoader.h"
#include "foundation/uNumText.h"
#include "foundation/uStrSearch.h"
#include "instruments/uElementLabels.h"
#include "instruments/uQXNumericDisp.h"
#include "widgets/uLangStrings.h"

namespace qx {

// Filled by InitFileSet; the constructor copies this pointer into KeySet, so an instance made
// before that gets a null one.
const TFLSet* TQXAnalogDisp::ClassSet = nullptr;

// Returns one slot per label, label i standing for MinScale plus i steps, at p0 moved i/spacing of
// span along the scale (upward when vertical, so the lowest value stands at p0). Labels are kept
// in order, each only if whole inside lo..hi and clear of the last one kept; the high end then
// takes the place of the last kept label. Example with room enough that nothing is clamped,
// centres 0, 30, 60, 90 and labels 30 wide (they need more than 35 between centres): 0 and 60 are
// kept, 90 replaces 60, and as it clears 0 the result is 0 and 90.
std::vector<TScaleLabelSlot> PlaceScaleLabels(
    int32_t count, int32_t p0, int32_t span, int32_t spacing, bool vertical, double minScale,
    double maxScale, const std::function<std::string(double)>& text,
    const std::function<int32_t(const std::string&)>& width, int32_t textHeight, int32_t lo,
    int32_t hi) {
  // A count of zero or less yields no slots at all.
  std::vector<TScaleLabelSlot> spots(static_cast<size_t>(std::max(count, 0)));
  if (spots.empty()) return spots;
  // Along a vertical scale every label takes one text height; along a horizontal one, its own
  // text's width.
  const auto length = [&](const std::string& t) { return vertical ? textHeight : width(t); };
  // Centred on its position, but whole inside the room or not at all.
  const auto place = [&](int32_t pos, std::string t) {
    const int32_t n = length(t);
    TScaleLabelSlot s{pos, pos - n / 2, std::move(t), false};
    // Wider than the room: returned with Placed false and Start left centred. Otherwise clamped so
    // it ends inside; e.g. lo 0, hi 100 and width 20 centred on 95 start at 80, not 85.
    if (n > hi - lo) return s;
    s.Start = std::clamp(s.Start, lo, hi - n);
    s.Placed = true;
    return s;
  };
  // Where a label stands, after a move inward; b lies beyond a.
  const auto centre = [&](const TScaleLabelSlot& s) { return s.Start + length(s.Text) / 2; };
  const auto clears = [&](const TScaleLabelSlot& a, const TScaleLabelSlot& b) {
    // Vertical: the centres must be more than one text height apart; horizontal: more than half of
    // both widths plus 10. Both tests are strict, so labels that just touch do not clear.
    return vertical ? textHeight < centre(a) - centre(b)
                    : (width(a.Text) + width(b.Text) + 10) / 2 < centre(b) - centre(a);
  };
  // The low end is laid out first and kept whenever it fits the room; later labels are measured
  // against it.
  spots[0] = place(p0, text(minScale));
  // A spacing of zero or less leaves only the low end, and keeps the divisions below from dividing
  // by zero.
  if (spots.size() == 1 || spacing <= 0) return spots;
  // One step's worth of value; summed in the loop rather than multiplied, so a label's value can
  // differ from MinScale + i * step in its last bits.
  const double step = (maxScale - minScale) / spacing;
  double value = minScale;
  const size_t none = spots.size();
  // Index of the last label kept, or none when not even the low end fits.
  size_t last = spots[0].Placed ? 0 : none;
  // Declared outside the loop so that after it this holds the high end's slot, even when that was
  // not kept.
  TScaleLabelSlot computed;
  for (size_t i = 1; i < spots.size(); ++i) {
    value += step;  // accumulated, as the labels always were
    // Widened to 64 bits so i * span cannot overflow; the division truncates, e.g. span 100 over
    // spacing 3 puts label 1 at 33 and label 2 at 66.
    const auto offset = static_cast<int32_t>(static_cast<int64_t>(i) * span / spacing);
    computed = place(vertical ? p0 - offset : p0 + offset, text(value));
    // A label is dropped when it does not fit the room or crowds the last kept one; the labels
    // after it are then checked against that same kept one.
    if (!computed.Placed || (last != none && !clears(spots[last], computed))) continue;
    spots[i] = computed;
    last = i;
  }
  // The high end keeps its label: it replaces the last one that fitted.
  const size_t high = spots.size() - 1;
  // Nothing to change when the high end was kept, when only the low end was (the high end crowded
  // it), when nothing fit, or when the high end does not fit the room at all.
  if (last == high || last == 0 || last == none || !computed.Placed) return spots;
  // Copy to fall back to when the high end cannot stand beside the low end.
  std::vector<TScaleLabelSlot> placed = spots;
  spots[last].Placed = false;
  spots[high] = computed;
  // Moved inward at the edge, it may come too near the labels before it:
  // they give way, but not the first; where the high end cannot stand
  // beside that, the labels stay as they were placed.
  for (size_t k = high; k-- > 0;) {
    if (!spots[k].Placed) continue;
    if (clears(spots[k], spots[high])) return spots;
    if (k == 0) return placed;
    spots[k].Placed = false;
  }
  // Reached only when the low end itself was not placed: the high end then stays with whatever
  // labels were not moved aside.
  return spots;
}

// Builds one line's caption in this order: name, " in " and unit, source prefix and source, then
// '=' before the value. E.g. name "Temp", unit "V", source "#5" with prefix "=" and no value:
// "Temp in V=#5"; with the value shown the unit is left out and the result is "Temp=#5=".
std::string AnalogNameText(bool showName, std::string_view denom, bool showUnit,
                           std::string_view unit, bool showNumeric, bool showSource,
                           std::string_view sourcePrefix, std::string_view source) {
  std::string t;
  if (showName) t += denom;
  // With the value shown, the unit follows the number instead.
  if (showUnit && !unit.empty() && !showNumeric) {
    t += " in ";
    t += unit;
  }
  if (showSource) {
    t += sourcePrefix;
    t += source;
  }
  // No '=' when only the value is shown, so a bare number has nothing before it.
  if (showNumeric && (showName || showSource)) t += '=';
  return t;
}

namespace {

// Below this the ticks and the needle do not read: scale labels give way.
constexpr int32_t kMinGaugeThickness = 10;

// Made when first shown: they are all off unless set otherwise.
TElementLabel* NewLabel(QWidget* parent, Qt::Alignment alignment) {
  // Vertically centred and cut on the right with an ellipsis when its text is too long.
  auto* l = new TElementLabel(*parent, alignment | Qt::AlignVCenter, Qt::ElideRight);
  l->setFont(QFont());  // the application's label font
  // An inset of 8 on each side, clamped so an element under 16 pixels gives no negative size;
  // PanelResize sets the real place later.
  l->setGeometry(8, 8, std::max(0, parent->width() - 16), std::max(0, parent->height() - 16));
  l->hide();
  return l;
}

// A name and its value on one line; a line without its value lets the name
// run to the frame.
void LayOutNameLine(TElementLabel* name, TElementLabel* num, int32_t top, int32_t nameHeight,
                    int32_t numHeight, int32_t w, int32_t fw, TValueRoom& room) {
  // E.g. width 200 and frame 2: the line runs from 7 to 193 with a value, to 198 without.
  const int32_t left = fw + 5;
  const bool value = !num->isHidden();
  const TCaptionSpans s =
      LayOutCaptionLine({left, left, value ? w - fw - 5 : w - fw, 0}, name->text(), name->font(),
                        value ? num->text() : QString(), num->font(), &room);
  // Widths come from LayOutCaptionLine, top and heights from the caller, so a line given height 0
  // takes no room.
  num->setGeometry(s.ValueLeft, top, s.ValueWidth, numHeight);
  name->setGeometry(left, top, s.CaptionWidth, nameHeight);
}

// After a new value: the name may have to give it more room. What it gave
// stays given while values arrive.
void FitNameLine(TElementLabel* name, TElementLabel* num, int32_t w, int32_t fw, TValueRoom& room) {
  // Keeps the line's current top and heights, so only the split between name and value changes;
  // nothing is laid out while the new value still fits.
  if (CaptionLineStale(*name, *num))
    LayOutNameLine(name, num, name->y(), name->height(), num->height(), w, fw, room);
}

}  // namespace

// Order matters: the four line labels exist before RebuildScaleLabels copies NameLabelIn's font
// into the scale labels, and those exist before UpdateLabels reads the first one's font;
// PanelResize then places everything at the default 200 by 40.
TQXAnalogDisp::TQXAnalogDisp(QWidget* owner) : TQXAnimElement(owner) {
  ClassId = 1;
  TypeName = "QXAnalogDisp";
  ChannelRole = RoleNumberIn;
  KeySet = ClassSet;
  InUpdateList = true;
  // A second element belonging to this one: it holds the slider's sent value and the output's own
  // name and source.
  OutElement = new TQXElement(TPartOf{this});
  OutElement->ChannelRole = RoleOutput;
  OutElement->TypeName = "QXAnalogOut";
  Gauge = new TAnalogDisp(this, this);
  Gauge->show();
  NameLabelIn = NewLabel(this, Qt::AlignLeft);
  NameLabelOut = NewLabel(this, Qt::AlignLeft);
  NumLabelIn = NewLabel(this, Qt::AlignRight);
  NumLabelOut = NewLabel(this, Qt::AlignRight);
  // Both values start as "0", so the first layout has a value width to keep room for.
  NumLabelIn->setText("0");
  NumLabelOut->setText("0");
  SetBckGndColor(0xF0F0F0);
  RebuildScaleLabels();  // before the first layout
  resize(200, 40);
  UpdateLabels();
  PanelResize();
}

// The scale labels are held by unique_ptr in ScaleLabels and go with it; only these are deleted by
// hand.
TQXAnalogDisp::~TQXAnalogDisp() {
  delete OutElement;
  for (TElementLabel* l : {NameLabelIn, NameLabelOut, NumLabelIn, NumLabelOut}) delete l;
}

// The file set's factory calls this; the element is made on whichever canvas is current.
TQXAnalogDisp* TQXAnalogDisp::ElemCreate() {
  return new TQXAnalogDisp(CurrentCanvas());
}

// Linear: f 0 gives MinScale, 1 gives MaxScale; e.g. range -10..10 and f 0.25 give -5.
double TQXAnalogDisp::FractionToValue(double f) const {
  return MinScale + (MaxScale - MinScale) * f;
}

// The fraction of the value last stored in the output element, i.e. the slider's last sent value.
double TQXAnalogDisp::SentFraction() const {
  return ValueToFraction(OutElement->GetValue());
}

// The unit is added only when both the caller and ShowUnit ask for it; scale labels ask without
// it.
std::string TQXAnalogDisp::ValueText(double value, bool withUnit) const {
  return NumericDisplayText(value, Decimal, FixedDecimal, withUnit && ShowUnit, UnitText);
}

// Only the output line's number changes while dragging; nothing is sent here (see
// SendSliderValue).
void TQXAnalogDisp::ShowSliderValue(double value) {
  if (!ShowNumeric) return;
  NumLabelOut->setText(QString::fromStdString(ValueText(value, true)));
  FitNameLine(NameLabelOut, NumLabelOut, width(), FrameWidth, roomOut_);
}

void TQXAnalogDisp::SendSliderValue() {
  const double value = FractionToValue(Gauge->SliderPos);
  // Stored before sending, so SentFraction and ShowKnob see the value just sent.
  OutElement->StoreValue(value);
  std::string payload(1, 'F');  // no temporary: GCC warns falsely about one
  // E.g. 42 goes out as 'F' followed by FloatToDisplayText(42).
  payload += FloatToDisplayText(value);
  SendPayload(payload, OutElement);
}

void TQXAnalogDisp::UpdateDisplay() {
  TQXAnimElement::UpdateDisplay();
  // A received text leaves the needle and the number where they were.
  if (!ValueIsNumber.load()) return;
  ShowNeedle();
  if (ShowNumeric) UpdateNumericIn();
}

void TQXAnalogDisp::ShowNeedle() {
  Gauge->SetNeedlePos(ValueToFraction(GetValue()));
}

void TQXAnalogDisp::ShowKnob() {
  // Not under the operator's hand: a drag shows where the pointer is.
  if (!Gauge->Dragging) Gauge->SetSliderPos(SentFraction());
}

void TQXAnalogDisp::ResetValue() {
  StoreValue(0.0);
  ValueIsNumber = true;  // a text received earlier must not keep the reset from showing
  UpdateDisplay();
}

// Labels first: PanelResize works from the heights and texts that UpdateLabels sets.
void TQXAnalogDisp::UpdateCaption() {
  UpdateLabels();
  PanelResize();
}

void TQXAnalogDisp::ShowCompileState() {
  if (IsSubElement) return;
  // One colour from the gauge's mode and both elements' flags, so input and output are judged
  // together.
  const TColor c = InOutCompileColor(Gauge->Mode, Disabled, SourceValid, SourceEmpty,
                                     OutElement->SourceValid, OutElement->SourceEmpty);
  // The base colours the frame from these two flags: hand it the combined state.
  const bool valid = SourceValid, empty = SourceEmpty;
  SourceValid = c == kCompiledColor;
  SourceEmpty = c == kEmptyColor;
  TQXAnimElement::ShowCompileState();
  // Put back at once, so the flags keep describing the input alone for any later reader.
  SourceValid = valid;
  SourceEmpty = empty;
}

void TQXAnalogDisp::UpdateNumericIn() {
  // The input's number is shown in input and in-out modes only.
  if (ShowNumeric && Gauge->Mode != TAnalogDisp::ModeOut) {
    NumLabelIn->setText(QString::fromStdString(ValueText(GetValue(), true)));
    FitNameLine(NameLabelIn, NumLabelIn, width(), FrameWidth, roomIn_);
  }
}

void TQXAnalogDisp::UpdateNumericOut() {
  if (ShowNumeric && Gauge->Mode != TAnalogDisp::ModeIn) {
    NumLabelOut->setText(QString::fromStdString(ValueText(OutElement->GetValue(), true)));
    FitNameLine(NameLabelOut, NumLabelOut, width(), FrameWidth, roomOut_);
  }
}

void TQXAnalogDisp::UpdateNameCaptions() {
  // Each caption is built only when its line exists in the mode; the other keeps its old text
  // while hidden.
  if (Gauge->Mode != TAnalogDisp::ModeOut)
    NameLabelIn->setText(QString::fromStdString(
        AnalogNameText(ShowName, Denom, ShowUnit, UnitText, ShowNumeric, ShowSource, "=", Source)));
  if (Gauge->Mode != TAnalogDisp::ModeIn)
    NameLabelOut->setText(QString::fromStdString(
        AnalogNameText(ShowOutName, OutElement->Denom, ShowUnit, UnitText, ShowNumeric,
                       ShowOutSource, "->", OutElement->Source)));
}

// Sets the texts first, then which lines exist in the mode and their heights; PanelResize later
// decides whether each existing line fits. All lines share the height of NameLabelIn's font, a
// missing line takes 0, and LabelsHeight is their sum, e.g. 16 + 16 in in-out mode with both lines
// shown.
void TQXAnalogDisp::UpdateLabels() {
  UpdateNumericIn();
  UpdateNumericOut();
  UpdateNameCaptions();
  const int32_t mode = Gauge->Mode;
  const bool inLine = ShowName || ShowUnit || ShowSource || ShowNumeric;
  bool nameIn = false, nameOut = false;
  switch (mode) {
    case TAnalogDisp::ModeIn:
      nameIn = inLine;
      break;
    case TAnalogDisp::ModeOut:
      nameOut = ShowOutName || ShowUnit || ShowOutSource || ShowNumeric;
      break;
    default:
      nameIn = inLine;
      nameOut = ShowOutName || ShowOutSource || ShowNumeric;
      break;
  }
  const int32_t h = TextHeightOf(NameLabelIn->font());
  numHeight_ = h;
  nameInHeight_ = nameIn ? h : 0;
  nameOutHeight_ = nameOut ? h : 0;
  // Kept for PanelResize, which hides lines that do not fit but must not show lines turned off
  // here.
  lineIn_ = nameIn;
  lineOut_ = nameOut;
  NameLabelIn->setVisible(nameIn);
  NameLabelOut->setVisible(nameOut);
  NumLabelIn->setVisible(ShowNumeric && mode != TAnalogDisp::ModeOut);
  NumLabelOut->setVisible(ShowNumeric && mode != TAnalogDisp::ModeIn);
  LabelsHeight = nameInHeight_ + nameOutHeight_;
  // RebuildScaleLabels leaves at least one label, so front() is valid.
  ScaleLabelHeight = ScaleLabeling ? TextHeightOf(ScaleLabels.front()->font()) : 0;
}

void TQXAnalogDisp::RebuildScaleLabels() {
  // One label per major tick, both ends included: spacing 4 gives 5 labels; a negative spacing
  // still gives one.
  const size_t count = static_cast<size_t>(std::max(Gauge->Spacing, 0)) + 1;
  while (ScaleLabels.size() > count) ScaleLabels.pop_back();
  while (ScaleLabels.size() < count) {
    auto l = std::make_unique<TElementLabel>(*this, Qt::AlignLeft | Qt::AlignVCenter);
    // New labels start on the current label row and hidden; PanelResize moves them and shows those
    // that are placed.
    l->move(0, ScaleLabelTop);
    l->hide();
    ScaleLabels.push_back(std::move(l));
  }
  // Every label, old and new, takes the name label's font and palette, so a font change reaches
  // them through here.
  for (const auto& l : ScaleLabels) {
    l->setFont(NameLabelIn->font());
    l->setPalette(NameLabelIn->palette());
  }
}

void TQXAnalogDisp::PlaceLabels(int32_t p0, int32_t span, int32_t lo, int32_t hi) {
  const QFont font = ScaleLabels.front()->font();
  if (!ScaleLabeling) {
    // Nothing stands; only the lowest number's width counts (it keeps its
    // room beside an upright gauge when the display is turned).
    MaxScaleLabelWidth = TextWidthOf(ValueText(MinScale, false), font);
    // Every label is marked unplaced, so PanelResize hides them all.
    scaleLabelPlaced_.assign(ScaleLabels.size(), false);
    return;
  }
  const int32_t th = TextHeightOf(font);
  const auto spots = PlaceScaleLabels(
      static_cast<int32_t>(ScaleLabels.size()), p0, span, Gauge->Spacing, Gauge->Vertical, MinScale,
      MaxScale, [this](double v) { return ValueText(v, false); },
      [&font](const std::string& t) { return TextWidthOf(t, font); }, th, lo, hi);
  MaxScaleLabelWidth = 0;
  scaleLabelPlaced_.assign(spots.size(), false);
  for (size_t i = 0; i < spots.size(); ++i) {
    TElementLabel* l = ScaleLabels[i].get();
    const int32_t w = TextWidthOf(spots[i].Text, font);
    // The low end's width counts even when it was not placed, as in the branch above.
    if (i == 0 || (ScaleLabeling && spots[i].Placed))
      MaxScaleLabelWidth = std::max(MaxScaleLabelWidth, w);
    scaleLabelPlaced_[i] = spots[i].Placed;
    if (!spots[i].Placed) continue;
    l->setText(QString::fromStdString(spots[i].Text));
    // Only the position along the scale is set here; PanelResize's move afterwards sets the other
    // coordinate.
    if (Gauge->Vertical)
      l->setGeometry(l->x(), spots[i].Start, w, th);
    else
      l->setGeometry(spots[i].Start, l->y(), w, th);
  }
}

// Lays out from the top: the input line, the output line below it, then the gauge below both, with
// the scale labels beside it when vertical or below it when horizontal. Must follow UpdateLabels,
// whose heights and line flags it uses.
void TQXAnalogDisp::PanelResize() {
  const int32_t w = width(), h = height(), fw = FrameWidth;
  const int32_t topIn = fw + 3, topOut = topIn + nameInHeight_;
  // A line that would reach over the frame gives way, name and value: a
  // value cut across does not read.
  const int32_t mode = Gauge->Mode;
  const bool inFits = topIn + numHeight_ <= h - fw, outFits = topOut + numHeight_ <= h - fw;
  NameLabelIn->setVisible(lineIn_ && inFits);
  NumLabelIn->setVisible(lineIn_ && inFits && ShowNumeric && mode != TAnalogDisp::ModeOut);
  NameLabelOut->setVisible(lineOut_ && outFits);
  NumLabelOut->setVisible(lineOut_ && outFits && ShowNumeric && mode != TAnalogDisp::ModeIn);
  // The size may have changed, so each value room starts over from the current values.
  roomIn_.Forget();
  roomOut_.Forget();
  LayOutNameLine(NameLabelIn, NumLabelIn, topIn, nameInHeight_, numHeight_, w, fw, roomIn_);
  LayOutNameLine(NameLabelOut, NumLabelOut, topOut, nameOutHeight_, numHeight_, w, fw, roomOut_);

  // 5 pixels between the lines and the gauge, none when no line takes height.
  const int32_t gaugeTop = fw + (LabelsHeight != 0 ? LabelsHeight + 5 : 0);
  int32_t gw = 0, gh = 0;
  // The scale labels take their room from the gauge; where the gauge would
  // become too thin to read, they give way, hidden whole.
  bool labels = false;
  if (Gauge->Vertical) {
    gh = std::max(0, h - gaugeTop - fw);
    // The scale takes the middle three quarters, e.g. 10 to 70 for gh 80. Its low end is at the
    // bottom, so placement starts at gaugeTop + ScaleEnd and goes up.
    Gauge->ScaleStart = gh / 8;
    Gauge->ScaleEnd = gh * 7 / 8;
    PlaceLabels(gaugeTop + Gauge->ScaleEnd, Gauge->ScaleEnd - Gauge->ScaleStart, gaugeTop,
                gaugeTop + gh);
    partGaugeHeight_ = h - gaugeTop - fw;
    // Computed after PlaceLabels, whose fresh MaxScaleLabelWidth it subtracts together with 5
    // pixels between gauge and labels.
    partGaugeWidth_ = ScaleLabeling ? w - 2 * fw - MaxScaleLabelWidth - 5 : w - 2 * fw;
    labels = ScaleLabeling && partGaugeWidth_ >= kMinGaugeThickness;
    // When the labels give way the gauge takes their width back.
    gw = std::max(0, labels ? partGaugeWidth_ : w - 2 * fw);
    ScaleLabelLeft = gw + fw + 2;
    for (const auto& l : ScaleLabels) l->move(ScaleLabelLeft, l->y());
  } else {
    gw = std::max(0, w - 2 * fw);
    Gauge->ScaleStart = gw / 8;
    Gauge->ScaleEnd = gw * 7 / 8;
    // Labels may use the inner width from frame to frame; the scale starts ScaleStart inside the
    // left frame.
    PlaceLabels(Gauge->ScaleStart + fw, Gauge->ScaleEnd - Gauge->ScaleStart, fw, w - fw);
    partGaugeWidth_ = w - 2 * fw;
    // The label row's height comes off the gauge while labels are on.
    partGaugeHeight_ = h - gaugeTop - fw - (ScaleLabelHeight >= 1 ? ScaleLabelHeight : 0);
    labels = ScaleLabeling && partGaugeHeight_ >= kMinGaugeThickness;
    gh = std::max(0, labels ? partGaugeHeight_ : h - gaugeTop - fw);
    ScaleLabelTop = gaugeTop + gh;
    for (const auto& l : ScaleLabels) l->move(l->x(), ScaleLabelTop);
  }
  for (size_t i = 0; i < ScaleLabels.size(); ++i)
    ScaleLabels[i]->setVisible(labels && i < scaleLabelPlaced_.size() && scaleLabelPlaced_[i]);
  Gauge->setGeometry(fw, gaugeTop, gw, gh);
  Gauge->update();
}

void TQXAnalogDisp::SaveGaugeSize() {
  // The gauge as its layout sizes it, before scale labels that give way
  // leave it their room: the restore keeps that size.
  savedGaugeWidth_ = partGaugeWidth_;
  savedGaugeHeight_ = partGaugeHeight_;
}

// Grows or shrinks the element by the difference, so the gauge's part keeps its saved size: e.g.
// saved height 60, part now 44 and element 80 tall give 80 - 44 + 60 = 96.
void TQXAnalogDisp::RestoreGaugeSize() {
  const QSize before = size();
  // A project being read sets the size itself, later in the block.
  if (!(FileLoad && FileLoad->Loading())) {
    // A second pass catches the scale labels taking another width at the new size, which moves the
    // gauge's part again; it stops early once the sizes agree.
    for (int pass = 0; pass < 2; ++pass) {
      if (partGaugeWidth_ == savedGaugeWidth_ && partGaugeHeight_ == savedGaugeHeight_) break;
      setGeometry(x(), y(), std::max(0, width() - partGaugeWidth_ + savedGaugeWidth_),
                  std::max(0, height() - partGaugeHeight_ + savedGaugeHeight_));
      PanelResize();  // a hidden sheet delivers no resize event yet
    }
  }
  // Run whether or not the size changed, and also while a project is being read.
  FollowEditFrame();
  TEditPanel::UpdateSelection();
  // The listing's size row shows the new size.
  if (size() != before) TPropertyEditor::RefreshListing();
}

void TQXAnalogDisp::RepaintGauge() {
  Gauge->update();
  FollowEditFrame();
}

// Every show flag goes through here: the gauge's part is saved before the labels change and
// restored after, so the element grows or shrinks by the lines instead of the gauge.
void TQXAnalogDisp::SetShowFlag(bool& flag, bool value) {
  flag = value;
  SaveGaugeSize();
  UpdateLabels();
  PanelResize();
  RestoreGaugeSize();
}

void TQXAnalogDisp::SetOutDenom(const std::string& value) {
  OutElement->SetDenom(value);
  UpdateCaption();
  FollowEditFrame();
}

void TQXAnalogDisp::SetOutSource(const std::string& value) {
  OutElement->SetSource(value);
  SourceChanged();
  FollowEditFrame();
}

void TQXAnalogDisp::SetUnit(const std::string& value) {
  UnitText = Utf8Left(value, kMaxUnitLength);
  UpdateLabels();
  PanelResize();
  FollowEditFrame();
}

void TQXAnalogDisp::SetScaleLabeling(bool value) {
  // Labels rebuilt before UpdateLabels, which reads their font while labeling is on.
  ScaleLabeling = value;
  SaveGaugeSize();
  RebuildScaleLabels();
  UpdateLabels();
  PanelResize();
  RestoreGaugeSize();
}

// Reading the mode also brings the listing's mode-dependent rows up to date.
int32_t TQXAnalogDisp::GetMode() const {
  UpdateModeRows();
  return Gauge->Mode;
}

void TQXAnalogDisp::SetMode(int32_t value) {
  // Values outside the three modes are ignored; a drag in progress ends with the change.
  if (value < TAnalogDisp::ModeIn || value > TAnalogDisp::ModeInOut) return;
  Gauge->Mode = value;
  Gauge->Dragging = false;
  SaveGaugeSize();
  UpdateLabels();
  PanelResize();
  RestoreGaugeSize();
  UpdateModeRows();
}

void TQXAnalogDisp::SetOrientation(int32_t value) {
  if (value < 0 || value > 1) return;
  const bool vertical = value == 1;
  // Only a real change turns the gauge: the same orientation again would
  // swap its width and height.
  if (vertical == Gauge->Vertical) {
    FollowEditFrame();
    return;
  }
  // Width and height swap: the turned gauge keeps its length along the scale.
  savedGaugeWidth_ = Gauge->height();
  savedGaugeHeight_ = Gauge->width();
  Gauge->Vertical = vertical;
  Gauge->Dragging = false;
  if (!(FileLoad && FileLoad->Loading())) {
    const int32_t fw = FrameWidth;
    // Room for the scale labels beside the gauge when vertical, below it when horizontal;
    // RestoreGaugeSize then corrects what this estimate misses.
    if (vertical)
      setGeometry(x(), y(), 2 * fw + savedGaugeWidth_ + MaxScaleLabelWidth,
                  2 * fw + LabelsHeight + savedGaugeHeight_);
    else
      setGeometry(x(), y(), 2 * fw + savedGaugeWidth_,
                  2 * fw + LabelsHeight + savedGaugeHeight_ + ScaleLabelHeight);
  }
  UpdateLabels();
  PanelResize();
  RestoreGaugeSize();
  // Refreshed in every case, since width and height are swapped.
  TPropertyEditor::RefreshListing();
}

void TQXAnalogDisp::SetDecimal(int32_t value) {
  LimitInt(value, 0, 20);
  Decimal = value;
  UpdateLabels();
  PanelResize();
  FollowEditFrame();
}

void TQXAnalogDisp::SetFixedDecimal(bool value) {
  FixedDecimal = value;
  UpdateLabels();
  PanelResize();
  FollowEditFrame();
}

// PanelResize first: the scale label texts and widths follow the new range.
void TQXAnalogDisp::SetMinScale(double value) {
  MinScale = value;
  PanelResize();
  SetValue(GetValue());  // the value label follows at the next display refresh
  // Needle and knob at once: a loaded project and the Edit page see no
  // refresh.
  ShowNeedle();
  ShowKnob();
  RepaintGauge();
}

void TQXAnalogDisp::SetMaxScale(double value) {
  MaxScale = value;
  PanelResize();
  SetValue(GetValue());
  ShowNeedle();
  ShowKnob();
  RepaintGauge();
}

void TQXAnalogDisp::SetSpacing(int32_t value) {
  // RebuildScaleLabels counts a spacing below 0 as 0, leaving one label.
  Gauge->Spacing = value;
  RebuildScaleLabels();
  PanelResize();
  RepaintGauge();
}

void TQXAnalogDisp::SetSubSpacing(int32_t value) {
  Gauge->SubSpacing = value;
  RepaintGauge();
}

void TQXAnalogDisp::SetThickness(double value) {
  Gauge->Thickness = value;
  RepaintGauge();
}

void TQXAnalogDisp::SetSubThickness(double value) {
  Gauge->SubThickness = value;
  RepaintGauge();
}

void TQXAnalogDisp::SetSlideSteps(int32_t value) {
  Gauge->SlideSteps = value;
  FollowEditFrame();
}

TFontDesc TQXAnalogDisp::GetFont() const {
  // The colour is kept beside the font, as a QFont carries none.
  return QFontToFontDesc(NameLabelIn->font(), fontColor_);
}

void TQXAnalogDisp::SetFont(const TFontDesc& value) {
  fontColor_ = value.Color;
  // The scale labels follow through RebuildScaleLabels, which copies NameLabelIn's font.
  for (TElementLabel* l : {NameLabelIn, NameLabelOut, NumLabelIn, NumLabelOut})
    SetLabelFont(*l, value);
  RebuildScaleLabels();
  UpdateLabels();
  PanelResize();
  PanelResize();
  FollowEditFrame();
}

void TQXAnalogDisp::SetScaleBckGndColor(TColor value) {
  Gauge->ScaleBckGndColor = value;
  RepaintGauge();
}

void TQXAnalogDisp::SetNeedleColor(TColor value) {
  Gauge->NeedleColor = value;
  RepaintGauge();
}

void TQXAnalogDisp::SetScaleColor(TColor value) {
  Gauge->ScaleColor = value;
  RepaintGauge();
}

// ---- property listing ----------------------------------------------------------

QPointer<TEEListing> TQXAnalogDisp::Listing;

namespace {
// The rows that depend on the mode.
struct TAnalogModeRows {
  // A row freed with its listing reads as null here, and UpdateModeRows skips it.
  QPointer<TEEEintrag> NameIn, NameOut, SourceIn, SourceOut;
  QPointer<TEEEIntFeld> SlideSteps;
};
// One set of rows for the class, as Listing is shared by all instances; InitListing fills it.
TAnalogModeRows AnalogRows;
}  // namespace

void TQXAnalogDisp::UpdateModeRows() const {
  // Only while the listing shows this very object; otherwise the rows may belong to another
  // instance.
  if (!Listing || TPropertyEditor::ShownObject() != static_cast<const TFLObject*>(this)) return;
  const TAnalogModeRows& r = AnalogRows;
  const bool in = Gauge->Mode != TAnalogDisp::ModeOut;
  const bool out = Gauge->Mode != TAnalogDisp::ModeIn;
  // The name and source rows of a line that does not exist in the mode are hidden.
  for (TEEEintrag* row : {r.NameIn.data(), r.SourceIn.data()})
    if (row) row->setVisible(in);
  for (TEEEintrag* row : {r.NameOut.data(), r.SourceOut.data()})
    if (row) row->setVisible(out);
  // Its own controls, not the row: the title switch enables the rows.
  if (r.SlideSteps) {
    r.SlideSteps->Label->setEnabled(out);
    r.SlideSteps->Edit->setEnabled(out);
  }
  Listing->Arrange();
}

// Builds the class's property listing; rows appear in the order added, and the four mode-dependent
// rows and SlideSteps are kept in AnalogRows for UpdateModeRows.
void TQXAnalogDisp::InitListing() {
  using C = TQXAnalogDisp;
  TEEListing::Begin(Listing);
  TEEListing::BindClass<C>(Listing);
  using A = TEEAccessors<C>;
  TAnalogModeRows& r = AnalogRows;
  TEEETitelActive::Add(Tr("uqxanalogdisp.sanatitel", "Analoganzeige/-schieber"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  r.NameIn = TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                                      A::Bool(&C::GetShowName, &C::SetShowName));
  r.NameOut = TEEEZeichenUAuswahl::Add(cap::NameOutput(), cap::Show(),
                                       A::Text(&C::GetOutDenom, &C::SetOutDenom, kMaxDenomLength),
                                       A::Bool(&C::GetShowOutName, &C::SetShowOutName));
  r.SourceIn = TEEEEingangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                                        A::Bool(&C::GetShowSource, &C::SetShowSource));
  r.SourceOut = TEEEAusgangUAuswahl::Add(A::Text(&C::GetOutSource, &C::SetOutSource),
                                         A::Bool(&C::GetShowOutSource, &C::SetShowOutSource));
  TEEEZeichenUAuswahl::Add(cap::Unit(), cap::Show(),
                           A::Text(&C::GetUnit, &C::SetUnit, kMaxUnitLength),
                           A::Bool(&C::GetShowUnit, &C::SetShowUnit));
  TEEELinie::Add();
  TEEEAuswahlbox::Add(cap::Mode(), {cap::Input(), cap::Output(), cap::InOut()},
                      A::Int(&C::GetMode, &C::SetMode));
  TEEEAuswahlbox::Add(cap::Alignment(), {cap::Horizontal(), cap::Vertical()},
                      A::Int(&C::GetOrientation, &C::SetOrientation));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(Tr("uqxanalogdisp.snumeric", "Numerischen Wert"), cap::Show(),
                       A::Bool(&C::GetShowNumeric, &C::SetShowNumeric));
  TEEEAuswahlFeld::Add(Tr("uqxanalogdisp.sscalelabels", "Skalenbeschriftung"), cap::Show(),
                       A::Bool(&C::GetScaleLabeling, &C::SetScaleLabeling));
  TEEEIntFeld::Add(cap::Decimals(), A::Int(&C::GetDecimal, &C::SetDecimal));
  TEEEAuswahlFeld::Add(cap::FixedDecimals(), QString(),
                       A::Bool(&C::GetFixedDecimal, &C::SetFixedDecimal));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  TEEERealPaar::Add(Tr("uqxanalogdisp.sscalerange", "Skalenbereich"),
                    Tr("uqxanalogdisp.smin", "Min"), Tr("uqxanalogdisp.smax", "Max"),
                    A::Real(&C::GetMinScale, &C::SetMinScale),
                    A::Real(&C::GetMaxScale, &C::SetMaxScale));
  TEEELinie::Add();
  TEEEIntDoppel::Add(
      Tr("uqxanalogdisp.sspacing", "Teilung"), Tr("uqxanalogdisp.ssubspacing", "Feinteilung"),
      A::Int(&C::GetSpacing, &C::SetSpacing), A::Int(&C::GetSubSpacing, &C::SetSubSpacing));
  TEEERealDoppel::Add(Tr("uqxanalogdisp.sthickness",
                         "Skalenst\xC3\xA4"
                         "rke"),
                      Tr("uqxanalogdisp.ssubthickness", "Fein"),
                      A::Real(&C::GetThickness, &C::SetThickness),
                      A::Real(&C::GetSubThickness, &C::SetSubThickness));
  TEEELinie::Add();
  r.SlideSteps = TEEEIntFeld::Add(Tr("uqxanalogdisp.sslidesteps", "Schritte Schieber"),
                                  A::Int(&C::GetSlideSteps, &C::SetSlideSteps));
  TEEEAuswahlFeld::Add(cap::SendAnim(), cap::Show(),
                       A::Bool(&TQXAnimElement::GetShowAnim, &TQXAnimElement::SetShowAnim));
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&C::GetFont, &C::SetFont));
  TEEEFarbe::Add(Tr("uqxanalogdisp.sneedlecolor", "Zeigerfarbe"),
                 A::Color(&C::GetNeedleColor, &C::SetNeedleColor));
  TEEEFarbe::Add(Tr("uqxanalogdisp.sscalecolor", "Skalenfarbe"),
                 A::Color(&C::GetScaleColor, &C::SetScaleColor));
  TEEEFarbe::Add(cap::BackColor(),
                 A::Color(&TQXElement::GetBckGndColor, &TQXElement::SetBckGndColor));
  TEEEFarbe::Add(Tr("uqxanalogdisp.sscalebckgnd", "Skalenhintergrund"),
                 A::Color(&C::GetScaleBckGndColor, &C::SetScaleBckGndColor));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      200, Tr("uqxanalogdisp.sanadescr",
              "Das Instrument zeigt den Wert, der mit der im Eingang definierten Formel "
              "berechnet wird, auf einer analogen Skala an. Im Modus \"Ausgang\" dient es als "
              "Schieber, dessen Wert beim Loslassen gesendet wird, im Modus \"Ein- und "
              "Ausgang\" als beides. Eingangswerte m\xC3\xBC"
              "ssen als Zahl (\"F\") formatiert sein.\nBeispiel: Eingang \"#5\", Befehl "
              "\"#5F42;\" stellt den Zeiger auf 42."));
  TEEListing::End(Listing);
}

void TQXAnalogDisp::InitFileSet(TFLSetList& sets) {
  using C = TQXAnalogDisp;
  // The factory makes an element on the current canvas through ElemCreate.
  auto b = sets.Define<C>("QXANALOGDISP", [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  b.String("denom", &TQXElement::GetDenom, &TQXElement::SetDenom);
  b.String("outDenom", &C::GetOutDenom, &C::SetOutDenom);
  b.String("source", &TQXElement::GetSource, &TQXElement::SetSource);
  b.String("outSource", &C::GetOutSource, &C::SetOutSource);
  b.String("unit", &C::GetUnit, &C::SetUnit);
  b.Bool("showName", &C::GetShowName, &C::SetShowName);
  b.Bool("showOutName", &C::GetShowOutName, &C::SetShowOutName);
  b.Bool("showSource", &C::GetShowSource, &C::SetShowSource);
  b.Bool("showOutSource", &C::GetShowOutSource, &C::SetShowOutSource);
  b.Bool("showUnit", &C::GetShowUnit, &C::SetShowUnit);
  b.Enum("mode", {"in", "out", "inOut"}, &C::GetMode, &C::SetMode);
  b.Enum("orientation", {"horz", "vert"}, &C::GetOrientation, &C::SetOrientation);
  b.Bool("showNumeric", &C::GetShowNumeric, &C::SetShowNumeric);
  b.Bool("scaleLabeling", &C::GetScaleLabeling, &C::SetScaleLabeling);
  KeysPositionSize(b);
  b.Int("decimal", &C::GetDecimal, &C::SetDecimal);
  b.Bool("fixedDecimal", &C::GetFixedDecimal, &C::SetFixedDecimal);
  b.Real("minScale", &C::GetMinScale, &C::SetMinScale);
  b.Real("maxScale", &C::GetMaxScale, &C::SetMaxScale);
  b.Int("spacing", &C::GetSpacing, &C::SetSpacing);
  b.Int("subspacing", &C::GetSubSpacing, &C::SetSubSpacing);
  b.Real("thickness", &C::GetThickness, &C::SetThickness);
  b.Real("subThickness", &C::GetSubThickness, &C::SetSubThickness);
  b.Int("slideSpacing", &C::GetSlideSteps, &C::SetSlideSteps);
  b.Font("font", &C::GetFont, &C::SetFont);
  KeyBckGndColor(b);
  b.Color("scaleBckGndColor", &C::GetScaleBckGndColor, &C::SetScaleBckGndColor);
  b.Color("needleColor", &C::GetNeedleColor, &C::SetNeedleColor);
  b.Color("scaleColor", &C::GetScaleColor, &C::SetScaleColor);
  KeysFrame(b);
  KeyShowAnim(b);
  // Kept for the constructor, which hands it to each new instance as its KeySet.
  ClassSet = &b.Set();
}

}  // namespace qx
