/*
 * Shows the last text received on the element's channel, or an initial text, in a label inside the
 * frame. The constructor uses the translated default initial text. The factory used when loading
 * replaces it with a fixed text, which an "initVal" key can then override. UpdateDisplay ignores
 * numeric values and repaints only the label area, and only when its text changed. ResetValue puts
 * the initial text back as the value.
 */
#include "instruments/uQXRemoteLabel.h"

#include <QPainter>

#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uPropertyEditor.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "instruments/uElementLabels.h"
#include "widgets/uLangStrings.h"

namespace qx {

const TFLSet* TQXRemoteLabel::ClassSet = nullptr;

namespace {

// What a project without "initVal" shows, in every language, as it always
// did.
constexpr std::string_view kLoadedInitText = "leer";

}  // namespace

QString TQXRemoteLabel::ShownLines(const std::string& text) {
  QString s = QString::fromStdString(text);
  // CR LF is replaced before a lone CR; otherwise each CR LF would become two line breaks.
  // Example: "a\r\nb\rc" becomes "a\nb\nc".
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(u'\r', u'\n');
  return s;
}

TQXRemoteLabel::TQXRemoteLabel(QWidget* owner)
    : TQXElement(owner), label_(*this, Qt::AlignCenter, true) {
  ClassId = 5;
  TypeName = "QXRemoteLabel";
  ChannelRole = RoleTextIn;
  KeySet = ClassSet;
  InUpdateList = true;
  // The text's font as the element's own, so that no paint of a tick sets
  // a font on its painter.
  setFont(label_.font());
  resize(200, 40);
  InitText = Tr("uqxremotelabel.srlblinit", kLoadedInitText.data()).toStdString();
  // The initial text is stored as the value, so UpdateDisplay shows it straight away.
  StoreStrValue(InitText);
  UpdateDisplay();
  PanelResize();
}

TQXRemoteLabel* TQXRemoteLabel::ElemCreate() {
  return new TQXRemoteLabel(CurrentCanvas());
}

void TQXRemoteLabel::UpdateDisplay() {
  TQXElement::UpdateDisplay();
  // A numeric value leaves the label as it is. SetText reports a change, so only the label's
  // rectangle is repainted, and only when the text differs.
  if (!ValueIsNumber.load() && label_.SetText(ShownLines(GetStrValue())))
    RepaintPart(label_.geometry());
}

void TQXRemoteLabel::ResetValue() {
  // The initial text replaces whatever was last received.
  StoreStrValue(InitText);
  UpdateDisplay();
}

// Also on a frame-width change, so the label never covers the frame.
void TQXRemoteLabel::PanelResize() {
  const int f = FrameWidth;
  const QRect old = label_.geometry();
  // SetGeometry reports whether the geometry changed; the union of old and new areas repaints the
  // space the label left.
  if (label_.SetGeometry(QRect(f, f, std::max(0, width() - 2 * f), std::max(0, height() - 2 * f))))
    update(old | label_.geometry());
}

void TQXRemoteLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintFrame(p);
  // The frame is drawn first and the text over it.
  label_.Paint(p, *this, TElementText::Palette(*this));
}

void TQXRemoteLabel::SetInitText(const std::string& value) {
  InitText = value;
  // Only the label is changed, not the stored value, so the next UpdateDisplay shows the received
  // value again.
  if (label_.SetText(ShownLines(value))) update(label_.geometry());
  FollowEditFrame();
}

TFontDesc TQXRemoteLabel::GetFont() const {
  return QFontToFontDesc(label_.font(), fontColor_);
}

void TQXRemoteLabel::SetFont(const TFontDesc& value) {
  fontColor_ = value.Color;
  label_.SetFont(*this, value);
  // Keeps the widget's font equal to the label's, as the constructor set it.
  setFont(label_.font());
  update(label_.geometry());
  FollowEditFrame();
}

void TQXRemoteLabel::InitFileSet(TFLSetList& sets) {
  auto b = sets.Define<TQXRemoteLabel>("QXREMOTELABEL", [] {
    TQXRemoteLabel* e = ElemCreate();
    // Replaces the translated initial text from the constructor; SetInitText overrides it if the
    // file has an "initVal" key. ResetValue stores it as the value and shows it.
    e->InitText = kLoadedInitText;
    e->ResetValue();
    return static_cast<TFLObject*>(e);
  });
  KeyDisabled(b);
  KeysNameSource(b);
  KeysPositionSize(b);
  b.String("initVal", &TQXRemoteLabel::GetInitText, &TQXRemoteLabel::SetInitText);
  b.Font("font", &TQXRemoteLabel::GetFont, &TQXRemoteLabel::SetFont);
  KeyBckGndColor(b);
  KeysFrame(b);
  ClassSet = &b.Set();
}

QPointer<TEEListing> TQXRemoteLabel::Listing;

void TQXRemoteLabel::InitListing() {
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXRemoteLabel>(Listing);
  using A = TEEAccessors<TQXRemoteLabel>;
  TEEETitelActive::Add(Tr("uqxremotelabel.srlbltitel", "Fernanzeige"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenfeld::Add(cap::Name(), EEElementName());
  TEEEEingang::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  TEEEZeichenfeld::Add(cap::InitValue(),
                       A::Text(&TQXRemoteLabel::GetInitText, &TQXRemoteLabel::SetInitText));
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&TQXRemoteLabel::GetFont, &TQXRemoteLabel::SetFont));
  TEEEFarbe::Add(cap::BackColor(),
                 A::Color(&TQXElement::GetBckGndColor, &TQXElement::SetBckGndColor));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      100, Tr("uqxremotelabel.srlbldescr",
              "Das Instrument zeigt eine Zeichenkette (\"S\") an, die auf dem im "
              "Signaleingang definierten Kanal eintrifft.\nBeispiel: Eingang \"#5\", Befehl "
              "\"#5SEins;\" zeigt \"Eins\"."));
  TEEELinie::Add();
  TEEListing::End(Listing);
}

}  // namespace qx
