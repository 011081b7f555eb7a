/*
 * A segmented bar graph element. TBargraph is the widget: it paints its segments into an image
 * buffer, lighting a share of them by a position fraction from the left or from the bottom. In the
 * output modes it also lets the user drag that position and reports the release to its owner.
 * TQXBargraph owns the bar, a name line and min/max scale labels, and an output sub-element. It
 * turns stored numbers into bar fractions and sends the dragged value as an "F" payload on the
 * output. PanelResize lays out name line, bar and marks in that order, and the setters change
 * state and then lay out or repaint. InitListing and InitFileSet bind the same accessors to editor
 * rows and file keys.
 */
#include "instruments/uQXBargraph.h"

#include <QMouseEvent>
#include <QPainter>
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
#include "widgets/uLangStrings.h"

namespace qx {

// InitFileSet sets this to the key set it defines, and the constructor copies it into KeySet, so
// InitFileSet has to run before any element is made for KeySet to be non-null.
const TFLSet* TQXBargraph::ClassSet = nullptr;

namespace {
// Segments thinner across than this do not read as a bar.
constexpr int32_t kMinSegmentAcross = 4;
}  // namespace

// Splits length, less clearance at each end and count-1 gaps, into count segments; remainder
// pixels go one each to the first segments. Example: length 101, clearance 5, count 4, gap 2 gives
// free = 101-10-6 = 85, size 21, rest 1, so the segments are (5,22), (29,21), (52,21), (75,21),
// and the last one ends at 96.
std::vector<TBarSegment> BarSegments(int32_t length, int32_t clearance, int32_t count,
                                     int32_t gap) {
  std::vector<TBarSegment> segs;
  // Gives no segments for no count or a negative gap; PaintBuffer then draws an empty bar.
  if (count < 1 || gap < 0) return segs;
  // Computed in 64 bits so that 2*clearance and (count-1)*gap cannot overflow int32 before the
  // sign test.
  const int64_t free =
      static_cast<int64_t>(length) - 2 * static_cast<int64_t>(clearance) - int64_t{count - 1} * gap;
  if (free < 0) return segs;
  const auto size = static_cast<int32_t>(free / count);
  auto rest = static_cast<int32_t>(free % count);
  segs.reserve(static_cast<size_t>(count));
  int32_t start = clearance;
  for (int32_t i = 0; i < count; ++i) {
    // rest keeps counting down below zero, so only the first free % count segments get the extra
    // pixel.
    const int32_t s = size + (rest > 0 ? 1 : 0);
    --rest;
    segs.push_back({start, s});
    start += s + gap;
  }
  return segs;
}

// The clamp keeps the result within 0..count, whatever the rounding of count times the clamped
// fraction gives.
int32_t LitSegments(int32_t count, double position) {
  if (count < 1) return 0;
  return std::clamp(Rnd(count * ClampFraction(position)), 0, count);
}

// ---- the bar control ------------------------------------------------------------

TBargraph::TBargraph(QWidget* parent, TBargraphOwner* owner) : QWidget(parent), owner_(owner) {
  // paintEvent covers the whole widget with the buffer, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Positions outside 0..1 are clamped first, and an unchanged position causes no repaint.
void TBargraph::SetPosition(double f) {
  f = ClampFraction(f);
  if (f == Position) return;
  Position = f;
  update();
}

// Along the bar the range runs from the clearance to length less the clearance. Across it, for
// example, a horizontal bar 10 high with ClearanceY 5 gets (10-4)/2 = 3, so the segments span
// 3..7. A bar 20 high gets min(8, 5) = 5, so they span 5..15.
void TBargraph::UpdateRange() {
  const int32_t length = Vertical ? height() : width();
  const int32_t clearance = Vertical ? ClearanceY : ClearanceX;
  const int32_t thickness = Vertical ? width() : height();
  // A bar too thin for its margins across keeps segments to see: the
  // margins give way first.
  const int32_t crossClearance = std::clamp((thickness - kMinSegmentAcross) / 2, 0,
                                            std::max(Vertical ? ClearanceX : ClearanceY, 0));
  BarStart = clearance;
  BarEnd = length - clearance;
  crossFrom_ = crossClearance;
  crossTo_ = thickness - crossClearance;
}

// Along/across coordinates let the drawing code serve both orientations; the vertical case swaps
// them into x/y.
void TBargraph::Fill(int32_t along, int32_t alongLen, int32_t across, int32_t acrossLen,
                     TColor color) {
  if (Vertical)
    FillImageRect(buffer_, across, along, acrossLen, alongLen, color);
  else
    FillImageRect(buffer_, along, across, alongLen, acrossLen, color);
}

TColor TBargraph::Pixel(int32_t along, int32_t across) const {
  return Vertical ? ImagePixel(buffer_, across, along, BarBckGndColor)
                  : ImagePixel(buffer_, along, across, BarBckGndColor);
}

void TBargraph::SetPixel(int32_t along, int32_t across, TColor color) {
  if (Vertical)
    SetImagePixel(buffer_, across, along, color);
  else
    SetImagePixel(buffer_, along, across, color);
}

// One pixel thick along the bar, spanning the full cross range of the segments.
void TBargraph::AcrossLine(int32_t along, TColor color) {
  Fill(along, 1, crossFrom_, crossTo_ - crossFrom_, color);
}

// Paints segments [first, last) in one colour. With glow, each segment gets 50% and 20% blended
// lines one and two pixels outside its sides. The group gets matching lines before its first and
// after its last segment, plus corner pixels where the lines meet.
void TBargraph::DrawGroup(const std::vector<TBarSegment>& segs, size_t first, size_t last,
                          TColor color, bool glow) {
  // An empty group draws nothing; past this check segs[first] and segs[last-1] are valid.
  if (first >= last) return;
  const int32_t cs = crossFrom_, ce = crossTo_;
  // Each blended line takes one colour from the pixel where it starts.
  auto blendAt = [&](int32_t along, int32_t across, double t) {
    return BlendColor(color, Pixel(along, across), t);
  };
  auto corners = [&](int32_t along) {
    const TColor c = blendAt(along, cs - 1, 0.2);
    SetPixel(along, cs - 1, c);
    SetPixel(along, ce, c);
  };
  // The two lines before the group blend against whatever is already drawn there, which may be the
  // neighbouring group.
  if (glow) {
    const int32_t s0 = segs[first].Start;
    AcrossLine(s0 - 1, blendAt(s0 - 1, cs, 0.5));
    AcrossLine(s0 - 2, blendAt(s0 - 2, cs, 0.2));
    corners(s0 - 1);
  }
  for (size_t k = first; k < last; ++k) {
    const int32_t a0 = segs[k].Start, len = segs[k].Size, a1 = a0 + len;
    Fill(a0, len, cs, ce - cs, color);
    if (!glow) continue;
    const TColor near = blendAt(a0, cs - 1, 0.5);
    Fill(a0, len, cs - 1, 1, near);
    Fill(a0, len, ce, 1, near);
    const TColor far = blendAt(a0, cs - 2, 0.2);
    Fill(a0, len, cs - 2, 1, far);
    Fill(a0, len, ce + 1, 1, far);
    // With a gap of 1, the line after one segment (a1) is the same pixel as the line before the
    // next one (a0-1), so the later write stands.
    if (StepClearance > 0) {
      AcrossLine(a0 - 1, blendAt(a0 - 1, cs, 0.5));
      AcrossLine(a1, blendAt(a1, cs, 0.5));
      corners(a0 - 1);
      corners(a1);
    }
    // With a gap of 2, a1+1 would fall on the next segment's a0-1 line.
    if (StepClearance >= 3) {
      AcrossLine(a0 - 2, blendAt(a0 - 2, cs, 0.2));
      AcrossLine(a1 + 1, blendAt(a1 + 1, cs, 0.2));
    }
  }
  // The trailing lines blend against the bar background colour rather than the pixel there.
  if (glow) {
    const int32_t e = segs[last - 1].Start + segs[last - 1].Size;
    const TColor faint = BlendColor(color, BarBckGndColor, 0.2);
    AcrossLine(e, BlendColor(color, BarBckGndColor, 0.5));
    AcrossLine(e + 1, faint);
    SetPixel(e, cs - 1, faint);
    SetPixel(e, ce, faint);
  }
}

// The buffer is reallocated only when the widget size changes, and a zero or negative size paints
// nothing. Every paint clears to the bar background, recomputes the range and rebuilds the
// segments with BarStart as the along clearance.
void TBargraph::PaintBuffer() {
  const int32_t w = width(), h = height();
  if (buffer_.size() != QSize(w, h)) buffer_ = QImage(w, h, QImage::Format_RGB32);
  if (w <= 0 || h <= 0) return;
  FillImageRect(buffer_, 0, 0, w, h, BarBckGndColor);
  UpdateRange();
  const auto segs = BarSegments(Vertical ? h : w, BarStart, StepQty, StepClearance);
  if (segs.empty()) return;  // no room for the segments: an empty bar
  // The last segment is the smallest one, since remainder pixels go to the first segments.
  SegmentSize = segs.back().Size;
  const size_t n = segs.size();
  const auto lit = static_cast<size_t>(LitSegments(static_cast<int32_t>(n), Position));
  // Vertical bars fill from the bottom, horizontal ones from the left.
  if (Vertical) {
    // Segment 0 is at the top in a vertical bar because y grows downward, so the lit ones are the
    // last lit segments.
    DrawGroup(segs, 0, n - lit, DarkColor, DarkEffect);
    DrawGroup(segs, n - lit, n, LightColor, LightEffect);
  } else {
    DrawGroup(segs, 0, lit, LightColor, LightEffect);
    DrawGroup(segs, lit, n, DarkColor, DarkEffect);
  }
}

void TBargraph::paintEvent(QPaintEvent*) {
  PaintBuffer();
  QPainter p(this);
  p.drawImage(0, 0, buffer_);
}

// The range is refreshed here because the widget may have been resized since the last paint.
double TBargraph::DragFraction(const QPoint& pos) {
  UpdateRange();
  return PointerFraction(Vertical ? pos.y() : pos.x(), BarStart, BarEnd, Vertical, StepQty);
}

// Only the cross direction counts; the edges themselves (0 and width or height) are still inside.
bool TBargraph::OutsideSideways(const QPoint& pos) const {
  return Vertical ? pos.x() < 0 || pos.x() > width() : pos.y() < 0 || pos.y() > height();
}

// Mode 0 is input only, so the bar ignores the mouse. Any button other than the left one cancels a
// drag.
void TBargraph::mousePressEvent(QMouseEvent* event) {
  if (Mode == 0) return;
  if (event->button() != Qt::LeftButton) {
    Dragging = false;
    return;
  }
  Dragging = true;
  SetPosition(DragFraction(event->position().toPoint()));
}

void TBargraph::mouseMoveEvent(QMouseEvent* event) {
  if (Mode == 0 || !Dragging) return;
  const QPoint pos = event->position().toPoint();
  // Moving off the bar sideways shows the owner's stored value again; moving back resumes the
  // drag.
  SetPosition(OutsideSideways(pos) ? (owner_ ? owner_->StoredFraction() : 0.0) : DragFraction(pos));
}

// A release off the bar sideways restores the stored value and sends nothing. Otherwise the final
// position is set and the owner sends it.
void TBargraph::mouseReleaseEvent(QMouseEvent* event) {
  if (Mode == 0 || !Dragging) return;
  Dragging = false;
  const QPoint pos = event->position().toPoint();
  if (OutsideSideways(pos)) {
    SetPosition(owner_ ? owner_->StoredFraction() : 0.0);
    return;
  }
  SetPosition(DragFraction(pos));
  if (owner_) owner_->SendValue();
}

// ---- the element ----------------------------------------------------------------

namespace {

// Made when first shown: name and scale numbers are off unless set.
TElementLabel* NewLabel(QWidget* parent, Qt::Alignment alignment,
                        Qt::TextElideMode elide = Qt::ElideNone) {
  // Every label gets vertical centring added to the given alignment.
  auto* l = new TElementLabel(*parent, alignment | Qt::AlignVCenter, elide);
  l->setFont(QFont());  // the application's label font
  // Stays hidden until UpdateNameLabel or UpdateMarks shows it.
  l->hide();
  return l;
}

// True only while a file loader exists and is loading; SetOrientation skips its resize then.
bool ProjectLoading() {
  return FileLoad && FileLoad->Loading();
}

}  // namespace

TQXBargraph::TQXBargraph(QWidget* owner) : TQXAnimElement(owner) {
  ClassId = 13;
  TypeName = "QXBarGraph";
  ChannelRole = RoleNumberIn;
  KeySet = ClassSet;
  InUpdateList = true;
  // The output channel lives on this sub-element: SendValue sends through it, and its source state
  // feeds ShowCompileState.
  OutElement = new TQXElement(TPartOf{this});
  OutElement->ChannelRole = RoleOutput;
  OutElement->TypeName = "QXBarGraphOut";
  Bar = new TBargraph(this, this);
  Bar->Position = 0.5;
  Bar->LightEffect = true;
  Bar->LightColor = 0x0080FF;
  Bar->DarkColor = 0xE9E9E9;
  Bar->BarBckGndColor = 0x707070;
  Bar->show();
  NameLabel = NewLabel(this, Qt::AlignLeft, Qt::ElideRight);
  NameLabel->setText("name");
  MinLabel = NewLabel(this, Qt::AlignLeft);
  MaxLabel = NewLabel(this, Qt::AlignRight);
  SetBckGndColor(0xA6A6A6);
  // The default size is set before the first layout so that UpdateNameLabel can place everything
  // from it.
  resize(50, 100);
  NameLabel->setGeometry(8, 8, width() - 16, height() - 16);
  UpdateNameLabel();
}

// Deletes the output sub-element and the three labels made in the constructor.
TQXBargraph::~TQXBargraph() {
  delete OutElement;
  for (TElementLabel* l : {NameLabel, MinLabel, MaxLabel}) delete l;
}

TQXBargraph* TQXBargraph::ElemCreate() {
  return new TQXBargraph(CurrentCanvas());
}

void TQXBargraph::SetValue(double value) {
  // Receiving thread: in mode out the bar shows only what was sent.
  if (valueMode_.load(std::memory_order_relaxed) == 1) return;
  TQXAnimElement::SetValue(value);
}

// A received text leaves the bar where it was; only a stored number moves it.
void TQXBargraph::UpdateDisplay() {
  TQXAnimElement::UpdateDisplay();
  if (ValueIsNumber.load()) ShowStoredValue();
}

void TQXBargraph::ShowStoredValue() {
  Bar->SetPosition(ValueToFraction(GetValue()));
}

void TQXBargraph::ResetValue() {
  StoreValue(0.0);
  ValueIsNumber = true;  // a text received earlier must not keep the reset from showing
  UpdateDisplay();
}

// Sub-elements show nothing. InOutCompileColor folds the in and out sources' states into one
// colour by mode.
void TQXBargraph::ShowCompileState() {
  if (IsSubElement) return;
  const TColor c = InOutCompileColor(Bar->Mode, Disabled, SourceValid, SourceEmpty,
                                     OutElement->SourceValid, OutElement->SourceEmpty);
  // The base colours the frame from these two flags: hand it the combined state.
  const bool valid = SourceValid, empty = SourceEmpty;
  SourceValid = c == kCompiledColor;
  SourceEmpty = c == kEmptyColor;
  TQXAnimElement::ShowCompileState();
  // Restored so the in-source keeps its own flags for later checks.
  SourceValid = valid;
  SourceEmpty = empty;
}

// Called by the bar when a drag ends on it. The value comes from the bar position through the
// scale, is stored, and goes out as "F" followed by its display text.
void TQXBargraph::SendValue() {
  const double value = FractionToValue(Bar->Position);
  StoreValue(value);            // the bar keeps showing what was sent
  std::string payload(1, 'F');  // no temporary: GCC warns falsely about one
  payload += FloatToDisplayText(value);
  SendPayload(payload, OutElement);
}

// The name line reads "Temp =#5" for name "Temp" and source "#5", or " =#5" with only the source.
// Its height is 0 when hidden so PanelResize gives the room to the bar. UpdateMarks follows
// because the unit may have changed.
void TQXBargraph::UpdateNameLabel() {
  if (ShowName || ShowSource) {
    std::string text = ShowName ? Denom : std::string();
    if (ShowSource) text += " =" + Source;
    NameLabel->setText(QString::fromStdString(text));
    NameLabelHeight = TextHeightOf(NameLabel->font());
    NameLabel->show();
  } else {
    NameLabelHeight = 0;
    NameLabel->hide();
  }
  UpdateMarks();
  PanelResize();
}

// Both label texts are measured, and MarkWidth is set six pixels over the wider of them. The
// in-use sizes are 0 while marks are off. A vertical bar puts both labels to its right; a
// horizontal bar puts them under its ends. The max label shows only when it clears the min label.
void TQXBargraph::UpdateMarks() {
  const QFont font = MinLabel->font();
  const std::string unit = ShowUnit ? UnitText : std::string();
  const std::string minText = FloatToText(MinScale) + unit;
  const std::string maxText = FloatToText(MaxScale) + unit;
  const int32_t minWidth = TextWidthOf(minText, font), maxWidth = TextWidthOf(maxText, font);
  const int32_t th = TextHeightOf(font);
  MinLabel->setText(QString::fromStdString(minText));
  MaxLabel->setText(QString::fromStdString(maxText));
  MinLabel->resize(minWidth, th);
  MaxLabel->resize(maxWidth, th);
  MarkWidth = std::max(minWidth, maxWidth) + 6;
  MarkHeight = th;
  MarkWidthInUse = ShowMarks ? MarkWidth : 0;
  MarkHeightInUse = ShowMarks ? MarkHeight : 0;
  if (!MarksShown()) {
    MinLabel->hide();
    MaxLabel->hide();
    return;
  }
  const int32_t fw = FrameWidth, cx = Bar->ClearanceX, cy = Bar->ClearanceY;
  bool maxFits = false;
  if (Bar->Vertical) {
    MinLabel->move(Bar->width() + fw + 2, MinMarkTop());
    // Beside the top end, but not over the frame or the name.
    MaxLabel->move(MinLabel->x(), std::max(Bar->y() + cy - 4, Bar->y()));
    maxFits = Bar->height() - 2 * cy - 2 * th - 2 >= 0 && MaxLabel->y() + th <= MinLabel->y();
  } else {
    MinLabel->move(cx + fw, Bar->y() + Bar->height());
    MaxLabel->move(width() - fw - cx - maxWidth, MinLabel->y());
    // Example: width 100, cx 5, fw 2, label widths 20 and 30 give 100-10-4-20-30-4 = 32, so both
    // fit.
    maxFits = width() - 2 * cx - 2 * fw - minWidth - maxWidth - 4 >= 0;
  }
  MinLabel->show();
  MaxLabel->setVisible(maxFits);
}

// Puts the label's bottom 4 pixels below the bar's lower end. Example: h 200, fw 2, cy 10,
// MarkHeight 14 gives min(178, 184) = 178; with cy 0 the frame limit 184 wins.
int32_t TQXBargraph::MinMarkTop() const {
  // Beside the bottom end, but not over the frame.
  return std::min(height() - FrameWidth - Bar->ClearanceY - MarkHeight + 4,
                  height() - FrameWidth - MarkHeight);
}

// The bar starts below the name line plus a 5 pixel gap and fills the frame interior, less the
// mark room when the marks are shown. MarksShown reads MarkWidth, MarkHeight and the min label
// width from the previous UpdateMarks, which runs again at the end so the labels follow the new
// bar.
void TQXBargraph::PanelResize() {
  const int32_t w = width(), h = height(), fw = FrameWidth;
  const int32_t barTop = fw + (NameLabelHeight != 0 ? NameLabelHeight + 5 : 0);
  NameLabel->setGeometry(fw + 6, fw + 3, std::max(0, w - 2 * fw - 6), NameLabelHeight);
  int32_t bw = w - 2 * fw, bh = h - barTop - fw;
  // A scale left out for want of room leaves its room to the bar.
  if (MarksShown()) {
    if (Bar->Vertical)
      bw -= MarkWidthInUse;
    else
      bh -= MarkHeightInUse;
  }
  Bar->setGeometry(fw, barTop, std::max(0, bw), std::max(0, bh));
  Bar->update();
  UpdateMarks();
}

bool TQXBargraph::MarksShown() const {
  // The numbers show whole or not at all, and never at the cost of the bar:
  // a number with digits cut off is a wrong reading, a bar too thin to see
  // shows no value at all.
  if (!ShowMarks) return false;
  // Vertical example: w 50, fw 2, MarkWidth 26, ClearanceX 5 leaves 50-4-26 = 20 for the bar, at
  // least 10+4, so the marks show.
  const int32_t w = width(), h = height(), fw = FrameWidth;
  const int32_t barTop = fw + (NameLabelHeight != 0 ? NameLabelHeight + 5 : 0);
  if (Bar->Vertical) {
    // Beside the bar, the lower number above the frame and below the name.
    return w - 2 * fw - MarkWidth >= 2 * Bar->ClearanceX + kMinSegmentAcross &&
           MinMarkTop() >= barTop;
  }
  return h - barTop - fw - MarkHeight >= 2 * Bar->ClearanceY + kMinSegmentAcross &&
         Bar->ClearanceX + fw + MinLabel->width() <= w - fw;
}

void TQXBargraph::RepaintBar() {
  Bar->update();
  FollowEditFrame();
}

// Order matters: the labels and layout first, then the frame and selection ring, then the listing
// refresh.
void TQXBargraph::AfterLayoutChange() {
  UpdateNameLabel();
  // The frame first: the selection ring is placed around the frame.
  FollowEditFrame();
  TEditPanel::UpdateSelection();
  TPropertyEditor::RefreshListing();
}

// The element changes height by one text height only when the name line appears or disappears.
// Turning on the name while the source is already shown changes no size.
void TQXBargraph::SetNameFlag(bool& flag, bool value) {
  const bool wasShown = ShowName || ShowSource;
  flag = value;
  const bool shown = ShowName || ShowSource;
  if (shown != wasShown) {
    const int32_t th = TextHeightOf(NameLabel->font());
    resize(width(), std::max(0, height() + (shown ? th : -th)));
  }
  AfterLayoutChange();
}

// Setting the same value again does not resize. Otherwise the width changes for a vertical bar and
// the height for a horizontal one, by the mark size from the last UpdateMarks.
void TQXBargraph::SetShowMarks(bool value) {
  if (value != ShowMarks) {
    const int32_t sign = value ? 1 : -1;
    if (Bar->Vertical)
      resize(std::max(0, width() + sign * MarkWidth), height());
    else
      resize(width(), std::max(0, height() + sign * MarkHeight));
  }
  ShowMarks = value;
  AfterLayoutChange();
}

// Values other than 0 and 1 are ignored. Any drag is cancelled because its axis changes. Example:
// a horizontal bar 100x20 with fw 2, no name line and marks 26 wide turns into an element 50 wide
// and 104 high.
void TQXBargraph::SetOrientation(int32_t value) {
  if (value < 0 || value > 1) return;
  const bool vertical = value == 1;
  if (vertical == Bar->Vertical) {
    FollowEditFrame();
    return;
  }
  const int32_t fw = FrameWidth, bw = Bar->width(), bh = Bar->height();
  // The name line takes its gap too, so the bar turns without losing length.
  const int32_t nameSpace = NameLabelHeight != 0 ? NameLabelHeight + 5 : 0;
  Bar->Vertical = vertical;
  Bar->Dragging = false;
  // While loading, the loaded position and size keys decide the size, so no resize happens here.
  if (!ProjectLoading()) {
    if (vertical)
      setGeometry(x(), y(), 2 * fw + bh + MarkWidthInUse, 2 * fw + nameSpace + bw);
    else
      setGeometry(x(), y(), 2 * fw + bh, 2 * fw + nameSpace + bw + MarkHeightInUse);
  }
  UpdateNameLabel();
  PanelResize();
  FollowEditFrame();
  TEditPanel::UpdateSelection();
  TPropertyEditor::RefreshListing();
}

// Reading the mode also brings the source rows in line, so the listing's read of this row updates
// them.
int32_t TQXBargraph::GetMode() const {
  UpdateModeRows();
  return Bar->Mode;
}

// Values outside 0..2 are ignored. The atomic copy is stored for the receiving thread, and any
// drag is cancelled.
void TQXBargraph::SetMode(int32_t value) {
  if (value < 0 || value > 2) return;
  Bar->Mode = value;
  Bar->Dragging = false;
  valueMode_.store(value, std::memory_order_relaxed);
  UpdateModeRows();
  FollowEditFrame();
}

void TQXBargraph::SetOutSource(const std::string& value) {
  OutElement->SetSource(value);
  SourceChanged();
  FollowEditFrame();
}

void TQXBargraph::SetUnit(const std::string& value) {
  // Cut to kMaxUnitLength before use; UpdateNameLabel re-runs UpdateMarks so the marks carry the
  // new unit.
  UnitText = Utf8Left(value, kMaxUnitLength);
  UpdateNameLabel();
  FollowEditFrame();
}

void TQXBargraph::SetShowUnit(bool value) {
  ShowUnit = value;
  UpdateNameLabel();
  FollowEditFrame();
}

// The mark texts, and so their widths, change with the scale, so the layout is redone before the
// bar is moved.
void TQXBargraph::SetMinScale(double value) {
  MinScale = value;
  UpdateMarks();
  PanelResize();
  // The bar at once: a loaded project and the Edit page see no display
  // refresh before a run.
  ShowStoredValue();
  RepaintBar();
}

void TQXBargraph::SetMaxScale(double value) {
  MaxScale = value;
  UpdateMarks();
  PanelResize();
  ShowStoredValue();
  RepaintBar();
}

// No check is made here: a count below 1 makes BarSegments return nothing, and the bar then paints
// empty.
void TQXBargraph::SetStepQty(int32_t value) {
  Bar->StepQty = value;
  RepaintBar();
}

void TQXBargraph::SetStepClearance(int32_t value) {
  Bar->StepClearance = value;
  RepaintBar();
}

// UpdateRange reads the clearance at the next paint and at the next drag.
void TQXBargraph::SetClearanceX(int32_t value) {
  Bar->ClearanceX = value;
  RepaintBar();
}

void TQXBargraph::SetClearanceY(int32_t value) {
  Bar->ClearanceY = value;
  RepaintBar();
}

void TQXBargraph::SetLightEffect(bool value) {
  Bar->LightEffect = value;
  RepaintBar();
}

void TQXBargraph::SetDarkEffect(bool value) {
  Bar->DarkEffect = value;
  RepaintBar();
}

void TQXBargraph::SetBarBckGndColor(TColor value) {
  Bar->BarBckGndColor = value;
  RepaintBar();
}

void TQXBargraph::SetLightColor(TColor value) {
  Bar->LightColor = value;
  RepaintBar();
}

void TQXBargraph::SetDarkColor(TColor value) {
  Bar->DarkColor = value;
  RepaintBar();
}

// ---- property listing ----------------------------------------------------------

QPointer<TEEListing> TQXBargraph::Listing;

namespace {
// The source rows that depend on the mode.
QPointer<TEEEintrag> BarSourceInRow;
// QPointer turns null once a row is destroyed, so UpdateModeRows skips rows that are gone.
QPointer<TEEEintrag> BarSourceOutRow;
}  // namespace

// Acts only while the listing exists and shows this element. Mode 1 (output only) hides the in
// row, mode 0 (input only) hides the out row, and Arrange reflows the rest.
void TQXBargraph::UpdateModeRows() const {
  if (!Listing || TPropertyEditor::ShownObject() != static_cast<const TFLObject*>(this)) return;
  if (BarSourceInRow) BarSourceInRow->setVisible(Bar->Mode != 1);
  if (BarSourceOutRow) BarSourceOutRow->setVisible(Bar->Mode != 0);
  Listing->Arrange();
}

// Rows are added between Begin and End in display order. The mode choices Input, Output and InOut
// map to modes 0, 1 and 2, and the two source rows are kept for UpdateModeRows.
void TQXBargraph::InitListing() {
  using C = TQXBargraph;
  TEEListing::Begin(Listing);
  TEEListing::BindClass<C>(Listing);
  using A = TEEAccessors<C>;
  TEEETitelActive::Add(Tr("uqxbargraph.sbartitel", "Balkenanzeige"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&C::GetShowName, &C::SetShowName));
  BarSourceInRow = TEEEEingangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                                            A::Bool(&C::GetShowSource, &C::SetShowSource));
  BarSourceOutRow = TEEEAusgang::Add(A::Text(&C::GetOutSource, &C::SetOutSource));
  TEEEZeichenUAuswahl::Add(cap::Unit(), cap::Show(),
                           A::Text(&C::GetUnit, &C::SetUnit, kMaxUnitLength),
                           A::Bool(&C::GetShowUnit, &C::SetShowUnit));
  TEEELinie::Add();
  TEEEAuswahlbox::Add(cap::Mode(), {cap::Input(), cap::Output(), cap::InOut()},
                      A::Int(&C::GetMode, &C::SetMode));
  TEEEAuswahlbox::Add(cap::Alignment(), {cap::Horizontal(), cap::Vertical()},
                      A::Int(&C::GetOrientation, &C::SetOrientation));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(Tr("uqxbargraph.sscalelabels", "Skalenbeschriftung"), cap::Show(),
                       A::Bool(&C::GetShowMarks, &C::SetShowMarks));
  TEEELinie::Add();
  TEEERealPaar::Add(Tr("uqxbargraph.sscalerange", "Skalenbereich"), Tr("uqxbargraph.smin", "Min"),
                    Tr("uqxbargraph.smax", "Max"), A::Real(&C::GetMinScale, &C::SetMinScale),
                    A::Real(&C::GetMaxScale, &C::SetMaxScale));
  TEEELinie::Add();
  TEEEIntFeld::Add(Tr("uqxbargraph.sstepqty", "Anzahl Stufen"),
                   A::Int(&C::GetStepQty, &C::SetStepQty));
  TEEEIntFeld::Add(Tr("uqxbargraph.sstepclearance", "Stufenabstand"),
                   A::Int(&C::GetStepClearance, &C::SetStepClearance));
  TEEEIntPaar::Add(Tr("uqxbargraph.sclearance", "Randabstand"), Tr("uqxbargraph.sclearx", "X="),
                   Tr("uqxbargraph.scleary", "Y="), A::Int(&C::GetClearanceX, &C::SetClearanceX),
                   A::Int(&C::GetClearanceY, &C::SetClearanceY));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(cap::SendAnim(), cap::Show(),
                       A::Bool(&TQXAnimElement::GetShowAnim, &TQXAnimElement::SetShowAnim));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(Tr("uqxbargraph.seffect", "Leuchteffekt"),
                       Tr("uqxbargraph.slightcolor", "Leuchtfarbe"),
                       A::Bool(&C::GetLightEffect, &C::SetLightEffect));
  TEEEAuswahlFeld::Add(Tr("uqxbargraph.seffect", "Leuchteffekt"),
                       Tr("uqxbargraph.sdarkcolor", "Schattenfarbe"),
                       A::Bool(&C::GetDarkEffect, &C::SetDarkEffect));
  TEEELinie::Add();
  TEEEFarbe::Add(Tr("uqxbargraph.slightcolor", "Leuchtfarbe"),
                 A::Color(&C::GetLightColor, &C::SetLightColor));
  TEEEFarbe::Add(Tr("uqxbargraph.sdarkcolor", "Schattenfarbe"),
                 A::Color(&C::GetDarkColor, &C::SetDarkColor));
  TEEEFarbe::Add(Tr("uqxbargraph.sbarbckgnd", "Balkenhintergrund"),
                 A::Color(&C::GetBarBckGndColor, &C::SetBarBckGndColor));
  TEEEFarbe::Add(cap::BackColor(),
                 A::Color(&TQXElement::GetBckGndColor, &TQXElement::SetBckGndColor));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      140, Tr("uqxbargraph.sbardescr",
              "Die Balkenanzeige dient je nach Modus als Anzeige oder zur Ausgabe. Als Ausgabe "
              "wird der Wert beim Loslassen der Maustaste gesendet. Verarbeitet werden Zahlen "
              "im Format \"F\".\nBeispiel: Eingang \"#5\", Befehl \"#5F50;\" zeigt den "
              "halben Balken."));
  TEEListing::End(Listing);
}

// The file keys use the same accessors as the listing. The mode names "in", "out" and "inOut" map
// to 0..2, the orientation names to 0..1, and effectA/effectB are the light and dark effects.
// ClassSet is set last, for the constructor.
void TQXBargraph::InitFileSet(TFLSetList& sets) {
  using C = TQXBargraph;
  auto b = sets.Define<C>("QXBarGraph", [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  b.String("denom", &TQXElement::GetDenom, &TQXElement::SetDenom);
  b.String("inSource", &TQXElement::GetSource, &TQXElement::SetSource);
  b.String("outSource", &C::GetOutSource, &C::SetOutSource);
  b.String("unit", &C::GetUnit, &C::SetUnit);
  b.Bool("showName", &C::GetShowName, &C::SetShowName);
  b.Bool("showSource", &C::GetShowSource, &C::SetShowSource);
  b.Bool("showUnit", &C::GetShowUnit, &C::SetShowUnit);
  b.Enum("mode", {"in", "out", "inOut"}, &C::GetMode, &C::SetMode);
  b.Enum("orientation", {"horz", "vert"}, &C::GetOrientation, &C::SetOrientation);
  b.Bool("showMarks", &C::GetShowMarks, &C::SetShowMarks);
  KeysPositionSize(b);
  b.Real("minScale", &C::GetMinScale, &C::SetMinScale);
  b.Real("maxScale", &C::GetMaxScale, &C::SetMaxScale);
  b.Int("stepQty", &C::GetStepQty, &C::SetStepQty);
  b.Int("stepClearance", &C::GetStepClearance, &C::SetStepClearance);
  b.IntXY("clearance", &C::GetClearanceX, &C::SetClearanceX, &C::GetClearanceY, &C::SetClearanceY);
  b.Bool("effectA", &C::GetLightEffect, &C::SetLightEffect);
  b.Bool("effectB", &C::GetDarkEffect, &C::SetDarkEffect);
  KeyBckGndColor(b);
  b.Color("scaleBckGndColor", &C::GetBarBckGndColor, &C::SetBarBckGndColor);
  b.Color("lightColor", &C::GetLightColor, &C::SetLightColor);
  b.Color("darkColor", &C::GetDarkColor, &C::SetDarkColor);
  KeysFrame(b);
  KeyShowAnim(b);
  ClassSet = &b.Set();
}

}  // namespace qx
