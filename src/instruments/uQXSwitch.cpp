/*
 * A row or column of 1 to kMaxSwitches push switches, made lazily by Switch(i) and sized by
 * PanelResize into nearly equal parts of the area below an optional caption. ButtonClick changes
 * the pressed states as Mode dictates and passes "F" plus one number to SendPayload. Captions are
 * kept whole in captions_ and shown on the switches through ShownText. The setters keep the
 * switches, the element's size and the property listing's per-switch caption rows in step with
 * SwitchQty.
 */
#include "instruments/uQXSwitch.h"

#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uNumText.h"
#include "instruments/uElementLabels.h"
#include "widgets/uLangStrings.h"

namespace qx {

const TFLSet* TQXSwitch::ClassSet = nullptr;
QPointer<TEEListing> TQXSwitch::Listing;
std::array<TEEEintrag*, TQXSwitch::kMaxSwitches> TQXSwitch::CaptionRows{};

// Example: length 10 and count 3 give 4, 3, 3; the remainder 1 goes to the first part. A count of
// zero or below gives an empty vector.
std::vector<int32_t> SplitLength(int32_t length, int32_t count) {
  if (count <= 0) return {};
  const int32_t q = length / count;
  int32_t r = length % count;
  std::vector<int32_t> sizes;
  for (int32_t i = 0; i < count; ++i) {
    sizes.push_back(r > 0 ? q + 1 : q);
    if (r > 0) --r;
  }
  return sizes;
}

// Switch(SwitchQty-1) makes all switches in use at once; the first is pressed to match Selected =
// 0.
TQXSwitch::TQXSwitch(QWidget* owner) : TQXAnimElement(owner) {
  ClassId = 7;
  TypeName = "QXSwitch";
  ChannelRole = RoleOutput;
  KeySet = ClassSet;
  SetBckGndColor(0xEEEEEE);
  // Only the first two captions are set; the others start empty.
  captions_[0] = Tr("uqxswitch.soff", "Aus").toStdString();
  captions_[1] = Tr("uqxswitch.son", "Ein").toStdString();
  (void)Switch(SwitchQty - 1);  // those in use
  switches_[0]->SetPressed(true);
  label_ = std::make_unique<TElementLabel>(*this, Qt::AlignLeft | Qt::AlignVCenter);
  // Switches made later call stackUnder on the label when it exists, so the caption stays on top.
  label_->raise();  // over the switches, those made later too
  label_->hide();
  resize(120, 50);
  PanelResize();
}

// Precondition: i must lie in 0..kMaxSwitches-1, as it indexes the fixed array unchecked. Making
// every switch up to i in turn keeps their creation order equal to their index order.
TSwitch* TQXSwitch::Switch(int32_t i) const {
  // Made as they come into use, in turn: most rows use two of the ten.
  auto& self = const_cast<TQXSwitch&>(*this);
  for (int32_t k = 0; k <= i; ++k) {
    TSwitch*& s = self.switches_[static_cast<size_t>(k)];
    if (s) continue;
    s = new TSwitch(&self);
    s->hide();
    TSwitch* made = s;
    // The lambda captures the switch pointer itself, so ButtonClick finds its index by identity,
    // not by position on screen.
    connect(made, &TSwitch::Clicked, &self, [&self, made] { self.ButtonClick(made); });
    if (k > 0) {
      // A new switch copies the font and font colour from switch 0, because SetFont only touches
      // switches that already exist.
      made->setFont(switches_[0]->font());
      made->FontColor = switches_[0]->FontColor;
    }
    made->SetText(ShownText(captions_[static_cast<size_t>(k)]));
    // Below the caption, as those made with the row.
    if (QLabel* caption = label_ ? label_->Made() : nullptr) made->stackUnder(caption);
  }
  return switches_[static_cast<size_t>(i)];
}

TQXSwitch* TQXSwitch::ElemCreate() {
  return new TQXSwitch(CurrentCanvas());
}

// The text is the name, then "=" and the source; with only ShowSource it starts with "=".
void TQXSwitch::UpdateCaption() {
  std::string c;
  if (ShowDenom) c = Denom;
  if (ShowSource) c += "=" + Source;
  label_->setText(QString::fromStdString(c));
  label_->adjustSize();
  PanelResize();
}

// Example: width 120, f 1, horizontal, two switches, no caption: the width is split into 118 = 59
// + 59 and each switch spans the full height minus the frame.
void TQXSwitch::PanelResize() {
  const int32_t f = FrameWidth;
  int32_t h = 0;
  if (ShowDenom || ShowSource) {
    label_->move(f + 4, f + 2);
    label_->show();
    // The four extra pixels give the caption line its margin above the switch area.
    h = TextHeightOf(label_->font()) + 4;
  } else {
    label_->hide();
  }
  if (h != CaptionHeight) {
    // The switch area keeps its size when the caption line comes or goes.
    const int32_t delta = h - CaptionHeight;
    CaptionHeight = h;
    // SetHeight presumably re-enters PanelResize, but by then CaptionHeight equals h, so the
    // branch does not run a second time.
    SetHeight(height() + delta);
  }
  const int32_t top = f + CaptionHeight;
  const int32_t a = width() - 2 * f, b = height() - top - f;
  const std::vector<int32_t> sizes = SplitLength(IsVert ? b : a, SwitchQty);
  int32_t pos = IsVert ? top : f;
  for (int32_t i = 0; i < SwitchQty; ++i) {
    const int32_t s = sizes[static_cast<size_t>(i)];
    if (IsVert)
      Switch(i)->setGeometry(f, pos, a, s);
    else
      Switch(i)->setGeometry(pos, top, s, b);
    pos += s;
    Switch(i)->show();
  }
  // Switches beyond the count are hidden but kept, along with their captions, so raising the count
  // again brings them back.
  for (int32_t i = SwitchQty; i < kMaxSwitches; ++i)
    if (TSwitch* s = switches_[static_cast<size_t>(i)]) s->hide();
}

// Clicks from a switch outside the count are ignored.
void TQXSwitch::ButtonClick(TSwitch* sender) {
  int32_t i = 0;
  while (i < SwitchQty && Switch(i) != sender) ++i;
  if (i == SwitchQty) return;
  std::string value;
  if (Mode == ModeXor) {
    // A click on the already selected switch in XOR mode changes nothing and sends nothing.
    if (i == Selected) return;
    Switch(Selected)->SetPressed(false);
    Selected = i;
    sender->SetPressed(true);
    value = std::to_string(i);
  } else {
    sender->SetPressed(!sender->Pressed());
    if (Mode == ModeSwitchBar) {
      // Switch 3 being pressed sends "31" and being released "30".
      value = std::to_string(i) + (sender->Pressed() ? "1" : "0");
    } else {
      int32_t sum = 0;
      for (int32_t k = 0; k < SwitchQty; ++k) {
        // Switch k contributes 2^k; with switches 0 and 2 pressed the value is 5.
        if (Switch(k)->Pressed()) sum += 1 << k;
      }
      value = std::to_string(sum);
    }
  }
  SendPayload("F" + value);
}

void TQXSwitch::SetShowSource(bool value) {
  ShowSource = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXSwitch::SetShowDenom(bool value) {
  ShowDenom = value;
  UpdateCaption();
  FollowEditFrame();
}

// Switch 0 is fetched before the early return; its size sets the new outer size.
void TQXSwitch::SetIsVert(int32_t value) {
  const int32_t f = FrameWidth;
  const TSwitch* first = Switch(0);
  if ((value == 0 && !IsVert) || (value == 1 && IsVert)) return;
  // Turning keeps the switches' size: a row becomes a column and back.
  if (value == 0) {
    IsVert = false;
    // Example: two 59-pixel switches 48 high, f 1: turning to a row gives 120 by 50 plus the
    // caption height. PanelResize then splits the new size again.
    setGeometry(x(), y(), first->width() * SwitchQty + 2 * f,
                2 * f + first->height() + CaptionHeight);
  } else if (value == 1) {
    IsVert = true;
    setGeometry(x(), y(), 2 * f + first->width(),
                first->height() * SwitchQty + 2 * f + CaptionHeight);
  }
  PanelResize();
  FollowEditFrame();
  TEditPanel::UpdateSelection();
  TPropertyEditor::RefreshListing();
}

void TQXSwitch::SetMode(int32_t value) {
  // Values outside the three modes are dropped without a change.
  if (value < ModeXor || value > ModeDip) return;
  Mode = value;
  FollowEditFrame();
}

// Reading the count also refreshes the caption rows, so the listing shows the right rows whenever
// it fetches this value.
int32_t TQXSwitch::GetSwitchQty() const {
  UpdateCaptionRows();
  return SwitchQty;
}

void TQXSwitch::SetSwitchQty(int32_t value) {
  // LimitInt is applied with bounds 1 and kMaxSwitches before the comparison, so an out-of-range
  // request that limits to the current count does nothing.
  LimitInt(value, 1, kMaxSwitches);
  if (value == SwitchQty) return;
  SwitchQty = value;
  PanelResize();
  FollowEditFrame();
  UpdateCaptionRows();
}

// Only acts when the listing exists and the property editor is showing this very element; row 0 is
// never touched.
void TQXSwitch::UpdateCaptionRows() const {
  // The caption keys follow the count by themselves (see InitFileSet).
  if (!Listing || TPropertyEditor::ShownObject() != static_cast<const TFLObject*>(this)) return;
  for (int32_t i = 1; i < kMaxSwitches; ++i) {
    if (TEEEintrag* row = CaptionRows[static_cast<size_t>(i)]) row->setVisible(i < SwitchQty);
  }
  TPropertyEditor::ArrangeListing();
}

// Any index 0..9 returns its stored caption, even beyond the count; other indexes return a static
// empty string.
const std::string& TQXSwitch::GetCaption(int32_t index) const {
  static const std::string none;
  if (index < 0 || index >= kMaxSwitches) return none;
  return captions_[static_cast<size_t>(index)];
}

void TQXSwitch::SetCaption(int32_t index, std::string value) {
  // Only switches in use accept a caption, so the file set's ActiveWhen and the switchQty key read
  // before the captions decide what loads.
  if (index < 0 || index >= SwitchQty) return;
  std::string& caption = captions_[static_cast<size_t>(index)];
  caption = std::move(value);
  Switch(index)->SetText(ShownText(caption));
  FollowEditFrame();
}

TFontDesc TQXSwitch::GetFont() const {
  return QFontToFontDesc(Switch(0)->font(), Switch(0)->FontColor);
}

void TQXSwitch::SetFont(const TFontDesc& value) {
  const QFont font = FontDescToQFont(value);
  for (TSwitch* s : switches_) {
    // Switches not yet made get the font from switch 0 when Switch() makes them.
    if (!s) continue;  // made with the first one's font
    s->setFont(font);
    s->FontColor = value.Color;
    s->update();
  }
  FollowEditFrame();
}

void TQXSwitch::InitListing() {
  // The listing is built once and refilled later; only on the first build are caption rows 2 and
  // above hidden, matching the default count of two.
  const bool building = !Listing;
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXSwitch>(Listing);
  using A = TEEAccessors<TQXSwitch>;
  TEEETitelActive::Add(Tr("uqxswitch.sswititel", "Schalterleiste"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&TQXSwitch::GetShowDenom, &TQXSwitch::SetShowDenom));
  TEEEAusgangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&TQXSwitch::GetShowSource, &TQXSwitch::SetShowSource));
  TEEELinie::Add();
  TEEEAuswahlbox::Add(cap::Alignment(), {cap::Horizontal(), cap::Vertical()},
                      A::Int(&TQXSwitch::GetIsVert, &TQXSwitch::SetIsVert));
  TEEEAuswahlbox::Add(
      cap::Mode(),
      {Tr("uqxswitch.sswixor", "XOR - Radioleiste"), Tr("uqxswitch.sswiswibar", "Schalterleiste"),
       Tr("uqxswitch.sswidip", "DIP-Schalter")},
      A::Int(&TQXSwitch::GetMode, &TQXSwitch::SetMode));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  TEEEIntFeld::Add(Tr("uqxswitch.sswiquanty",
                      "Schaltfl\xC3\xA4"
                      "chen"),
                   A::Int(&TQXSwitch::GetSwitchQty, &TQXSwitch::SetSwitchQty));
  for (int32_t i = 0; i < kMaxSwitches; ++i) {
    TEEEZeichenfeld* row = TEEEZeichenfeld::Add(
        Tr("uqxswitch.sswibeschr", "Beschriftung") + " (=" + QString::number(i) + ")",
        A::Text(&TQXSwitch::GetCaption, &TQXSwitch::SetCaption));
    row->HasIndex = true;
    row->Index = i;
    // Kept so that UpdateCaptionRows can show or hide each row by the count.
    CaptionRows[static_cast<size_t>(i)] = row;
    if (building && i >= 2) row->hide();
  }
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(cap::SendAnim(), cap::Show(),
                       A::Bool(&TQXAnimElement::GetShowAnim, &TQXAnimElement::SetShowAnim));
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&TQXSwitch::GetFont, &TQXSwitch::SetFont));
  TEEEFarbe::Add(cap::BackColor(),
                 A::Color(&TQXElement::GetBckGndColor, &TQXElement::SetBckGndColor));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      450, Tr("uqxswitch.sswidescr",
              "Jeder Klick auf einen Schalter sendet eine Zahl (\"F\") auf dem Ausgang.\n"
              "XOR - Radioleiste: Es ist immer genau ein Schalter gedr\xC3\xBC"
              "ckt; gesendet wird seine Nummer. Beispiel: der dritte Schalter am Ausgang "
              "\"#5\" sendet \"#5F2;\".\n"
              "Schalterleiste: Jeder Schalter schaltet f\xC3\xBCr sich; gesendet wird seine "
              "Nummer und dahinter 1 (gedr\xC3\xBC"
              "ckt) oder 0 (gel\xC3\xB6st). Beispiel: der dritte Schalter sendet "
              "\"#5F20;\" beim L\xC3\xB6sen und \"#5F21;\" beim Dr\xC3\xBC"
              "cken.\n"
              "DIP-Schalter: Gesendet wird die Summe von 2 hoch Nummer \xC3\xBC"
              "ber alle gedr\xC3\xBC"
              "ckten Schalter. Beispiel: Schalter 0 und 2 gedr\xC3\xBC"
              "ckt sendet \"#5F5;\"."));
  TEEELinie::Add();
  TEEListing::End(Listing);
}

void TQXSwitch::InitFileSet(TFLSetList& sets) {
  // The key order fixes the order of setter calls on load.
  auto b = sets.Define<TQXSwitch>("QXSWITCH", [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  KeysNameSource(b);
  b.Bool("showDenom", &TQXSwitch::GetShowDenom, &TQXSwitch::SetShowDenom);
  b.Bool("showSource", &TQXSwitch::GetShowSource, &TQXSwitch::SetShowSource);
  // Before "size", so that the stored size wins over the turn.
  b.Enum("orientation", {"horz", "vert"}, &TQXSwitch::GetIsVert, &TQXSwitch::SetIsVert);
  b.Enum("mode", {"xor", "switchbar", "dipSwitch"}, &TQXSwitch::GetMode, &TQXSwitch::SetMode);
  KeysPositionSize(b);
  // Read before the caption keys, so that SetCaption accepts the indexes in use.
  b.Int("switchQty", &TQXSwitch::GetSwitchQty, &TQXSwitch::SetSwitchQty);
  // Only the captions of the switches in use are written.
  for (int32_t i = 0; i < kMaxSwitches; ++i) {
    auto& e =
        b.String("caption" + std::to_string(i), &TQXSwitch::GetCaption, &TQXSwitch::SetCaption);
    e.SetIndex(i);
    b.ActiveWhen(e, [](TQXSwitch& s, int32_t index) { return index == 0 || index < s.SwitchQty; });
  }
  b.Font("font", &TQXSwitch::GetFont, &TQXSwitch::SetFont);
  KeyBckGndColor(b);
  KeysFrame(b);
  KeyShowAnim(b);
  ClassSet = &b.Set();
}

}  // namespace qx
