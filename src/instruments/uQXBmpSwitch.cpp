/*
 * A two-position bitmap switch. Each click on the caption label flips SwitchIsOff, swaps the
 * visible face and sends the new position as 0 or 1, prefixed according to Mode. Of the four faces
 * (position 0, position 1, and a marked overlay for each), only position 0 is made with the
 * switch. Image creates the others when they are first shown or given a file, and slots each into
 * the fixed bottom-to-top stack under the caption. UpdateFace decides which faces are visible from
 * SwitchIsOff, MouseOver and the overlay flags. The static FreeTextRow and FreeNumberRow, set by
 * InitListing, are shown or hidden to match Mode.
 */
#include "instruments/uQXBmpSwitch.h"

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

// Copied into KeySet by each constructor, so InitFileSet must run before any switch is made.
const TFLSet* TQXBmpSwitch::ClassSet = nullptr;
QPointer<TEEListing> TQXBmpSwitch::Listing;
// The property-listing rows for the free-value modes, kept so that UpdateModeRows can show or hide
// them.
TEEEintrag* TQXBmpSwitch::FreeTextRow = nullptr;
TEEEintrag* TQXBmpSwitch::FreeNumberRow = nullptr;

// Only the position-0 face is made here; the other faces appear when first shown or given a file.
TQXBmpSwitch::TQXBmpSwitch(QWidget* owner) : TQXAnimElement(owner) {
  ClassId = 20;
  TypeName = "QXBmpSwitch";
  ChannelRole = RoleOutput;
  KeySet = ClassSet;
  Denom = Tr("uqxbmpswitch.sbmpswiname", "Schalter").toStdString();
  SetBckGndColor(0x707070);
  // Bottom to top: position 0, its overlay, position 1, its overlay, the
  // caption. The faces made later take their places in it when made (see
  // Image); raised into it instead, each raise looks over every instrument
  // of the sheet.
  pos0_ = new TBmpImage(this);
  // Made after pos0_, so it lies above it and receives clicks and hovers for the whole inner area.
  label_ = new TBmpLabel(this);
  label_->show();  // children made after the element was shown start hidden
  connect(label_, &TBmpLabel::Clicked, this, [this] { ImageClick(); });
  connect(label_, &TBmpLabel::MouseEnter, this, [this] { LabelMouseEnter(); });
  connect(label_, &TBmpLabel::MouseLeave, this, [this] { LabelMouseLeave(); });
  resize(55, 88);
  // LoadImage1 ends in PanelResize, and through UpdateFace it sets pos0_ visible while the switch
  // is off. With empty files, LoadImage2 to LoadImage4 create no faces.
  LoadImage1();
  LoadImage2();
  LoadImage3();
  LoadImage4();
  UpdateCaption();
}

TQXBmpSwitch* TQXBmpSwitch::ElemCreate() {
  return new TQXBmpSwitch(CurrentCanvas());
}

namespace {
// Indexed by face number 1..4; slot 0 is unused, so face numbers need no offset.
const char* const kBuiltInFace[] = {nullptr, "QXBmpSwitchOff", "QXBmpSwitchOn", "QXBmpSwitchMarked",
                                    "QXBmpSwitchMarked"};
// The faces by index, bottom to top.
constexpr int32_t kStackOrder[] = {1, 3, 2, 4};
}  // namespace

// Returns the face only if it already exists, and never creates one. Unknown indices give nullptr.
TBmpImage* TQXBmpSwitch::Made(int32_t index) const {
  switch (index) {
    case 1:
      return pos0_;
    case 2:
      return pos1_;
    case 3:
      return marked0_;
    case 4:
      return marked1_;
    default:
      return nullptr;
  }
}

// Index 1 always returns from Made, because pos0_ is made in the constructor, so creation here
// covers indices 2 to 4 only.
TBmpImage* TQXBmpSwitch::Image(int32_t index) const {
  if (index < 1 || index > 4) return nullptr;
  if (TBmpImage* made = Made(index)) return made;
  auto& self = const_cast<TQXBmpSwitch&>(*this);
  auto* image = new TBmpImage(&self);
  image->hide();
  // Under the nearest face made above it, else under the caption.
  QWidget* above = label_;
  // Walks down from the top of kStackOrder to the slot of index, keeping the last existing face
  // found, which is the nearest one above. For index 3 (slot 1), if pos1_ and marked1_ both exist,
  // above ends at pos1_. The loop stops because every index 2..4 appears in kStackOrder.
  for (int32_t k = 3; kStackOrder[k] != index; --k)
    if (TBmpImage* w = Made(kStackOrder[k])) above = w;
  image->stackUnder(above);
  // All faces share the position-0 rectangle.
  image->setGeometry(pos0_->geometry());
  // A file that cannot be read leaves the built-in face, as it would have
  // on a face made with the switch.
  image->SetPicture(BuiltInPicture(kBuiltInFace[index]));
  (index == 2 ? self.pos1_ : index == 3 ? self.marked0_ : self.marked1_) = image;
  const std::string file = GetFile(index);
  if (!file.empty()) LoadFace(*image, file, kBuiltInFace[index]);
  return image;
}

void TQXBmpSwitch::ShowFace(int32_t index, bool shown) {
  // Showing a face makes it if needed; hiding never creates one.
  if (shown)
    Image(index)->show();
  else if (TBmpImage* made = Made(index))
    made->hide();
}

void TQXBmpSwitch::LoadLaterFace(int32_t index) {
  // The built-in face waits for the face to be made; an own file is read
  // now, so that a file that cannot be read is named at once.
  if (TBmpImage* made = Made(index))
    LoadFace(*made, GetFile(index), kBuiltInFace[index]);
  else if (!GetFile(index).empty())
    (void)Image(index);
}

// The element takes the size of the position-0 picture plus the frame. Every existing face and the
// label share the same inner rectangle; faces not yet made are skipped and take pos0_'s geometry
// when they are created.
void TQXBmpSwitch::PanelResize() {
  const int f = FrameWidth;
  const QSize pic = pos0_->Picture.size();
  resize(pic.width() + 2 * f, pic.height() + 2 * f);
  const QRect inner(f, f, pic.width(), pic.height());
  for (QWidget* w :
       {static_cast<QWidget*>(pos0_), static_cast<QWidget*>(marked0_), static_cast<QWidget*>(pos1_),
        static_cast<QWidget*>(marked1_), static_cast<QWidget*>(label_)})
    if (w) w->setGeometry(inner);
}

void TQXBmpSwitch::UpdateCaption() {
  label_->setText(QString::fromStdString(ButtonCaption(ShowDenom, ShowSource, Denom, Source)));
}

void TQXBmpSwitch::LoadImage1() {
  // Loaded straight away, because pos0_ always exists and its picture sets the element size.
  LoadFace(*pos0_, File0, "QXBmpSwitchOff");
  UpdateImageFlags();
  PanelResize();
}

void TQXBmpSwitch::LoadImage2() {
  LoadLaterFace(2);
  UpdateImageFlags();
}

void TQXBmpSwitch::LoadImage3() {
  LoadLaterFace(3);
  UpdateImageFlags();
}

void TQXBmpSwitch::LoadImage4() {
  LoadLaterFace(4);
  UpdateImageFlags();
}

void TQXBmpSwitch::UpdateImageFlags() {
  // Both overlays hang on the position-0 file: an own switch picture with
  // the built-in overlay would not match it.
  HasMarked0 = !(!File0.empty() && File0Marked.empty());
  HasMarked1 = !(!File0.empty() && File1Marked.empty());
  UpdateFace();
}

void TQXBmpSwitch::UpdateFace() {
  // Exactly one base face is visible. The marked overlays appear above it only while hovered, and
  // only when their flag allows.
  pos0_->setVisible(SwitchIsOff);
  ShowFace(3, SwitchIsOff && MouseOver && HasMarked0);
  ShowFace(2, !SwitchIsOff);
  ShowFace(4, !SwitchIsOff && MouseOver && HasMarked1);
}

void TQXBmpSwitch::ImageClick() {
  // The position changes even when nothing can be sent.
  SwitchIsOff = !SwitchIsOff;
  UpdateFace();
  const char* digit = SwitchIsOff ? "0" : "1";
  std::string payload;
  switch (Mode) {
    case ModeFreeText:
      // Example: in free-text mode with FreeText "Lamp", turning on sends TypedPayload('S',
      // "Lamp") followed by "1".
      payload = TypedPayload('S', FreeText) + digit;
      break;
    case ModeFreeNumber:
      payload = TypedPayload('F', FloatToDisplayText(FreeNumber)) + digit;
      break;
    // ModeStandard, and any other mode value, send "F0" or "F1".
    default:
      payload = std::string("F") + digit;
      break;
  }
  Send(payload);
}

void TQXBmpSwitch::LabelMouseEnter() {
  MouseOver = true;
  UpdateFace();
}

void TQXBmpSwitch::LabelMouseLeave() {
  MouseOver = false;
  UpdateFace();
}

void TQXBmpSwitch::SetShowSource(bool value) {
  ShowSource = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXBmpSwitch::SetShowDenom(bool value) {
  ShowDenom = value;
  UpdateCaption();
  FollowEditFrame();
}

int32_t TQXBmpSwitch::GetMode() const {
  // Reading the mode also brings the free-value rows into line, so the listing shows the right row
  // for whichever switch it reads.
  UpdateModeRows();
  return Mode;
}

void TQXBmpSwitch::SetMode(int32_t value) {
  // Values outside ModeStandard..ModeFreeNumber are ignored, and the previous mode stays.
  if (value < ModeStandard || value > ModeFreeNumber) return;
  Mode = value;
  UpdateModeRows();
  FollowEditFrame();
}

void TQXBmpSwitch::UpdateModeRows() const {
  // Without a listing there are no rows to update.
  if (Listing)
    ShowFreeValueRows(*this, Mode == ModeFreeText, Mode == ModeFreeNumber, FreeTextRow,
                      FreeNumberRow);
}

void TQXBmpSwitch::SetFreeText(const std::string& value) {
  FreeText = value;
  FollowEditFrame();
}

void TQXBmpSwitch::SetFreeNumber(double value) {
  FreeNumber = value;
  FollowEditFrame();
}

std::string TQXBmpSwitch::GetFile(int32_t index) const {
  switch (index) {
    case 1:
      return File0;
    case 2:
      return File1;
    case 3:
      return File0Marked;
    case 4:
      return File1Marked;
    default:
      return {};
  }
}

void TQXBmpSwitch::SetFile(int32_t index, const std::string& value) {
  switch (index) {
    case 1:
      File0 = value;
      LoadImage1();
      // LoadImage1 has already resized the element; this sizes it again before the selection frame
      // and listing are refreshed.
      PanelResize();
      FollowEditFrame();
      TEditPanel::UpdateSelection();
      // The read-only size row shows the size the picture gave.
      TPropertyEditor::RefreshListing();
      // Returns early because this case has already called FollowEditFrame.
      return;
    case 2:
      File1 = value;
      LoadImage2();
      break;
    case 3:
      File0Marked = value;
      LoadImage3();
      break;
    case 4:
      File1Marked = value;
      LoadImage4();
      break;
    default:
      // Unknown indices change nothing and do not follow the edit frame.
      return;
  }
  FollowEditFrame();
}

TFontDesc TQXBmpSwitch::GetFont() const {
  return QFontToFontDesc(label_->font(), fontColor_);
}

void TQXBmpSwitch::SetFont(const TFontDesc& value) {
  fontColor_ = value.Color;
  SetLabelFont(label_, value);
  FollowEditFrame();
}

void TQXBmpSwitch::InitListing() {
  // Taken before Begin, because Begin receives Listing and may create it.
  const bool building = !Listing;
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXBmpSwitch>(Listing);
  using A = TEEAccessors<TQXBmpSwitch>;
  TEEETitelActive::Add(Tr("uqxbmpswitch.sbmpswititel", "Bitmap-Schalter"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&TQXBmpSwitch::GetShowDenom, &TQXBmpSwitch::SetShowDenom));
  TEEEAusgangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&TQXBmpSwitch::GetShowSource, &TQXBmpSwitch::SetShowSource));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  // The size follows the position-0 picture: shown, not edited.
  TEEEIntPaar* size = TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                                       A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                                       A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  size->FirstEdit->setEnabled(false);
  size->SecondEdit->setEnabled(false);
  TEEELinie::Add();
  TEEEAuswahlbox::Add(cap::Mode(),
                      {Tr("uqxbmpswitch.sbmpswistandard", "Standard (F)"),
                       Tr("uqxbmpswitch.sbmpswifreitext", "Freitext Zeichen (S)"),
                       Tr("uqxbmpswitch.sbmpswifreizahl", "Freitext Zahl (F)")},
                      A::Int(&TQXBmpSwitch::GetMode, &TQXBmpSwitch::SetMode));
  // The returned rows are stored for UpdateModeRows.
  FreeTextRow =
      TEEEZeichenfeld::Add(Tr("uqxbmpswitch.sbmpswiausgabetext", "Ausgabetext (S):"),
                           A::Text(&TQXBmpSwitch::GetFreeText, &TQXBmpSwitch::SetFreeText));
  FreeNumberRow =
      TEEERealFeld::Add(Tr("uqxbmpswitch.sbmpswiausgabewert", "Ausgabewert (F):"),
                        A::Real(&TQXBmpSwitch::GetFreeNumber, &TQXBmpSwitch::SetFreeNumber));
  TEEELinie::Add();
  TEEESubTitel::Add(cap::BitmapFiles());
  const struct {
    const char* key;
    const char* caption;
  } files[] = {{"uqxbmpswitch.sbmpswiswitchpos0", "Schaltstellung 0"},
               {"uqxbmpswitch.sbmpswiswitchpos1", "Schaltstellung 1"},
               {"uqxbmpswitch.sbmpswiswitchpos0marked", "Stellung 0 markiert"},
               {"uqxbmpswitch.sbmpswiswitchpos1marked", "Stellung 1 markiert"}};
  // index is captured by value, so each row addresses its own face file.
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t index = i + 1;
    TEEEBildDatei::Add(
        Tr(files[i].key, files[i].caption),
        A::Text([index](TQXBmpSwitch& s) { return s.GetFile(index); },
                [index](TQXBmpSwitch& s, const std::string& v) { s.SetFile(index, v); }));
  }
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(cap::SendAnim(), cap::Show(),
                       A::Bool(&TQXAnimElement::GetShowAnim, &TQXAnimElement::SetShowAnim));
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&TQXBmpSwitch::GetFont, &TQXBmpSwitch::SetFont));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      180, Tr("uqxbmpswitch.sbmpswidescr",
              "Bitmap-Instrumente erhalten ihre Gestalt aus den Bilddateien und nehmen die "
              "Gr\xC3\xB6\xC3\x9F"
              "e des Bildes an.\n"
              "Der Schalter wechselt bei jedem Druck seine Stellung und sendet 0 oder 1 als "
              "Zahl (\"F\"). In den Freitext-Modi kann ein beliebiger Text vor den Wert der "
              "Stellung gesetzt werden."));
  TEEELinie::Add();
  // Both free-value rows start hidden when the listing is first built; UpdateModeRows later shows
  // the one the mode needs.
  if (building) {
    FreeTextRow->hide();
    FreeNumberRow->hide();
  }
  TEEListing::End(Listing);
}

void TQXBmpSwitch::InitFileSet(TFLSetList& sets) {
  auto b = sets.Define<TQXBmpSwitch>("QXBmpSwitch",
                                     [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  KeysNameSource(b);
  b.Bool("showDenom", &TQXBmpSwitch::GetShowDenom, &TQXBmpSwitch::SetShowDenom);
  b.Bool("showSource", &TQXBmpSwitch::GetShowSource, &TQXBmpSwitch::SetShowSource);
  b.IntXY("position", &TQXElement::GetLeft, &TQXElement::SetLeft, &TQXElement::GetTop,
          &TQXElement::SetTop);
  // The mode is written before the free values, so SetMode's range check applies to each loaded
  // value.
  b.Enum("mode", {"standard", "freeText", "freeNumber"}, &TQXBmpSwitch::GetMode,
         &TQXBmpSwitch::SetMode);
  // ActiveWhen ties each free-value key to the mode that uses it.
  b.ActiveWhen(b.String("freeText", &TQXBmpSwitch::GetFreeText, &TQXBmpSwitch::SetFreeText),
               [](TQXBmpSwitch& e) { return e.Mode == ModeFreeText; });
  b.ActiveWhen(b.Real("freeNumber", &TQXBmpSwitch::GetFreeNumber, &TQXBmpSwitch::SetFreeNumber),
               [](TQXBmpSwitch& e) { return e.Mode == ModeFreeNumber; });
  // Keys fileImage1..fileImage4 pass their index through SetIndex to the indexed GetFile/SetFile
  // pair.
  for (int32_t i = 1; i <= 4; ++i)
    b.String("fileImage" + std::to_string(i), &TQXBmpSwitch::GetFile, &TQXBmpSwitch::SetFile)
        .SetIndex(i);
  b.Font("font", &TQXBmpSwitch::GetFont, &TQXBmpSwitch::SetFont);
  KeysFrame(b);
  KeyShowAnim(b);
  // Published for the constructor, which sets KeySet from it.
  ClassSet = &b.Set();
}

}  // namespace qx
