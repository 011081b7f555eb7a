/*
 * Lists every received number or text as one line of a scrolling rich-text memo. SetValue and
 * SetStrValue store the value through the base class, then CaptureLine writes a row of capture
 * time and value into the two-column RowBuffer under its lock. On each display update the GUI
 * swaps the buffer and appends each row as a line, with an optional running number and timestamp
 * in the tag colour. startTick_ and PausedMs keep relative times running on across a stop and
 * restart, and ResetValue clears lines, counters and time. A caption label above the memo shows
 * name and source, and PanelResize places both inside the frame.
 */
#include "instruments/uQXConsole.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "channels/uLossNotify.h"
#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uPropertyEditor.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uNumText.h"
#include "instruments/uQXFileRec.h"
#include "widgets/uLangStrings.h"

namespace qx {

// Set by InitFileSet; the constructor copies it into KeySet, so it must run first.
const TFLSet* TQXConsole::ClassSet = nullptr;

namespace {
constexpr int32_t kRowsPerHalf = 100;  // a half holds 101 values
}  // namespace

// Tick defaults to RecordTick and can be replaced; relative times are measured from startTick_ on
// that tick.
TQXConsole::TQXConsole(QWidget* owner) : TQXElement(owner), Tick(RecordTick) {
  ClassId = 23;
  TypeName = "QXConsole";
  ChannelRole = RoleNumberOrTextIn;
  KeySet = ClassSet;
  InUpdateList = true;
  IsStreamElement = true;
  TQXElement::SetBckGndColor(0xF0F0F0);
  // Stored, not set: the initial empty text captures no line.
  StoreStrValue("");
  startTick_.store(Tick());
  RowBuffer.MaxCount = kRowsPerHalf;
  // Column 0 holds the capture time; column 1 holds a number or a string.
  RowBuffer.SetWidth(2);
  // Only sets a flag: runs on the port thread inside the buffer's lock.
  RowBuffer.OnOverflow = [](TBufferBase&) {
    if (LossNotify) LossNotify->RecvLossEvent();
  };
  // Drawn by the element itself: one widget for the sheet to show, not five.
  memo_ = new TRichMemo(this);
  // A limited document keeps no undo history: the lines a long run removes
  // are given back, not kept as undo steps.
  memo_->document()->setMaximumBlockCount(MaxLines);
  // The memo has its own dark background, separate from the element's 0xF0F0F0 set above.
  memo_->SetBackground(ColorToQColor(0x474747));
  TFontDesc font;
  font.Name = "Lucida Console";
  // The font colour is kept in fontColor_ and applied to each line as it is inserted.
  font.Color = fontColor_;
  SetFont(font);
  caption_ = new QLabel(this);
  caption_->setTextFormat(Qt::PlainText);
  // Passes clicks through to the element; the label stays hidden until UpdateCaption finds
  // something to show.
  caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
  caption_->hide();
  resize(400, 250);
  UpdateCaption();
}

TQXConsole* TQXConsole::ElemCreate() {
  return new TQXConsole(CurrentCanvas());
}

void TQXConsole::SetValue(double value) {
  TQXElement::SetValue(value);
  // Each received value adds exactly one row once the source is valid.
  CaptureLine();
}

void TQXConsole::SetStrValue(std::string_view value) {
  TQXElement::SetStrValue(value);
  CaptureLine();
}

void TQXConsole::CaptureLine() {
  // Values arriving for an invalid source are stored but listed nowhere.
  if (!SourceValid) return;
  // The time column is computed here at capture, not at display, so a line shows when its value
  // came in.
  const double t = CaptureTimeValue(GetTimeStamp(), GetTimeMode(), Tick(),
                                    startTick_.load(std::memory_order_acquire));
  // Read before taking the buffer's lock: a text copy may throw.
  const bool number = ValueIsNumber.load(std::memory_order_relaxed);
  const double v = number ? GetValue() : 0.0;
  const std::string s = number ? std::string() : GetStrValue();
  // Lock and Commit bracket the whole row, so the reader never sees a time without its value.
  RowBuffer.Lock();
  RowBuffer.SetValue(0, t);
  if (number)
    RowBuffer.SetValue(1, v);
  else
    RowBuffer.SetString(1, s);
  RowBuffer.Commit();
}

void TQXConsole::UpdateDisplay() {
  TQXElement::UpdateDisplay();
  // Nothing was captured since the last swap: the memo is untouched.
  if (!RowBuffer.Swap()) return;
  const int32_t mode = GetTimeMode();
  const bool stamp = GetTimeStamp();
  // One edit for the tick's lines: the memo lays them out and drops the
  // first ones once, not for every line.
  QTextCursor batch(memo_->document());
  batch.beginEditBlock();
  while (RowBuffer.Next()) {
    // LineCount keeps counting while the memo drops old lines, so numbers stay unique until a
    // reset or first start.
    ++LineCount;
    std::string prefix;
    if (Numbering) {
      prefix += std::to_string(LineCount);
      prefix += Separator;
    }
    if (stamp) {
      prefix += RecordTimeText(RowBuffer.GetValue(0), mode);
      prefix += Separator;
    }
    const QString p = QString::fromStdString(prefix);
    const QString value = QString::fromStdString(
        RowBuffer.IsNumber(1) ? FloatToText(RowBuffer.GetValue(1)) : RowBuffer.GetString(1));
    AppendLine(p + value, static_cast<int>(p.size()));
  }
  // The memo shows the new lines while its view is at the end; a view the
  // user scrolled back stays where it is.
  batch.endEditBlock();
}

int TQXConsole::LineQty() const {
  // An empty QTextDocument still has one block, so blockCount alone would report one line.
  return hasLines_ ? memo_->document()->blockCount() : 0;
}

void TQXConsole::AppendLine(const QString& line, int prefixLength) {
  QTextDocument* doc = memo_->document();
  // Qt drops the first lines beyond the limit as a line is added. Set here,
  // not by the setter: as before, a lowered limit trims at the next line.
  if (doc->maximumBlockCount() != MaxLines) doc->setMaximumBlockCount(MaxLines);
  // Placed by position, not moved: inside the tick's edit that lays out no
  // line for it.
  QTextCursor c(doc);
  // characterCount includes the final paragraph separator, so this is the end of the text.
  c.setPosition(doc->characterCount() - 1);
  // The first line fills the document's initial empty block instead of leaving a blank line above
  // it.
  if (hasLines_) c.insertBlock();
  QTextCharFormat text;
  text.setForeground(ColorToQColor(fontColor_));
  // Inserted as plain text: a received "<b>" stays visible as it is.
  if (prefixLength > 0) {
    QTextCharFormat tag;
    tag.setForeground(ColorToQColor(TagColor));
    c.insertText(line.left(prefixLength), tag);
  }
  // The value keeps fontColor_, so a later font change affects only new lines.
  c.insertText(line.mid(prefixLength), text);
  hasLines_ = true;
}

void TQXConsole::ResetValue() {
  // Stores without capturing: a reset adds no line.
  StoreValue(InitValue);
  StoreStrValue("");
  ValueIsNumber.store(false);
  // The display is refreshed before the buffer is cleared, and rows still pending are discarded,
  // not listed.
  TQXElement::UpdateDisplay();
  RowBuffer.Clear();
  memo_->clear();
  hasLines_ = false;
  LineCount = 0;
  // Relative time restarts from now, with no paused time carried.
  startTick_.store(Tick());
  PausedMs = 0;
}

void TQXConsole::StreamPrepare() {
  // Rows captured between runs are dropped.
  RowBuffer.Clear();
  const uint64_t now = Tick();
  if (Started) {
    // Restart: the start is moved back by the time already run, so relative times continue.
    // Example: stopped after 5000 ms, restarted at tick 20000 gives a start of 15000. The min
    // keeps the subtraction from wrapping when the tick is smaller than PausedMs.
    startTick_.store(now - std::min(PausedMs, now));
  } else {
    Started = true;
    LineCount = 0;
    PausedMs = 0;
    startTick_.store(now);
  }
}

void TQXConsole::StreamStop() {
  // Flushes rows captured before the stop so they are not lost to the next StreamPrepare's clear.
  UpdateDisplay();
  const uint64_t now = Tick();
  const uint64_t start = startTick_.load();
  // Run time so far, 0 if the tick went backwards.
  PausedMs = now >= start ? now - start : 0;
}

void TQXConsole::UpdateCaption() {
  std::string text;
  // The name, then '=' and the source. Example: name "T" and source "x" give "T=x", and the source
  // alone gives "=x".
  if (ShowName) text += Denom;
  if (ShowSource) {
    text += '=';
    text += Source;
  }
  caption_->setText(QString::fromStdString(text));
  caption_->setVisible(ShowName || ShowSource);
  PanelResize();
}

void TQXConsole::PanelResize() {
  const int f = FrameWidth, w = width(), h = height();
  const int labelH = TextHeightOf(caption_->font());
  // isVisibleTo(this) follows the label's own shown state even while the console itself is not
  // visible.
  const int a = caption_->isVisibleTo(this) ? labelH + 5 : 0;
  // The memo fills the frame below the caption. Example: f 1, 400×250, label height 14 gives a =
  // 19 and a memo at (1,20) sized 398×229.
  memo_->SetGeometry(QRect(f, f + a, std::max(0, w - 2 * f), std::max(0, h - a - 2 * f)));
  caption_->setGeometry(f + 5, f + 3, std::max(0, w - 2 * f - 10), labelH);
}

bool TQXConsole::event(QEvent* event) {
  // The memo is a painted object, not a child widget, so it sees events first; what it leaves goes
  // to the base.
  return (memo_ && memo_->HandleEvent(event)) || TQXElement::event(event);
}

void TQXConsole::paintEvent(QPaintEvent* event) {
  // Base background and frame first, memo painted over them.
  TQXElement::paintEvent(event);
  QPainter p(this);
  memo_->Paint(p);
}

TColor TQXConsole::GetBckGndColor() const {
  // Background reads come from the memo, so the property shows the list area's colour, not the
  // element's.
  return QColorToColor(memo_->Background());
}

void TQXConsole::SetBckGndColor(TColor value) {
  memo_->SetBackground(ColorToQColor(value));
  FollowEditFrame();
}

void TQXConsole::SetMaxLines(int32_t value) {
  // At least 1; the document takes the new limit at the next appended line.
  MaxLines = std::max(value, 1);
  FollowEditFrame();
}

void TQXConsole::SetTimeMode(int32_t value) {
  // Out-of-range modes are ignored and the previous one stays; the mode is atomic because
  // CaptureLine reads it.
  if (value < TimeRelative || value > TimeOfDay) return;
  timeMode_.store(value);
}

void TQXConsole::SetShowName(bool value) {
  ShowName = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXConsole::SetShowSource(bool value) {
  ShowSource = value;
  UpdateCaption();
  FollowEditFrame();
}

TFontDesc TQXConsole::GetFont() const {
  // Colour is not part of QFont, so it is joined back from fontColor_.
  return QFontToFontDesc(memo_->Font(), fontColor_);
}

void TQXConsole::SetFont(const TFontDesc& value) {
  fontColor_ = value.Color;
  memo_->SetFont(FontDescToQFont(value));
  FollowEditFrame();
}

void TQXConsole::InitFileSet(TFLSetList& sets) {
  auto b =
      sets.Define<TQXConsole>("QXCONSOLE", [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  KeysNameSource(b);
  b.Bool("showName", &TQXConsole::GetShowName, &TQXConsole::SetShowName);
  b.Bool("showSource", &TQXConsole::GetShowSource, &TQXConsole::SetShowSource);
  KeysPositionSize(b);
  // Loaded through SetMaxLines, so a value below 1 becomes 1.
  b.Int("maxLineQty", &TQXConsole::GetMaxLines, &TQXConsole::SetMaxLines);
  b.Bool("ordinal", &TQXConsole::GetNumbering, &TQXConsole::SetNumbering);
  b.Bool("timestamp", &TQXConsole::GetTimeStamp, &TQXConsole::SetTimeStamp);
  // The three names are stored in this order for the time modes.
  b.Enum("timeMode", {"relative", "dateTime", "time"}, &TQXConsole::GetTimeMode,
         &TQXConsole::SetTimeMode);
  b.String("separator", &TQXConsole::GetSeparator, &TQXConsole::SetSeparator);
  b.Font("font", &TQXConsole::GetFont, &TQXConsole::SetFont);
  b.Color("fTagColor", &TQXConsole::GetTagColor, &TQXConsole::SetTagColor);
  KeyBckGndColor(b);
  KeysFrame(b);
  // Stored last, after every key has been defined.
  ClassSet = &b.Set();
}

QPointer<TEEListing> TQXConsole::Listing;

void TQXConsole::InitListing() {
  // Rebuilt at start-up and on language change; the rows call the console's setters, so edits go
  // through the same clamping.
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXConsole>(Listing);
  using A = TEEAccessors<TQXConsole>;
  TEEETitelActive::Add(Tr("uqxconsole.skonstitel", "Konsoleninstrument"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&TQXConsole::GetShowName, &TQXConsole::SetShowName));
  TEEEEingangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&TQXConsole::GetShowSource, &TQXConsole::SetShowSource));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  TEEEIntFeld::Add(Tr("uqxconsole.slinebuffer", "Zeilenpuffer"),
                   A::Int(&TQXConsole::GetMaxLines, &TQXConsole::SetMaxLines));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(Tr("uqxconsole.sordinal", "Nummerierung"), cap::Show(),
                       A::Bool(&TQXConsole::GetNumbering, &TQXConsole::SetNumbering));
  TEEEAuswahlFeld::Add(Tr("uqxconsole.stimestamp", "Zeitstempel"), cap::Show(),
                       A::Bool(&TQXConsole::GetTimeStamp, &TQXConsole::SetTimeStamp));
  TEEEAuswahlbox::Add(
      Tr("uqxconsole.stimemode", "Zeitformat"),
      {Tr("uqxconsole.stimerel", "Sekunden, relativ"),
       Tr("uqxconsole.stimedate", "Datum und Uhrzeit"), Tr("uqxconsole.stimeonly", "Uhrzeit")},
      A::Int(&TQXConsole::GetTimeMode, &TQXConsole::SetTimeMode));
  TEEEZeichenfeld::Add(Tr("uqxconsole.sseparator", "Trennzeichen"),
                       A::Text(&TQXConsole::GetSeparator, &TQXConsole::SetSeparator));
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&TQXConsole::GetFont, &TQXConsole::SetFont));
  TEEEFarbe::Add(Tr("uqxconsole.stagcolor", "Schriftfarbe 2"),
                 A::Color(&TQXConsole::GetTagColor, &TQXConsole::SetTagColor));
  TEEEFarbe::Add(cap::BackColor(),
                 A::Color(&TQXConsole::GetBckGndColor, &TQXConsole::SetBckGndColor));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      160, Tr("uqxconsole.skonsdescr",
              "Das Instrument listet eingehende Texte (\"S\") und Zahlen (\"F\") untereinander "
              "auf. Die Nummerierung und der optionale Zeitstempel werden in \"Schriftfarbe 2\" "
              "angezeigt. Das Trennzeichen steht zwischen Nummerierung, Zeitstempel und Text "
              "(Standard: ein Leerzeichen)."));
  TEEELinie::Add();
  TEEListing::End(Listing);
}

}  // namespace qx
