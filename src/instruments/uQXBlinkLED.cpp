/*
 * Drives an LED element that answers numbers from the receive thread with timed flashes. SetValue
 * filters triggers and, when the LED is idle, posts an Activate to the GUI thread. Activate lights
 * the LED and starts the timer, and each BlinkTimerTick moves the state from lit to pause to idle,
 * or relights from the pause when a trigger was stored meanwhile. The state and the pending flag
 * are shared by both threads under stateLock_. InitFileSet must run before elements are made,
 * because the constructor copies ClassSet into KeySet.
 */
#include "instruments/uQXBlinkLED.h"

#include <cmath>

#include "channels/uTerminal.h"
#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uPropertyEditor.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "instruments/uElementLabels.h"
#include "instruments/uQXled.h"
#include "widgets/uLangStrings.h"

namespace qx {

namespace {
// Terminal may be null, and then nothing counts as connected. SetValue and Activate both drop
// triggers while it is not connected.
bool HubConnected() {
  return Terminal && Terminal->Connected.load();
}
}  // namespace

const TFLSet* TQXBlinkLED::ClassSet = nullptr;

TQXBlinkLED::TQXBlinkLED(QWidget* owner) : TQXElement(owner) {
  ClassId = 15;
  TypeName = "QXBlinkLed";
  ChannelRole = RoleNumberIn;
  KeySet = ClassSet;
  IsStreamElement = true;
  label_ = std::make_unique<TElementLabel>(*this, Qt::AlignCenter);
  SetLabelFont(*label_, GetFont());
  timer_ = new QTimer(this);
  // 500 ms matches the default OnTime of 0.5 s. SetOnTime keeps the two in step afterwards.
  timer_->setInterval(500);
  connect(timer_, &QTimer::timeout, this, [this] { BlinkTimerTick(); });
  TQXElement::SetBckGndColor(LedOffColor);
  resize(50, 50);
  PanelResize();
}

TQXBlinkLED* TQXBlinkLED::ElemCreate() {
  return new TQXBlinkLED(CurrentCanvas());
}

void TQXBlinkLED::SetValue(double value) {
  TQXElement::SetValue(value);
  if (!HubConnected() || value <= 0.000001) return;  // a NaN triggers
  {
    std::lock_guard g(stateLock_);
    // During a flash or its pause the trigger is only stored. pending_ is a flag, not a count, so
    // any number of triggers in one cycle gives exactly one extra flash.
    if (state_ != BlinkIdle) {
      pending_ = true;
      return;
    }
  }
  // The LED is idle, so the GUI thread starts the flash. Activate checks the state again, because
  // another trigger may have posted first.
  PostActivate(0);
}

void TQXBlinkLED::Activate(int32_t) {
  // A flash asked for just before a disconnect stays dark.
  if (!HubConnected()) return;
  {
    std::lock_guard g(stateLock_);
    // A second request queued before the first was handled: one more flash.
    if (state_ != BlinkIdle) {
      pending_ = true;
      return;
    }
    state_ = BlinkLit;
  }
  ShowColor(LedColor);
  timer_->start();
}

void TQXBlinkLED::BlinkTimerTick() {
  // Each branch releases the lock before touching the widget or the timer, so SetValue on the
  // receive thread waits only for the state change. With OnTime 0.5 the LED lights at 0 ms and
  // pauses at 500 ms. At 1000 ms it either lights again (pending) or goes idle and the timer
  // stops.
  std::unique_lock g(stateLock_);
  if (state_ == BlinkLit) {
    state_ = BlinkPause;  // the timer runs on: the pause lasts one more interval
    g.unlock();
    ShowColor(LedOffColor);
  } else if (state_ == BlinkPause && pending_) {
    state_ = BlinkLit;
    pending_ = false;
    g.unlock();
    ShowColor(LedColor);
  } else {
    state_ = BlinkIdle;
    g.unlock();
    timer_->stop();
  }
}

void TQXBlinkLED::StreamStart() {
  // Clears what an earlier stream left behind. The timer and the shown colour are not touched.
  std::lock_guard g(stateLock_);
  state_ = BlinkIdle;
  pending_ = false;
}

void TQXBlinkLED::StreamStop() {
  // The timer stops first, so no tick can move the reset state on.
  timer_->stop();
  {
    std::lock_guard g(stateLock_);
    state_ = BlinkIdle;
    pending_ = false;
  }
  ShowColor(LedOffColor);
}

int32_t TQXBlinkLED::BlinkState() const {
  std::lock_guard g(stateLock_);
  return state_;
}

bool TQXBlinkLED::Pending() const {
  std::lock_guard g(stateLock_);
  return pending_;
}

void TQXBlinkLED::ShowColor(TColor c) {
  // The background is set only when the colour changes, so repeated ticks with the same colour
  // make no call.
  if (c != GetBckGndColor()) TQXElement::SetBckGndColor(c);
}

void TQXBlinkLED::UpdateCaption() {
  label_->setText(QString::fromStdString(NameSourceCaption(ShowDenom, ShowSource, Denom, Source)));
}

void TQXBlinkLED::PanelResize() {
  const int f = FrameWidth;
  label_->setGeometry(f, f, std::max(0, width() - 2 * f), std::max(0, height() - 2 * f));
}

void TQXBlinkLED::SetLedOffColor(TColor value) {
  LedOffColor = value;
  // The new night colour shows at once only while idle. During a cycle, the next lit-to-pause tick
  // shows it.
  if (BlinkState() == BlinkIdle) ShowColor(LedOffColor);
  FollowEditFrame();
}

void TQXBlinkLED::SetLedColor(TColor value) {
  LedColor = value;
  FollowEditFrame();
}

void TQXBlinkLED::EditLedColor(TColor value) {
  SetLedColor(value);
  // The night colour is the light colour passed through DimColor with 0.1. The refresh lets the
  // panel show that derived value.
  SetLedOffColor(DimColor(value, 0.1));
  TPropertyEditor::RefreshListing();
}

void TQXBlinkLED::SetOnTime(double value) {
  if (std::isnan(value)) return;
  // NaN was refused above. The clamp keeps the value within 0.1–10000 s, and it becomes whole
  // milliseconds, e.g. 0.25 → 250 ms, or 0.02 → 0.1 → 100 ms. A change smaller than 0.000001 s
  // leaves the interval alone.
  value = std::clamp(value, 0.1, 10000.0);
  if (std::fabs(value - OnTime) > 0.000001) {
    OnTime = value;
    timer_->setInterval(static_cast<int>(std::nearbyint(OnTime * 1000.0)));
  }
  FollowEditFrame();
}

void TQXBlinkLED::SetShowDenom(bool value) {
  ShowDenom = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXBlinkLED::SetShowSource(bool value) {
  ShowSource = value;
  UpdateCaption();
  FollowEditFrame();
}

TFontDesc TQXBlinkLED::GetFont() const {
  return QFontToFontDesc(label_->font(), fontColor_);
}

void TQXBlinkLED::SetFont(const TFontDesc& value) {
  fontColor_ = value.Color;
  SetLabelFont(*label_, value);
  FollowEditFrame();
}

QPointer<TEEListing> TQXBlinkLED::Listing;

void TQXBlinkLED::InitListing() {
  using C = TQXBlinkLED;
  // Rows are added between Begin and End in panel order. Each row reads and writes through the
  // getter and setter pair it is given.
  TEEListing::Begin(Listing);
  TEEListing::BindClass<C>(Listing);
  using A = TEEAccessors<C>;
  TEEETitelActive::Add(Tr("uqxblinkled.sbledtitel", "Blink-LED"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&C::GetShowDenom, &C::SetShowDenom));
  TEEEEingangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&C::GetShowSource, &C::SetShowSource));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  TEEEFarbe::Add(Tr("uqxblinkled.snightcolor", "Nachtfarbe") + "  (=0)",
                 A::Color(&C::GetLedOffColor, &C::SetLedOffColor));
  // The panel derives the night colour; the key stores the light colour only.
  TEEEFarbe::Add(Tr("uqxblinkled.slightcolor", "LeuchtFarbe") + " (=1)",
                 A::Color(&C::GetLedColor, &C::EditLedColor));
  TEEELinie::Add();
  TEEERealFeld::Add(Tr("uqxblinkled.sontime", "Einschaltdauer/Sek."),
                    A::Real(&C::GetOnTime, &C::SetOnTime));
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&C::GetFont, &C::SetFont));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      180, Tr("uqxblinkled.sbleddescr",
              "Jeder Wert gr\xC3\xB6\xC3\x9F"
              "er 0 am Eingang startet einen Lichtimpuls der eingestellten Dauer. Die Pause "
              "danach ist mindestens ebenso lang. Der erste Wert, der w\xC3\xA4"
              "hrend eines Impulses eintrifft, wird gespeichert und startet direkt nach der "
              "Pause einen neuen Impuls. So blinkt die LED auch bei schnellen Befehlsfolgen "
              "gleichm\xC3\xA4\xC3\x9F"
              "ig."));
  TEEListing::End(Listing);
}

void TQXBlinkLED::InitFileSet(TFLSetList& sets) {
  auto b =
      sets.Define<TQXBlinkLED>("QXBLINKLED", [] { return static_cast<TFLObject*>(ElemCreate()); });
  // Keys are written in this order. ClassSet keeps the finished set for the constructor's KeySet.
  KeyDisabled(b);
  KeysNameSource(b);
  b.Bool("showDenom", &TQXBlinkLED::GetShowDenom, &TQXBlinkLED::SetShowDenom);
  b.Bool("showSource", &TQXBlinkLED::GetShowSource, &TQXBlinkLED::SetShowSource);
  KeysPositionSize(b);
  b.Color("ledOffColor", &TQXBlinkLED::GetLedOffColor, &TQXBlinkLED::SetLedOffColor);
  b.Color("ledColor", &TQXBlinkLED::GetLedColor, &TQXBlinkLED::SetLedColor);
  b.Real("onTime", &TQXBlinkLED::GetOnTime, &TQXBlinkLED::SetOnTime);
  b.Font("font", &TQXBlinkLED::GetFont, &TQXBlinkLED::SetFont);
  KeysFrame(b);
  ClassSet = &b.Set();
}

}  // namespace qx
