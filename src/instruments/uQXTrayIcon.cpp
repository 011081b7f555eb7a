/*
 * Shows an icon in the desktop's notification area and mirrors it as a small panel on the canvas.
 * While the hub is connected, the input value picks one of up to kMaxIcons loaded pictures,
 * falling back to a green badge. Without a connection, the offline picture or a dark badge is
 * shown instead. A click on the icon either sends a payload through the separate output element
 * or, in tray mode, asks TrayHost to bring the window back. The property keys and editor rows are
 * defined here, and UpdateRows keeps the rows' visibility in step with PicQty and TrayMode.
 */
#include "instruments/uQXTrayIcon.h"

#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>
#include <algorithm>

#include "channels/uTerminal.h"
#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEditPanel.h"
#include "editing/uPropertyEditor.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uFileLoader.h"
#include "foundation/uSettingLoader.h"
#include "instruments/uElementLabels.h"
#include "instruments/uQXled.h"
#include "widgets/uLangStrings.h"
#include "widgets/uPictureFile.h"
#include "widgets/uTrayHost.h"

namespace qx {

namespace {

// Used for the frame, the panel background and the background of the symbol picture.
constexpr TColor kBoxColor = 0xC0C0C0;

// A round badge with a "Q": the program's mark in the notification area.
QPixmap Badge(TColor fill) {
  // The transparent fill keeps the corners outside the disc see-through, so only the round badge
  // shows in the notification area.
  QPixmap p(28, 28);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(Qt::NoPen);
  g.setBrush(ColorToQColor(fill));
  g.drawEllipse(QRectF(1, 1, 26, 26));
  g.setPen(QPen(Qt::white, 3));
  g.setBrush(Qt::NoBrush);
  g.drawEllipse(QRectF(7, 7, 13, 13));
  g.drawLine(QPointF(16, 16), QPointF(21, 21));
  return p;
}

// A null Terminal counts as not connected, so the offline picture is shown before any hub exists.
bool HubConnected() {
  return Terminal && Terminal->Connected.load();
}

}  // namespace

// qty is first clamped to 1..kMaxIcons, and the result is then capped at qty-1, so a value past
// the last icon stays on the last one. For example, qty 0 is treated as 1, which makes every
// result at most 0.
int32_t TrayIconIndex(double value, int32_t qty) {
  qty = std::clamp(qty, 1, TQXTrayIcon::kMaxIcons);
  return std::min(ValueToIndex(value, qty), qty - 1);
}

// The picture is built once, on the first call, and is then shared by every instance; paintEvent
// draws it into the top-left 24x20 corner.
const QPixmap& TQXTrayIcon::SymbolPicture() {
  static const QPixmap picture = [] {
    QPixmap p(24, 20);
    p.fill(ColorToQColor(kBoxColor));
    QPainter g(&p);
    g.setPen(QPen(ColorToQColor(0x404040), 1));
    g.setBrush(ColorToQColor(0xE0E0E0));
    g.drawRect(2, 12, 20, 6);  // the task bar
    g.setBrush(ColorToQColor(0x3DA02E));
    g.drawRect(15, 13, 4, 4);  // the icon in it
    return p;
  }();
  return picture;
}

// Built once and shared; this is the dark badge used when there is no connection and no offline
// file has loaded.
const QPixmap& TQXTrayIcon::OfflineDefault() {
  static const QPixmap picture = Badge(0x303030);
  return picture;
}

// Built once and shared; this is the green badge used when connected but the chosen slot has no
// picture.
const QPixmap& TQXTrayIcon::OnlineDefault() {
  static const QPixmap picture = Badge(0x3DA02E);
  return picture;
}

// The result is empty when the element is disabled or both formulas are empty. Otherwise it is
// compiled only if each side is valid or empty. For example, a valid input with an output that is
// neither valid nor empty gives kFailedColor.
TColor TrayFrameColor(bool disabled, bool inValid, bool inEmpty, bool outValid, bool outEmpty) {
  if (disabled || (inEmpty && outEmpty)) return kEmptyColor;
  const bool inOk = inValid || inEmpty, outOk = outValid || outEmpty;
  return inOk && outOk ? kCompiledColor : kFailedColor;
}

// These statics stay null or empty until InitFileSet and InitListing fill them, and UpdateRows
// checks each one before use.
const TFLSet* TQXTrayIcon::ClassSet = nullptr;
QPointer<TEEListing> TQXTrayIcon::Listing;
TEEEintrag* TQXTrayIcon::OutRow = nullptr;
TEEEAuswahlFeld* TQXTrayIcon::TrayModeRow = nullptr;
std::array<TEEEintrag*, TQXTrayIcon::kMaxIcons> TQXTrayIcon::IconRows{};
// An optional replacement for the availability test; when it is empty,
// QSystemTrayIcon::isSystemTrayAvailable is asked instead.
std::function<bool()> TQXTrayIcon::TrayAvailable;

TQXTrayIcon::TQXTrayIcon(QWidget* owner)
    : TQXAnimElement(owner),
      name_(*this, Qt::AlignLeft | Qt::AlignVCenter, false, true),
      source_(*this, Qt::AlignLeft | Qt::AlignVCenter, false, true) {
  ClassId = 22;
  TypeName = "QXTrayIcon";
  ChannelRole = RoleNumberIn;
  KeySet = ClassSet;
  IsStreamElement = true;
  InUpdateList = true;
  FrameWidth = 4;
  FrameColor = kBoxColor;
  SetFrameColor(kBoxColor);
  SetBckGndColor(kBoxColor);
  Denom = Tr("uqxtrayicon.straydenom", "Taskleistensymbol").toStdString();
  InitValue = 0;
  // The output element carries the click formula, which is compiled separately from the input.
  // This element deletes it in the destructor.
  OutputElement = new TQXElement(TPartOf{this});
  OutputElement->ChannelRole = RoleOutput;
  OutputElement->TypeName = "QXTrayIconLineOut";
  for (TElementText* t : {&name_, &source_}) t->UseElementFont(*this);
  // The name sits to the right of the 24-pixel symbol, and the source line sits below it.
  name_.SetGeometry(QRect(28, 0, 0, 20));
  source_.SetGeometry(QRect(3, 20, 0, 20));
  // No notification area (offscreen, some desktops): no icon, silently.
  if (TrayAvailable ? TrayAvailable() : QSystemTrayIcon::isSystemTrayAvailable()) {
    // Parenting the icon and the menu to this widget lets Qt delete them along with it.
    tray_ = new QSystemTrayIcon(this);
    menu_ = new QMenu(this);
    menu_->addAction(Tr("uqxtrayicon.strayclose",
                        "Schlie\xC3\x9F"
                        "en"),
                     this, [this] { CloseItemClick(); });
    tray_->setContextMenu(menu_);
    // Only a plain Trigger activation counts as a click; other activation reasons are ignored.
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
      if (r == QSystemTrayIcon::Trigger) TrayIconClick();
    });
  }
  // Runs after tray_ may have been made, so the first icon reaches the notification area before
  // show().
  ShowTrayIcon(CurrentIndex);
  if (tray_) tray_->show();
  resize(160, 40);
  PanelResize();
  UpdateCaption();
  SourceChanged();
}

TQXTrayIcon::~TQXTrayIcon() {
  // Leaves tray mode on the host only when this element had switched it on with a real icon,
  // matching the condition used in SetTrayMode.
  if (TrayMode && tray_ && TrayHost) TrayHost->TrayModeOff();
  delete OutputElement;
}

TQXTrayIcon* TQXTrayIcon::ElemCreate() {
  return new TQXTrayIcon(CurrentCanvas());
}

void TQXTrayIcon::UpdateDisplay() {
  TQXElement::UpdateDisplay();
  // The index is recomputed from the current value on every display tick, and the icon is set
  // again even when the index has not changed.
  CurrentIndex = TrayIconIndex(GetValue(), PicQty);
  ShowTrayIcon(CurrentIndex);
}

// When connected, the picture at index is used if it loaded, otherwise the green default. When
// disconnected, the index is ignored. shown_ keeps a copy of the picture even when there is no
// tray icon.
void TQXTrayIcon::ShowTrayIcon(int32_t index) {
  const QPixmap* p = nullptr;
  if (HubConnected()) {
    const bool own = index >= 0 && index < kMaxIcons && !Icons[static_cast<size_t>(index)].isNull();
    p = own ? &Icons[static_cast<size_t>(index)] : &OnlineDefault();
  } else {
    p = OfflineIcon.isNull() ? &OfflineDefault() : &OfflineIcon;
  }
  shown_ = *p;
  if (tray_) tray_->setIcon(QIcon(shown_));
}

void TQXTrayIcon::LoadPicture(int32_t index) {
  if (index < 0 || index >= kMaxIcons) return;
  QPixmap& p = Icons[static_cast<size_t>(index)];
  // Clearing the slot first means a failed or empty load leaves no stale picture, so ShowTrayIcon
  // falls back to the default.
  p = QPixmap();
  const std::string& name = IconFiles[static_cast<size_t>(index)];
  QString problem;
  if (!name.empty()) {
    const QImage picture =
        LoadPictureFile(AbsoluteFileName(FileLoad ? FileLoad->ProjectPath : "", name), problem);
    if (!picture.isNull()) p = QPixmap::fromImage(picture);
  }
  SetFileProblem(index, problem);
  // Only a change to the slot being shown needs the icon set again.
  if (index == CurrentIndex) ShowTrayIcon(CurrentIndex);
}

void TQXTrayIcon::LoadOfflinePicture() {
  OfflineIcon = QPixmap();
  QString problem;
  if (!OfflineFile.empty()) {
    const QImage picture = LoadPictureFile(
        AbsoluteFileName(FileLoad ? FileLoad->ProjectPath : "", OfflineFile), problem);
    if (!picture.isNull()) OfflineIcon = QPixmap::fromImage(picture);
  }
  // The offline file reports its problem in slot kMaxIcons, one past the icon slots.
  SetFileProblem(kMaxIcons, problem);
  ShowTrayIcon(CurrentIndex);
}

void TQXTrayIcon::TrayIconClick() {
  // In tray mode a click only restores the window and sends nothing at the output.
  if (TrayMode) {
    if (TrayHost) TrayHost->RestoreFromTray();
    return;
  }
  SendClick();
}

void TQXTrayIcon::SendClick() {
  // Sends a fixed payload through the output element's formula, so nothing is sent when that
  // formula is empty.
  SendPayload("F1", OutputElement);
}

void TQXTrayIcon::CloseItemClick() {
  // Closes the top-level window that contains the element, which is not necessarily the canvas.
  if (QWidget* w = window()) w->close();
}

void TQXTrayIcon::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The frame is painted first, so the texts and the symbol picture land on top of it.
  PaintFrame(p);
  const QPalette pal = TElementText::Palette(*this);
  name_.Paint(p, *this, pal);
  source_.Paint(p, *this, pal);
  PaintElementPicture(p, *this, QRect(0, 0, 24, 20), SymbolPicture());
}

void TQXTrayIcon::UpdateCaption() {
  SetElementText(*this, name_,
                 ShowDenom && !Denom.empty() ? QString::fromStdString(Denom) : QString());
}

void TQXTrayIcon::SourceChanged() {
  SetElementText(*this, source_,
                 ShowSource && !Source.empty() ? "=" + QString::fromStdString(Source) : QString());
}

void TQXTrayIcon::PanelResize() {
  // Text rows keep their x, y and height and stretch to the panel width less 3, never below 0.
  const int w = std::max(0, width() - 3);
  for (TElementText* t : {&name_, &source_})
    SetElementTextGeometry(*this, *t, QRect(t->x(), t->y(), w, t->height()));
}

void TQXTrayIcon::ShowCompileState() {
  // Sub-elements leave the frame colour alone and return here.
  if (IsSubElement) return;
  if (TrayMode) {
    TQXElement::ShowCompileState();  // the output is not used
    return;
  }
  const TColor c = TrayFrameColor(Disabled, SourceValid, SourceEmpty, OutputElement->SourceValid,
                                  OutputElement->SourceEmpty);
  // The base colours from the two flags: hand it the combined state.
  const bool valid = SourceValid, empty = SourceEmpty;
  SourceValid = c == kCompiledColor;
  SourceEmpty = c == kEmptyColor;
  TQXElement::ShowCompileState();
  // Restoring the flags keeps the input's own compile state after the base class has drawn the
  // combined one.
  SourceValid = valid;
  SourceEmpty = empty;
}

void TQXTrayIcon::SetOutSource(const std::string& value) {
  OutputElement->SetSource(value);
  FollowEditFrame();
}

void TQXTrayIcon::SetShowSource(bool value) {
  ShowSource = value;
  SourceChanged();
  FollowEditFrame();
}

void TQXTrayIcon::SetShowDenom(bool value) {
  ShowDenom = value;
  UpdateCaption();
  FollowEditFrame();
}

bool TQXTrayIcon::GetTrayMode() const {
  // Reading the value from the listing refreshes the row visibility too, which is why the const
  // getter calls UpdateRows.
  UpdateRows();
  return TrayMode;
}

void TQXTrayIcon::SetTrayMode(bool value) {
  // When the host is already in tray mode, a request to switch on is refused and TrayMode stays
  // false; UpdateRows then unticks the box.
  if (value != TrayMode) {
    if (value) {
      if (!tray_) {
        // No icon to come back through: the window stays as it is; the
        // setting is kept for a desktop with a notification area.
        TrayMode = true;
      } else if (!TrayHost || !TrayHost->InTrayMode()) {
        // Only one element holds tray mode.
        TrayMode = true;
        if (TrayHost) TrayHost->TrayModeOn();
      }
    } else {
      // The host is told to leave tray mode only when an icon exists, because without one it was
      // never told to enter it.
      if (tray_ && TrayHost) TrayHost->TrayModeOff();
      TrayMode = false;
    }
  }
  UpdateRows();
}

int32_t TQXTrayIcon::GetPicQty() const {
  UpdateRows();
  return PicQty;
}

void TQXTrayIcon::SetPicQty(int32_t value) {
  // Which icon-file keys are written follows PicQty (see InitFileSet).
  PicQty = std::clamp(value, 1, kMaxIcons);
  UpdateRows();
}

std::string TQXTrayIcon::GetIconFile(int32_t index) const {
  if (index < 0 || index >= kMaxIcons) return {};
  return IconFiles[static_cast<size_t>(index)];
}

void TQXTrayIcon::SetIconFile(int32_t index, const std::string& value) {
  // An index out of range is ignored without a message; a valid one loads the file immediately.
  if (index < 0 || index >= kMaxIcons) return;
  IconFiles[static_cast<size_t>(index)] = value;
  LoadPicture(index);
  FollowEditFrame();
  TEditPanel::UpdateSelection();
}

void TQXTrayIcon::SetOfflineFile(const std::string& value) {
  OfflineFile = value;
  LoadOfflinePicture();
  FollowEditFrame();
  TEditPanel::UpdateSelection();
}

void TQXTrayIcon::UpdateRows() const {
  // Acts only when the listing exists and is showing this very object.
  if (!Listing || TPropertyEditor::ShownObject() != static_cast<const TFLObject*>(this)) return;
  if (OutRow) OutRow->setVisible(!TrayMode);
  // A refused switch-on leaves the value off: the box shows what holds.
  if (TrayModeRow) EESetChecked(TrayModeRow->Check, TrayMode);
  // Row 0 is always left visible. For example, with PicQty 3, rows 1 and 2 are shown and rows 3
  // and above are hidden.
  for (int32_t i = 1; i < kMaxIcons; ++i)
    if (TEEEintrag* row = IconRows[static_cast<size_t>(i)]) row->setVisible(i < PicQty);
  Listing->Arrange();
}

void TQXTrayIcon::InitFileSet(TFLSetList& sets) {
  auto b =
      sets.Define<TQXTrayIcon>("QXTrayIcon", [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  KeysNameSource(b);
  b.String("outSource", &TQXTrayIcon::GetOutSource, &TQXTrayIcon::SetOutSource);
  b.Bool("showDenom", &TQXTrayIcon::GetShowDenom, &TQXTrayIcon::SetShowDenom);
  b.Bool("showSource", &TQXTrayIcon::GetShowSource, &TQXTrayIcon::SetShowSource);
  b.Bool("trayMode", &TQXTrayIcon::GetTrayMode, &TQXTrayIcon::SetTrayMode);
  KeysPositionSize(b);
  b.String("offlineIconFile", &TQXTrayIcon::GetOfflineFile, &TQXTrayIcon::SetOfflineFile);
  // The count precedes the file names: loading sets it first, saving writes
  // only the names of the icons in use.
  b.Int("iconQty", &TQXTrayIcon::GetPicQty, &TQXTrayIcon::SetPicQty);
  for (int32_t i = 0; i < kMaxIcons; ++i) {
    auto& e = b.String("iconFile" + std::to_string(i), &TQXTrayIcon::GetIconFile,
                       &TQXTrayIcon::SetIconFile);
    e.SetIndex(i);
    // File keys past PicQty are inactive, so saving skips the icons that are not in use.
    b.ActiveWhen(e, [](TQXTrayIcon& t, int32_t index) { return index < t.PicQty; });
  }
  ClassSet = &b.Set();
}

void TQXTrayIcon::InitListing() {
  using C = TQXTrayIcon;
  // True only on the first build; rows 1 and above start hidden, and UpdateRows corrects them once
  // an element is shown.
  const bool building = !Listing;
  TEEListing::Begin(Listing);
  TEEListing::BindClass<C>(Listing);
  using A = TEEAccessors<C>;
  TEEETitelActive::Add(Tr("uqxtrayicon.straytitel", "Taskleistensymbol"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), Tr("uqxtrayicon.sshow", "zeigen"), EEElementName(),
                           A::Bool(&C::GetShowDenom, &C::SetShowDenom));
  TEEEEingangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&C::GetShowSource, &C::SetShowSource));
  TEEEEingang* out = TEEEAusgang::Add(A::Text(&C::GetOutSource, &C::SetOutSource));
  out->SetCaption(Tr("uqxtrayicon.strayausgangklick", "Ausgang (Klick)"));
  // Kept so UpdateRows can hide the output row in tray mode, when clicks send nothing.
  OutRow = out;
  TEEELinie::Add();
  TrayModeRow = TEEEAuswahlFeld::Add(Tr("uqxtrayicon.straytraymodus", "Tray-Modus"), cap::Active(),
                                     A::Bool(&C::GetTrayMode, &C::SetTrayMode));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  TEEEBildDatei::Add(Tr("uqxtrayicon.strayofflineiconfile", "Offlinesymbol"),
                     A::Text(&C::GetOfflineFile, &C::SetOfflineFile));
  TEEELinie::Add();
  TEEEIntFeld::Add(Tr("uqxtrayicon.strayiconqty", "Anzahl Symbole"),
                   A::Int(&C::GetPicQty, &C::SetPicQty));
  const auto files = A::Text(&C::GetIconFile, &C::SetIconFile);
  for (int32_t i = 0; i < kMaxIcons; ++i) {
    // Each caption gets its index appended, matching the value that selects that icon.
    TEEEBildDatei* row = TEEEBildDatei::Add(
        Tr("uqxtrayicon.strayiconfile", "Symboldatei") + QString(" (=%1)").arg(i), files);
    row->HasIndex = true;
    row->Index = i;
    IconRows[static_cast<size_t>(i)] = row;
    if (building && i >= 1) row->hide();
  }
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      260, Tr("uqxtrayicon.straydescr",
              "Zeigt ein Symbol im Infobereich der Taskleiste. Bei bestehender Verbindung wird "
              "ein festes Symbol gezeigt oder \xC3\xBC"
              "ber den Eingang unter mehreren gespeicherten Symbolen gew\xC3\xA4"
              "hlt; das erste hat den Index 0. Ohne Verbindung erscheint das Offlinesymbol. "
              "Am besten PNG-Dateien mit Transparenz verwenden.\nKlicks auf das Symbol k\xC3\xB6"
              "nnen am Ausgang gesendet werden (jeweils Wert 1). Im Tray-Modus verschwindet "
              "das Programm bei Klicks au\xC3\x9F"
              "erhalb seines Fensters und \xC3\xB6"
              "ffnet sich beim Klick auf das Symbol.\nOhne Infobereich der Arbeitsoberfl\xC3\xA4"
              "che (manche Desktops) erscheint kein Symbol."));
  TEEELinie::Add();
  TEEListing::End(Listing);
}

}  // namespace qx
