/*
 * A one-line text sender: a field and a square button whose press, or Enter in the field, passes
 * "S" plus the field's text to SendPayload. The field and button live in TSenderParts, which may
 * exist only as painting until made; its callback wires each freshly made pair to this element.
 * PanelResize lays out the optional caption line, the grey shape, the field and the button from
 * the frame width and the caption height. UpdateCaption and SetCaptionFlag keep CaptionHeight, the
 * label and the element's height in step, and the file set and listing expose the properties
 * through the getter and setter pairs.
 */
#include "instruments/uQXStringSend.h"

#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "instruments/uBuiltInPictures.h"
#include "instruments/uElementLabels.h"
#include "widgets/uLangStrings.h"

namespace qx {

namespace {
// Grey painted into shape_, behind the field and the button.
constexpr TColor kFieldColor = 0x707070;
// The key colour that ScaleBitmapKeyed turns transparent in the arrow picture.
constexpr TColor kGlyphTransparent = 0xDDDDDD;
constexpr int kCaptionGap = 5;  // between the caption line and the field

// The arrow resampled to a square of side, its background see-through.
QImage RenderGlyph(const QImage& source, int side) {
  return ScaleBitmapKeyed(source, side, side, kGlyphTransparent);
}
}  // namespace

const TFLSet* TQXStringSend::ClassSet = nullptr;
QPointer<TEEListing> TQXStringSend::Listing;

// The real field and button are not made here: the callback below runs each time TSenderParts
// makes them, so the filter, the click connection and the caption's stacking are all restored on
// the new widgets.
TQXStringSend::TQXStringSend(QWidget* owner) : TQXAnimElement(owner) {
  ClassId = 6;
  TypeName = "QXStringSend";
  ChannelRole = RoleOutput;
  KeySet = ClassSet;
  parts_ = new TSenderParts(*this, [this](TSenderField& edit, QPushButton& button) {
    edit.installEventFilter(this);
    connect(&button, &QPushButton::clicked, this, [this] { Send(); });
    // The caption above them, as when they were made before it.
    if (QLabel* l = label_ ? label_->Made() : nullptr) l->raise();
  });
  parts_->SetFrame(false);
  // Starts from the field palette's own base colour, so GetEditBackColor reports what is shown
  // until SetEditBackColor is called.
  editBackColor_ = QColorToColor(parts_->FieldPalette().color(QPalette::Base));
  // The label stays hidden until UpdateCaption finds ShowName or ShowSource set.
  label_ = std::make_unique<TElementLabel>(*this, Qt::AlignLeft | Qt::AlignVCenter, Qt::ElideRight);
  label_->raise();
  label_->hide();
  glyphSource_ = BuiltInPicture("ausgang4");
  resize(200, 40);
  PanelResize();
  // Called after PanelResize so that anything made now gets the geometry, font and icon already
  // laid out.
  parts_->MakeUnlessPaintable();
}

// The factory used by the file set's Define: the element is made on the current canvas.
TQXStringSend* TQXStringSend::ElemCreate() {
  return new TQXStringSend(CurrentCanvas());
}

// Installed on the field by the parts callback, so it only sees events once the field has been
// made.
bool TQXStringSend::eventFilter(QObject* watched, QEvent* event) {
  // Enter sends and goes no further; every other key reaches the field.
  if (parts_->Made() && watched == parts_->Field() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      Send();
      return true;
    }
  }
  return TQXAnimElement::eventFilter(watched, event);
}

// While the parts are not made, parts_->Paint draws them over the grey shape, so the element shows
// the same look without any child widgets.
void TQXStringSend::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintFrame(p);
  if (!shape_.isEmpty()) p.fillRect(shape_, ColorToQColor(kFieldColor));
  parts_->Paint(p);
}

// For the text "Test12" the payload is "STest12"; SendPayload adds the channel framing. An empty
// field still sends a lone "S".
void TQXStringSend::Send() {
  std::string payload = "S";
  payload += parts_->Text().toStdString();
  SendPayload(payload);
}

// With both flags set the text reads "<name> => <source>". Either part is dropped when it is
// empty. CaptionHeight is then reserved even when the text is empty.
void TQXStringSend::UpdateCaption() {
  std::string text;
  if (ShowName && !Denom.empty()) text = Denom + " ";
  if (ShowSource && !Source.empty()) text += "=> " + Source;
  label_->setText(QString::fromStdString(text));
  if (ShowName || ShowSource) {
    CaptionHeight = TextHeightOf(label_->font());
    label_->show();
  } else {
    CaptionHeight = 0;
    label_->hide();
  }
  // The caption height feeds the layout, so the field moves below it or back up.
  PanelResize();
}

// Worked example: w 200, h 40, f 1, caption 14, field font 14. The check gives 40-20-1-2 = 17,
// which is not below 14, so the caption stays. The shape is (1,20,198,19), the field (2,21,178,17)
// and the button (179,19,21,21) with a 17-pixel glyph.
void TQXStringSend::PanelResize() {
  const int w = width(), h = height(), f = FrameWidth;
  // The caption line gives way where the field below it would be too low
  // for its text: a text cut across is not read.
  int c = CaptionHeight;
  // The -2 accounts for the one-pixel inset of the field at top and bottom; c is only cleared for
  // this layout, while CaptionHeight keeps its value for the next resize.
  if (c > 0 && h - (f + c + kCaptionGap) - f - 2 < TextHeightOf(parts_->Font())) c = 0;
  label_->setVisible(c > 0);
  const int shapeTop = c > 0 ? f + c + kCaptionGap : f;
  const int shapeHeight = c > 0 ? h - shapeTop - f : h - 2 * f;
  const int shapeWidth = w - 2 * f;
  // Sized as a widget would be: never below nothing.
  const QRect shape(f, shapeTop, std::max(0, shapeWidth), std::max(0, shapeHeight));
  if (shape != shape_) {
    // Repaints the union of the old and the new rectangle, so no grey remains where the shape used
    // to be.
    update(shape_ | shape);
    shape_ = shape;
  }
  label_->setGeometry(f + 6, f + 3, w - 2 * f - 6, c);
  // The button is square, its side being the shape's height plus 2, so the field gets what is left
  // of the width, one pixel short of it.
  const int editWidth = shapeWidth - shapeHeight - 1;
  parts_->SetFieldGeometry(QRect(f + 1, shapeTop + 1, editWidth, shapeHeight - 2));
  const int side = shapeHeight + 2;
  // The button reaches one pixel above and below the shape and ends flush with its right edge.
  parts_->SetButtonGeometry(QRect(editWidth + f, shapeTop - 1, side, side));
  // Rescaled at every layout from the untouched source, so repeated resizes do not degrade the
  // arrow.
  glyph_ = RenderGlyph(glyphSource_, side - 4);
  // A resize that keeps the button's size keeps its icon.
  const QIcon icon = SenderGlyphIcon(glyph_);
  if (icon.cacheKey() != parts_->Icon().cacheKey()) parts_->SetIcon(icon);
  parts_->SetIconSize(glyph_.size());
}

void TQXStringSend::SetShowName(bool value) {
  SetCaptionFlag(ShowName, value);
}

void TQXStringSend::SetShowSource(bool value) {
  SetCaptionFlag(ShowSource, value);
}

// Used by SetShowName and SetShowSource: it compares whether any caption is shown before and after
// the change, so turning on a second flag while one is already on does not grow the element again.
void TQXStringSend::SetCaptionFlag(bool& flag, bool value) {
  const bool wasShown = ShowName || ShowSource;
  flag = value;
  const bool shown = ShowName || ShowSource;
  // The caption line comes on top of the field, which keeps its height. A
  // project sets its stored size after the flags, so it loads as saved.
  if (shown != wasShown) {
    // For example, a caption font 14 high makes the element 19 taller when the line appears and 19
    // shorter when it goes, clamped at 0.
    const int line = TextHeightOf(label_->font()) + kCaptionGap;
    resize(width(), std::max(0, height() + (shown ? line : -line)));
  }
  UpdateCaption();
  FollowEditFrame();
  // The size changed, so the edit panel's selection frame and the property listing have to follow.
  TEditPanel::UpdateSelection();
  TPropertyEditor::RefreshListing();
}

// The colour is kept in fontColor_ because the QFont held by the parts carries none.
TFontDesc TQXStringSend::GetFont() const {
  return QFontToFontDesc(parts_->Font(), fontColor_);
}

void TQXStringSend::SetFont(const TFontDesc& value) {
  fontColor_ = value.Color;
  parts_->SetFont(FontDescToQFont(value));
  // The font colour is also applied as the field's text colour in its palette.
  parts_->SetFieldColor(QPalette::Text, ColorToQColor(value.Color));
  FollowEditFrame();
}

void TQXStringSend::SetEditBackColor(TColor value) {
  editBackColor_ = value;
  parts_->SetFieldColor(QPalette::Base, ColorToQColor(value));
  FollowEditFrame();
}

// Reads and writes the parts' text, made or not, so a project can store and restore the field's
// contents.
std::string TQXStringSend::GetEditText() const {
  return parts_->Text().toStdString();
}

void TQXStringSend::SetEditText(const std::string& value) {
  parts_->SetText(QString::fromStdString(value));
  FollowEditFrame();
}

// The row order here is the order shown in the property editor; each row binds a getter and setter
// pair of this class or its bases.
void TQXStringSend::InitListing() {
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXStringSend>(Listing);
  using A = TEEAccessors<TQXStringSend>;
  TEEETitelActive::Add(Tr("uqxstringsend.sstrotitel", "Zeichenausgabe"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&TQXStringSend::GetShowName, &TQXStringSend::SetShowName));
  TEEEAusgangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&TQXStringSend::GetShowSource, &TQXStringSend::SetShowSource));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(cap::SendAnim(), cap::Show(),
                       A::Bool(&TQXAnimElement::GetShowAnim, &TQXAnimElement::SetShowAnim));
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&TQXStringSend::GetFont, &TQXStringSend::SetFont));
  TEEEFarbe::Add(cap::BackColor(),
                 A::Color(&TQXElement::GetBckGndColor, &TQXElement::SetBckGndColor));
  TEEEFarbe::Add(Tr("uqxstringsend.sstrocoltextback", "Farbe Schriftfeld"),
                 A::Color(&TQXStringSend::GetEditBackColor, &TQXStringSend::SetEditBackColor));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      120, Tr("uqxstringsend.sstrodescr",
              "Ein in das Feld eingegebener Text wird mit der Schaltfl\xC3\xA4"
              "che oder der Eingabetaste als Zeichenkette (\"S\") auf dem Ausgang gesendet.\n"
              "Beispiel: Der Text Test12 am Ausgang \"#5\" ergibt \"#5STest12;\"."));
  TEEELinie::Add();
  TEEListing::End(Listing);
}

// The flags are read before the position and size keys, so SetCaptionFlag's growth is overwritten
// by the stored size.
void TQXStringSend::InitFileSet(TFLSetList& sets) {
  auto b = sets.Define<TQXStringSend>("QXSTRINGSEND",
                                      [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  KeysNameSource(b);
  b.Bool("showName", &TQXStringSend::GetShowName, &TQXStringSend::SetShowName);
  b.Bool("showSource", &TQXStringSend::GetShowSource, &TQXStringSend::SetShowSource);
  KeysPositionSize(b);
  b.Font("font", &TQXStringSend::GetFont, &TQXStringSend::SetFont);
  KeyBckGndColor(b);
  b.Color("editBackColor", &TQXStringSend::GetEditBackColor, &TQXStringSend::SetEditBackColor);
  KeysFrame(b);
  b.String("edittext", &TQXStringSend::GetEditText, &TQXStringSend::SetEditText);
  KeyShowAnim(b);
  // Kept in ClassSet, which the constructor assigns to KeySet, so elements made after this call
  // use the set.
  ClassSet = &b.Set();
}

}  // namespace qx
