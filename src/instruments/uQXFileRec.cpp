/*
 * Records the values arriving on the element's own input (column 1) and on up to nine extra column
 * elements into a plain text file, one row per value received on column 1. Port threads call
 * SetValue or SetStrValue, and CaptureRow reads every column and commits a time value plus one
 * cell per column into RowBuffer. The GUI thread's display tick runs WriteRows, which swaps the
 * buffer and writes the formatted rows as one block. StreamPrepare opens the file fresh or, once
 * Started, for appending, writes a header line and only then turns capturing on; StreamStop writes
 * what is left, keeps the elapsed time for the next appended run and closes the file. The column
 * count, time settings, start tick and capture flags are atomics because port threads read them
 * while the GUI thread sets them.
 */
#include "instruments/uQXFileRec.h"

#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "channels/uLossNotify.h"
#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uPropertyEditor.h"
#include "foundation/drawing/uGraphicsUtilQt.h"
#include "foundation/uDateTimeText.h"
#include "foundation/uFileLoader.h"
#include "foundation/uNumText.h"
#include "foundation/uPlainFile.h"
#include "foundation/uSettingLoader.h"
#include "foundation/uStrSearch.h"
#include "foundation/uTiming.h"
#include "instruments/uElementLabels.h"
#include "widgets/uLangStrings.h"

namespace qx {

const TFLSet* TQXFileRec::ClassSet = nullptr;

namespace {

constexpr TColor kBoxColor = 0xC0C0C0;
constexpr int32_t kRowsPerHalf = 100;  // a half holds 101 rows
// Large enough that the rows of one display tick go out in few blocks.
constexpr size_t kFileBufferBytes = 64 * 1024;

// Breaks epoch seconds into local calendar fields; the fraction is dropped by floor, so 1.7 gives
// second 1 and -0.5 gives -1, and localtime_r writes into the caller's tm rather than a shared
// one.
TDateTime LocalDateTime(double epochSeconds) {
  const auto secs = static_cast<std::time_t>(std::floor(epochSeconds));
  std::tm tm{};
  localtime_r(&secs, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// Blanks at both ends go, in place (a name read from a project file may be
// long).
void Trim(std::string& s) {
  // When the string is all blanks, find_first_not_of gives npos, and the min with size() erases
  // everything instead of passing npos.
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  // For an empty or all-blank string, find_last_not_of returns npos and npos + 1 wraps to 0, so
  // erase(0) leaves it empty.
  s.erase(s.find_last_not_of(' ') + 1);
}

// A text cell as written: a line break (CR, LF or CR LF) becomes one blank,
// so a row stays one line of the file; every other byte as received.
void AppendCellText(std::string& out, std::string_view text) {
  // Example: "a\r\nb\nc" becomes "a b c"; the CR LF pair yields one blank because the LF after a
  // CR is skipped.
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch != '\r' && ch != '\n') {
      out += ch;
      continue;
    }
    out += ' ';
    if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
}

}  // namespace

// ---- shared helpers -------------------------------------------------------------

uint64_t RecordTick() {
  // A virtual tick counter, when one is installed, takes precedence over the system tick.
  return VirtualTickCounter ? VirtualTickCounter->GetTickCount64() : SystemTick32();
}

double CaptureTimeValue(bool timeStamp, int32_t mode, uint64_t now, uint64_t startTick) {
  if (!timeStamp) return 0.0;
  // Both clock modes ignore now and startTick and read the system clock as seconds since the
  // epoch, fractions included.
  if (mode == TimeDateTime || mode == TimeOfDay) {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
  }
  // Relative mode gives milliseconds since the run's start tick, clamped to 0 if the tick is
  // behind the start; for example start 10000 and now 12500 give 2500, which RecordTimeText prints
  // as 2.50.
  return now >= startTick ? static_cast<double>(now - startTick) : 0.0;
}

std::string RecordTimeText(double t, int32_t mode) {
  switch (mode) {
    case TimeDateTime: {
      const TDateTime d = LocalDateTime(t);
      // Date and time joined by a slash, both taken from the same broken-down value so they
      // describe one instant.
      return ShortDateText(d) + "/" + LongTimeText(d);
    }
    case TimeOfDay:
      return LongTimeText(LocalDateTime(t));
    default:
      // Relative mode, and any unknown mode, converts the stored milliseconds to seconds with two
      // decimals.
      return FloatToFixedText(t / 1000.0, 2);
  }
}

std::string RecordHeaderLine() {
  const TDateTime now = LocalNow();
  std::string s = "--- ";
  s += ShortDateText(now);
  s += ' ';
  s += LongTimeText(now);
  s += " ---";
  return s;
}

const QPixmap& FileRecPicture() {
  // The lambda runs once, on the first call; later calls return the same pixmap.
  static const QPixmap picture = [] {
    QPixmap p(20, 24);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // A sheet of paper with a red record dot.
    g.setPen(QPen(Qt::black, 1));
    g.setBrush(Qt::white);
    // The half-pixel offsets put the 1-pixel antialiased outline on whole pixels.
    g.drawRect(QRectF(2.5, 1.5, 14, 20));
    g.drawLine(QPointF(5, 6), QPointF(14, 6));
    g.drawLine(QPointF(5, 9), QPointF(14, 9));
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0xD0, 0x20, 0x20));
    g.drawEllipse(QPointF(13, 17), 4.5, 4.5);
    return p;
  }();
  return picture;
}

// ---- element ------------------------------------------------------------------------

TQXFileRec::TQXFileRec(QWidget* owner)
    : TQXElement(owner),
      caption_(*this, Qt::AlignLeft | Qt::AlignVCenter, false, true),
      file_(*this, Qt::AlignLeft | Qt::AlignVCenter, false, true) {
  // These settings come before anything that reads them; KeySet takes ClassSet, so InitFileSet
  // must have run before the first recorder is made.
  ClassId = 10;
  TypeName = "QXFileRec";
  ChannelRole = RoleNumberOrTextIn;
  KeySet = ClassSet;
  InUpdateList = true;
  IsStreamElement = true;
  // Its row takes the new values of columns that share column 1's channel.
  ReadsLast = true;
  FrameWidth = 4;
  SetFrameColor(kBoxColor);
  SetBckGndColor(kBoxColor);
  Denom = Tr("uqxfilerec.srecdenom", "Rekorder").toStdString();
  // Slot 0 is the recorder itself, so Column(1) and the capture loop treat column 1 like the
  // others.
  Channels[0] = this;
  (void)Column(GetChannelQty());
  RowBuffer.MaxCount = kRowsPerHalf;
  // Slot 0 holds the time value and slots 1..count the columns, hence count + 1.
  RowBuffer.SetWidth(GetChannelQty() + 1);
  // Only sets a flag: runs on the port thread inside the buffer's lock.
  RowBuffer.OnOverflow = [](TBufferBase&) {
    if (LossNotify) LossNotify->RecvLossEvent();
  };
  // The element's font, plain text.
  for (TElementText* t : {&caption_, &file_}) t->UseElementFont(*this);
  caption_.SetGeometry(QRect(28, 0, 0, 20));
  file_.SetGeometry(QRect(3, 20, 0, 20));
  resize(160, 40);
  // PanelResize sizes both labels to the width and shows the file name, since no error is stored
  // yet.
  PanelResize();
  UpdateCaption();
}

TQXFileRec::~TQXFileRec() {
  // Closes the file before the column elements go; slot 0 is skipped because it is this element.
  CloseFile();
  for (size_t i = 1; i < Channels.size(); ++i) delete Channels[i];
}

TQXElement* TQXFileRec::Column(int32_t n) const {
  // In turn, so that each stands in the sheet's list where it always stood.
  for (int32_t k = 2; k <= n; ++k) {
    // Column k lives in slot k - 1; the const_cast lets a const caller make missing columns on
    // demand.
    TQXElement*& c = const_cast<TQXFileRec*>(this)->Channels[static_cast<size_t>(k - 1)];
    if (c) continue;
    c = new TQXElement(TPartOf{const_cast<TQXFileRec*>(this)});
    c->ChannelRole = RoleNumberOrTextIn;
    c->TypeName = "QXFileRecCH" + std::to_string(k);
    // A column that never received anything records its value, the number 0.
    c->ValueIsNumber.store(true);
    // A column beyond the current count is made inactive, as happens when a later column is asked
    // for first.
    c->Active = k <= GetChannelQty();
  }
  return Channels[static_cast<size_t>(n - 1)];
}

void TQXFileRec::paintEvent(QPaintEvent*) {
  QPainter p(this);
  PaintFrame(p);
  PaintElementPicture(p, *this, IconRect(), FileRecPicture());
  const QPalette pal = TElementText::Palette(*this);
  caption_.Paint(p, *this, pal);
  file_.Paint(p, *this, pal);
}

TQXFileRec* TQXFileRec::ElemCreate() {
  return new TQXFileRec(CurrentCanvas());
}

void TQXFileRec::SetValue(double value) {
  // The base stores the value first, so CaptureRow reads column 1's new value.
  TQXElement::SetValue(value);
  CaptureRow();
}

void TQXFileRec::SetStrValue(std::string_view value) {
  TQXElement::SetStrValue(value);
  CaptureRow();
}

void TQXFileRec::CaptureRow() {
  // Also while the file failed to open: the rows pile up to the buffer's
  // limit and light the loss indicator, the next run discards them.
  if (!capturing_.load(std::memory_order_acquire) || !captureValid_.load()) return;
  // The count is read once so both loops cover the same columns even if the GUI thread changes it
  // meanwhile.
  const int32_t qty = GetChannelQty();
  const double t = CaptureTimeValue(GetTimeStamp(), GetTimeMode(), Tick(),
                                    startTick_.load(std::memory_order_acquire));
  // Read the columns before taking the buffer's lock: a text copy may throw.
  std::array<double, kMaxColumns> numbers{};
  std::array<std::string, kMaxColumns> texts;
  std::array<uint8_t, kMaxColumns> isNumber{};
  for (int32_t i = 0; i < qty; ++i) {
    const TQXElement* c = Channels[static_cast<size_t>(i)];
    // An empty column keeps isNumber 0 and an empty text, so it is written as an empty cell.
    if (c->SourceEmpty) continue;  // an empty text
    if (c->ValueIsNumber.load(std::memory_order_relaxed)) {
      numbers[static_cast<size_t>(i)] = c->GetValue();
      isNumber[static_cast<size_t>(i)] = 1;
    } else {
      texts[static_cast<size_t>(i)] = c->GetStrValue();
    }
  }
  // Everything between Lock and Commit is one row; the arrays prepared above keep throwing work
  // out of the locked part.
  RowBuffer.Lock();
  RowBuffer.SetValue(0, t);
  for (int32_t i = 0; i < qty; ++i) {
    const auto k = static_cast<size_t>(i);
    if (isNumber[k])
      RowBuffer.SetValue(i + 1, numbers[k]);
    else
      RowBuffer.SetString(i + 1, texts[k]);
  }
  RowBuffer.Commit();
}

void TQXFileRec::WriteRows() {
  // The base display update runs on every tick, whether or not a file is open.
  TQXElement::UpdateDisplay();
  // When Swap reports no rows, nothing is written and nothing is flushed.
  if (!FileOpen || !RowBuffer.Swap()) return;
  const char sep = CsvMode ? ';' : ' ';
  const int32_t width = RowBuffer.Width();
  const int32_t mode = GetTimeMode();
  const bool stamp = GetTimeStamp();
  std::string out;
  while (RowBuffer.Next()) {
    // RowCount is reset only on a fresh start, so numbering continues across appended runs.
    ++RowCount;
    if (Numbering) {
      out += std::to_string(RowCount);
      out += sep;
    }
    if (stamp) {
      out += RecordTimeText(RowBuffer.GetValue(0), mode);
      out += sep;
    }
    for (int32_t c = 1; c < width; ++c) {
      if (RowBuffer.IsNumber(c))
        out += FloatToText(RowBuffer.GetValue(c));
      else
        AppendCellText(out, RowBuffer.GetString(c));
      out += sep;
    }
    // Each cell is followed by a separator, and width is at least 2, so there is always a final
    // separator to turn into the newline.
    out.back() = '\n';  // the last separator goes
  }
  // The batch of one tick goes out as a block: nothing waits in the process
  // for the next tick (a crash or a slow run would keep it from the disk).
  bool ok = std::fwrite(out.data(), 1, out.size(), file_handle_) == out.size();
  // fflush runs even after a short fwrite, and ok stays false if either step failed.
  ok = std::fflush(file_handle_) == 0 && ok;
  if (!ok) {
    // The run goes on; the lost lines are not written again.
    ShowFileError(Tr("uqxfilerec.swriteerror", "Schreibfehler: "));
  }
}

bool TQXFileRec::OpenFile(bool append) {
  // Only a plain file: a FIFO would wait for a reader, a device never ends.
  openStatus_ = TPlainFileStatus::OpenError;
  // At most two tries while no handle exists; a non-regular target ends them at once, since
  // retrying cannot help.
  for (int attempt = 0; attempt < 2 && !file_handle_; ++attempt) {
    openStatus_ = OpenPlainFileForWrite(FullFileName, append, file_handle_);
    if (openStatus_ == TPlainFileStatus::NotRegular) break;
  }
  FileOpen = file_handle_ != nullptr;
  // setvbuf is called before any output on the stream, which is the only time the C library
  // accepts it.
  if (FileOpen) std::setvbuf(file_handle_, nullptr, _IOFBF, kFileBufferBytes);
  return FileOpen;
}

void TQXFileRec::CloseFile() {
  capturing_.store(false);
  recording_.store(false);
  if (file_handle_) std::fclose(file_handle_);  // a failure to close is ignored
  file_handle_ = nullptr;
  FileOpen = false;
}

void TQXFileRec::StreamPrepare() {
  // Closing and clearing first drops any rows left over from the previous run, including those
  // piled up while a file failed to open.
  CloseFile();
  RowBuffer.Clear();
  const std::string projectPath = FileLoad ? FileLoad->ProjectPath : std::string();
  // An empty file name falls back to record.dat, resolved against the project path or, without a
  // loaded project, an empty one.
  FullFileName = AbsoluteFileName(projectPath, FileName.empty() ? "record.dat" : FileName);
  const uint64_t now = Tick();
  if (Started) {
    // Resuming sets the start back by the time already recorded, so relative stamps continue; for
    // example 5000 ms recorded before and a new run at tick 20000 give start 15000. The min keeps
    // the subtraction from wrapping below zero.
    if (OpenFile(true)) startTick_.store(now - std::min(PausedMs, now));
  } else if (OpenFile(false)) {
    // A file that never opened is not "started": the next run replaces it.
    Started = true;
    RowCount = 0;
    PausedMs = 0;
    startTick_.store(now);
    // In CSV mode a fresh file opens with the line "sep=;" before the header.
    if (CsvMode) std::fputs("sep=;\n", file_handle_);
  }
  if (!FileOpen) {
    // Capture is still enabled so the loss indicator reports the rows that cannot be written.
    capturing_.store(true, std::memory_order_release);
    if (openStatus_ == TPlainFileStatus::NotRegular)
      ShowFileError(Tr("uqxfilerec.snotregular", "Keine gew\xC3\xB6hnliche Datei: "));
    else
      ShowFileError(Tr("uqxfilerec.snotopen",
                       "Nicht ge\xC3\xB6"
                       "ffnet: "));
    return;
  }
  // A column formula that does not compile stops the capture; the frame
  // says so only while the compile state is shown, the file line always.
  if (captureValid_.load() || AllColumnsEmpty())
    ShowFileName();
  else
    ShowFileError(Tr("uqxfilerec.sformulaerror", "Formelfehler: "));
  // A header line opens every run, appended runs included, so runs can be told apart in the file.
  const std::string head = RecordHeaderLine() + "\n";
  std::fwrite(head.data(), 1, head.size(), file_handle_);
  std::fflush(file_handle_);
  recording_.store(true);
  // Capturing goes on last, with release, after the file, header and start tick are ready.
  capturing_.store(true, std::memory_order_release);
}

void TQXFileRec::StreamStop() {
  // Writes the rows still buffered; rows captured after this and before CloseFile stays in the
  // buffer until the next StreamPrepare clears it.
  WriteRows();
  if (FileOpen) {
    const uint64_t now = Tick();
    const uint64_t start = startTick_.load();
    // Keeps the elapsed running time so the next appended run can continue the relative stamps
    // from there.
    PausedMs = now >= start ? now - start : 0;
  }
  CloseFile();
}

bool TQXFileRec::AllColumnsEmpty() const {
  // Column 1's state is the recorder's own, so it is checked directly.
  if (!SourceEmpty) return false;
  for (int32_t n = 2; n <= GetChannelQty(); ++n) {
    if (!Column(n)->SourceEmpty) return false;
  }
  return true;
}

bool TQXFileRec::AllColumnsGood() const {
  if (!SourceValid) return false;
  for (int32_t n = 2; n <= GetChannelQty(); ++n) {
    const TQXElement* c = Column(n);
    // An empty column counts as good, but column 1 must be valid (checked above).
    if (!c->SourceValid && !c->SourceEmpty) return false;
  }
  return true;
}

void TQXFileRec::CompileDone() {
  // One column with a broken formula stops the whole recording.
  captureValid_.store(AllColumnsGood());
}

void TQXFileRec::ShowCompileState() {
  if (IsSubElement) return;
  TColor c = kFailedColor;
  // A disabled recorder shows the empty colour whatever its formulas.
  if (Disabled || AllColumnsEmpty())
    c = kEmptyColor;
  else if (AllColumnsGood())
    c = kCompiledColor;
  // The base colours the frame from these two flags (never while connected).
  const bool valid = SourceValid, empty = SourceEmpty;
  // The flags are overwritten only for the base call and restored afterwards, so capture logic
  // still sees the real state.
  SourceValid = c == kCompiledColor;
  SourceEmpty = c == kEmptyColor;
  TQXElement::ShowCompileState();
  SourceValid = valid;
  SourceEmpty = empty;
}

void TQXFileRec::UpdateCaption() {
  const bool name = ShowDenom && !Denom.empty();
  const bool formula = ShowSource && !Source.empty();
  std::string c;
  // Example: name "Temp" and formula "a+b" give "Temp=a+b"; with the name hidden the caption is
  // "=a+b".
  if (name) c += Denom;
  if (formula) {
    c += '=';
    c += Source;
  }
  SetElementText(*this, caption_, QString::fromStdString(c));
}

void TQXFileRec::PanelResize() {
  // Three pixels are left for the labels' left offset, and the width never goes negative.
  const int w = std::max(0, width() - 3);
  SetElementTextGeometry(*this, caption_, QRect(caption_.x(), caption_.y(), w, 20));
  SetElementTextGeometry(*this, file_, QRect(file_.x(), file_.y(), w, 20));
  // Both texts depend on the label width, so the stored error or the name is laid out again.
  if (fileError_.isEmpty())
    ShowFileName();
  else
    ShowFileError(fileError_);
}

void TQXFileRec::ShowFileName() {
  fileError_.clear();
  const QString text = ShownText(FileName, true);
  SetElementText(*this, file_, text);
  // A long name keeps its end in sight.
  const bool wide = TextWidthOf(text, file_.font()) > file_.width();
  const bool changed = file_.SetColor(QColor());
  // A repaint is requested here only when SetColor or SetAlignment report a change.
  if (file_.SetAlignment((wide ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter) || changed)
    update(file_.geometry());
}

void TQXFileRec::ShowFileError(const QString& text) {
  fileError_ = text;
  // The message stays whole; the path gives way at its start.
  SetElementText(
      *this, file_,
      PrefixedElidedText(text, ShownText(FullFileName, true), file_.font(), file_.width()));
  const bool changed = file_.SetColor(ColorToQColor(kFailedColor));
  if (file_.SetAlignment(Qt::AlignLeft | Qt::AlignVCenter) || changed) update(file_.geometry());
}

void TQXFileRec::SetChannelQty(int32_t value) {
  // Values outside 1..10 are clamped, not refused.
  LimitInt(value, 1, kMaxColumns);
  if (value == GetChannelQty()) return;
  (void)Column(value);  // before the count that port threads read
  channelQty_.store(value);
  // Takes effect at the next compile run.
  for (int32_t n = 2; n <= kMaxColumns; ++n)
    if (TQXElement* c = MadeColumn(n)) c->Active = n <= value;
  // The buffer keeps its slot layout of time plus one slot per column.
  RowBuffer.SetWidth(value + 1);
  UpdateColumnRows();
  FollowEditFrame();
}

std::string TQXFileRec::GetColumnSource(int32_t n) const {
  if (n < 1 || n > kMaxColumns) return {};
  const TQXElement* c = MadeColumn(n);
  return c ? c->Source : std::string();
}

void TQXFileRec::SetColumnSource(int32_t n, const std::string& value) {
  if (n < 1 || n > kMaxColumns) return;
  if (n == 1) {
    SetSource(value);
    return;
  }
  // None given to a column not made leaves it unmade.
  if (!value.empty() || MadeColumn(n)) Column(n)->SetSource(value);
  FollowEditFrame();
}

void TQXFileRec::SetFileName(std::string value) {
  // Blanks at either end are dropped before the name is stored and shown.
  Trim(value);
  FileName = std::move(value);
  ShowFileName();
  FollowEditFrame();
}

void TQXFileRec::SetShowDenom(bool value) {
  ShowDenom = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXFileRec::SetShowSource(bool value) {
  ShowSource = value;
  UpdateCaption();
  FollowEditFrame();
}

void TQXFileRec::SetTimeMode(int32_t value) {
  // A mode outside the three defined values is ignored.
  if (value < TimeRelative || value > TimeOfDay) return;
  timeMode_.store(value);
  FollowEditFrame();
}

void TQXFileRec::InitFileSet(TFLSetList& sets) {
  auto b =
      sets.Define<TQXFileRec>("QXFILEREC", [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  b.String("denom", &TQXElement::GetDenom, &TQXElement::SetDenom);
  b.Int("channelQty", &TQXFileRec::GetChannelQty, &TQXFileRec::SetChannelQty);
  b.String("source", &TQXElement::GetSource, &TQXElement::SetSource);
  // Keys source2 to source10 share one getter and setter, and the index set on each picks the
  // column.
  for (int32_t n = 2; n <= kMaxColumns; ++n) {
    auto& e = b.String("source" + std::to_string(n), &TQXFileRec::GetColumnSource,
                       &TQXFileRec::SetColumnSource);
    e.SetIndex(n);
    b.ActiveWhen(e, [](TQXFileRec& r, int32_t i) { return i <= r.GetChannelQty(); });
  }
  b.Bool("showDenom", &TQXFileRec::GetShowDenom, &TQXFileRec::SetShowDenom);
  b.Bool("showSource", &TQXFileRec::GetShowSource, &TQXFileRec::SetShowSource);
  KeysPositionSize(b);
  b.String("file", &TQXFileRec::GetFileName, &TQXFileRec::SetFileName);
  b.Bool("ordinal", &TQXFileRec::GetNumbering, &TQXFileRec::SetNumbering);
  b.Bool("timestamp", &TQXFileRec::GetTimeStamp, &TQXFileRec::SetTimeStamp);
  b.Enum("timeMode", {"relative", "dateTime", "time"}, &TQXFileRec::GetTimeMode,
         &TQXFileRec::SetTimeMode);
  b.Bool("writeBuffered", &TQXFileRec::GetBuffered, &TQXFileRec::SetBuffered);
  b.Bool("csvfile", &TQXFileRec::GetCsvMode, &TQXFileRec::SetCsvMode);
  b.Bool("hideInRun", &TQXFileRec::GetHideInRun, &TQXFileRec::SetHideInRun);
  // Stored only after all keys are defined; constructors copy it into KeySet.
  ClassSet = &b.Set();
}

QPointer<TEEListing> TQXFileRec::Listing;
std::array<TEEEintrag*, 9> TQXFileRec::ColumnRows{};

void TQXFileRec::UpdateColumnRows() const {
  // Does nothing before the listing has been built.
  if (!Listing || !ColumnRows[0]) return;
  // Rows are shown or hidden only when the property editor shows this recorder.
  if (TPropertyEditor::ShownObject() != static_cast<const TFLObject*>(this)) return;
  for (size_t i = 0; i < ColumnRows.size(); ++i) {
    ColumnRows[i]->setVisible(static_cast<int32_t>(i) + 2 <= GetChannelQty());
  }
  Listing->Arrange();
}

void TQXFileRec::InitListing() {
  // True only on the first build, which is when the column rows are hidden below.
  const bool building = !Listing;
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXFileRec>(Listing);
  using A = TEEAccessors<TQXFileRec>;
  TEEETitelActive::Add(Tr("uqxfilerec.srectitel", "Dateirekorder"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&TQXFileRec::GetShowDenom, &TQXFileRec::SetShowDenom));
  TEEELinie::Add();
  // Reading the count shows the column rows it asks for.
  TEEEIntFeld::Add(Tr("uqxfilerec.schannelqty", "Anzahl Kan\xC3\xA4le"),
                   A::Int(
                       [](TQXFileRec& r) {
                         r.UpdateColumnRows();
                         return r.GetChannelQty();
                       },
                       &TQXFileRec::SetChannelQty));
  TEEEEingangUAuswahl::Add(A::Text(&TQXElement::GetSource, &TQXElement::SetSource),
                           A::Bool(&TQXFileRec::GetShowSource, &TQXFileRec::SetShowSource));
  for (int32_t n = 2; n <= kMaxColumns; ++n) {
    TEEEEingang* row = TEEEEingang::Add(
        A::Text([n](TQXFileRec& r) { return r.GetColumnSource(n); },
                [n](TQXFileRec& r, const std::string& v) { r.SetColumnSource(n, v); }));
    row->SetCaption(Tr("uqxfilerec.scolumn", "Eingang Spalte") + " " + QString::number(n));
    // Row n - 2 belongs to column n, the order UpdateColumnRows relies on.
    ColumnRows[static_cast<size_t>(n - 2)] = row;
    if (building) row->hide();
  }
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), cap::X(), cap::Y(),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  TEEEDateiauswahl::Add(Tr("uqxfilerec.sfilename", "Dateiname"),
                        A::Text(&TQXFileRec::GetFileName, &TQXFileRec::SetFileName));
  TEEELinie::Add();
  const QString record = Tr("uqxfilerec.srecord", "Aufzeichnen");
  TEEEAuswahlFeld::Add(Tr("uqxfilerec.sordinal", "Nummerierung"), record,
                       A::Bool(&TQXFileRec::GetNumbering, &TQXFileRec::SetNumbering));
  TEEEAuswahlFeld::Add(Tr("uqxfilerec.stimestamp", "Zeitstempel"), record,
                       A::Bool(&TQXFileRec::GetTimeStamp, &TQXFileRec::SetTimeStamp));
  TEEEAuswahlbox::Add(
      Tr("uqxfilerec.stimemode", "Zeitformat"),
      {Tr("uqxfilerec.stimerel", "Sekunden, relativ"),
       Tr("uqxfilerec.stimedate", "Datum und Uhrzeit"), Tr("uqxfilerec.stimeonly", "Uhrzeit")},
      A::Int(&TQXFileRec::GetTimeMode, &TQXFileRec::SetTimeMode));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(Tr("uqxfilerec.sfileaccess", "Dateizugriff"),
                       Tr("uqxfilerec.sbuffered", "gepuffert"),
                       A::Bool(&TQXFileRec::GetBuffered, &TQXFileRec::SetBuffered));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(Tr("uqxfilerec.sfileformat", "Dateiformat"),
                       Tr("uqxfilerec.scsv", "csv-kompatibel"),
                       A::Bool(&TQXFileRec::GetCsvMode, &TQXFileRec::SetCsvMode));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(Tr("uqxfilerec.sonrun", "Beim Ausf\xC3\xBChren"),
                       Tr("uqxfilerec.shide", "ausblenden"),
                       A::Bool(&TQXFileRec::GetHideInRun, &TQXFileRec::SetHideInRun));
  TEEELinie::Add();
  TEEEBeschreibung::Add(
      320, Tr("uqxfilerec.srecdescr",
              "Das Instrument schreibt eingehende Werte in eine Datei, Zahlen (\"F\") ebenso wie "
              "Texte (\"S\"). Die Werte k\xC3\xB6nnen nummeriert und/oder mit einem Zeitstempel "
              "(in Sekunden) versehen werden.\nNach dem \xC3\x96"
              "ffnen des Projekts und nach "
              "\"Werte zur\xC3\xBC"
              "cksetzen\" wird die Datei \xC3\xBC"
              "berschrieben, sonst "
              "werden die Werte bei jeder neuen Verbindung angeh\xC3\xA4ngt.\nGepufferter "
              "Dateizugriff erlaubt h\xC3\xB6here Datenraten, die Daten sind aber oft erst nach "
              "dem Trennen der Verbindung vollst\xC3\xA4ndig geschrieben.\n\"csv-kompatibel\" "
              "trennt die Spalten, wenn die Datei in einer Tabellenkalkulation ge\xC3\xB6"
              "ffnet "
              "wird."));
  TEEELinie::Add();
  // Closes the listing that Begin opened; every row above is added between the two calls.
  TEEListing::End(Listing);
}

}  // namespace qx
