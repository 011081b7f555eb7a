/*
 * Shared helpers for property editor rows, and the rows for titles, separator lines, descriptions,
 * text fields and one or two numbers. The helpers make labels and edits at fixed positions, colour
 * row backgrounds and set tick boxes without signals. They also limit an edit's length in
 * characters through a validator that cuts overlong input. Each row's Add, through Take, sets
 * captions and keeps its accessors only in Build listing mode; Refresh fills the row from an
 * element through Get, and a finished edit writes through Set to Target() at the shared property
 * index. Number rows write only text that parses, and some refresh afterwards to show what the
 * element holds.
 */
#include "editing/uEEFields.h"

#include <QSignalBlocker>
#include <QValidator>
#include <algorithm>

#include "editing/uQXControls.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uNumText.h"

namespace qx {

namespace {

// The longest caption an index title keeps; its number is appended to this copy.
constexpr int kTitleLength = 32;

// WindowText is the palette role a label draws its text with.
void SetTextColor(QLabel* label, TColor color) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, ColorToQColor(color));
  label->setPalette(pal);
}

int32_t& PropIdx() {
  return TPropertyEditor::PropIndex();
}

}  // namespace

// ---- helpers ----------------------------------------------------------------

QLabel* EELabel(QWidget* row, int x, int y, int w, int h) {
  auto* l = new QLabel(row);
  l->setGeometry(x, y, w, h);
  return l;
}

QLineEdit* EEEdit(QWidget* row, int x, int y, int w, int h) {
  auto* e = new QLineEdit(row);
  e->setGeometry(x, y, w, h);
  return e;
}

namespace {

// True when text[i] and text[i + 1] form one surrogate pair, which is one character.
bool PairAt(const QString& text, qsizetype i) {
  return i + 1 < text.size() && text[i].isHighSurrogate() && text[i + 1].isLowSurrogate();
}

// Characters as the elements count them: a character outside the Basic
// Multilingual Plane is one, though it takes two UTF-16 units.
qsizetype CharCount(const QString& text) {
  // For example, "a" plus one character outside the Basic Multilingual Plane is three units and
  // counts 2.
  qsizetype n = 0;
  for (qsizetype i = 0; i < text.size(); i += PairAt(text, i) ? 2 : 1) ++n;
  return n;
}

// Keeps an edit's text within maxLength characters (the toolkit's own limit
// counts UTF-16 units and splits a character). What is too much was just
// typed, pasted or dropped before the caret: it is cut there, after whole
// characters, so a paste keeps its beginning.
class TCharLimit final : public QValidator {
 public:
  // Parented to the edit, so it is freed with it; max_ holds the limit in characters.
  TCharLimit(QLineEdit* edit, qsizetype maxLength) : QValidator(edit), max_(maxLength) {
    // The toolkit sets a cut text anew, which clears its "typed" mark; it is
    // still what the user typed.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] {
      if (cut_) edit->setModified(true);
      // Reset after each edit, so one cut marks only the edit that caused it.
      cut_ = false;
    });
  }
  State validate(QString& text, int& pos) const override {
    // Trace with max 5: pasting "xyz" at the end of "abc" gives "abcxyz" with the caret at 6 and
    // excess 1. start steps back one unit to 5, "z" is removed and the caret goes to 5, leaving
    // "abcxy".
    qsizetype excess = CharCount(text) - max_;
    if (excess <= 0) return Acceptable;
    qsizetype end = std::clamp<qsizetype>(pos, 0, text.size());
    if (end > 0 && PairAt(text, end - 1)) ++end;  // never between the halves
    qsizetype start = end;
    // Each step moves start back over one character, two units for a pair, until the excess is
    // used up or the text's start is reached.
    for (; excess > 0 && start > 0; --excess)
      start -= start >= 2 && PairAt(text, start - 2) ? 2 : 1;
    text.remove(start, end - start);
    pos = static_cast<int>(start);
    // Still too long (nothing before the caret): the end goes.
    qsizetype keep = 0;
    // keep counts the units of the first max_ characters; text shorter than that is left whole.
    for (qsizetype n = 0; n < max_ && keep < text.size(); ++n) keep += PairAt(text, keep) ? 2 : 1;
    text.truncate(keep);
    pos = std::min(pos, static_cast<int>(text.size()));
    // Read by the textEdited handler; mutable because validate is const.
    cut_ = true;
    // Always Acceptable, since overlong input is cut, never refused.
    return Acceptable;
  }

 private:
  qsizetype max_;
  mutable bool cut_ = false;
};

}  // namespace

void EELimitLength(QLineEdit* edit, int32_t maxLength) {
  // Zero or less sets no limit and leaves any limit set before in place.
  if (maxLength <= 0) return;
  // A limit set before is deleted rather than left beside the new one; dynamic_cast gives null for
  // any other validator or none, and deleting null does nothing.
  delete dynamic_cast<const TCharLimit*>(edit->validator());  // a limit set before
  edit->setValidator(new TCharLimit(edit, maxLength));
}

TEEAcc<std::string> EEElementName() {
  // The element name accessor, limited to kMaxDenomLength characters.
  return TEEAccessors<TQXElement>::Text(&TQXElement::GetDenom, &TQXElement::SetDenom,
                                        kMaxDenomLength);
}

void EESetRowColor(QWidget* row, TColor color) {
  // Without autofill the palette's Window colour is not painted behind the row.
  row->setAutoFillBackground(true);
  QPalette pal = row->palette();
  pal.setColor(QPalette::Window, ColorToQColor(color));
  row->setPalette(pal);
}

QString EERealText(double value) {
  return QString::fromStdString(FloatToText(value));
}

std::string EEText(const QLineEdit* edit) {
  return edit->text().toStdString();
}

void EESetChecked(QCheckBox* box, bool checked) {
  // Blocked so that Refresh does not emit toggled and write the same value back through a row's
  // Set.
  const QSignalBlocker block(box);
  box->setChecked(checked);
}

// ---- titles -----------------------------------------------------------------

TEEETitel::TEEETitel() {
  Label = EELabel(this, 10, 10, 200, 20);
}

void TEEETitel::SetCaption(const QString& caption, bool bold) {
  // Only the kept copy, which an index title numbers, is cut; the label
  // shows the whole caption.
  Caption = caption.left(kTitleLength);
  Label->setText(caption);
  QFont f = Label->font();
  f.setBold(bold);
  Label->setFont(f);
}

TEEETitel* TEEETitel::Add(const QString& caption) {
  auto* r = Take<TEEETitel>();
  r->SetCaption(caption, true);
  return r;
}

TEEEIndexTitel* TEEEIndexTitel::Add(const QString& caption) {
  auto* r = Take<TEEEIndexTitel>();
  r->SetCaption(caption, true);
  return r;
}

void TEEEIndexTitel::Refresh(TFLObject&) {
  // Caption is the cut copy, so a caption over 32 characters loses its end here although
  // SetCaption showed it whole. For example, index 3 after "Input" shows "Input3".
  Label->setText(Caption + QString::number(PropIdx()));
}

TEEESubTitel* TEEESubTitel::Add(const QString& caption) {
  auto* r = Take<TEEESubTitel>();
  r->SetCaption(caption, false);
  return r;
}

TEEETitelActive::TEEETitelActive() {
  Label = EELabel(this, 10, 10, 200, 20);
  QFont f = Label->font();
  f.setBold(true);
  Label->setFont(f);
  Check = new QCheckBox(this);
  Check->move(340, 10);
  Check->resize(Check->sizeHint());
  // Starts ticked; Refresh then sets it from Disabled.
  Check->setChecked(true);
  // Editing done: toggled; the state applies at once.
  connect(Check, &QCheckBox::toggled, this, [this](bool active) {
    ShowActive(active);
    // Disabled holds the opposite of the tick.
    if (TFLObject* t = Target()) Disabled.Set(*t, PropIdx(), !active);
  });
}

TEEETitelActive* TEEETitelActive::Add(const QString& caption, TEEAcc<bool> disabled) {
  auto* r = Take<TEEETitelActive>();
  r->Label->setText(caption);
  if (TPropertyEditor::ListingMode() == TListingMode::Build) r->Disabled = std::move(disabled);
  return r;
}

void TEEETitelActive::ShowActive(bool active) {
  // The entries of Listing follow the tick, and the caption turns grey when it is off.
  Listing->EnableEntries(active);
  SetTextColor(Label, active ? 0x000000 : 0x808080);
}

void TEEETitelActive::Refresh(TFLObject& element) {
  // A missing getter counts as active. Because EESetChecked blocks toggled, ShowActive is called
  // here directly and nothing is written back.
  const bool active = !(Disabled.Get ? Disabled.Get(element, PropIdx()) : false);
  EESetChecked(Check, active);
  ShowActive(active);
}

// ---- line and description -----------------------------------------------------

TEEELinie::TEEELinie() {
  SetRowHeight(1);
  auto* line = new QWidget(this);
  line->setGeometry(10, 0, 350, 1);
  EESetRowColor(line, 0xC0C0C0);
}

TEEELinie* TEEELinie::Add() {
  return Take<TEEELinie>();
}

TEEEBeschreibung::TEEEBeschreibung() {
  Memo = new QPlainTextEdit(this);
  Memo->setReadOnly(true);
  Memo->setFrameShape(QFrame::NoFrame);
  Memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QPalette pal = Memo->palette();
  pal.setColor(QPalette::Base, ColorToQColor(0xF0F0F0));
  Memo->setPalette(pal);
  setEnabled(false);  // the text cannot be edited
  // Nor focused: the title's tick box enables the row again with the rest.
  Memo->setFocusPolicy(Qt::NoFocus);
}

TEEEBeschreibung* TEEEBeschreibung::Add(int height, const QString& text) {
  auto* r = Take<TEEEBeschreibung>();
  r->Memo->setPlainText(text);
  // For example, a height of 60 gives a memo 50 high from y 10, ending at 60; a height under 10
  // gives a memo of no height.
  r->SetRowHeight(height);
  // The memo starts 10 pixels down: it ends with its row, not under the next.
  r->Memo->setGeometry(6, 10, 360, std::max(0, height - 10));
  return r;
}

// ---- text field ---------------------------------------------------------------

TEEEZeichenfeld::TEEEZeichenfeld() {
  Label = EELabel(this, 10, 10, 130, 20);
  Edit = EEEdit(this, 140, 7, 220, 20);
  // Only what was typed: Return on the text as shown changes nothing.
  connect(Edit, &QLineEdit::editingFinished, this, [this] { Commit(); });
}

TEEEZeichenfeld* TEEEZeichenfeld::Add(const QString& caption, TEEAcc<std::string> acc) {
  auto* r = Take<TEEEZeichenfeld>();
  r->Label->setText(caption);
  if (TPropertyEditor::ListingMode() == TListingMode::Build) {
    // The limit is read before the accessor is moved, and both are set only in Build mode.
    EELimitLength(r->Edit, acc.MaxLength);
    r->Acc = std::move(acc);
  }
  return r;
}

void TEEEZeichenfeld::Refresh(TFLObject& element) {
  SetPropIndex();
  if (Acc.Get) Edit->setText(QString::fromStdString(Acc.Get(element, PropIdx())));
}

void TEEEZeichenfeld::Apply() {
  TFLObject* t = Target();
  if (!t || !Acc.Set) return;
  Edit->setModified(false);
  SetPropIndex();
  Acc.Set(*t, PropIdx(), EEText(Edit));
}

void TEEEZeichenfeld::Commit() {
  if (Edit->isModified()) Apply();
}

// ---- single number fields -----------------------------------------------------

TEEEEinfachFeld::TEEEEinfachFeld() {
  Label = EELabel(this, 10, 10, 130, 20);
  Edit = EEEdit(this, 140, 7, 90, 20);
  // Applied on every editingFinished, typed or not, while Commit applies only typed text.
  connect(Edit, &QLineEdit::editingFinished, this, [this] { Apply(Edit); });
}

void TEEEEinfachFeld::Commit() {
  if (Edit->isModified()) Apply(Edit);
}

TEEEIntFeld* TEEEIntFeld::Add(const QString& caption, TEEAcc<int32_t> acc) {
  auto* r = Take<TEEEIntFeld>();
  r->Label->setText(caption);
  if (TPropertyEditor::ListingMode() == TListingMode::Build) r->Acc = std::move(acc);
  return r;
}

void TEEEIntFeld::Refresh(TFLObject& element) {
  if (Acc.Get) Edit->setText(QString::number(Acc.Get(element, PropIdx())));
}

void TEEEIntFeld::Apply(QObject*) {
  bool ok = false;
  const int32_t v = TextToInt(EEText(Edit), ok);
  TFLObject* t = Target();
  if (!ok || !t || !Acc.Set) return;  // a refused text stays as typed
  Acc.Set(*t, PropIdx(), v);
  // The target is fetched again after Set, and Refresh shows the value the element holds then; its
  // setText also clears the modified mark. A refused text keeps that mark, so Commit tries it
  // again.
  if ((t = Target())) Refresh(*t);
}

TEEERealFeld* TEEERealFeld::Add(const QString& caption, TEEAcc<double> acc) {
  auto* r = Take<TEEERealFeld>();
  r->Label->setText(caption);
  if (TPropertyEditor::ListingMode() == TListingMode::Build) r->Acc = std::move(acc);
  return r;
}

void TEEERealFeld::Refresh(TFLObject& element) {
  if (Acc.Get) Edit->setText(EERealText(Acc.Get(element, PropIdx())));
}

void TEEERealFeld::Apply(QObject*) {
  bool ok = false;
  const double v = TextToFloat(EEText(Edit), ok);
  TFLObject* t = Target();
  if (!ok || !t || !Acc.Set) return;
  Acc.Set(*t, PropIdx(), v);
  if ((t = Target())) Refresh(*t);
}

// ---- pairs --------------------------------------------------------------------

TEEEPaarFeld::TEEEPaarFeld() {
  Label = EELabel(this, 10, 10, 130, 20);
  FirstLabel = EELabel(this, 145, 10, 50, 20);
  FirstEdit = EEEdit(this, 195, 7, 50, 20);
  SecondLabel = EELabel(this, 260, 10, 50, 20);
  SecondEdit = EEEdit(this, 310, 7, 50, 20);
  connect(FirstEdit, &QLineEdit::editingFinished, this, [this] { Apply(FirstEdit); });
  connect(SecondEdit, &QLineEdit::editingFinished, this, [this] { Apply(SecondEdit); });
}

void TEEEPaarFeld::SetCaptions(const QString& caption, const QString& label1,
                               const QString& label2) {
  Label->setText(caption);
  FirstLabel->setText(label1);
  SecondLabel->setText(label2);
}

// Each typed edit is applied on its own, the first before the second.
void TEEEPaarFeld::Commit() {
  if (FirstEdit->isModified()) Apply(FirstEdit);
  if (SecondEdit->isModified()) Apply(SecondEdit);
}

TEEEIntPaar* TEEEIntPaar::Add(const QString& caption, const QString& label1, const QString& label2,
                              TEEAcc<int32_t> first, TEEAcc<int32_t> second) {
  auto* r = Take<TEEEIntPaar>();
  r->SetCaptions(caption, label1, label2);
  if (TPropertyEditor::ListingMode() == TListingMode::Build) {
    r->First = std::move(first);
    r->Second = std::move(second);
  }
  return r;
}

void TEEEIntPaar::Refresh(TFLObject& element) {
  if (First.Get) FirstEdit->setText(QString::number(First.Get(element, PropIdx())));
  if (Second.Get) SecondEdit->setText(QString::number(Second.Get(element, PropIdx())));
}

void TEEEIntPaar::Apply(QObject* sender) {
  // Any sender other than the first edit counts as the second.
  QLineEdit* edit = sender == FirstEdit ? FirstEdit : SecondEdit;
  const TEEAcc<int32_t>& acc = sender == FirstEdit ? First : Second;
  bool ok = false;
  const int32_t v = TextToInt(EEText(edit), ok);
  TFLObject* t = Target();
  if (!ok || !t || !acc.Set) return;
  // Cleared only when the value is written; a refused text stays marked for Commit.
  edit->setModified(false);
  acc.Set(*t, PropIdx(), v);
}

TEEERealPaar* TEEERealPaar::Add(const QString& caption, const QString& label1,
                                const QString& label2, TEEAcc<double> first,
                                TEEAcc<double> second) {
  auto* r = Take<TEEERealPaar>();
  r->SetCaptions(caption, label1, label2);
  if (TPropertyEditor::ListingMode() == TListingMode::Build) {
    r->First = std::move(first);
    r->Second = std::move(second);
  }
  return r;
}

void TEEERealPaar::Refresh(TFLObject& element) {
  if (First.Get) FirstEdit->setText(EERealText(First.Get(element, PropIdx())));
  if (Second.Get) SecondEdit->setText(EERealText(Second.Get(element, PropIdx())));
}

void TEEERealPaar::Apply(QObject* sender) {
  QLineEdit* edit = sender == FirstEdit ? FirstEdit : SecondEdit;
  const TEEAcc<double>& acc = sender == FirstEdit ? First : Second;
  bool ok = false;
  const double v = TextToFloat(EEText(edit), ok);
  TFLObject* t = Target();
  if (!t) return;
  if (ok && acc.Set) acc.Set(*t, PropIdx(), v);
  // Refreshed in any case: a refused text gives way to the element's value.
  if ((t = Target())) Refresh(*t);
}

// ---- doubles ------------------------------------------------------------------

TEEEDoppelFeld::TEEEDoppelFeld() {
  FirstCaption = EELabel(this, 10, 10, 130, 20);
  SecondCaption = EELabel(this, 200, 10, 100, 20);
  FirstEdit = EEEdit(this, 140, 7, 50, 20);
  SecondEdit = EEEdit(this, 310, 7, 50, 20);
  connect(FirstEdit, &QLineEdit::editingFinished, this, [this] { Apply(FirstEdit); });
  connect(SecondEdit, &QLineEdit::editingFinished, this, [this] { Apply(SecondEdit); });
}

void TEEEDoppelFeld::Commit() {
  // Typing in either edit applies both, because Apply handles both fields whatever the sender.
  if (FirstEdit->isModified() || SecondEdit->isModified()) Apply(FirstEdit);
}

namespace {
// Applies each field whose text the parser accepts, the first before the
// second; a refused field does not stop the other.
template <class V, class Parse>
void ApplyBoth(QLineEdit* e1, QLineEdit* e2, const TEEAcc<V>& a1, const TEEAcc<V>& a2,
               Parse parse) {
  const std::pair<QLineEdit*, const TEEAcc<V>*> fields[] = {{e1, &a1}, {e2, &a2}};
  for (const auto& [edit, acc] : fields) {
    bool ok = false;
    const V v = parse(EEText(edit), ok);
    // The shown object is fetched for each field, so if the first Set changes it, the second value
    // goes to the new one.
    TFLObject* t = TPropertyEditor::ShownObject();
    if (!ok || !t || !acc->Set) continue;
    // A refused field keeps both its text and its modified mark.
    edit->setModified(false);
    acc->Set(*t, TPropertyEditor::PropIndex(), v);
  }
}
}  // namespace

TEEEIntDoppel* TEEEIntDoppel::Add(const QString& caption1, const QString& caption2,
                                  TEEAcc<int32_t> first, TEEAcc<int32_t> second) {
  auto* r = Take<TEEEIntDoppel>();
  r->FirstCaption->setText(caption1);
  r->SecondCaption->setText(caption2);
  if (TPropertyEditor::ListingMode() == TListingMode::Build) {
    r->First = std::move(first);
    r->Second = std::move(second);
  }
  return r;
}

void TEEEIntDoppel::Refresh(TFLObject& element) {
  if (First.Get) FirstEdit->setText(QString::number(First.Get(element, PropIdx())));
  if (Second.Get) SecondEdit->setText(QString::number(Second.Get(element, PropIdx())));
}

void TEEEIntDoppel::Apply(QObject*) {
  // Both edits are applied whichever one finished, and nothing is refreshed afterwards.
  ApplyBoth<int32_t>(FirstEdit, SecondEdit, First, Second,
                     [](std::string_view s, bool& ok) { return TextToInt(s, ok); });
}

TEEERealDoppel* TEEERealDoppel::Add(const QString& caption1, const QString& caption2,
                                    TEEAcc<double> first, TEEAcc<double> second) {
  auto* r = Take<TEEERealDoppel>();
  r->FirstCaption->setText(caption1);
  r->SecondCaption->setText(caption2);
  if (TPropertyEditor::ListingMode() == TListingMode::Build) {
    r->First = std::move(first);
    r->Second = std::move(second);
  }
  return r;
}

void TEEERealDoppel::Refresh(TFLObject& element) {
  if (First.Get) FirstEdit->setText(EERealText(First.Get(element, PropIdx())));
  if (Second.Get) SecondEdit->setText(EERealText(Second.Get(element, PropIdx())));
}

void TEEERealDoppel::Apply(QObject*) {
  ApplyBoth<double>(FirstEdit, SecondEdit, First, Second,
                    [](std::string_view s, bool& ok) { return TextToFloat(s, ok); });
}

}  // namespace qx
