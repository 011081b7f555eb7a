/*
 * A bitmap slider element: a handle picture is dragged over a bar picture, and on release the
 * handle's place is turned into a scaled number and sent. Pointer events from the caption label,
 * which covers the inner area, run PointToPosition, which sets Position (a 0..1 fraction, snapped
 * to SlideSteps), and then PlaceHandle. PlaceHandle maps Position onto the TrackLow..TrackHigh
 * stops that UpdateTrack takes from the bar and handle sizes. PanelResize sizes the element from
 * the bar picture, so any change to a picture, frame or offset must be followed by UpdateTrack
 * before PlaceHandle. The two overlay pictures are made lazily and are shown only while the mouse
 * is over the label.
 */
#include "instruments/uQXBmpSlider.h"

#include <algorithm>
#include <cmath>

#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uNumText.h"
#include "instruments/uBuiltInPictures.h"
#include "instruments/uElementLabels.h"
#include "instruments/uQXButton.h"
#include "widgets/uLangStrings.h"

namespace qx {

// Gives the handle-centre stops. Vertical tracks run from bottom (Low) to top (High); horizontal
// ones run from left (Low) to right (High). For example, vert, f=2, bar 68x227, handle 40x20 and
// no offsets give Low = 2+227-20+10 = 219 and High = 2+10 = 12.
TSliderTrack SliderTrack(bool vert, int32_t f, QSize bar, QSize handle, int32_t o1, int32_t o2) {
  TSliderTrack t;
  if (vert) {
    // A positive o1 raises the bottom stop and a positive o2 lowers the top stop, so both shorten
    // the track.
    t.Low = f + bar.height() - handle.height() + handle.height() / 2 - o1;
    t.High = f + handle.height() / 2 - o2;
    if (t.Low == t.High) ++t.Low;  // never an empty track
  } else {
    // In the horizontal case, positive offsets move both stops to the right.
    t.Low = f + handle.width() / 2 + o1;
    t.High = f + bar.width() - handle.width() + handle.width() / 2 + o2;
    if (t.Low == t.High) ++t.High;
  }
  return t;
}

// NaN gives 0. A negative or zero step count leaves the clamped fraction unstepped.
double SnapPosition(double f, int32_t steps) {
  if (std::isnan(f)) return 0.0;
  f = std::clamp(f, 0.0, 1.0);
  if (steps <= 0) return f;
  // Truncation snaps downward. With steps=20 and f=0.537, trunc(10.74)=10 gives 0.5; f=1 stays
  // exactly 1.
  return std::trunc(steps * f) / steps;
}

// Returns where value lies between min and max. min=10, max=20, value=15 gives 0.5.
double ValueToFraction(double value, double min, double max) {
  // A value from before the range was set (0 after loading, with a minimum
  // above 0) must not put the handle off the track.
  if (max == min) return 0.0;
  // If max < min the fraction is still computed, so higher values move toward 0.
  const double f = (value - min) / (max - min);
  // NaN comes from infinite or NaN inputs.
  if (std::isnan(f)) return 0.0;
  return std::clamp(f, 0.0, 1.0);
}

namespace {
// Fraction of the track in whole pixels, cut toward zero (never UB).
int32_t TruncPixels(double x) {
  // Non-finite or out-of-range inputs give 0, so the cast only ever sees values an int32_t can
  // hold.
  if (!std::isfinite(x) || x > kMaxCoordinate || x < -kMaxCoordinate) return 0;
  return static_cast<int32_t>(std::trunc(x));
}
}  // namespace

// Set by InitFileSet and copied into KeySet by each constructor, so InitFileSet has to run before
// any slider is made.
const TFLSet* TQXBmpSlider::ClassSet = nullptr;
QPointer<TEEListing> TQXBmpSlider::Listing;

// Pictures and caption are made in Qt sibling order, so the label, made last, lies on top and
// receives all mouse input.
TQXBmpSlider::TQXBmpSlider(QWidget* owner) : TQXAnimElement(owner) {
  ClassId = 21;
  TypeName = "QXBmpSlider";
  ChannelRole = RoleOutput;
  KeySet = ClassSet;
  Denom = Tr("uqxbmpslider.sbmpsliname", "Schieberegler").toStdString();
  SetBckGndColor(0x707070);
  // Bottom to top: bar, bar overlay, handle, handle overlay, caption; the
  // overlays take their places when made.
  bar_ = new TBmpImage(this);
  handle_ = new TBmpImage(this);
  // Children made after the element was shown start hidden.
  bar_->show();
  handle_->show();
  // The label is given the whole inner area by PanelResize, which makes it the hit area for
  // dragging and hovering.
  label_ = new TBmpLabel(this);
  label_->show();
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  connect(label_, &TBmpLabel::MouseDown, this,
          [this](Qt::MouseButton b, QPoint p) { SliderMouseDown(b, p); });
  connect(label_, &TBmpLabel::MouseMove, this, [this](QPoint p) { SliderMouseMove(p); });
  connect(label_, &TBmpLabel::MouseUp, this,
          [this](Qt::MouseButton, QPoint p) { SliderMouseUp(p); });
  connect(label_, &TBmpLabel::MouseEnter, this, [this] { LabelMouseEnter(); });
  connect(label_, &TBmpLabel::MouseLeave, this, [this] { LabelMouseLeave(); });
  resize(72, 231);
  // The handle is loaded before the bar because LoadImage1 ends in PanelResize, which needs the
  // handle size for the track and placement. With the overlay files still empty, LoadImage3 and
  // LoadImage4 only update the flags.
  LoadImage2();
  LoadImage3();
  LoadImage4();
  LoadImage1();
  UpdateCaption();
}

TQXBmpSlider* TQXBmpSlider::ElemCreate() {
  return new TQXBmpSlider(CurrentCanvas());
}

TBmpImage* TQXBmpSlider::MakeOverlay(TBmpImage*& overlay, QWidget* above, const std::string& file,
                                     const char* builtIn) {
  // An overlay is made at most once and is then reused.
  if (overlay) return overlay;
  overlay = new TBmpImage(this);
  // The overlay starts hidden. UpdateOverlays shows it only while the mouse is over the label.
  overlay->hide();
  // The bar overlay goes under the handle and the handle overlay under the label, which keeps the
  // stacking order the constructor set up.
  overlay->stackUnder(above);
  // A file that cannot be read leaves the built-in face, as it would have
  // on an overlay made with the slider.
  overlay->SetPicture(BuiltInPicture(builtIn));
  if (!file.empty()) LoadFace(*overlay, file, builtIn);
  overlay->FitPicture();
  return overlay;
}

TBmpImage* TQXBmpSlider::BarOverlay() const {
  // The overlay is made from a const accessor, so the cast is needed to store the new widget.
  auto& self = const_cast<TQXBmpSlider&>(*this);
  if (!barOverlay_) {
    self.MakeOverlay(self.barOverlay_, handle_, FileBarOverlay, "QXBmpSliderMarked");
    // Sits at (FrameWidth, FrameWidth), like the bar; PanelResize keeps it there later.
    barOverlay_->move(FrameWidth, FrameWidth);
  }
  return barOverlay_;
}

TBmpImage* TQXBmpSlider::HandleOverlay() const {
  auto& self = const_cast<TQXBmpSlider&>(*this);
  if (!handleOverlay_) {
    self.MakeOverlay(self.handleOverlay_, label_, FileHandleOverlay, "QXBmpSliderHandleMarked");
    // PlaceHandle moves the handle overlay only once it exists, so a new one copies the handle's
    // current place.
    handleOverlay_->move(handle_->pos());
  }
  return handleOverlay_;
}

void TQXBmpSlider::PanelResize() {
  const int32_t f = FrameWidth;
  const QSize b = bar_->Picture.size();
  // The element size follows the bar picture plus the frame on each side. A 68x227 bar with frame
  // 2 gives a 72x231 element.
  resize(b.width() + 2 * f, b.height() + 2 * f);
  // The stops must be fresh before PlaceHandle reads them.
  UpdateTrack();
  bar_->move(f, f);
  if (barOverlay_) barOverlay_->move(f, f);
  label_->setGeometry(f, f, width() - 2 * f, height() - 2 * f);
  PlaceHandle();
}

void TQXBmpSlider::UpdateTrack() {
  const TSliderTrack t = SliderTrack(IsVert, FrameWidth, bar_->Picture.size(),
                                     handle_->Picture.size(), EndOffset1, EndOffset2);
  TrackLow = t.Low;
  TrackHigh = t.High;
}

void TQXBmpSlider::PlaceHandle() {
  const int32_t f = FrameWidth;
  const QSize b = bar_->Picture.size(), h = handle_->Picture.size();
  int32_t left = 0, top = 0;
  if (IsVert) {
    left = f + b.width() / 2 - h.width() / 2 + AxialOffset;
    // Position 0 puts the centre at TrackLow (the bottom) and 1 at TrackHigh. With Low 219, High
    // 12 and Position 0.5: 219 - trunc(103.5) = 116, and top = 116 - 10 for a 20-pixel handle.
    const int32_t y = TrackLow - TruncPixels((TrackLow - TrackHigh) * Position);
    top = y - h.height() / 2;
  } else {
    top = f + b.height() / 2 - h.height() / 2 + AxialOffset;
    // With Low 22, High 122 and Position 0.25, x = 22 + 25 = 47.
    const int32_t x = TrackLow + TruncPixels((TrackHigh - TrackLow) * Position);
    left = x - h.width() / 2;
  }
  handle_->move(left, top);
  if (handleOverlay_) handleOverlay_->move(left, top);
}

void TQXBmpSlider::PointToPosition(QPoint pos) {
  // The stops are element coordinates; the label lies at (F, F).
  const QPoint at = pos + QPoint(FrameWidth, FrameWidth);
  double f = 0.0;
  bool outside = false;
  if (IsVert) {
    // The divisor is never zero because SliderTrack never returns equal stops. With F=2 and
    // pos.y=100: at.y=102, f = (219-102)/207 ≈ 0.565, which with 20 steps snaps to 0.55.
    f = static_cast<double>(TrackLow - at.y()) / (TrackLow - TrackHigh);
    // Going sideways past the label's edge, measured against the element's width or height, counts
    // as leaving the track.
    outside = pos.x() < 0 || pos.x() > width();
  } else {
    f = static_cast<double>(at.x() - TrackLow) / (TrackHigh - TrackLow);
    outside = pos.y() < 0 || pos.y() > height();
  }
  // Off the track sideways: back to the last sent value.
  Position =
      outside ? ValueToFraction(GetValue(), MinScale, MaxScale) : SnapPosition(f, SlideSteps);
}

void TQXBmpSlider::SliderMouseDown(Qt::MouseButton button, QPoint pos) {
  // Only a left press starts a drag. Any other button also ends a drag already running, so its
  // release sends nothing.
  Dragging = button == Qt::LeftButton;
  if (!Dragging) return;
  PointToPosition(pos);
  PlaceHandle();
}

void TQXBmpSlider::SliderMouseMove(QPoint pos) {
  // Moves without a left press, or after release, leave the handle where it is.
  if (!Dragging) return;
  PointToPosition(pos);
  PlaceHandle();
}

void TQXBmpSlider::SliderMouseUp(QPoint pos) {
  if (!Dragging) return;
  // Cleared first, so a later move cannot drag the handle again until the next press.
  Dragging = false;
  PointToPosition(pos);
  PlaceHandle();
  // FractionToValue is linear: MinScale 0, MaxScale 100 and Position 0.55 give 55. The value is
  // sent only on release, never while dragging.
  const double value = FractionToValue(Position);
  StoreValue(value);
  // Decimals and FixedDecimals only shape the sent text; the stored value keeps full precision.
  Send(TypedPayload('F', LimitDecimals(FloatToDisplayText(value), Decimals, FixedDecimals)));
}

void TQXBmpSlider::LabelMouseEnter() {
  MouseOver = true;
  UpdateOverlays();
}

void TQXBmpSlider::LabelMouseLeave() {
  MouseOver = false;
  UpdateOverlays();
}

void TQXBmpSlider::UpdateOverlays() {
  // Showing calls the accessor, which makes the overlay on first use. Hiding only touches overlays
  // that already exist, so leaving never creates one.
  if (MouseOver && HasBarOverlay)
    BarOverlay()->show();
  else if (barOverlay_)
    barOverlay_->hide();
  if (MouseOver && HasHandleOverlay)
    HandleOverlay()->show();
  else if (handleOverlay_)
    handleOverlay_->hide();
}

void TQXBmpSlider::UpdateImageFlags() {
  // Both overlays hang on the bar file: an own bar with a built-in overlay
  // would not match it.
  HasBarOverlay = !(!FileBar.empty() && FileBarOverlay.empty());
  HasHandleOverlay = !(!FileBar.empty() && FileHandleOverlay.empty());
  UpdateOverlays();
}

void TQXBmpSlider::LoadImage1() {
  // PanelResize follows because the element size comes from the bar picture.
  LoadFace(*bar_, FileBar, "QXBmpSliderBar");
  bar_->FitPicture();
  UpdateImageFlags();
  PanelResize();
}

void TQXBmpSlider::LoadImage2() {
  LoadFace(*handle_, FileHandle, "QXBmpSliderHandle");
  handle_->FitPicture();
  // The handle size changes the stops, so the track is recomputed before the handle is placed.
  UpdateTrack();
  UpdateImageFlags();
  PlaceHandle();
}

void TQXBmpSlider::LoadImage3() {
  // The built-in face waits for the overlay to be made; an own file is
  // read now, so that a file that cannot be read is named at once.
  if (barOverlay_) {
    LoadFace(*barOverlay_, FileBarOverlay, "QXBmpSliderMarked");
    barOverlay_->FitPicture();
  } else if (!FileBarOverlay.empty()) {
    (void)BarOverlay();
  }
  UpdateImageFlags();
}

void TQXBmpSlider::LoadImage4() {
  if (handleOverlay_) {
    LoadFace(*handleOverlay_, FileHandleOverlay, "QXBmpSliderHandleMarked");
    handleOverlay_->FitPicture();
  } else if (!FileHandleOverlay.empty()) {
    (void)HandleOverlay();
  }
  UpdateImageFlags();
}

void TQXBmpSlider::UpdateCaption() {
  label_->setText(QString::fromStdString(ButtonCaption(ShowDenom, ShowSource, Denom, Source)));
}

void TQXBmpSlider::SetShowSource(bool value) {
  ShowSource = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXBmpSlider::SetShowDenom(bool value) {
  ShowDenom = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXBmpSlider::SetIsVert(int32_t value) {
  // Any nonzero value means vertical, so GetIsVert always reads back 0 or 1.
  IsVert = value != 0;
  UpdateTrack();
  PlaceHandle();
  UpdateCaption();
  PanelResize();
  // The size can change with orientation, so the selection frame and the property listing are
  // refreshed.
  TEditPanel::UpdateSelection();
  TPropertyEditor::RefreshListing();
  FollowEditFrame();
}

void TQXBmpSlider::SetMinScale(double value) {
  MinScale = value;
  // Position is kept as a fraction, so a new range leaves the handle where it was and changes only
  // the value a release will send.
  PlaceHandle();
  FollowEditFrame();
}

void TQXBmpSlider::SetMaxScale(double value) {
  MaxScale = value;
  PlaceHandle();
  FollowEditFrame();
}

void TQXBmpSlider::SetSlideSteps(int32_t value) {
  SlideSteps = value;
  PlaceHandle();
  FollowEditFrame();
}

void TQXBmpSlider::SetDecimals(int32_t value) {
  // 0..20 are the bounds given for the decimal count.
  LimitInt(value, 0, 20);
  Decimals = value;
  FollowEditFrame();
}

void TQXBmpSlider::SetFixedDecimals(bool value) {
  FixedDecimals = value;
  FollowEditFrame();
}

void TQXBmpSlider::SetEndOffset1(int32_t value) {
  EndOffset1 = value;
  UpdateTrack();
  PlaceHandle();
  FollowEditFrame();
}

void TQXBmpSlider::SetEndOffset2(int32_t value) {
  EndOffset2 = value;
  UpdateTrack();
  PlaceHandle();
  FollowEditFrame();
}

void TQXBmpSlider::SetAxialOffset(int32_t value) {
  AxialOffset = value;
  // The axial offset moves the handle across the track; PanelResize ends in PlaceHandle, which
  // applies it.
  PanelResize();
  FollowEditFrame();
}

std::string TQXBmpSlider::GetFile(int32_t index) const {
  switch (index) {
    case 1:
      return FileBar;
    case 2:
      return FileHandle;
    case 3:
      return FileBarOverlay;
    case 4:
      return FileHandleOverlay;
    default:
      // Indices outside 1..4 read as no file.
      return {};
  }
}

void TQXBmpSlider::SetFile(int32_t index, const std::string& value) {
  switch (index) {
    case 1:
      FileBar = value;
      LoadImage1();
      FollowEditFrame();
      TEditPanel::UpdateSelection();
      // The read-only size row shows the size the picture gave.
      TPropertyEditor::RefreshListing();
      // Returns here because this case has already made its own FollowEditFrame call.
      return;
    case 2:
      FileHandle = value;
      LoadImage2();
      break;
    case 3:
      FileBarOverlay = value;
      LoadImage3();
      break;
    case 4:
      FileHandleOverlay = value;
      LoadImage4();
      break;
    default:
      // Unknown indices change nothing and do not follow the edit frame.
      return;
  }
  FollowEditFrame();
}

TFontDesc TQXBmpSlider::GetFont() const {
  return QFontToFontDesc(label_->font(), fontColor_);
}

void TQXBmpSlider::SetFont(const TFontDesc& value) {
  fontColor_ = value.Color;
  SetLabelFont(label_, value);
  FollowEditFrame();
}

void TQXBmpSlider::InitListing() {
  // Rows are added in display order between Begin and End.
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXBmpSlider>(Listing);
  using A = TEEAccessors<TQXBmpSlider>;
  TEEETitelActive::Add(Tr("uqxbmpslider.sbmpslititel", "Bitmap-Schieberegler"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&TQXBmpSlider::GetShowDenom, &TQXBmpSlider::SetShowDenom));
  TEEEAusgangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&TQXBmpSlider::GetShowSource, &TQXBmpSlider::SetShowSource));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  // The size follows the bar picture: shown, not edited.
  TEEEIntPaar* size = TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                                       A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                                       A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  // Width and height come from the bar picture, so both edits are disabled.
  size->FirstEdit->setEnabled(false);
  size->SecondEdit->setEnabled(false);
  TEEELinie::Add();
  TEEEAuswahlbox::Add(cap::Alignment(), {cap::Horizontal(), cap::Vertical()},
                      A::Int(&TQXBmpSlider::GetIsVert, &TQXBmpSlider::SetIsVert));
  TEEELinie::Add();
  TEEESubTitel::Add(cap::BitmapFiles());
  const struct {
    const char* key;
    const char* caption;
  } files[] = {{"uqxbmpslider.sbmpslihintergr", "Hintergrund"},
               {"uqxbmpslider.sbmpslischieber", "Schieber"},
               {"uqxbmpslider.sbmpslihtgrmark", "Hintergr. markiert"},
               {"uqxbmpslider.sbmpslimark", "Schieber markiert"}};
  // index is captured by value, so each of the four rows reads and writes its own file through
  // GetFile/SetFile.
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t index = i + 1;
    TEEEBildDatei::Add(
        Tr(files[i].key, files[i].caption),
        A::Text([index](TQXBmpSlider& s) { return s.GetFile(index); },
                [index](TQXBmpSlider& s, const std::string& v) { s.SetFile(index, v); }));
  }
  TEEELinie::Add();
  TEEEIntPaar::Add(Tr("uqxbmpslider.sbmpsliversatzanschl", "Versatz Anschlag"),
                   Tr("uqxbmpslider.sbmpsliunterer", "unterer"),
                   Tr("uqxbmpslider.sbmpslioberer", "oberer"),
                   A::Int(&TQXBmpSlider::GetEndOffset1, &TQXBmpSlider::SetEndOffset1),
                   A::Int(&TQXBmpSlider::GetEndOffset2, &TQXBmpSlider::SetEndOffset2));
  TEEEIntFeld::Add(Tr("uqxbmpslider.sbmpsliachsversatz", "Achsenversatz"),
                   A::Int(&TQXBmpSlider::GetAxialOffset, &TQXBmpSlider::SetAxialOffset));
  TEEELinie::Add();
  TEEEIntFeld::Add(Tr("uqxbmpslider.sbmpslislidersteps", "Schritte Schieber"),
                   A::Int(&TQXBmpSlider::GetSlideSteps, &TQXBmpSlider::SetSlideSteps));
  TEEERealPaar::Add(Tr("uqxbmpslider.sbmpslilimits", "Skalenbereich"),
                    Tr("uqxbmpslider.smin", "Min"), Tr("uqxbmpslider.smax", "Max"),
                    A::Real(&TQXBmpSlider::GetMinScale, &TQXBmpSlider::SetMinScale),
                    A::Real(&TQXBmpSlider::GetMaxScale, &TQXBmpSlider::SetMaxScale));
  TEEEIntFeld::Add(cap::Decimals(), A::Int(&TQXBmpSlider::GetDecimals, &TQXBmpSlider::SetDecimals));
  TEEEAuswahlFeld::Add(cap::FixedDecimals(), QString(),
                       A::Bool(&TQXBmpSlider::GetFixedDecimals, &TQXBmpSlider::SetFixedDecimals));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(cap::SendAnim(), cap::Show(),
                       A::Bool(&TQXAnimElement::GetShowAnim, &TQXAnimElement::SetShowAnim));
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&TQXBmpSlider::GetFont, &TQXBmpSlider::SetFont));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      120, Tr("uqxbmpslider.sbmpslidescr",
              "Bitmap-Instrumente erhalten ihre Gestalt aus den Bilddateien und nehmen die "
              "Gr\xC3\xB6\xC3\x9F"
              "e des Bildes an.\n"
              "Der Schieberegler sendet seine Einstellung als Zahl (\"F\"), wenn die Maustaste "
              "losgelassen wird."));
  TEEELinie::Add();
  TEEListing::End(Listing);
}

void TQXBmpSlider::InitFileSet(TFLSetList& sets) {
  auto b = sets.Define<TQXBmpSlider>("QXBmpSlider",
                                     [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  KeysNameSource(b);
  b.Bool("showDenom", &TQXBmpSlider::GetShowDenom, &TQXBmpSlider::SetShowDenom);
  b.Bool("showSource", &TQXBmpSlider::GetShowSource, &TQXBmpSlider::SetShowSource);
  b.IntXY("position", &TQXElement::GetLeft, &TQXElement::SetLeft, &TQXElement::GetTop,
          &TQXElement::SetTop);
  // The stored names map to GetIsVert's 0 and 1, in that order.
  b.Enum("orientation", {"horz", "vert"}, &TQXBmpSlider::GetIsVert, &TQXBmpSlider::SetIsVert);
  // Keys fileImage1..fileImage4 pass their index through SetIndex to the indexed GetFile/SetFile
  // pair.
  for (int32_t i = 1; i <= 4; ++i)
    b.String("fileImage" + std::to_string(i), &TQXBmpSlider::GetFile, &TQXBmpSlider::SetFile)
        .SetIndex(i);
  b.Int("endOffset1", &TQXBmpSlider::GetEndOffset1, &TQXBmpSlider::SetEndOffset1);
  b.Int("endOffset2", &TQXBmpSlider::GetEndOffset2, &TQXBmpSlider::SetEndOffset2);
  b.Int("axialOffset", &TQXBmpSlider::GetAxialOffset, &TQXBmpSlider::SetAxialOffset);
  b.Int("slideSteps", &TQXBmpSlider::GetSlideSteps, &TQXBmpSlider::SetSlideSteps);
  b.Real("minScale", &TQXBmpSlider::GetMinScale, &TQXBmpSlider::SetMinScale);
  b.Real("maxScale", &TQXBmpSlider::GetMaxScale, &TQXBmpSlider::SetMaxScale);
  b.Int("decimal", &TQXBmpSlider::GetDecimals, &TQXBmpSlider::SetDecimals);
  b.Bool("fixedDecimal", &TQXBmpSlider::GetFixedDecimals, &TQXBmpSlider::SetFixedDecimals);
  b.Font("font", &TQXBmpSlider::GetFont, &TQXBmpSlider::SetFont);
  KeysFrame(b);
  KeyShowAnim(b);
  // Published for the constructor, which sets KeySet from it.
  ClassSet = &b.Set();
}

}  // namespace qx
