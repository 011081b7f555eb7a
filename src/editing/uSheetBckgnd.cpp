/*
 * Holds one sheet's background: a run colour, an edit colour, and a picture read from a file and
 * scaled by one of four modes into the bitmap the canvas paints. The setters for file, mode and
 * fixed sizes each read the picture again or rescale it. They then repaint the canvas and the edit
 * panel, and refresh the size row of the property listing when this background is the one it
 * shows. FitPictureSize turns the picture's own size and the mode into the drawn size. LoadPicture
 * reads through it, and ResizePicture reads again when the stored copy is smaller than the new
 * size needs. A failed read leaves its text in Problem, which is drawn over the background.
 */
#include "editing/uSheetBckgnd.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "editing/uSheet.h"
#include "editing/uSheetTabs.h"
#include "foundation/uFileLoader.h"
#include "foundation/uSettingLoader.h"
#include "widgets/uDialogs.h"
#include "widgets/uLangStrings.h"
#include "widgets/uPictureFile.h"

namespace qx {

namespace {
// When the toolkit reports no primary screen, the fixed sizes start from 1024 by 768.
QSize ScreenSize() {
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->size() : QSize(1024, 768);
}

int RoundToInt(double v) {
  return static_cast<int>(std::nearbyint(v));
}
}  // namespace

// No screen shows more; a larger bitmap would only cost memory (gigabytes
// for a very tall picture fitted to a width).
constexpr double kMaxDrawnSide = kMaxPictureSide;

// Stretch takes both fixed sizes, fixWidth keeps the aspect from the fixed width, fixHeight keeps
// it from the fixed height, and any other mode keeps the picture's own size. Example: 800 by 600
// in fixWidth with width 1000 gives ratio 1.333, height 750, so 1000 by 750.
QSize FitPictureSize(int w0, int h0, int32_t mode, int fixedWidth, int fixedHeight) {
  // An empty own size gives 0 by 0, which ResizePicture treats as empty and leaves no bitmap.
  if (w0 <= 0 || h0 <= 0) return QSize(0, 0);
  const double ratio = static_cast<double>(w0) / h0;
  double w = w0, h = h0;
  switch (mode) {
    case PicStretch:
      w = fixedWidth, h = fixedHeight;
      break;
    case PicFixWidth:
      w = fixedWidth, h = fixedWidth / ratio;
      break;
    case PicFixHeight:
      w = fixedHeight * ratio, h = fixedHeight;
      break;
    default:
      break;
  }
  // Too large a side: scaled down to the limit, the aspect kept.
  const double side = std::max(w, h);
  if (side <= kMaxDrawnSide) return QSize(RoundToInt(w), RoundToInt(h));
  // k shrinks both sides so that the longer one equals the limit. The max with 1 keeps at least
  // one pixel on the short side of a very thin picture.
  const double k = kMaxDrawnSide / side;
  return QSize(std::max(1, RoundToInt(w * k)), std::max(1, RoundToInt(h * k)));
}

// The fixed sizes start at the screen size, so stretch mode fills the screen until they are set.
// Reset does the same.
TSheetBckgnd::TSheetBckgnd(TSheet* sheet) : Sheet(sheet) {
  const QSize s = ScreenSize();
  FixedWidth = s.width();
  FixedHeight = s.height();
}

TSheetBckgnd::~TSheetBckgnd() {
  // Tells the property editor to drop this object, which may be the one it shows.
  TPropertyEditor::ForgetObject(this);
}

// Shared by every background: the listing is built once, and the width/height row is kept so that
// UpdateSizeRow can change it in place.
QPointer<TEEListing> TSheetBckgnd::Listing;
TEEEIntPaar* TSheetBckgnd::SizeRow = nullptr;

void TSheetBckgnd::PrepareListing() {
  // InitListing runs only when the listing is first needed, keyed by this class's type.
  TEEListing::BuildOnFirstUse(typeid(TSheetBckgnd), &TSheetBckgnd::InitListing);
}

void TSheetBckgnd::InitListing() {
  // Rows appear in the order they are added between Begin and End.
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TSheetBckgnd>(Listing);
  using A = TEEAccessors<TSheetBckgnd>;
  TEEETitel::Add(Tr("usheetbckgnd.ssbktitel", "Blatthintergrund"));
  TEEELinie::Add();
  TEEEFarbe::Add(Tr("usheetbckgnd.ssbfarbe", "Farbe"),
                 A::Color(&TSheetBckgnd::GetColor, &TSheetBckgnd::SetColor));
  TEEELinie::Add();
  TEEEAuswahlbox::Add(Tr("usheetbckgnd.ssbkmodus", "Bildmodus"),
                      {Tr("usheetbckgnd.ssbkmstretch", "Strecken"),
                       Tr("usheetbckgnd.ssbkmfixwidth", "Feste Breite"),
                       Tr("usheetbckgnd.ssbkmfixheight", "Feste H\xC3\xB6he"),
                       Tr("usheetbckgnd.ssbkmorig",
                          "Originalgr\xC3\xB6\xC3\x9F"
                          "e")},
                      A::Int(&TSheetBckgnd::GetPicMode, &TSheetBckgnd::SetPicMode));
  // The row shows the shown sizes but writes the fixed sizes, so in the modes that take a side
  // from the picture it displays what is drawn.
  SizeRow = TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                             A::Int(&TSheetBckgnd::GetShownWidth, &TSheetBckgnd::SetFixedWidth),
                             A::Int(&TSheetBckgnd::GetShownHeight, &TSheetBckgnd::SetFixedHeight));
  TEEEBildDatei::Add(Tr("usheetbckgnd.ssbkpicfile", "Bilddatei"),
                     A::Text(&TSheetBckgnd::GetPicFile, &TSheetBckgnd::SetPicFile));
  TEEELinie::Add();
  TEEEBeschreibung::Add(80, Tr("usheetbckgnd.ssbkdescr",
                               "Hintergrundfarben und Hintergrundbild.\nDie Einstellungen "
                               "beziehen sich nur auf das aktuelle Blatt. Weitere Bl\xC3\xA4tter "
                               "werden getrennt eingestellt."));
  TEEELinie::Add();
  TEEListing::End(Listing);
}

int32_t TSheetBckgnd::GetPicMode() const {
  // A getter with a side effect: each time the listing reads the mode, the size row's enabled
  // state and numbers are refreshed as well.
  UpdateSizeRow();
  return PicMode;
}

void TSheetBckgnd::UpdateSizeRow() const {
  // Only while the listing exists and shows this very background; otherwise another sheet's
  // background would write into the shown row.
  if (!SizeRow || !Listing || TPropertyEditor::ShownObject() != this) return;
  // Width is editable in stretch and fixWidth, height in stretch and fixHeight. In orig mode both
  // are disabled, because the picture gives the size.
  SizeRow->FirstEdit->setEnabled(PicMode == PicStretch || PicMode == PicFixWidth);
  SizeRow->SecondEdit->setEnabled(PicMode == PicStretch || PicMode == PicFixHeight);
  SizeRow->FirstEdit->setText(QString::number(GetShownWidth()));
  SizeRow->SecondEdit->setText(QString::number(GetShownHeight()));
}

void TSheetBckgnd::Reset() {
  // Back to fixWidth mode, no picture, the default colour and the screen size; the tab bar takes
  // the edit colour.
  PicMode = PicFixWidth;
  PicFile.clear();
  Problem.clear();
  Picture = QImage();
  PictureSize = QSize();
  Bitmap = QImage();
  ShownWidth = ShownHeight = 0;
  RunColor = EditColor = kSheetColor;
  const QSize s = ScreenSize();
  FixedWidth = s.width();
  FixedHeight = s.height();
  if (SheetTabs) SheetTabs->SetBarColor(EditColor);
  Repaint();
}

void TSheetBckgnd::LoadPicture() {
  // Everything is cleared first, so an empty file name or a failed read leaves no stale picture or
  // bitmap.
  Picture = QImage();
  PictureSize = QSize();
  Bitmap = QImage();
  Problem.clear();
  if (PicFile.empty()) return;
  // During a file load PicFile is resolved against the project's path; otherwise it is used as
  // written.
  const std::string path = FileLoad ? AbsoluteFileName(FileLoad->ProjectPath, PicFile) : PicFile;
  // A picture that cannot be read leaves the sheet with its colour only; one
  // too large to decode whole is read at the size it is shown at.
  QImage img = LoadPictureFile(
      path, Problem, [this](QSize own) { return FitSize(own); }, &PictureSize);
  // Converted so that every stored picture has one pixel format, whatever the file held.
  if (!img.isNull()) Picture = std::move(img).convertToFormat(QImage::Format_RGB32);
}

QSize TSheetBckgnd::FitSize(QSize own) const {
  // Uses the current mode and fixed sizes, and is also what the loader is given, so the read size
  // follows the shown size.
  return FitPictureSize(own.width(), own.height(), PicMode, FixedWidth, FixedHeight);
}

void TSheetBckgnd::PaintProblem(QPainter& p) const {
  if (Problem.isEmpty()) return;
  // The warning icon of failure messages before the text.
  const int icon = p.fontMetrics().height();
  const QRect r =
      p.fontMetrics().boundingRect(Problem).translated(6 + icon, 4 + p.fontMetrics().ascent());
  // The white box reaches 4 + icon pixels left of the text, so it covers the icon too.
  p.fillRect(r.adjusted(-4 - icon, -1, 2, 1), Qt::white);
  p.drawPixmap(r.left() - 2 - icon, r.top() + (r.height() - icon) / 2, WarningIcon(icon));
  p.setPen(QColor(0xBD, 0x22, 0x22));  // the red of a failed compile
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, Problem);
}

void TSheetBckgnd::ResizePicture() {
  if (Picture.isNull()) return;
  // PictureSize is the picture's own size even when Picture was read smaller; NeedsLargerRead
  // compares the two with the new size.
  const QSize s = FitSize(PictureSize);
  // Read smaller than it is now shown: read again at the new size.
  if (NeedsLargerRead(Picture.size(), PictureSize, s)) LoadPicture();
  // A read that failed again leaves the shown sizes and bitmap as they were.
  if (Picture.isNull()) return;
  ShownWidth = s.width();
  ShownHeight = s.height();
  Bitmap = QImage();
  // An empty size, such as a fixed width of 0, leaves no bitmap, and only the colour is painted.
  if (s.isEmpty()) return;
  Bitmap = Picture.scaled(s, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void TSheetBckgnd::SetColor(TColor value) {
  // Sets both colours; SetEditColor below sets only the edit colour.
  RunColor = EditColor = value;
  Repaint();
}

void TSheetBckgnd::SetEditColor(TColor value) {
  EditColor = value;
  Repaint();
  // The bar follows the current sheet's edit colour, which need not be this background's.
  if (SheetTabs && CurrentSheet) SheetTabs->SetBarColor(CurrentSheet->Background->EditColor);
}

void TSheetBckgnd::SetPicMode(int32_t value) {
  // An unchanged or out-of-range mode is ignored, so it causes no rescale or repaint.
  if (value == PicMode || value < PicStretch || value > PicOrig) return;
  PicMode = value;
  ResizePicture();
  UpdateSizeRow();
  Repaint();
}

void TSheetBckgnd::SetPicFile(const std::string& value) {
  // The load comes first, then ResizePicture computes the bitmap and shown sizes that the repaint
  // and the size row use.
  PicFile = value;
  LoadPicture();
  ResizePicture();
  Repaint();
  UpdateSizeRow();
}

int32_t TSheetBckgnd::GetShownWidth() const {
  // In fixHeight and orig modes the width comes from the picture: 800 by 600 with fixed height 300
  // shows 400 wide. Otherwise it is the fixed width as set.
  return (PicMode == PicFixHeight || PicMode == PicOrig) ? ShownWidth : FixedWidth;
}

int32_t TSheetBckgnd::GetShownHeight() const {
  return (PicMode == PicFixWidth || PicMode == PicOrig) ? ShownHeight : FixedHeight;
}

void TSheetBckgnd::SetFixedWidth(int32_t value) {
  // A larger value leaves the fixed width as it was, with no rescale.
  if (value > kMaxPictureSize) return;
  FixedWidth = value;
  ResizePicture();
  Repaint();
  UpdateSizeRow();
}

void TSheetBckgnd::SetFixedHeight(int32_t value) {
  if (value > kMaxPictureSize) return;
  FixedHeight = value;
  ResizePicture();
  Repaint();
  UpdateSizeRow();
}

void TSheetBckgnd::Repaint() {
  // Nothing to repaint without a sheet.
  if (!Sheet) return;
  if (Sheet->Canvas()) Sheet->Canvas()->update();
  // The edit panel paints the background in edit mode and covers the
  // canvas opaquely, so the canvas's update alone repaints nothing there.
  if (Sheet->EditPanel) Sheet->EditPanel->update();
}

}  // namespace qx
