/*
 * Property editor rows for text with a tick box, formula and channel sources, colours, fonts, tick
 * boxes, file names and drop-down lists. Each row type's static Add obtains its row through Take,
 * sets its captions and, only while the editor is in Build listing mode, keeps the accessors. The
 * accessors' Get fills the row in Refresh, and their Set writes edits to Target(). Edits reach the
 * element when a field finishes editing, a box is toggled or a dialog returns; Commit applies a
 * text field only if its text was typed since it was last set or applied. Rows that call
 * SetPropIndex do so before the shared index is read through PropIdx.
 */
#include "editing/uEEChoices.h"

#include <QDir>
#include <QSignalBlocker>
#include <algorithm>

#include "editing/uEEFields.h"
#include "editing/uQXControls.h"
#include "foundation/uFileLoader.h"
#include "foundation/uNumText.h"
#include "foundation/uSettingLoader.h"
#include "widgets/uLangStrings.h"
#include "widgets/uRibbonButton.h"

namespace qx {

namespace {

// A reference to the editor's one index, read anew at each accessor call.
int32_t& PropIdx() {
  return TPropertyEditor::PropIndex();
}

// Accessors are kept only in Build mode, so an Add in any other listing mode leaves those stored
// at build time in place.
bool Building() {
  return TPropertyEditor::ListingMode() == TListingMode::Build;
}

QString ColorText(TColor c) {
  return QString::fromStdString(ColorToText(c));
}

// The default font colour shows as black in the swatch and starts the colour dialog as black;
// every other colour shows as it is.
TColor ShownFontColor(TColor c) {
  return c == kDefaultFontColor ? 0x000000 : c;
}

}  // namespace

// ---- text with option ---------------------------------------------------------

TEEEZeichenUAuswahl::TEEEZeichenUAuswahl() {
  Label = EELabel(this, 10, 10, 130, 20);
  Edit = EEEdit(this, 140, 7, 150, 20);
  Check = new QCheckBox(this);
  Check->setGeometry(300, 9, 60, 20);
  // Only what was typed: Return on the text as shown changes nothing.
  connect(Edit, &QLineEdit::editingFinished, this, [this] { Commit(); });
  // Refresh sets the box through EESetChecked, which blocks its signals, so only a user's click
  // reaches Flag.Set.
  connect(Check, &QCheckBox::toggled, this, [this](bool on) {
    TFLObject* t = Target();
    if (!t || !Flag.Set) return;
    SetPropIndex();
    Flag.Set(*t, PropIdx(), on);
  });
}

void TEEEZeichenUAuswahl::Store(TEEAcc<std::string> text, TEEAcc<bool> flag) {
  if (!Building()) return;
  // The limit is read from the accessor before it is moved into Text; a MaxLength of zero or less
  // sets none and keeps any limit set before.
  EELimitLength(Edit, text.MaxLength);
  Text = std::move(text);
  Flag = std::move(flag);
}

TEEEZeichenUAuswahl* TEEEZeichenUAuswahl::Add(const QString& caption, const QString& checkCaption,
                                              TEEAcc<std::string> text, TEEAcc<bool> flag) {
  auto* r = Take<TEEEZeichenUAuswahl>();
  // Captions are set on every call; Store keeps the accessors only in Build mode.
  r->SetCaption(caption, checkCaption);
  r->Store(std::move(text), std::move(flag));
  return r;
}

void TEEEZeichenUAuswahl::SetCaption(const QString& caption, const QString& checkCaption) {
  Label->setText(caption);
  Check->setText(checkCaption);
}

void TEEEZeichenUAuswahl::Refresh(TFLObject& element) {
  SetPropIndex();
  if (Text.Get) Edit->setText(QString::fromStdString(Text.Get(element, PropIdx())));
  if (Flag.Get) EESetChecked(Check, Flag.Get(element, PropIdx()));
}

void TEEEZeichenUAuswahl::ApplyText() {
  TFLObject* t = Target();
  if (!t || !Text.Set) return;
  // The mark is cleared before Set so that a later editingFinished, through Commit, does not write
  // the same text again.
  Edit->setModified(false);
  SetPropIndex();
  Text.Set(*t, PropIdx(), EEText(Edit));
}

void TEEEZeichenUAuswahl::Commit() {
  if (Edit->isModified()) ApplyText();
}

// Formula rows take what an element keeps of a formula.
TEEEEingangUAuswahl::TEEEEingangUAuswahl() {
  // In Build mode, Store replaces this limit whenever the accessor's MaxLength is above zero,
  // since EELimitLength deletes a limit set before.
  EELimitLength(Edit, kMaxSourceLength);
  Marker = EELabel(this, 128, 10, 8, 20);
  Marker->setText("=");
}

TEEEEingangUAuswahl* TEEEEingangUAuswahl::Add(TEEAcc<std::string> source, TEEAcc<bool> show) {
  auto* r = Take<TEEEEingangUAuswahl>();
  r->SetCaption(Tr("upropertyeditor.seeinput", "Eingang"), Tr("upropertyeditor.seeshow", "Zeigen"));
  EESetRowColor(r, kInputRowColor);
  r->Store(std::move(source), std::move(show));
  return r;
}

TEEEAusgangUAuswahl::TEEEAusgangUAuswahl() {
  EELimitLength(Edit, kMaxSourceLength);
  Marker = EELabel(this, 118, 10, 12, 20);
  Marker->setText("=>");
}

TEEEAusgangUAuswahl* TEEEAusgangUAuswahl::Add(TEEAcc<std::string> source, TEEAcc<bool> show) {
  auto* r = Take<TEEEAusgangUAuswahl>();
  r->SetCaption(Tr("upropertyeditor.seeoutput", "Ausgang"),
                Tr("upropertyeditor.seeshow", "Zeigen"));
  EESetRowColor(r, kOutputRowColor);
  r->Store(std::move(source), std::move(show));
  return r;
}

// ---- channel row --------------------------------------------------------------

TEEEEingang::TEEEEingang() {
  Label = EELabel(this, 10, 10, 130, 20);
  Marker = EELabel(this, 128, 10, 8, 20);
  Marker->setText("=");
  Edit = EEEdit(this, 140, 7, 220, 20);
  EELimitLength(Edit, kMaxSourceLength);
  // Only what was typed: Return on the text as shown changes nothing.
  connect(Edit, &QLineEdit::editingFinished, this, [this] { Commit(); });
}

TEEEEingang* TEEEEingang::Add(TEEAcc<std::string> source) {
  auto* r = Take<TEEEEingang>();
  r->SetCaption(Tr("upropertyeditor.seeinput", "Eingang"));
  EESetRowColor(r, kInputRowColor);
  // Caption and colour are set on every call; the accessor is kept only in Build mode.
  if (Building()) r->Acc = std::move(source);
  return r;
}

// An output row is an input row whose marker reads "=>" and is 12 pixels wide from x 118, so it
// ends at 130 instead of 136.
TEEEEingang* TEEEAusgang::Add(TEEAcc<std::string> source) {
  auto* r = Take<TEEEEingang>();
  r->SetCaption(Tr("upropertyeditor.seeoutput", "Ausgang"));
  EESetRowColor(r, kOutputRowColor);
  r->Marker->setText("=>");
  r->Marker->setGeometry(118, 10, 12, 20);
  if (Building()) r->Acc = std::move(source);
  return r;
}

void TEEEEingang::SetCaption(const QString& caption) {
  Label->setText(caption);
}

void TEEEEingang::Refresh(TFLObject& element) {
  SetPropIndex();
  if (Acc.Get) Edit->setText(QString::fromStdString(Acc.Get(element, PropIdx())));
}

void TEEEEingang::Apply() {
  TFLObject* t = Target();
  if (!t || !Acc.Set) return;
  Edit->setModified(false);
  SetPropIndex();
  Acc.Set(*t, PropIdx(), EEText(Edit));
}

void TEEEEingang::Commit() {
  if (Edit->isModified()) Apply();
}

// ---- colour -------------------------------------------------------------------

TEEEFarbe::TEEEFarbe() {
  Label = EELabel(this, 10, 10, 130, 20);
  Edit = EEEdit(this, 140, 7, 90, 20);
  Swatch = new TEESwatch(this);
  Swatch->setGeometry(235, 7, 92, 28);
  Button = EEArrowButton(this, 332, 7);
  connect(Edit, &QLineEdit::editingFinished, this, [this] { ApplyText(); });
  connect(Swatch, &TEESwatch::clicked, this, [this] { Pick(); });
  connect(Button, &TRibbonButton::clicked, this, [this] { Pick(); });
}

TEEEFarbe* TEEEFarbe::Add(const QString& caption, TEEAcc<TColor> acc) {
  auto* r = Take<TEEEFarbe>();
  r->Label->setText(caption);
  if (Building()) r->Acc = std::move(acc);
  return r;
}

void TEEEFarbe::Refresh(TFLObject& element) {
  SetPropIndex();
  if (!Acc.Get) return;
  const TColor c = Acc.Get(element, PropIdx());
  Edit->setText(ColorText(c));
  Swatch->SetFill(c);
  DialogColor = c;
}

void TEEEFarbe::ApplyText() {
  bool ok = false;
  // TryTextToInt reports through ok whether the text parsed; the number is taken as the colour as
  // it stands.
  const TColor c = static_cast<TColor>(TryTextToInt(EEText(Edit), ok));
  TFLObject* t = Target();
  if (!ok || !t || !Acc.Set) return;  // the typed text stays
  // Cleared before Set, as in the text rows, so Commit does not repeat this write.
  Edit->setModified(false);
  Swatch->SetFill(c);
  // DialogColor keeps the last colour shown, so the next Pick starts the dialog from it.
  DialogColor = c;
  SetPropIndex();
  Acc.Set(*t, PropIdx(), c);
}

void TEEEFarbe::Pick() {
  if (!Target()) return;
  // The dialog starts from DialogColor; an empty result means no colour came back, and nothing
  // changes.
  const std::optional<TColor> c = Dialogs().ChooseColor(this, DialogColor);
  // Target is fetched again after the dialog returns; the value goes to that object, or nowhere if
  // there is none then.
  TFLObject* t = Target();
  if (!c || !t || !Acc.Set) return;
  Swatch->SetFill(*c);
  DialogColor = *c;
  Edit->setText(ColorText(*c));
  SetPropIndex();
  Acc.Set(*t, PropIdx(), *c);
}

void TEEEFarbe::Commit() {
  if (Edit->isModified()) ApplyText();
}

// ---- font ---------------------------------------------------------------------

TEEEFont::TEEEFont() {
  Label = EELabel(this, 10, 10, 130, 20);
  NameEdit = EEEdit(this, 140, 7, 90, 20);
  SizeEdit = EEEdit(this, 235, 7, 35, 20);
  Swatch = new TEESwatch(this);
  Swatch->setGeometry(275, 7, 52, 28);
  Button = EEArrowButton(this, 332, 7);
  connect(NameEdit, &QLineEdit::editingFinished, this, [this] { ApplyEdits(); });
  connect(SizeEdit, &QLineEdit::editingFinished, this, [this] { ApplyEdits(); });
  connect(Button, &TRibbonButton::clicked, this, [this] { PickFont(); });
  connect(Swatch, &TEESwatch::clicked, this, [this] { PickColor(); });
}

TEEEFont* TEEEFont::Add(const QString& caption, TEEAcc<TFontDesc> acc) {
  auto* r = Take<TEEEFont>();
  r->Label->setText(caption);
  if (Building()) r->Acc = std::move(acc);
  return r;
}

void TEEEFont::Refresh(TFLObject& element) {
  if (!Acc.Get) return;
  // The whole description is kept in DialogFont, so every later Set writes name, size and colour
  // together from it.
  const TFontDesc f = Acc.Get(element, PropIdx());
  NameEdit->setText(QString::fromStdString(f.Name));
  SizeEdit->setText(QString::number(f.Size));
  Swatch->SetFill(ShownFontColor(f.Color));
  DialogFont = f;
}

void TEEEFont::Set() {
  TFLObject* t = Target();
  // Writes all of DialogFont; without a target or a setter nothing is written.
  if (t && Acc.Set) Acc.Set(*t, PropIdx(), DialogFont);
}

void TEEEFont::ApplyEdits() {
  if (!Target()) return;
  bool ok = false;
  int32_t size = TextToInt(EEText(SizeEdit), ok);
  NameEdit->setModified(false);
  SizeEdit->setModified(false);
  DialogFont.Name = EEText(NameEdit);  // any text, the empty one included
  // A size that parses but is below 1 becomes 9, and one that does not parse keeps the last size.
  // For example, "0" gives 9, and "x" after 12 keeps 12; the edit is then reset to the size kept.
  if (ok) {
    if (size < 1) size = 9;
    DialogFont.Size = size;
  }
  SizeEdit->setText(QString::number(DialogFont.Size));
  Set();
}

void TEEEFont::PickFont() {
  if (!Target()) return;
  std::optional<TFontDesc> f = Dialogs().ChooseFont(this, DialogFont);
  if (!f) return;
  // An empty name from the dialog is stored as "default", while an empty name typed in ApplyEdits
  // is stored empty.
  if (f->Name.empty()) f->Name = "default";
  DialogFont = *f;
  Swatch->SetFill(ShownFontColor(f->Color));
  NameEdit->setText(QString::fromStdString(f->Name));
  SizeEdit->setText(QString::number(f->Size));
  Set();
}

void TEEEFont::PickColor() {
  if (!Target()) return;
  // The dialog starts from the colour the swatch shows, black for the default colour; the pick
  // replaces only the font's colour and is written at once.
  const std::optional<TColor> c = Dialogs().ChooseColor(this, ShownFontColor(DialogFont.Color));
  if (!c) return;
  Swatch->SetFill(*c);
  DialogFont.Color = *c;
  Set();
}

void TEEEFont::Commit() {
  // Typing in either edit applies both, since ApplyEdits reads both edits.
  if (NameEdit->isModified() || SizeEdit->isModified()) ApplyEdits();
}

// ---- check box ----------------------------------------------------------------

TEEEAuswahlFeld::TEEEAuswahlFeld() {
  Label = EELabel(this, 10, 10, 130, 20);
  Check = new QCheckBox(this);
  Check->setGeometry(145, 9, 60, 20);
  connect(Check, &QCheckBox::toggled, this, [this] { Apply(Check); });
}

TEEEAuswahlFeld* TEEEAuswahlFeld::Add(const QString& caption, const QString& checkCaption,
                                      TEEAcc<bool> acc) {
  auto* r = Take<TEEEAuswahlFeld>();
  r->Label->setText(caption);
  r->Check->setText(checkCaption);
  // The check box's own caption tells rows of one caption apart: show it
  // whole, within the row.
  const int least = 60, most = r->width() - r->Check->x() - 10;
  // The width is the hint, held to at least 60 and at most the room right of the box less 10
  // pixels; std::max keeps the upper bound valid for clamp when that room is under 60. A row 370
  // wide gives room 215: a hint of 250 becomes 215, and one of 40 becomes 60.
  r->Check->resize(std::clamp(r->Check->sizeHint().width(), least, std::max(least, most)),
                   r->Check->height());
  if (Building()) r->Acc = std::move(acc);
  return r;
}

void TEEEAuswahlFeld::Refresh(TFLObject& element) {
  if (Acc.Get) EESetChecked(Check, Acc.Get(element, PropIdx()));
}

// The sender is not used; the box's state after the toggle is written.
void TEEEAuswahlFeld::Apply(QObject*) {
  TFLObject* t = Target();
  if (t && Acc.Set) Acc.Set(*t, PropIdx(), Check->isChecked());
}

// ---- file names ---------------------------------------------------------------

TEEEDateiFeld::TEEEDateiFeld() {
  Label = EELabel(this, 10, 10, 130, 20);
  Edit = EEEdit(this, 140, 7, 187, 20);
  Button = EEArrowButton(this, 332, 7);
  // The working folder at construction is the dialog's folder whenever no project path is known.
  StartDirectory = QDir::currentPath();
  connect(Edit, &QLineEdit::editingFinished, this, [this] { Apply(); });
  connect(Button, &TRibbonButton::clicked, this, [this] { Pick(); });
}

// Shared by the file rows' Add; each sets its own title, and a filter where one is needed, after
// this.
template <class R>
R* TEEEDateiFeld::AddFile(const QString& caption, TEEAcc<std::string> acc) {
  auto* r = Take<R>();
  r->Label->setText(caption);
  if (Building()) r->Acc = std::move(acc);
  return r;
}

void TEEEDateiFeld::Refresh(TFLObject& element) {
  SetPropIndex();
  if (Acc.Get) Edit->setText(QString::fromStdString(Acc.Get(element, PropIdx())));
}

void TEEEDateiFeld::Apply() {
  TFLObject* t = Target();
  if (!t || !Acc.Set) return;
  Edit->setModified(false);
  SetPropIndex();
  Acc.Set(*t, PropIdx(), EEText(Edit));  // as typed, relative or absolute
}

void TEEEDateiFeld::Pick() {
  if (!Target()) return;
  // With no file loader, or an empty project path, the dialog opens in StartDirectory.
  const std::string projectPath = FileLoad ? FileLoad->ProjectPath : std::string();
  // A copy, so the folder set here does not stay in Request for later picks.
  TFileDialogRequest request = Request;
  request.Directory = projectPath.empty() ? StartDirectory : QString::fromStdString(projectPath);
  const std::optional<std::string> chosen = Dialogs().ChooseFile(this, request);
  TFLObject* t = Target();
  if (!chosen || !t || !Acc.Set) return;
  // The chosen name is stored relative to the project path through RelativeFileName and is shown
  // as stored.
  const std::string name = RelativeFileName(projectPath, *chosen);
  Edit->setText(QString::fromStdString(name));
  SetPropIndex();
  Acc.Set(*t, PropIdx(), name);
}

void TEEEDateiFeld::Commit() {
  if (Edit->isModified()) Apply();
}

TEEEDateiauswahl::TEEEDateiauswahl() {
  Request.Kind = TFileDialogRequest::TKind::Save;
}

TEEEDateiauswahl* TEEEDateiauswahl::Add(const QString& caption, TEEAcc<std::string> acc) {
  auto* r = AddFile<TEEEDateiauswahl>(caption, std::move(acc));
  r->Request.Title = Tr("upropertyeditor.seefilename", "Dateiname");
  return r;
}

TEEEDateiOeffnen::TEEEDateiOeffnen() {
  Request.Kind = TFileDialogRequest::TKind::Open;
  Request.MustExist = true;
}

TEEEDateiOeffnen* TEEEDateiOeffnen::Add(const QString& caption, TEEAcc<std::string> acc) {
  auto* r = AddFile<TEEEDateiOeffnen>(caption, std::move(acc));
  r->Request.Title = Tr("upropertyeditor.seefileopentitle",
                        "Datei \xC3\x96"
                        "ffnen");
  return r;
}

TEEEBildDatei::TEEEBildDatei() {
  Request.Kind = TFileDialogRequest::TKind::Open;
  Request.MustExist = true;
}

TEEEBildDatei* TEEEBildDatei::Add(const QString& caption, TEEAcc<std::string> acc) {
  auto* r = AddFile<TEEEBildDatei>(caption, std::move(acc));
  r->Request.Title = Tr("upropertyeditor.seepicfiletitle",
                        "Bilddatei ausw\xC3\xA4"
                        "hlen");
  // The filter is the translated caption followed by the image patterns the dialog offers.
  r->Request.Filter =
      Tr("upropertyeditor.seebildformate", "Bildformate") + " (*.png *.bmp *.jpg *.jpeg)";
  return r;
}

// ---- drop-down ----------------------------------------------------------------

TEEEAuswahlbox::TEEEAuswahlbox() {
  Label = EELabel(this, 10, 10, 130, 20);
  Combo = new QComboBox(this);
  Combo->setEditable(false);
  Combo->setGeometry(140, 6, 220, 28);
  // Editing done: activated, the user's pick (not a change made by Refresh).
  connect(Combo, &QComboBox::activated, this, [this](int index) {
    TFLObject* t = Target();
    if (!t || !Acc.Set) return;
    SetPropIndex();
    // The index is the item's position in the list that Add gave.
    Acc.Set(*t, PropIdx(), index);
  });
}

TEEEAuswahlbox* TEEEAuswahlbox::Add(const QString& caption, const QStringList& items,
                                    TEEAcc<int32_t> acc) {
  auto* r = Take<TEEEAuswahlbox>();
  r->Label->setText(caption);
  {
    // New texts, same choice.
    const QSignalBlocker block(r->Combo);
    // Signals are blocked while the list is replaced. The position picked before is restored only
    // if the new list reaches it: index 2 stays with three items but not with two.
    const int keep = r->Combo->currentIndex();
    r->Combo->clear();
    r->Combo->addItems(items);
    if (keep >= 0 && keep < r->Combo->count()) r->Combo->setCurrentIndex(keep);
  }
  if (Building()) r->Acc = std::move(acc);
  return r;
}

void TEEEAuswahlbox::Refresh(TFLObject& element) {
  SetPropIndex();
  if (!Acc.Get) return;
  // Blocked so no signal of the combo goes out for a value set from the element.
  const QSignalBlocker block(Combo);
  Combo->setCurrentIndex(Acc.Get(element, PropIdx()));
}

}  // namespace qx
