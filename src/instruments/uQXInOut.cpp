/*
 * Forwards each value arriving on the element's input to its output channel as a text frame, and
 * draws the element as a box of three rows (name, input formula, output formula) beside an arrow
 * picture. A second TQXElement, OutputElement, owned by this one, carries the output formula and
 * its OutChannel. SetValue and SetStrValue first store the value through the base class, then send
 * through Terminal, but only when the terminal is connected and both formulas compiled. The
 * atomics showAnim_ and shown_ carry GUI-side state to the thread that calls SetValue, and the
 * animation is handed back through TAnim::PostAnim.
 */
#include "instruments/uQXInOut.h"

#include <QPainter>

#include "channels/uTerminal.h"
#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "editing/uSendAnim.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uNumText.h"
#include "instruments/uElementLabels.h"
#include "widgets/uLangStrings.h"

namespace qx {

const TFLSet* TQXInOut::ClassSet = nullptr;

namespace {
constexpr TColor kBoxColor = 0xC0C0C0;
}  // namespace

// The frame shows kEmptyColor when the element is disabled or both formulas are empty. It shows
// kCompiledColor only when the input compiled and the output either compiled or is empty. Example:
// disabled false, inValid true, inEmpty false, outValid false, outEmpty true gives kCompiledColor;
// the same flags with outEmpty false give kFailedColor.
TColor InOutFrameColor(bool disabled, bool inValid, bool inEmpty, bool outValid, bool outEmpty) {
  if (disabled || (inEmpty && outEmpty)) return kEmptyColor;
  if (inValid && (outValid || outEmpty)) return kCompiledColor;
  return kFailedColor;
}

// Example: channel 3, letter 'F' and value "2.5" give "#3F2.5;"; the value is appended exactly as
// passed.
std::string ForwardFrame(int32_t channel, char letter, std::string_view value) {
  std::string f = "#";
  f += std::to_string(channel);
  f += letter;
  f.append(value);
  f += ';';
  return f;
}

const QPixmap& ForwardPicture() {
  // The lambda runs once on the first call, and every element then shares the result; its 20 x 28
  // size matches arrow_.
  static const QPixmap picture = [] {
    QPixmap p(20, 28);
    p.fill(ColorToQColor(kBoxColor));
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(Qt::black, 2));
    // Down from the input line, then right to the output line.
    g.drawLine(QPointF(5, 2), QPointF(5, 20));
    g.drawLine(QPointF(5, 20), QPointF(16, 20));
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    // The tip sits at x 19 on the line's height y 20, one pixel inside the right edge, and the
    // base spans y 15 to 25 at x 13.
    const QPointF head[] = {QPointF(19, 20), QPointF(13, 15), QPointF(13, 25)};
    g.drawPolygon(head, 3);
    return p;
  }();
  return picture;
}

TQXInOut::TQXInOut(QWidget* owner)
    : TQXElement(owner),
      name_(*this, Qt::AlignLeft | Qt::AlignVCenter, false, true),
      input_(*this, Qt::AlignLeft | Qt::AlignVCenter, false, true),
      output_(*this, Qt::AlignLeft | Qt::AlignVCenter, false, true) {
  TypeName = "QXInOut";
  ChannelRole = RoleNumberOrTextIn;
  KeySet = ClassSet;
  IsStreamElement = true;
  FrameWidth = 4;
  FrameColor = kBoxColor;
  SetFrameColor(kBoxColor);
  SetBckGndColor(kBoxColor);
  Denom = Tr("uqxinout.siodenom", "E/A-Kanal").toStdString();
  // Because the output formula lives in a separate element marked as part of this one, it has its
  // own source, compile flags and OutChannel. The destructor deletes it.
  OutputElement = new TQXElement(TPartOf{this});
  OutputElement->ChannelRole = RoleOutput;
  OutputElement->TypeName = "QXInOutLineOut";
  for (TElementText* t : {&name_, &input_, &output_}) t->UseElementFont(*this);
  // The rows are 20 pixels high: the name at y 0, the input at 20 and the output at 40, which
  // fills the 60-pixel height set below. The formula rows start at x 28, clear of the arrow.
  name_.SetGeometry(QRect(3, 0, 0, 20));
  input_.SetGeometry(QRect(28, 20, 0, 20));
  output_.SetGeometry(QRect(28, 40, 0, 20));
  // The size is set before PanelResize, which stretches each row to the width minus 3.
  resize(160, 60);
  PanelResize();
  UpdateCaption();
}

TQXInOut::~TQXInOut() {
  delete OutputElement;
}

TQXInOut* TQXInOut::ElemCreate() {
  return new TQXInOut(CurrentCanvas());
}

void TQXInOut::SetValue(double value) {
  TQXElement::SetValue(value);
  // Only atomics and compile results are read here: this is a port thread.
  const bool anim = showAnim_.load(std::memory_order_relaxed) &&
                    shown_.load(std::memory_order_relaxed) && !OutputElement->SourceEmpty;
  int32_t kind = AnimNotSent;
  // There are three outcomes. No terminal, or one not connected, gives AnimNotSent. Either formula
  // not compiled gives AnimInvalid, and nothing is sent. Otherwise the frame goes to the output
  // element's OutChannel, and SendFrame's result picks AnimSent or AnimNotSent.
  if (!Terminal || !Terminal->Connected.load()) {
    kind = AnimNotSent;
  } else if (!SourceValid || !OutputElement->SourceValid) {
    kind = AnimInvalid;
  } else {
    const int32_t ch = OutputElement->OutChannel;
    // 'F' marks a number. With OutChannel 3 and display text "2.5" the frame is "#3F2.5;".
    kind = Terminal->SendFrame(ch, ForwardFrame(ch, 'F', FloatToDisplayText(value))) ? AnimSent
                                                                                     : AnimNotSent;
  }
  // The sheet check is made on the GUI thread.
  if (anim) TAnim::PostAnim(*this, kind);
}

// The guards match SetValue, but the letter is 'S' and the text goes out unchanged. No animation
// is posted and the result of SendFrame is not used.
void TQXInOut::SetStrValue(std::string_view value) {
  TQXElement::SetStrValue(value);
  if (!Terminal || !Terminal->Connected.load()) return;
  if (!SourceValid || !OutputElement->SourceValid) return;
  const int32_t ch = OutputElement->OutChannel;
  Terminal->SendFrame(ch, ForwardFrame(ch, 'S', value));
}

// This calls the base's UpdateDisplay directly instead of going through SetValue, so nothing
// reaches the terminal.
void TQXInOut::ResetValue() {
  StoreValue(InitValue);
  ValueIsNumber.store(true);
  TQXElement::UpdateDisplay();
}

void TQXInOut::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintFrame(p);
  const QPalette pal = TElementText::Palette(*this);
  for (const TElementText* t : {&name_, &input_, &output_}) t->Paint(p, *this, pal);
  PaintElementPicture(p, *this, arrow_, ForwardPicture());
}

void TQXInOut::UpdateCaption() {
  // When ShowDenom is off, the name row gets a single blank instead of the name.
  SetElementText(*this, name_, ShowDenom ? QString::fromStdString(Denom) : QStringLiteral(" "));
  SetElementText(*this, input_, QString::fromStdString(Source));
  SetElementText(*this, output_, QString::fromStdString(OutputElement->Source));
}

void TQXInOut::PanelResize() {
  // All three rows take the element's width minus 3, never less than zero; their x, y and height
  // stay unchanged.
  const int w = std::max(0, width() - 3);
  for (TElementText* t : {&name_, &input_, &output_})
    SetElementTextGeometry(*this, *t, QRect(t->x(), t->y(), w, t->height()));
}

void TQXInOut::ShowCompileState() {
  // A sub-element leaves the frame to its owner.
  if (IsSubElement) return;
  const TColor c = InOutFrameColor(Disabled, SourceValid, SourceEmpty, OutputElement->SourceValid,
                                   OutputElement->SourceEmpty);
  // The base colours the frame from these two flags: hand it the combined
  // state (never while connected, so no port thread reads them meanwhile).
  const bool valid = SourceValid, empty = SourceEmpty;
  // Example: a compiled input with an empty output gives kCompiledColor, so the base sees
  // SourceValid true and SourceEmpty false. Both real flags are restored once the base has
  // finished.
  SourceValid = c == kCompiledColor;
  SourceEmpty = c == kEmptyColor;
  TQXElement::ShowCompileState();
  SourceValid = valid;
  SourceEmpty = empty;
}

void TQXInOut::setVisible(bool visible) {
  TQXElement::setVisible(visible);
  // The visibility is copied into an atomic so that SetValue can read it without touching the
  // widget.
  shown_.store(visible, std::memory_order_relaxed);
}

void TQXInOut::SetOutSource(const std::string& value) {
  OutputElement->SetSource(value);
  // SourceChanged refreshes all three captions, so the output row shows the new formula at once.
  SourceChanged();
  FollowEditFrame();
}

void TQXInOut::SetShowDenom(bool value) {
  // Repeating the current value returns here without any relayout or selection update.
  if (value == ShowDenom) return;
  ShowDenom = value;
  // With the name shown, the input sits at y 20, the output at 40, the arrow's top at 27 and the
  // height is 60. With the name hidden these become 0, 20, 7 and 40.
  const int top = value ? 20 : 0;
  SetElementTextShown(*this, name_, value);
  SetElementTextGeometry(*this, input_, QRect(QPoint(input_.x(), top), input_.geometry().size()));
  SetElementTextGeometry(*this, output_,
                         QRect(QPoint(output_.x(), top + 20), output_.geometry().size()));
  // Calling update both before and after moving arrow_ repaints its old place and its new one.
  update(arrow_);
  arrow_.moveTop(top + 7);
  update(arrow_);
  SetHeight(top + 40);
  UpdateCaption();
  FollowEditFrame();
  TEditPanel::UpdateSelection();
}

void TQXInOut::InitFileSet(TFLSetList& sets) {
  // Each key pairs a name in the project file with a getter and setter of this class.
  auto b = sets.Define<TQXInOut>("QXINOUT", [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  b.String("denom", &TQXElement::GetDenom, &TQXElement::SetDenom);
  b.String("inSource", &TQXElement::GetSource, &TQXElement::SetSource);
  b.String("outSource", &TQXInOut::GetOutSource, &TQXInOut::SetOutSource);
  b.Bool("showDenom", &TQXInOut::GetShowDenom, &TQXInOut::SetShowDenom);
  KeysPositionSize(b);
  b.Bool("hideInRun", &TQXInOut::GetHideInRun, &TQXInOut::SetHideInRun);
  b.Bool("showAnim", &TQXInOut::GetShowAnim, &TQXInOut::SetShowAnim);
  // The constructor copies ClassSet into KeySet, so elements made before this has run hold
  // nullptr.
  ClassSet = &b.Set();
}

QPointer<TEEListing> TQXInOut::Listing;

void TQXInOut::InitListing() {
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXInOut>(Listing);
  using A = TEEAccessors<TQXInOut>;
  TEEETitelActive::Add(Tr("uqxinout.siotitel", "Eingabe/Ausgabe"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&TQXInOut::GetShowDenom, &TQXInOut::SetShowDenom));
  TEEEEingang::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource));
  TEEEAusgang::Add(A::Text(&TQXInOut::GetOutSource, &TQXInOut::SetOutSource));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  // The height follows the name line.
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight))
      ->SecondEdit->setEnabled(false);
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(Tr("uqxinout.sioonrun", "Beim Ausf\xC3\xBChren"),
                       Tr("uqxinout.siohide", "ausblenden"),
                       A::Bool(&TQXInOut::GetHideInRun, &TQXInOut::SetHideInRun));
  TEEEAuswahlFeld::Add(cap::SendAnim(), cap::Show(),
                       A::Bool(&TQXInOut::GetShowAnim, &TQXInOut::SetShowAnim));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      160, Tr("uqxinout.siodescr",
              "Eingehende Werte werden berechnet und sofort an den Ausgang weitergegeben. So "
              "kann die Gegenstelle Berechnungen ausl\xC3\xB6sen, oder Werte werden von einer "
              "Schnittstelle zur n\xC3\xA4"
              "chsten weitergereicht. Ohne Ausgang wird der Eingang "
              "trotzdem berechnet."));
  TEEELinie::Add();
  TEEListing::End(Listing);
}

}  // namespace qx
