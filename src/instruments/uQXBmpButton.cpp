/*
 * Builds a push button whose looks come from three pictures, plus helpers that the picture-built
 * instruments share. Faces are loaded through ReadFaceFile, which resolves a name against the
 * project path and records any load problem on the element. The button paints the chosen face
 * itself and lays a TBmpLabel over it. The label turns mouse input into signals, and the button
 * tracks pressed and hovered state from them. UpdateFace picks the face, and clicks or
 * press/release send frames according to Mode. The up picture sets the element's size, so loading
 * it resizes the button.
 */
#include "instruments/uQXBmpButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uFileLoader.h"
#include "foundation/uNumText.h"
#include "foundation/uSettingLoader.h"
#include "instruments/uBuiltInPictures.h"
#include "instruments/uElementLabels.h"
#include "instruments/uQXButton.h"
#include "widgets/uLangStrings.h"
#include "widgets/uPictureFile.h"

namespace qx {

// ---- shared parts ---------------------------------------------------------------

TBmpImage::TBmpImage(QWidget* parent) : QWidget(parent) {
  // Mouse input passes through the picture to whatever lies beneath it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBmpImage::SetPicture(const QImage& picture) {
  Picture = picture;
  update();
}

void TBmpImage::paintEvent(QPaintEvent*) {
  // A null picture paints nothing. A set picture is drawn unscaled at the top left and cut by the
  // widget's size.
  if (Picture.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, Picture);
}

// The caption font is the toolkit's default until the "font" key says else.
TBmpLabel::TBmpLabel(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignCenter);
}

Qt::Alignment CaptionAlignment(Qt::Alignment wanted, int textWidth, int labelWidth) {
  // Only a horizontally centred caption that does not fit is changed, and its vertical bits are
  // kept. Example: AlignCenter with text 120 px wide in a 98 px label gives AlignLeft |
  // AlignVCenter; text 80 px wide keeps AlignCenter.
  if (!(wanted & Qt::AlignHCenter) || textWidth <= labelWidth) return wanted;
  return (wanted & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
}

void TBmpLabel::paintEvent(QPaintEvent* event) {
  const QRect r = contentsRect();
  const Qt::Alignment a =
      CaptionAlignment(alignment(), fontMetrics().horizontalAdvance(text()), r.width());
  // When the alignment is unchanged, QLabel paints as usual. Otherwise the style draws the text
  // into the contents rect with the adjusted alignment.
  if (a == alignment()) return QLabel::paintEvent(event);
  QPainter p(this);
  style()->drawItemText(&p, r, static_cast<int>(a), palette(), isEnabled(), text(),
                        foregroundRole());
}

void TBmpLabel::mousePressEvent(QMouseEvent* event) {
  // Every button is signalled, but only a left press arms the click.
  if (event->button() == Qt::LeftButton) leftDown_ = true;
  emit MouseDown(event->button(), event->position().toPoint());
}

void TBmpLabel::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a quick double click is an ordinary press.
  mousePressEvent(event);
}

void TBmpLabel::mouseMoveEvent(QMouseEvent* event) {
  emit MouseMove(event->position().toPoint());
}

void TBmpLabel::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  emit MouseUp(event->button(), pos);
  // Qt sends the release to the label that got the press even after the mouse has moved off, so
  // Clicked also needs the release point inside the label. leftDown_ is cleared either way, so a
  // later release without a press gives no click.
  if (event->button() == Qt::LeftButton && leftDown_) {
    leftDown_ = false;
    if (rect().contains(pos)) emit Clicked();
  }
}

void TBmpLabel::enterEvent(QEnterEvent*) {
  emit MouseEnter();
}

void TBmpLabel::leaveEvent(QEvent*) {
  emit MouseLeave();
}

QImage ReadFaceFile(QWidget* element, int32_t problemSlot, const std::string& fileName) {
  // The element need not be a TQXElement. Then the picture is still read, but no problem is
  // recorded.
  auto* owner = qobject_cast<TQXElement*>(element);
  // An empty name clears the slot's problem and returns a null picture, which the callers treat as
  // "use the built-in one".
  if (fileName.empty()) {
    if (owner) owner->SetFileProblem(problemSlot, {});
    return {};
  }
  // Without FileLoad, the name is resolved against an empty project path.
  const std::string path = AbsoluteFileName(FileLoad ? FileLoad->ProjectPath : "", fileName);
  QString problem;
  QImage picture = LoadPictureFile(path, problem);
  // The problem text from this load replaces the slot's earlier one.
  if (owner) owner->SetFileProblem(problemSlot, problem);
  return picture;
}

void LoadFace(TBmpImage& image, const std::string& fileName, const char* builtIn) {
  QWidget* element = image.parentWidget();
  // The slot is the image's index among its parent's children, so each image child reports into
  // its own slot. The slots follow the order in which the children were made.
  const auto slot = static_cast<int32_t>(element->children().indexOf(&image));
  const QImage picture = ReadFaceFile(element, slot, fileName);
  if (fileName.empty())
    image.SetPicture(BuiltInPicture(builtIn));
  else if (!picture.isNull())
    image.SetPicture(picture);
}

// ---- TQXBmpButton ---------------------------------------------------------------

const TFLSet* TQXBmpButton::ClassSet = nullptr;
QPointer<TEEListing> TQXBmpButton::Listing;
TEEEintrag* TQXBmpButton::FreeTextRow = nullptr;
TEEEintrag* TQXBmpButton::FreeNumberRow = nullptr;

TQXBmpButton::TQXBmpButton(QWidget* owner) : TQXAnimElement(owner) {
  ClassId = 19;
  TypeName = "QXBmpButton";
  ChannelRole = RoleOutput;
  KeySet = ClassSet;
  Denom = Tr("uqxbmpbutton.sbmpbutname", "Taster").toStdString();
  SetBckGndColor(0x707070);
  label_ = new TBmpLabel(this);
  label_->show();  // children made after the element was shown start hidden
  connect(label_, &TBmpLabel::Clicked, this, [this] { ImageClick(); });
  connect(label_, &TBmpLabel::MouseDown, this, [this] { ImageMouseDown(); });
  connect(label_, &TBmpLabel::MouseUp, this, [this] { ImageMouseUp(); });
  connect(label_, &TBmpLabel::MouseEnter, this, [this] { LabelMouseEnter(); });
  connect(label_, &TBmpLabel::MouseLeave, this, [this] { LabelMouseLeave(); });
  resize(98, 40);
  LoadImage1();
  LoadImage2();
  LoadImage3();
  UpdateCaption();
}

TQXBmpButton* TQXBmpButton::ElemCreate() {
  return new TQXBmpButton(CurrentCanvas());
}

namespace {
// Indexed by kFaceUp, kFaceDown and kFaceOver, so the order must match those constants.
const char* const kBuiltInFace[] = {"QXBmpButtonUp", "QXBmpButtonDown", "QXBmpButtonOver"};
}  // namespace

QImage TQXBmpButton::FacePicture(int32_t face) const {
  // A face outside 0–2 yields a null picture, which paintEvent draws as nothing.
  if (face < kFaceUp || face > kFaceOver) return {};
  const QImage& own = faces_[face];
  return own.isNull() ? BuiltInPicture(kBuiltInFace[face]) : own;
}

int32_t TQXBmpButton::ShownFace() const {
  return shownFace_;
}

void TQXBmpButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintFrame(p);
  // As a child of the inner area's size drew it: at its top left, cut to it.
  const QImage picture = FacePicture(shownFace_);
  // faceRect_ has the up picture's size, so a larger down or over picture is cut. For example, a
  // 98×40 face area with a 120×30 picture draws the picture's 98×30 top left part.
  const QRect part = QRect(QPoint(0, 0), faceRect_.size()).intersected(picture.rect());
  if (!part.isEmpty()) p.drawImage(faceRect_.topLeft(), picture, part);
}

void TQXBmpButton::LoadFaceFile(int32_t face, const std::string& fileName) {
  // A file that cannot be read leaves the picture as it was.
  QImage picture = ReadFaceFile(this, face, fileName);
  // An empty name clears the own picture, so FacePicture falls back to the built-in one. An
  // unreadable file returns before any repaint.
  if (fileName.empty())
    faces_[face] = QImage();
  else if (!picture.isNull())
    faces_[face] = std::move(picture);
  else
    return;
  // Only the face now on screen needs repainting.
  if (face == shownFace_) update(faceRect_);
}

void TQXBmpButton::PanelResize() {
  const int f = FrameWidth;
  const QSize pic = FacePicture(kFaceUp).size();
  // The element takes the up picture's size plus the frame on each side. A 98×40 picture with
  // FrameWidth 2 gives 102×44.
  resize(pic.width() + 2 * f, pic.height() + 2 * f);
  const QRect inner(f, f, pic.width(), pic.height());
  // When the face area moves or resizes, both the old and the new area are repainted, so no part
  // of the old face is left behind.
  if (inner != faceRect_) {
    update(faceRect_);
    faceRect_ = inner;
    update(faceRect_);
  }
  label_->setGeometry(inner);
  // Keeps the caption label the topmost child, so it gets the mouse.
  label_->raise();
}

void TQXBmpButton::UpdateCaption() {
  label_->setText(QString::fromStdString(ButtonCaption(ShowDenom, ShowSource, Denom, Source)));
}

void TQXBmpButton::LoadImage1() {
  LoadFaceFile(kFaceUp, FileUp);
  // Only the up picture decides the size, so only LoadImage1 resizes.
  UpdateImageFlags();
  PanelResize();
}

void TQXBmpButton::LoadImage2() {
  LoadFaceFile(kFaceDown, FileDown);
  UpdateImageFlags();
}

void TQXBmpButton::LoadImage3() {
  LoadFaceFile(kFaceOver, FileOver);
  UpdateImageFlags();
}

void TQXBmpButton::UpdateImageFlags() {
  // An own up picture without its own twin: that face is not used.
  HasDownFace = !(!FileUp.empty() && FileDown.empty());
  HasOverFace = !(!FileUp.empty() && FileOver.empty());
  UpdateFace();
}

void TQXBmpButton::UpdateFace() {
  // Pressed wins over hovered, and hovered wins over up. A missing down face falls through to the
  // over face when the mouse is inside, e.g. a press inside with HasDownFace false and HasOverFace
  // true shows the over face.
  const bool showDown = MouseIsDown && HasDownFace;
  const bool showOver = !showDown && MouseInside && HasOverFace;
  const int32_t face = showDown ? kFaceDown : showOver ? kFaceOver : kFaceUp;
  // An unchanged face causes no repaint.
  if (face == shownFace_) return;
  shownFace_ = face;
  update(faceRect_);
}

void TQXBmpButton::ImageClick() {
  // Runs on Clicked, a full left click on the label. Double-notify mode sends nothing here,
  // because its frames go out on press and release.
  switch (Mode) {
    case ModeStandard:
      Send("F1");
      break;
    case ModeFreeText:
      Send(TypedPayload('S', FreeText));
      break;
    case ModeFreeNumber:
      // The number is sent as its display text, typed 'F'. Free text goes out typed 'S'.
      Send(TypedPayload('F', FloatToDisplayText(FreeNumber)));
      break;
    default:
      break;
  }
}

void TQXBmpButton::ImageMouseDown() {
  MouseIsDown = true;
  UpdateFace();
  // MouseDown is emitted for every mouse button, so any button's press sends F1 in this mode. The
  // release then sends F0.
  if (Mode == ModeDoubleNotify) Send("F1");
}

void TQXBmpButton::ImageMouseUp() {
  MouseIsDown = false;
  UpdateFace();
  if (Mode == ModeDoubleNotify) Send("F0");
}

void TQXBmpButton::LabelMouseEnter() {
  MouseInside = true;
  UpdateFace();
}

void TQXBmpButton::LabelMouseLeave() {
  MouseInside = false;
  UpdateFace();
}

void TQXBmpButton::SetShowSource(bool value) {
  ShowSource = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXBmpButton::SetShowDenom(bool value) {
  ShowDenom = value;
  UpdateCaption();
  FollowEditFrame();
}

int32_t TQXBmpButton::GetMode() const {
  // The panel reads the mode through this getter, so every read also shows the free value row that
  // the mode needs.
  UpdateModeRows();
  return Mode;
}

void TQXBmpButton::SetMode(int32_t value) {
  // Values outside the range from standard to free number are ignored.
  if (value < ModeStandard || value > ModeFreeNumber) return;
  Mode = value;
  UpdateModeRows();
  FollowEditFrame();
}

void TQXBmpButton::UpdateModeRows() const {
  // Without a listing there are no rows to change. Otherwise the text row shows only in free text
  // mode and the number row only in free number mode.
  if (Listing)
    ShowFreeValueRows(*this, Mode == ModeFreeText, Mode == ModeFreeNumber, FreeTextRow,
                      FreeNumberRow);
}

void TQXBmpButton::SetFreeText(const std::string& value) {
  FreeText = value;
  FollowEditFrame();
}

void TQXBmpButton::SetFreeNumber(double value) {
  FreeNumber = value;
  FollowEditFrame();
}

void TQXBmpButton::SetFileUp(const std::string& value) {
  FileUp = value;
  LoadImage1();
  PanelResize();
  FollowEditFrame();
  // The up picture may change the element's size, so the edit selection and the listing are
  // brought up to date.
  TEditPanel::UpdateSelection();
  // The read-only size row shows the size the picture gave.
  TPropertyEditor::RefreshListing();
}

void TQXBmpButton::SetFileDown(const std::string& value) {
  FileDown = value;
  LoadImage2();
  FollowEditFrame();
}

void TQXBmpButton::SetFileOver(const std::string& value) {
  FileOver = value;
  LoadImage3();
  FollowEditFrame();
}

TFontDesc TQXBmpButton::GetFont() const {
  return QFontToFontDesc(label_->font(), fontColor_);
}

void TQXBmpButton::SetFont(const TFontDesc& value) {
  // The colour is stored separately because GetFont rebuilds the description from the label's
  // QFont together with this stored colour.
  fontColor_ = value.Color;
  SetLabelFont(label_, value);
  FollowEditFrame();
}

void TQXBmpButton::InitListing() {
  // Read before Begin, so it is true only when no listing existed yet.
  const bool building = !Listing;
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXBmpButton>(Listing);
  using A = TEEAccessors<TQXBmpButton>;
  TEEETitelActive::Add(Tr("uqxbmpbutton.sbmpbuttitel", "Bitmap-Taster"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&TQXBmpButton::GetShowDenom, &TQXBmpButton::SetShowDenom));
  TEEEAusgangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&TQXBmpButton::GetShowSource, &TQXBmpButton::SetShowSource));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  // The size follows the up picture: shown, not edited.
  TEEEIntPaar* size = TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                                       A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                                       A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  // Both size edits stay disabled because the up picture sets the size.
  size->FirstEdit->setEnabled(false);
  size->SecondEdit->setEnabled(false);
  TEEELinie::Add();
  TEEEAuswahlbox::Add(cap::Mode(),
                      {Tr("uqxbmpbutton.sbmpbutstandard", "Standard (F1)"),
                       Tr("uqxbmpbutton.sbmpbutonoff", "Ein-Aus-Signal (F1+F0)"),
                       Tr("uqxbmpbutton.sbmpbutfreitext", "Freitext Zeichen (S)"),
                       Tr("uqxbmpbutton.sbmpbutfreizahl", "Freitext Zahl (F)")},
                      A::Int(&TQXBmpButton::GetMode, &TQXBmpButton::SetMode));
  // Both free value rows are kept in static members for UpdateModeRows.
  FreeTextRow =
      TEEEZeichenfeld::Add(Tr("uqxbmpbutton.sbmpbutausgabetext", "Ausgabetext (S):"),
                           A::Text(&TQXBmpButton::GetFreeText, &TQXBmpButton::SetFreeText));
  FreeNumberRow =
      TEEERealFeld::Add(Tr("uqxbmpbutton.sbmpbutausgabewert", "Ausgabewert (F):"),
                        A::Real(&TQXBmpButton::GetFreeNumber, &TQXBmpButton::SetFreeNumber));
  TEEELinie::Add();
  TEEESubTitel::Add(cap::BitmapFiles());
  TEEEBildDatei::Add(Tr("uqxbmpbutton.sbmpbutunpressed",
                        "Taster ungedr\xC3\xBC"
                        "ckt"),
                     A::Text(&TQXBmpButton::GetFileUp, &TQXBmpButton::SetFileUp));
  TEEEBildDatei::Add(Tr("uqxbmpbutton.sbmpbutpressed",
                        "Taster gedr\xC3\xBC"
                        "ckt"),
                     A::Text(&TQXBmpButton::GetFileDown, &TQXBmpButton::SetFileDown));
  TEEEBildDatei::Add(Tr("uqxbmpbutton.sbmpbutmarked", "Taster markiert"),
                     A::Text(&TQXBmpButton::GetFileOver, &TQXBmpButton::SetFileOver));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(cap::SendAnim(), cap::Show(),
                       A::Bool(&TQXAnimElement::GetShowAnim, &TQXAnimElement::SetShowAnim));
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&TQXBmpButton::GetFont, &TQXBmpButton::SetFont));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      200, Tr("uqxbmpbutton.sbmpbutdescr",
              "Bitmap-Instrumente erhalten ihre Gestalt aus den Bilddateien und nehmen die "
              "Gr\xC3\xB6\xC3\x9F"
              "e des Bildes an.\n"
              "Der Taster sendet beim Dr\xC3\xBC"
              "cken die Zahl 1 (\"F\"); im Modus \"Ein-Aus-Signal\" 1 beim "
              "Niederdr\xC3\xBC"
              "cken und 0 beim Loslassen.\n"
              "Beispiel: Ausgang \"#5\" sendet \"#5F1;\"."));
  TEEELinie::Add();
  // On the first build both free value rows start hidden. UpdateModeRows later shows the one the
  // mode needs.
  if (building) {
    FreeTextRow->hide();
    FreeNumberRow->hide();
  }
  TEEListing::End(Listing);
}

void TQXBmpButton::InitFileSet(TFLSetList& sets) {
  auto b = sets.Define<TQXBmpButton>("QXBMPBUTTON",
                                     [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  KeysNameSource(b);
  b.Bool("showDenom", &TQXBmpButton::GetShowDenom, &TQXBmpButton::SetShowDenom);
  b.Bool("showSource", &TQXBmpButton::GetShowSource, &TQXBmpButton::SetShowSource);
  // Only the position is stored. The size comes from the up picture when it loads.
  b.IntXY("position", &TQXElement::GetLeft, &TQXElement::SetLeft, &TQXElement::GetTop,
          &TQXElement::SetTop);
  // The mode is written by name; each name stands for its index in this list.
  b.Enum("mode", {"standard", "doubleNotify", "freeText", "freeNumber"}, &TQXBmpButton::GetMode,
         &TQXBmpButton::SetMode);
  // Only the free value that the mode sends is written.
  b.ActiveWhen(b.String("freeText", &TQXBmpButton::GetFreeText, &TQXBmpButton::SetFreeText),
               [](TQXBmpButton& e) { return e.Mode == ModeFreeText; });
  b.ActiveWhen(b.Real("freeNumber", &TQXBmpButton::GetFreeNumber, &TQXBmpButton::SetFreeNumber),
               [](TQXBmpButton& e) { return e.Mode == ModeFreeNumber; });
  // Loading fileImageUp reloads the up picture and resizes the element.
  b.String("fileImageUp", &TQXBmpButton::GetFileUp, &TQXBmpButton::SetFileUp);
  b.String("fileImageDown", &TQXBmpButton::GetFileDown, &TQXBmpButton::SetFileDown);
  b.String("fileImageOver", &TQXBmpButton::GetFileOver, &TQXBmpButton::SetFileOver);
  b.Font("font", &TQXBmpButton::GetFont, &TQXBmpButton::SetFont);
  KeysFrame(b);
  KeyShowAnim(b);
  ClassSet = &b.Set();
}

}  // namespace qx
