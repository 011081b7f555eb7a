/*
 * Implements a button element that sends a value on the channel named by its source when pressed.
 * ButtonClick, ButtonMouseDown and ButtonMouseUp pick the payload from Mode, and UpdateCaption
 * builds the text from the element name and source. InitListing builds one property listing shared
 * by all buttons, whose free text and free number rows UpdateModeRows shows or hides. InitFileSet
 * declares the saved keys and sets ClassSet, which the constructor copies into KeySet, so it must
 * run before any button is made.
 */
#include "instruments/uQXButton.h"

#include <QEvent>

#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uPropertyEditor.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uNumText.h"
#include "widgets/uFocusHandOver.h"
#include "widgets/uLangStrings.h"

namespace qx {

const TFLSet* TQXButton::ClassSet = nullptr;

// Does nothing until both rows exist and the property editor shows this very object. It then shows
// only the row the mode uses and rearranges the listing.
void ShowFreeValueRows(const TFLObject& obj, bool freeText, bool freeNumber, TEEEintrag* textRow,
                       TEEEintrag* numberRow) {
  if (!textRow || !numberRow || TPropertyEditor::ShownObject() != &obj) return;
  textRow->setVisible(freeText);
  numberRow->setVisible(freeNumber);
  TPropertyEditor::ArrangeListing();
}

// For denom "Taster" and source "#5": both shown gives "Taster =>#5", source alone gives "=>#5",
// and neither gives an empty caption.
std::string ButtonCaption(bool showDenom, bool showSource, std::string_view denom,
                          std::string_view source) {
  std::string c;
  if (showDenom) c += denom;
  if (showSource) {
    c += showDenom ? " =>" : "=>";
    c += source;
  }
  return c;
}

// button_ must exist before PanelResize and UpdateCaption, which both use it.
TQXButton::TQXButton(QWidget* owner) : TQXAnimElement(owner) {
  ClassId = 8;
  TypeName = "QXButton";
  ChannelRole = RoleOutput;
  KeySet = ClassSet;
  Denom = Tr("uqxbutton.sbuttitel", "Taster").toStdString();
  SetBckGndColor(0x707070);
  button_ = new QPushButton(this);
  button_->setAutoDefault(false);
  // Enter clicks it when it has the focus, as Space does.
  SetEnterClicks(button_);
  // The filter passes press and release events to ButtonMouseDown and ButtonMouseUp, which the
  // clicked signal alone would not report.
  button_->installEventFilter(this);
  connect(button_, &QPushButton::clicked, this, [this] { ButtonClick(); });
  button_->show();
  button_->raise();
  resize(100, 50);
  PanelResize();
  UpdateCaption();
  FollowEditFrame();
}

TQXButton* TQXButton::ElemCreate() {
  return new TQXButton(CurrentCanvas());
}

// Every event is still handed to the base filter, so none is consumed here.
bool TQXButton::eventFilter(QObject* watched, QEvent* event) {
  // Every mouse button presses and releases; keys only click. The second
  // press of a double-click comes as a double-click event.
  if (watched == button_) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
      ButtonMouseDown();
    if (event->type() == QEvent::MouseButtonRelease) ButtonMouseUp();
  }
  return TQXAnimElement::eventFilter(watched, event);
}

void TQXButton::ButtonClick() {
  // A mode not listed here sends nothing on click. The press-and-release mode sends from
  // ButtonMouseDown and ButtonMouseUp instead.
  switch (Mode) {
    case ModeStandard:
      Send("F1");
      break;
    case ModeFreeText:
      SendTyped('S', FreeText);
      break;
    case ModeFreeNumber:
      SendTyped('F', FloatToDisplayText(FreeNumber));
      break;
    default:
      break;
  }
}

// The letter tags the value's type: 'S' for text, 'F' for number.
void TQXButton::SendTyped(char letter, std::string_view value) {
  Send(TypedPayload(letter, value));
}

void TQXButton::ButtonMouseDown() {
  if (Mode == ModeDoubleNotify) Send("F1");
}

void TQXButton::ButtonMouseUp() {
  if (Mode == ModeDoubleNotify) Send("F0");
}

void TQXButton::UpdateCaption() {
  button_->setText(QString::fromStdString(ButtonCaption(ShowDenom, ShowSource, Denom, Source)));
}

// The button covers the frame's inner pixel on each side. With FrameWidth 2 and width 100, it sits
// at x 1 and is 100 - 4 + 2 = 98 wide.
void TQXButton::PanelResize() {
  const int f = FrameWidth;
  button_->setGeometry(f - 1, f - 1, width() - 2 * f + 2, height() - 2 * f + 2);
}

void TQXButton::SetShowSource(bool value) {
  ShowSource = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXButton::SetShowDenom(bool value) {
  ShowDenom = value;
  UpdateCaption();
  FollowEditFrame();
}

// Reading the mode also refreshes which free value row the listing shows, since the listing reads
// it when showing this button.
int32_t TQXButton::GetMode() const {
  UpdateModeRows();
  return Mode;
}

void TQXButton::SetMode(int32_t value) {
  // A value outside ModeStandard..ModeFreeNumber is ignored and leaves the mode unchanged.
  if (value < ModeStandard || value > ModeFreeNumber) return;
  Mode = value;
  UpdateModeRows();
  FollowEditFrame();
}

// Until InitListing has built the listing, the rows do not exist and nothing is done.
void TQXButton::UpdateModeRows() const {
  if (Listing)
    ShowFreeValueRows(*this, Mode == ModeFreeText, Mode == ModeFreeNumber, FreeTextRow,
                      FreeNumberRow);
}

QPointer<TEEListing> TQXButton::Listing;
TEEEintrag* TQXButton::FreeTextRow = nullptr;
TEEEintrag* TQXButton::FreeNumberRow = nullptr;

void TQXButton::InitListing() {
  // True only on the first build. Both free value rows are then hidden, and UpdateModeRows later
  // shows the one the mode needs.
  const bool building = !Listing;
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXButton>(Listing);
  using A = TEEAccessors<TQXButton>;
  TEEETitelActive::Add(Tr("uqxbutton.sbuttitel", "Taster"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&TQXButton::GetShowDenom, &TQXButton::SetShowDenom));
  TEEEAusgangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&TQXButton::GetShowSource, &TQXButton::SetShowSource));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  TEEEAuswahlbox::Add(cap::Mode(),
                      {Tr("uqxbutton.smodestandard", "Standard (F1)"),
                       Tr("uqxbutton.smodedouble", "Ein-Aus-Signal (F1+F0)"),
                       Tr("uqxbutton.smodefreetext", "Freitext Zeichen (S)"),
                       Tr("uqxbutton.smodefreenum", "Freitext Zahl (F)")},
                      A::Int(&TQXButton::GetMode, &TQXButton::SetMode));
  // The row pointers are kept so UpdateModeRows can toggle them for whichever button is shown.
  FreeTextRow = TEEEZeichenfeld::Add(Tr("uqxbutton.sfreetext", "Ausgabetext (S):"),
                                     A::Text(&TQXButton::GetFreeText, &TQXButton::SetFreeText));
  FreeNumberRow = TEEERealFeld::Add(Tr("uqxbutton.sfreenum", "Ausgabewert (F):"),
                                    A::Real(&TQXButton::GetFreeNumber, &TQXButton::SetFreeNumber));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(cap::SendAnim(), cap::Show(),
                       A::Bool(&TQXAnimElement::GetShowAnim, &TQXAnimElement::SetShowAnim));
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&TQXButton::GetFont, &TQXButton::SetFont));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      140, Tr("uqxbutton.sbutdescr",
              "Ein Druck auf den Taster sendet den Wert 1 als Zahl (\"F\"). Im Modus "
              "\"Ein-Aus-Signal\" sendet das Dr\xC3\xBC"
              "cken 1 und das Loslassen 0.\nBeispiel: Ausgang \"#5\" sendet beim Dr\xC3\xBC"
              "cken \"#5F1;\"."));
  TEEELinie::Add();
  // On later calls the rows keep whatever visibility the last shown button left.
  if (building) {
    FreeTextRow->hide();
    FreeNumberRow->hide();
  }
  TEEListing::End(Listing);
}

void TQXButton::SetFreeText(const std::string& value) {
  FreeText = value;
  FollowEditFrame();
}

void TQXButton::SetFreeNumber(double value) {
  FreeNumber = value;
  FollowEditFrame();
}

TFontDesc TQXButton::GetFont() const {
  // The colour is kept in fontColor_ because the QFont holds none.
  return QFontToFontDesc(button_->font(), fontColor_);
}

void TQXButton::SetFont(const TFontDesc& value) {
  fontColor_ = value.Color;
  button_->setFont(FontDescToQFont(value));
  // The text colour goes through the palette's ButtonText role, since the font carries no colour.
  QPalette pal = button_->palette();
  pal.setColor(QPalette::ButtonText, ColorToQColor(value.Color));
  button_->setPalette(pal);
  FollowEditFrame();
}

void TQXButton::InitFileSet(TFLSetList& sets) {
  // The factory lets a file create a button on the current canvas when it meets the QXBUTTON set.
  auto b = sets.Define<TQXButton>("QXBUTTON", [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  KeysNameSource(b);
  b.Bool("showDenom", &TQXButton::GetShowDenom, &TQXButton::SetShowDenom);
  b.Bool("showSource", &TQXButton::GetShowSource, &TQXButton::SetShowSource);
  KeysPositionSize(b);
  b.Enum("mode", {"standard", "doubleNotify", "freeText", "freeNumber"}, &TQXButton::GetMode,
         &TQXButton::SetMode);
  // Only the free value that the mode sends is written.
  b.ActiveWhen(b.String("freeText", &TQXButton::GetFreeText, &TQXButton::SetFreeText),
               [](TQXButton& e) { return e.Mode == ModeFreeText; });
  b.ActiveWhen(b.Real("freeNumber", &TQXButton::GetFreeNumber, &TQXButton::SetFreeNumber),
               [](TQXButton& e) { return e.Mode == ModeFreeNumber; });
  b.Font("font", &TQXButton::GetFont, &TQXButton::SetFont);
  KeysFrame(b);
  KeyShowAnim(b);
  // Stored last, after every key is declared. Buttons made before this call keep a null KeySet.
  ClassSet = &b.Set();
}

}  // namespace qx
