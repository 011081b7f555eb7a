/*
 * Shows one of up to ten pictures, chosen by the element's value, on a gray panel inset by the
 * frame width. Each picture is a TPictureImage child of that panel, created the first time it is
 * needed. A new value goes through UpdateDisplay, which either hides the element or calls
 * ShowPicture; ShowPicture swaps the visible image and lets the view mode resize the element
 * through PictureElementSize. A file name set through SetFileName goes to LoadPicture, which reads
 * the file at the size it will be drawn, and then to ResizePicture, which places the image. The
 * listing's file rows and size row are shared by all pictures and are only updated for the element
 * the property editor is showing.
 */
#include "instruments/uQXPicture.h"

#include <QPainter>
#include <cmath>

#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "editing/uSheet.h"
#include "formula/uFunctions.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uFileLoader.h"
#include "foundation/uNumText.h"
#include "foundation/uSettingLoader.h"
#include "instruments/uElementLabels.h"
#include "instruments/uQXled.h"
#include "widgets/uLangStrings.h"
#include "widgets/uPictureFile.h"

namespace qx {

namespace {
// Rounded half to even; sizes beyond the integer range give 0 (never UB).
int32_t Rnd(double x) {
  int64_t n = 0;
  // A rounded value that does not fit int64, or that lies beyond ±kMaxCoordinate, gives 0 and not
  // a clamped value, so callers get an empty size rather than a huge one.
  if (!TruncToInt64(std::nearbyint(x), n) || n > kMaxCoordinate || n < -kMaxCoordinate) return 0;
  return static_cast<int32_t>(n);
}
}  // namespace

// Filled in by InitFileSet; the constructor copies it into KeySet.
const TFLSet* TQXPicture::ClassSet = nullptr;

// ---- TPictureImage ------------------------------------------------------------

TPictureImage::TPictureImage(QWidget* parent) : QWidget(parent) {
  // Mouse events go to the widgets beneath the image, not to the image.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRect TPictureImage::DrawRect() const {
  if (Picture.isNull()) return {};
  // OwnSize is used, not Picture.size(), so a picture decoded smaller than its file still gets the
  // rectangle of its full size, and drawPixmap scales it up into that.
  const QSize pic = OwnSize;
  if (Stretch && !Proportional) return rect();
  // Example: own size 400x300 in a 200x200 control gives 200x150. A picture that already fits,
  // such as 100x80, falls through and is drawn at its own size, never enlarged.
  if (Proportional && (pic.width() > width() || pic.height() > height()))
    return QRect(QPoint(0, 0), pic.scaled(size(), Qt::KeepAspectRatio));
  return QRect(QPoint(0, 0), pic);
}

void TPictureImage::paintEvent(QPaintEvent*) {
  if (Picture.isNull()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawPixmap(DrawRect(), Picture);
}

// ---- rules ------------------------------------------------------------------

QSize FitImageSize(QSize picture, QSize panel) {
  // An empty picture or a panel of zero height returns the panel unchanged, which also keeps the
  // divisions below from dividing by zero.
  if (picture.isEmpty() || panel.height() <= 0) return panel;
  const double r = static_cast<double>(picture.width()) / picture.height();
  const double a = static_cast<double>(panel.width()) / panel.height();
  // Example: picture 400x200 (r = 2) in panel 300x300 (a = 1) gives 600x300. The image covers the
  // whole panel and the panel clips the overflow.
  if (r > a) return {Rnd(panel.height() * r), panel.height()};
  return {panel.width(), Rnd(panel.width() / r)};
}

QSize PictureElementSize(int32_t mode, QSize picture, QSize element, int32_t frameWidth) {
  // isEmpty also catches a zero height, so r is never a division by zero.
  if (picture.isEmpty()) return element;
  const int32_t fw2 = 2 * frameWidth;
  const double r = static_cast<double>(picture.width()) / picture.height();
  switch (mode) {
    case ViewFixWidth:
      // Example: element width 300, frame 2, picture 400x200: fw2 = 4 and height = 4 + Rnd(296 /
      // 2) = 152, giving 300x152.
      return {element.width(), fw2 + Rnd((element.width() - fw2) / r)};
    case ViewFixHeight:
      return {fw2 + Rnd((element.height() - fw2) * r), element.height()};
    case ViewOrig:
      return {picture.width() + fw2, picture.height() + fw2};
    default:
      return element;
  }
}

// ---- TQXPicture ---------------------------------------------------------------

TQXPicture::TQXPicture(QWidget* owner) : TQXElement(owner) {
  ClassId = 11;
  TypeName = "QXPicture";
  ChannelRole = RoleNumberIn;
  KeySet = ClassSet;
  InUpdateList = true;
  // The panel's own fill shows wherever no image covers it.
  panel_ = new QWidget(this);
  panel_->setAutoFillBackground(true);
  QPalette pal = panel_->palette();
  pal.setColor(QPalette::Window, ColorToQColor(0x808080));
  panel_->setPalette(pal);
  panel_->setAttribute(Qt::WA_TransparentForMouseEvents);
  panel_->show();
  // An image is made when it gets a picture and shows once it has one
  // (ShowImage): a widget that draws nothing costs its share of the load
  // and of every sheet and page switch.
  label_ = std::make_unique<TElementLabel>(*this, Qt::AlignLeft | Qt::AlignVCenter);
  // GetFont reads the label's current font together with the initial fontColor_.
  SetLabelFont(*label_, GetFont());
  label_->move(4, 2);
  resize(200, 200);
  // The base version is called by name, so the override's UpdateDisplay and FollowEditFrame do not
  // run here. PanelResize below lays the panel out for the 200x200 size.
  TQXElement::SetInitValue(1.0);  // picture 1 until a value arrives
  PanelResize();
}

TPictureImage* TQXPicture::Image(int32_t i) const {
  // const_cast lets a const caller create the image on demand. Index i maps to slot i - 1, so
  // callers keep i in 1..kMaxPictures.
  TPictureImage*& im = const_cast<TQXPicture*>(this)->images_[static_cast<size_t>(i - 1)];
  if (!im) {
    im = new TPictureImage(panel_);
    // A new image starts hidden and panel-sized; ShowImage decides whether it shows.
    im->hide();
    im->resize(panel_->size());
  }
  return im;
}

TQXPicture* TQXPicture::ElemCreate() {
  return new TQXPicture(CurrentCanvas());
}

void TQXPicture::UpdateDisplay() {
  TQXElement::UpdateDisplay();
  const int32_t i = ValueToIndex(GetValue(), PicQty);
  // An index of 0 means hide; any other index picks the picture.
  if (i == 0)
    HideByValue();
  else
    ShowByValue(i);
}

void TQXPicture::HideByValue() {
  // HideInRun records that the value hid the element. In edit mode picture 1 shows instead, so the
  // element stays visible.
  HideInRun = true;
  if (!EditMode)
    setVisible(false);
  else
    ShowPicture(1);  // stays editable
}

void TQXPicture::ShowByValue(int32_t i) {
  ShowPicture(i);
  // setVisible(true) is called only after HideByValue hid the element, not on every new index.
  if (HideInRun) {
    setVisible(true);
    HideInRun = false;
  }
}

void TQXPicture::ShowPicture(int32_t i) {
  // Asking for the index already shown returns at once, so repeated equal values cost nothing.
  if (i < 1 || i > kMaxPictures || i == CurrentIndex) return;
  if (TPictureImage* shown = MadeImage(CurrentIndex)) shown->hide();
  CurrentIndex = i;
  ShowImage(i);
  // In the fixed-width, fixed-height and original-size modes, the new picture's proportions can
  // change the element's size.
  AdjustElementSize();
}

void TQXPicture::SetInitValue(double value) {
  TQXElement::SetInitValue(value);
  UpdateDisplay();
  // Another picture at the same size changes no bounds: the edit frame
  // would keep showing the old one.
  FollowEditFrame();
}

void TQXPicture::ShowImage(int32_t i) {
  // Only the current picture shows, and only when there is one to draw.
  if (TPictureImage* im = MadeImage(i)) im->setVisible(i == CurrentIndex && im->HasPicture());
}

void TQXPicture::UpdateCaption() {
  label_->setText(QString::fromStdString(NameSourceCaption(ShowDenom, ShowSource, Denom, Source)));
  // Without a caption the label draws nothing and stays out of the switches.
  label_->setVisible(!label_->text().isEmpty());
  label_->adjustSize();
  // Keeps the caption above the picture panel.
  label_->raise();
}

void TQXPicture::PanelResize() {
  const int f = FrameWidth;
  // The panel is inset by the frame width; std::max keeps the size from going negative when the
  // frame is wider than half the element.
  panel_->setGeometry(f, f, std::max(0, width() - 2 * f), std::max(0, height() - 2 * f));
  // Every picture, not only the shown one: the next value shows its own at
  // the current size.
  for (int32_t i = 1; i <= PicQty; ++i) ResizePicture(i);
  AdjustElementSize();
  UpdateSizeRow();
  FollowEditFrame();
  TEditPanel::UpdateSelection();
}

void TQXPicture::LoadPicture(int32_t i) {
  if (i < 1 || i > kMaxPictures) return;
  const std::string& name = FileNames[static_cast<size_t>(i - 1)];
  // No picture and none to read: nothing to make.
  if (name.empty() && !MadeImage(i)) {
    SetFileProblem(i, QString());
    return;
  }
  TPictureImage* im = Image(i);
  // The old picture is cleared first, so a failed read leaves an empty image and not the previous
  // file.
  im->Picture = QPixmap();
  im->OwnSize = QSize();
  // A name without directory lies in the project directory; a file that
  // cannot be read leaves the picture empty, silently.
  // A file that is no plain file, or too large to read even at the size it
  // is drawn at, is refused and the element says why.
  QString problem;
  if (!name.empty()) {
    // Without a file loader the project path is empty.
    const std::string path = AbsoluteFileName(FileLoad ? FileLoad->ProjectPath : "", name);
    QSize own;
    QImage picture = LoadPictureFile(
        path, problem, [this](QSize s) { return DrawnSize(s); }, &own);
    if (!picture.isNull()) {
      im->Picture = QPixmap::fromImage(std::move(picture));
      im->OwnSize = own;
    }
  }
  // An empty problem text clears any earlier message.
  SetFileProblem(i, problem);
  // Re-checks visibility, so an image that lost its picture is hidden.
  ShowImage(i);
  im->update();
}

void TQXPicture::ResizePicture(int32_t i) {
  // Pictures beyond PicQty are skipped as well.
  if (i < 1 || i > kMaxPictures || i > PicQty) return;
  TPictureImage* im = MadeImage(i);
  if (!im || !im->HasPicture()) return;
  // Fit and the two fixed modes scale a larger picture down with its aspect kept; stretch fills
  // the control. Original size does neither, so the picture is drawn at its own size and clipped.
  im->Proportional = ViewMode == ViewFit || ViewMode == ViewFixWidth || ViewMode == ViewFixHeight;
  im->Stretch = ViewMode == ViewStretch;
  const QSize panel = panel_->size();
  im->setGeometry(
      QRect(QPoint(0, 0), ViewMode == ViewFit ? FitImageSize(im->OwnSize, panel) : panel));
  // Read smaller than it is now drawn: read again at the new size.
  if (NeedsLargerRead(im->Picture.size(), im->OwnSize, DrawnSize(im->OwnSize))) LoadPicture(i);
  im->update();
}

QSize TQXPicture::DrawnSize(QSize own) const {
  // Original size shows the picture whole; every other mode scales it to
  // cover the panel at most.
  return ViewMode == ViewOrig ? own : panel_->size();
}

void TQXPicture::AdjustElementSize() {
  TPictureImage* im = MadeImage(CurrentIndex);
  // Only the current picture sets the element's size; with no picture, or an empty one, the size
  // stays as it is.
  if (!im || !im->HasPicture()) return;
  const QSize want = PictureElementSize(ViewMode, im->OwnSize, size(), FrameWidth);
  // SetWidth and SetHeight are only called for a side that actually changes.
  if (want.width() != width()) SetWidth(want.width());
  if (want.height() != height()) SetHeight(want.height());
}

int32_t TQXPicture::GetPicQty() const {
  // The listing reads PicQty through this getter, so each read also refreshes which file rows are
  // shown.
  UpdateFileRows();
  return PicQty;
}

void TQXPicture::SetPicQty(int32_t value) {
  // Which file keys are written follows PicQty (see InitFileSet).
  LimitInt(value, 1, kMaxPictures);
  PicQty = value;
  UpdateFileRows();
  FollowEditFrame();
}

int32_t TQXPicture::GetViewMode() const {
  // Reading the mode also refreshes which size fields can be edited.
  UpdateSizeRow();
  return ViewMode;
}

void TQXPicture::SetViewMode(int32_t value) {
  // A mode outside ViewFit..ViewOrig, or the mode already set, is ignored.
  if (value < ViewFit || value > ViewOrig || value == ViewMode) return;
  ViewMode = value;
  for (int32_t i = 1; i <= PicQty; ++i) ResizePicture(i);
  AdjustElementSize();
  UpdateSizeRow();
  FollowEditFrame();
  TEditPanel::UpdateSelection();
}

std::string TQXPicture::GetFileName(int32_t i) const {
  if (i < 1 || i > kMaxPictures) return {};
  return FileNames[static_cast<size_t>(i - 1)];
}

void TQXPicture::SetFileName(int32_t i, const std::string& value) {
  if (i < 1 || i > kMaxPictures) return;
  FileNames[static_cast<size_t>(i - 1)] = value;
  LoadPicture(i);
  ResizePicture(i);
  if (i == CurrentIndex) AdjustElementSize();
  FollowEditFrame();
  TEditPanel::UpdateSelection();
}

void TQXPicture::SetShowDenom(bool value) {
  ShowDenom = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXPicture::SetShowSource(bool value) {
  ShowSource = value;
  UpdateCaption();
  FollowEditFrame();
}

TFontDesc TQXPicture::GetFont() const {
  return QFontToFontDesc(label_->font(), fontColor_);
}

void TQXPicture::SetFont(const TFontDesc& value) {
  fontColor_ = value.Color;
  SetLabelFont(*label_, value);
  UpdateCaption();
  FollowEditFrame();
}

// ---- property listing ----------------------------------------------------------

QPointer<TEEListing> TQXPicture::Listing;

namespace {
// The file rows, index 1..10 at 0..9, and the size row.
std::array<QPointer<TEEEintrag>, TQXPicture::kMaxPictures> PictureFileRows;
// Shared by every picture element; InitListing sets it.
QPointer<TEEEIntPaar> PictureSizeRow;
}  // namespace

void TQXPicture::UpdateFileRows() const {
  // Only acts when the listing exists and the property editor is showing this element.
  if (!Listing || TPropertyEditor::ShownObject() != static_cast<const TFLObject*>(this)) return;
  // Row 1 is always visible, so the loop starts at 2. Example: PicQty 3 shows rows 2 and 3 and
  // hides 4 to 10.
  for (int32_t i = 2; i <= kMaxPictures; ++i)
    if (TEEEintrag* row = PictureFileRows[static_cast<size_t>(i - 1)]) row->setVisible(i <= PicQty);
  Listing->Arrange();
}

void TQXPicture::UpdateSizeRow() const {
  TEEEIntPaar* row = PictureSizeRow;
  if (!Listing || !row || TPropertyEditor::ShownObject() != static_cast<const TFLObject*>(this))
    return;
  // Example: fixed width leaves width editable, while the height field is disabled and shows the
  // height the mode set. Original size disables both fields.
  const bool widthFree = ViewMode != ViewFixHeight && ViewMode != ViewOrig;
  const bool heightFree = ViewMode != ViewFixWidth && ViewMode != ViewOrig;
  row->FirstEdit->setEnabled(widthFree);
  row->SecondEdit->setEnabled(heightFree);
  if (!widthFree) row->FirstEdit->setText(QString::number(width()));
  if (!heightFree) row->SecondEdit->setText(QString::number(height()));
}

void TQXPicture::InitListing() {
  using C = TQXPicture;
  // Rows 2 and up start hidden only when the listing is first built; UpdateFileRows then shows the
  // rows PicQty needs.
  const bool building = !Listing;
  TEEListing::Begin(Listing);
  TEEListing::BindClass<C>(Listing);
  using A = TEEAccessors<C>;
  TEEETitelActive::Add(Tr("uqxpicture.spictitel", "Bildanzeige"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&C::GetShowDenom, &C::SetShowDenom));
  TEEEEingangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&C::GetShowSource, &C::SetShowSource));
  TEEELinie::Add();
  TEEEAuswahlbox::Add(
      Tr("uqxpicture.spicmode", "Bildmodus"),
      {Tr("uqxpicture.spicmfit", "Einpassen"), Tr("uqxpicture.spicmstretch", "Strecken"),
       Tr("uqxpicture.spicmfixwidth", "Feste Breite"),
       Tr("uqxpicture.spicmfixheight", "Feste H\xC3\xB6he"),
       Tr("uqxpicture.spicmorig",
          "Originalgr\xC3\xB6\xC3\x9F"
          "e")},
      A::Int(&C::GetViewMode, &C::SetViewMode));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  // Kept so UpdateSizeRow can enable or disable its two fields.
  PictureSizeRow = TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                                    A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                                    A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  TEEEIntFeld::Add(Tr("uqxpicture.spicqty", "Anzahl Bilder"), A::Int(&C::GetPicQty, &C::SetPicQty));
  // The file rows share the indexed accessors; each row carries its index.
  const auto files = A::Text(&C::GetFileName, &C::SetFileName);
  for (int32_t i = 1; i <= kMaxPictures; ++i) {
    TEEEBildDatei* row = TEEEBildDatei::Add(
        Tr("uqxpicture.spicfile", "Bilddatei") + QString(" (=%1)").arg(i), files);
    row->HasIndex = true;
    // Tells the shared accessor which file name the row reads and writes.
    row->Index = i;
    PictureFileRows[static_cast<size_t>(i - 1)] = row;
    if (building && i >= 2) row->hide();
  }
  TEEELinie::Add();
  TEEERealFeld::Add(Tr("uqxpicture.sinitvalue", "Anfangswert"),
                    A::Real(&TQXElement::GetInitValue, &C::SetInitValue));
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&C::GetFont, &C::SetFont));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(220,
                        Tr("uqxpicture.spicdescr",
                           "Bildanzeige f\xC3\xBC"
                           "r PNG, BMP und JPG. Bis zu 10 Bilder, jedes \xC3\xBC"
                           "ber seinen Index am Eingang gew\xC3\xA4"
                           "hlt: 0 blendet das Instrument aus, 1 zeigt Bild 1 und so weiter. "
                           "Zwischenwerte werden aufgerundet.\nMit leerem Eingang eignet sich das "
                           "Instrument auch f\xC3\xBC"
                           "r ein festes Bild."));
  TEEListing::End(Listing);
}

void TQXPicture::InitFileSet(TFLSetList& sets) {
  auto b =
      sets.Define<TQXPicture>("QXPICTURE", [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  KeysNameSource(b);
  b.Bool("showDenom", &TQXPicture::GetShowDenom, &TQXPicture::SetShowDenom);
  b.Bool("showSource", &TQXPicture::GetShowSource, &TQXPicture::SetShowSource);
  // The names are in the order of the view mode values 0..4.
  b.Enum("viewMode", {"fit", "stretch", "fixWidth", "fixHeight", "orig"}, &TQXPicture::GetViewMode,
         &TQXPicture::SetViewMode);
  KeysPositionSize(b);
  // picQty is defined before the file keys whose activity depends on it.
  b.Int("picQty", &TQXPicture::GetPicQty, &TQXPicture::SetPicQty);
  for (int32_t i = 1; i <= kMaxPictures; ++i) {
    auto& e =
        b.String("picFile" + std::to_string(i), &TQXPicture::GetFileName, &TQXPicture::SetFileName);
    e.SetIndex(i);
    // A file key is active only while its index is within PicQty.
    b.ActiveWhen(e, [](TQXPicture& p, int32_t index) { return index <= p.PicQty; });
  }
  b.Real("init", &TQXPicture::GetInitValue, &TQXPicture::SetInitValue);
  b.Font("font", &TQXPicture::GetFont, &TQXPicture::SetFont);
  KeysFrame(b);
  ClassSet = &b.Set();
}

}  // namespace qx
