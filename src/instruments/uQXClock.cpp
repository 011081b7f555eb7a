/*
 * Sends the value of a formula as a frame on a fixed interval while the terminal is connected, and
 * draws itself as a boxed element with up to three painted text lines. StreamStart checks that
 * both the output source and the formula compiled, starts the schedule, sends the first frame at
 * once and arms a single-shot timer. Each timeout asks TClockSchedule whether a whole interval has
 * passed, sends if so, then re-arms for the next slice. The property setters change a field, then
 * re-run ArrangeHeight and Arrange so the painted texts follow, and tell the edit frame.
 * InitFileSet and InitListing register the file keys and the property rows that these setters
 * serve.
 */
#include "instruments/uQXClock.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "channels/uTerminal.h"
#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "editing/uSendAnim.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uNumText.h"
#include "foundation/uTiming.h"
#include "instruments/uElementLabels.h"
#include "widgets/uLangStrings.h"

namespace qx {

// Filled by InitFileSet; the constructor copies it into KeySet, so clocks made before InitFileSet
// runs get a null key set.
const TFLSet* TQXClock::ClassSet = nullptr;

namespace {
constexpr TColor kBoxColor = 0xC0C0C0;

// Rounds to the nearest millisecond in 64 bits: 0.1 s gives 100, and 30 days gives 2,592,000,000,
// which an int32 cannot hold.
int64_t IntervalMs(double seconds) {
  return static_cast<int64_t>(std::nearbyint(seconds * 1000.0));
}

uint64_t SystemTick() {
  return VirtualTickCounter ? VirtualTickCounter->GetTickCount64() : SystemTick32();
}

// Where the clock's picture stands.
constexpr QRect kPictureRect(1, 0, 24, 20);

// Line 2: the formula, then the value right after it.
void LayOutValueLine(QWidget& clock, TElementText& input, TElementText& value, int w,
                     TValueRoom& room) {
  // The spans come from both texts and their fonts, and room records what the value took. The
  // formula gets CaptionWidth from its own x, and the value starts at ValueLeft right after it.
  const TCaptionSpans s = LayOutCaptionLine({input.x(), 5, w - 3, 2}, input.text(), input.font(),
                                            value.text(), value.font(), &room);
  SetElementTextGeometry(clock, input, QRect(input.x(), input.y(), s.CaptionWidth, 20));
  SetElementTextGeometry(clock, value, QRect(s.ValueLeft, value.y(), s.ValueWidth, 20));
}
}  // namespace

// ---- schedule ------------------------------------------------------------------

void TClockSchedule::Start(uint64_t now, int64_t intervalMs) {
  // At least 1 ms, so Fire always moves due_ forward and a zero interval cannot make the timer
  // spin.
  interval_ = std::max<int64_t>(intervalMs, 1);
  due_ = now + static_cast<uint64_t>(interval_);
}

bool TClockSchedule::Fire(uint64_t now) {
  // A slice that ends before the due time sends nothing; Arm then waits for the rest.
  if (now < due_) return false;
  due_ += static_cast<uint64_t>(interval_);
  // Late by more than an interval: restart from now so missed sends are dropped. Example: interval
  // 1000, due 5000, now 7500 gives due 6000, which is still ≤ 7500, so due becomes 8500 after one
  // send.
  if (due_ <= now) due_ = now + static_cast<uint64_t>(interval_);
  return true;
}

int32_t TClockSchedule::NextSliceMs(uint64_t now) const {
  // Past or at due gives 1 ms, not 0, so the timer fires next rather than at once. Example: due
  // 10000, now 9200 gives 800; a 30-day wait is cut to 86,400,000 and Fire returns false until the
  // last slice.
  const uint64_t left = due_ > now ? due_ - now : 1;
  return static_cast<int32_t>(std::min<uint64_t>(left, kMaxSliceMs));
}

double LimitClockInterval(double seconds) {
  // Written negated because every comparison with NaN is false, so NaN also lands on the minimum.
  // Example: 0.05 gives 0.1, and 1e9 gives 2592000.
  if (!(seconds >= TQXClock::kMinInterval)) return TQXClock::kMinInterval;  // NaN too
  return std::min(seconds, TQXClock::kMaxInterval);
}

const QPixmap& ClockPicture() {
  // Drawn once on first use as a function-local static: a face of radius 8.5 centred at (12,10)
  // with two hands.
  static const QPixmap picture = [] {
    QPixmap p(24, 20);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 1.5));
    g.setBrush(Qt::white);
    g.drawEllipse(QPointF(12, 10), 8.5, 8.5);
    g.drawLine(QPointF(12, 10), QPointF(12, 4));
    g.drawLine(QPointF(12, 10), QPointF(16, 12));
    return p;
  }();
  return picture;
}

// ---- element ------------------------------------------------------------------------

TQXClock::TQXClock(QWidget* owner)
    : TQXAnimElement(owner),
      Now(SystemTick),
      name_(*this, Qt::AlignLeft | Qt::AlignVCenter, false, true),
      input_(*this, Qt::AlignLeft | Qt::AlignVCenter, false, true),
      value_(*this, Qt::AlignRight | Qt::AlignVCenter),
      output_(*this, Qt::AlignLeft | Qt::AlignVCenter, false, true) {
  TypeName = "QXClock";
  ChannelRole = RoleOutput;
  KeySet = ClassSet;
  IsStreamElement = true;
  FrameWidth = 4;
  SetFrameColor(kBoxColor);
  SetBckGndColor(kBoxColor);
  Denom = Tr("uqxclock.sclkdenom", "Taktausgabe").toStdString();
  FormulaElement = new TQXElement(TPartOf{this});
  FormulaElement->ChannelRole = RoleNumberIn;
  FormulaElement->Active = false;  // evaluated by time, never by frames
  FormulaElement->TypeName = "QXClockFormelCh";
  // The four texts take the element's font. The name sits at x 28, right of the picture; the
  // formula and the value share the second row (y 20); the output takes the third (y 40). Widths
  // stay 0 until Arrange sets them.
  for (TElementText* t : {&name_, &input_, &value_, &output_}) t->UseElementFont(*this);
  input_.SetElide(Qt::ElideRight);
  value_.SetElide(Qt::ElideRight);
  name_.SetGeometry(QRect(28, 0, 0, 20));
  input_.SetGeometry(QRect(3, 20, 0, 20));
  value_.SetGeometry(QRect(3, 20, 0, 20));
  output_.SetGeometry(QRect(3, 40, 0, 20));
  timer_ = new QTimer(this);
  // Single-shot, so every firing re-arms with a freshly computed slice instead of repeating a
  // fixed one.
  timer_->setSingleShot(true);
  timer_->setTimerType(Qt::PreciseTimer);
  // While idle, the timer's interval holds the configured interval capped to one slice.
  timer_->setInterval(IdleTimerMs());
  connect(timer_, &QTimer::timeout, this, [this] { TimerFired(); });
  resize(160, 60);
  // Height first, so the Arrange that UpdateCaption calls lays out the output row at its final y.
  ArrangeHeight();
  UpdateCaption();
}

TQXClock::~TQXClock() {
  timer_->stop();
  delete FormulaElement;
}

TQXClock* TQXClock::ElemCreate() {
  return new TQXClock(CurrentCanvas());
}

int32_t TQXClock::IdleTimerMs() const {
  // Capped because QTimer takes an int. Example: 30 days gives 86,400,000 (one day).
  return static_cast<int32_t>(std::min<int64_t>(IntervalMs(Interval), TClockSchedule::kMaxSliceMs));
}

void TQXClock::StreamStart() {
  // Formulas invalid at connect: silent for the whole run.
  if (!SourceValid || !FormulaElement->SourceValid) return;
  running_ = true;
  // The schedule starts from the moment of this first send, so the next send is due one interval
  // after the run starts.
  schedule_.Start(Now(), IntervalMs(Interval));
  Tick();
  Arm();
}

void TQXClock::StreamStop() {
  running_ = false;
  timer_->stop();
  // Restores the idle value that SetInterval also keeps while the timer is stopped.
  timer_->setInterval(IdleTimerMs());
}

void TQXClock::Arm() {
  // Only while running, so a late call after StreamStop cannot restart the timer.
  if (running_) timer_->start(schedule_.NextSliceMs(Now()));
}

void TQXClock::TimerFired() {
  // Guards against a timeout that was already queued when StreamStop ran.
  if (!running_) return;
  if (schedule_.Fire(Now())) Tick();
  // Re-armed whether or not a send happened, because a one-day slice may end before the interval
  // does.
  Arm();
}

void TQXClock::Tick() {
  // Without a connected terminal nothing is evaluated, and the value text is not refreshed.
  if (!Terminal || !Terminal->Connected.load()) return;
  Terminal->CalculateLocked(*FormulaElement);
  std::string payload(1, 'F');
  // The frame is '#', the channel number, 'F', the value's display text, and ';'. Example: channel
  // 3 with display text 2.5 gives "#3F2.5;". The shown value uses Decimals separately, so it can
  // differ from what was sent.
  payload += FloatToDisplayText(FormulaElement->GetValue());
  std::string frame = "#";
  frame += std::to_string(OutChannel);
  frame += payload;
  frame += ';';
  const bool taken = Terminal->SendFrame(OutChannel, frame);
  if (ShowValue) ShowValueText();
  // No port for the channel is an error for a clock: red, not yellow.
  if (ShowAnim && !HideInRun) Animate(taken ? AnimSent : AnimInvalid);
}

void TQXClock::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintFrame(p);
  PaintElementPicture(p, *this, kPictureRect, ClockPicture());
  const QPalette pal = TElementText::Palette(*this);
  // Frame, then picture, then the four texts, all with one palette fetched per paint.
  for (const TElementText* t : {&name_, &input_, &value_, &output_}) t->Paint(p, *this, pal);
}

void TQXClock::UpdateCaption() {
  SetElementText(*this, name_, ShowDenom ? QString::fromStdString(Denom) : QStringLiteral(" "));
  Arrange();
}

void TQXClock::Arrange() {
  const int w = width();
  // The output line reads "=> " and the output source. The formula line is the formula, with '='
  // added only when the value follows it.
  SetElementText(*this, output_,
                 ShowOutSource ? QString::fromStdString("=> " + Source) : QString());
  QString in;
  if (ShowInSource) {
    in = QString::fromStdString(FormulaElement->Source);
    if (ShowValue) in += '=';
  }
  SetElementText(*this, input_, in);
  // Forgets the value widths of the last layout, so a shorter value can give room back to the
  // formula.
  room_.Forget();
  // Name width is w − 31 and output width is w − 6, clamped at 0. Example: w 160 gives 129 and
  // 154.
  SetElementTextGeometry(*this, name_, QRect(name_.x(), name_.y(), std::max(0, w - 31), 20));
  SetElementTextGeometry(*this, output_, QRect(output_.x(), output_.y(), std::max(0, w - 6), 20));
  // The value text is set before LayOutValueLine so the layout measures the current value.
  if (ShowValue)
    ShowValueText();
  else
    SetElementText(*this, value_, QString());
  LayOutValueLine(*this, input_, value_, w, room_);
}

void TQXClock::ArrangeHeight() {
  const bool secondLine = ShowInSource || ShowValue;
  // Three lines need 60 px only with the output shown; otherwise 40. The output row moves up to y
  // 20 when there is no second line.
  SetHeight(ShowOutSource && secondLine ? 60 : 40);
  SetElementTextGeometry(
      *this, output_, QRect(QPoint(output_.x(), secondLine ? 40 : 20), output_.geometry().size()));
}

void TQXClock::ShowValueText() {
  // The value is cut to Decimals places, padded when FixedDecimals is set.
  SetElementText(*this, value_,
                 QString::fromStdString(LimitDecimals(FloatToText(FormulaElement->GetValue()),
                                                      Decimals, FixedDecimals)));
  // A wider value may need room the formula gives up.
  if (CaptionLineStale(input_, value_)) LayOutValueLine(*this, input_, value_, width(), room_);
}

void TQXClock::ShowCompileState() {
  if (IsSubElement) return;
  // Empty when disabled or both sources are empty; compiled only when both are valid; anything
  // else is failed. Example: output valid but formula invalid gives failed.
  TColor c = kFailedColor;
  if (Disabled || (SourceEmpty && FormulaElement->SourceEmpty))
    c = kEmptyColor;
  else if (SourceValid && FormulaElement->SourceValid)
    c = kCompiledColor;
  // The base colours the frame from these two flags (never while connected).
  const bool valid = SourceValid, empty = SourceEmpty;
  SourceValid = c == kCompiledColor;
  SourceEmpty = c == kEmptyColor;
  TQXAnimElement::ShowCompileState();
  // The element's own flags are put back because StreamStart tests them.
  SourceValid = valid;
  SourceEmpty = empty;
}

void TQXClock::SetInterval(double seconds) {
  // Clamped before the compare, so 0 and 0.05 both become 0.1 and count as no change.
  seconds = LimitClockInterval(seconds);
  if (seconds == Interval) return;
  Interval = seconds;
  // A running timer keeps its slice, and the schedule keeps its old interval until the next
  // StreamStart.
  if (!timer_->isActive()) timer_->setInterval(IdleTimerMs());
  FollowEditFrame();
}

void TQXClock::SetInSource(const std::string& value) {
  FormulaElement->SetSource(value);
  // SourceChanged ends in UpdateCaption and Arrange, so the new formula text is laid out.
  SourceChanged();
  FollowEditFrame();
}

void TQXClock::SetShowDenom(bool value) {
  if (value == ShowDenom) return;
  ShowDenom = value;
  SetElementTextShown(*this, name_, value);
  UpdateCaption();
  FollowEditFrame();
  // The name's visibility changes the element's look, so the edit panel's selection is refreshed.
  TEditPanel::UpdateSelection();
}

void TQXClock::SetShowInSource(bool value) {
  if (value == ShowInSource) return;
  ShowInSource = value;
  ArrangeHeight();
  Arrange();
  FollowEditFrame();
}

void TQXClock::SetShowOutSource(bool value) {
  if (value == ShowOutSource) return;
  ShowOutSource = value;
  ArrangeHeight();
  Arrange();
  FollowEditFrame();
}

void TQXClock::SetShowValue(bool value) {
  if (value == ShowValue) return;
  ShowValue = value;
  ArrangeHeight();
  Arrange();
  FollowEditFrame();
  // Shows or hides the decimals rows in the listing to match ShowValue.
  UpdateValueRows();
}

void TQXClock::SetDecimals(int32_t value) {
  LimitInt(value, 0, 20);
  if (value == Decimals) return;
  Decimals = value;
  if (ShowValue) ShowValueText();
  FollowEditFrame();
}

void TQXClock::SetFixedDecimals(bool value) {
  // No early return: the value is redrawn even when the flag is unchanged.
  FixedDecimals = value;
  if (ShowValue) ShowValueText();
  FollowEditFrame();
}

void TQXClock::InitFileSet(TFLSetList& sets) {
  auto b = sets.Define<TQXClock>("QXCLOCK", [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  b.String("denom", &TQXElement::GetDenom, &TQXElement::SetDenom);
  b.String("inSource", &TQXClock::GetInSource, &TQXClock::SetInSource);
  b.String("outSource", &TQXElement::GetSource, &TQXElement::SetSource);
  b.Bool("showDenom", &TQXClock::GetShowDenom, &TQXClock::SetShowDenom);
  b.Bool("showInSource", &TQXClock::GetShowInSource, &TQXClock::SetShowInSource);
  b.Bool("showOutSource", &TQXClock::GetShowOutSource, &TQXClock::SetShowOutSource);
  KeysPositionSize(b);
  // Loaded intervals go through SetInterval, so a file value outside 0.1 s to 30 days is clamped.
  b.Real("interval", &TQXClock::GetInterval, &TQXClock::SetInterval);
  b.Bool("hideInRun", &TQXClock::GetHideInRun, &TQXClock::SetHideInRun);
  KeyShowAnim(b);
  // The constructor reads this into KeySet.
  ClassSet = &b.Set();
}

// Shared by all clocks; the QPointer reads as null once the listing widget is gone.
QPointer<TEEListing> TQXClock::Listing;
TEEEintrag* TQXClock::DecimalsRow = nullptr;
TEEEintrag* TQXClock::FixedDecimalsRow = nullptr;

void TQXClock::UpdateValueRows() const {
  // Acts only when the listing is built and the shown object is this clock, so another clock's
  // ShowValue cannot change the rows. GetShowValue calls this, so reading the property keeps the
  // rows in step.
  if (!Listing || !DecimalsRow || !FixedDecimalsRow) return;
  if (TPropertyEditor::ShownObject() != static_cast<const TFLObject*>(this)) return;
  DecimalsRow->setVisible(ShowValue);
  FixedDecimalsRow->setVisible(ShowValue);
  Listing->Arrange();
}

void TQXClock::InitListing() {
  // True only when no listing exists yet; after End the rows are hidden only on that first build.
  const bool building = !Listing;
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXClock>(Listing);
  using A = TEEAccessors<TQXClock>;
  TEEETitelActive::Add(Tr("uqxclock.sclktitel", "Getaktete Ausgabe"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&TQXClock::GetShowDenom, &TQXClock::SetShowDenom));
  TEEEEingangUAuswahl::Add(A::Text(&TQXClock::GetInSource, &TQXClock::SetInSource),
                           A::Bool(&TQXClock::GetShowInSource, &TQXClock::SetShowInSource))
      ->SetCaption(Tr("uqxclock.sclkvalue", "Wert"), cap::Show());
  TEEEAusgangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&TQXClock::GetShowOutSource, &TQXClock::SetShowOutSource));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  // The height follows the shown lines.
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight))
      ->SecondEdit->setEnabled(false);
  TEEELinie::Add();
  TEEERealFeld::Add(Tr("uqxclock.sclkcycle", "Takt in Sekunden"),
                    A::Real(&TQXClock::GetInterval, &TQXClock::SetInterval));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(Tr("uqxclock.sclkoutvalue", "Ausgabewert"), cap::Show(),
                       A::Bool(&TQXClock::GetShowValue, &TQXClock::SetShowValue));
  DecimalsRow = TEEEIntFeld::Add(Tr("uqxclock.sclkdecimal", "Nachkommastellen"),
                                 A::Int(&TQXClock::GetDecimals, &TQXClock::SetDecimals));
  FixedDecimalsRow =
      TEEEAuswahlFeld::Add(Tr("uqxclock.sclkfixeddecim", "Feste Kommastellen"), QString(),
                           A::Bool(&TQXClock::GetFixedDecimals, &TQXClock::SetFixedDecimals));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(Tr("uqxclock.sclkonrun", "Beim Ausf\xC3\xBChren"),
                       Tr("uqxclock.sclkhide", "ausblenden"),
                       A::Bool(&TQXClock::GetHideInRun, &TQXClock::SetHideInRun));
  TEEEAuswahlFeld::Add(cap::SendAnim(), cap::Show(),
                       A::Bool(&TQXAnimElement::GetShowAnim, &TQXAnimElement::SetShowAnim));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      180, Tr("uqxclock.sclkdescr",
              "Das Instrument sendet zyklisch eine Zahl, der Takt wird in Sekunden angegeben. "
              "Der Wert kann eine Konstante oder eine Formel sein; sie wird im Moment der "
              "Ausgabe berechnet, nicht beim Empfang.\nBeispiel: Wert \"time()\" sendet die "
              "aktuelle Uhrzeit."));
  TEEELinie::Add();
  if (building) {
    DecimalsRow->hide();
    FixedDecimalsRow->hide();
  }
  TEEListing::End(Listing);
}

}  // namespace qx
