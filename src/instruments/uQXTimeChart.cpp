/*
 * A time chart that samples its curves on a timer thread and draws them against time. SampleTick
 * builds a row of time plus one value per curve under the terminal's receive lock and puts it into
 * Buffer. On the GUI side, TakeIn moves rows into the per-curve data, trims them, and
 * UpdateDisplay pages the visible window. The time axis shows either seconds since the start or
 * wall-clock dates; for dates, ChooseDateTimeStep, DateTimeMarks and QtDateTimeFormat make the
 * marks for TDateTimeTicker. Reset commands are split: CommandArrived restarts the time at once
 * and ApplyCommand clears the curves later on the GUI thread.
 */
#include "instruments/uQXTimeChart.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <mutex>

#include "channels/uLossNotify.h"
#include "channels/uTerminal.h"
#include "editing/uEECaptions.h"
#include "editing/uEEChoices.h"
#include "editing/uEEFields.h"
#include "editing/uEESubRows.h"
#include "editing/uPropertyEditor.h"
#include "foundation/uNumText.h"
#include "widgets/uLangStrings.h"

namespace qx {

// ---- date-time marks -------------------------------------------------------------

namespace {

// One rung of the ladder of mark spacings, from the finest to the coarsest.
struct TStepCandidate {
  TDateTimeStepKind Kind;
  int32_t Count;
  double Seconds;  // approximate for months and years
};

constexpr double kDay = 86400;
constexpr double kMonth = 30.436875 * kDay;
constexpr double kYear = 365.2425 * kDay;

// Sorted by Seconds ascending; ChooseDateTimeStep takes the first rung that fits, so the order
// decides the choice.
constexpr TStepCandidate kSteps[] = {
    {TDateTimeStepKind::Millisecond, 1, 0.001}, {TDateTimeStepKind::Millisecond, 2, 0.002},
    {TDateTimeStepKind::Millisecond, 5, 0.005}, {TDateTimeStepKind::Millisecond, 10, 0.01},
    {TDateTimeStepKind::Millisecond, 20, 0.02}, {TDateTimeStepKind::Millisecond, 50, 0.05},
    {TDateTimeStepKind::Millisecond, 100, 0.1}, {TDateTimeStepKind::Millisecond, 200, 0.2},
    {TDateTimeStepKind::Millisecond, 500, 0.5}, {TDateTimeStepKind::Second, 1, 1},
    {TDateTimeStepKind::Second, 2, 2},          {TDateTimeStepKind::Second, 5, 5},
    {TDateTimeStepKind::Second, 10, 10},        {TDateTimeStepKind::Second, 15, 15},
    {TDateTimeStepKind::Second, 30, 30},        {TDateTimeStepKind::Minute, 1, 60},
    {TDateTimeStepKind::Minute, 2, 120},        {TDateTimeStepKind::Minute, 5, 300},
    {TDateTimeStepKind::Minute, 10, 600},       {TDateTimeStepKind::Minute, 15, 900},
    {TDateTimeStepKind::Minute, 30, 1800},      {TDateTimeStepKind::Hour, 1, 3600},
    {TDateTimeStepKind::Hour, 2, 7200},         {TDateTimeStepKind::Hour, 3, 10800},
    {TDateTimeStepKind::Hour, 6, 21600},        {TDateTimeStepKind::Hour, 12, 43200},
    {TDateTimeStepKind::Day, 1, kDay},          {TDateTimeStepKind::Day, 2, 2 * kDay},
    {TDateTimeStepKind::Week, 1, 7 * kDay},     {TDateTimeStepKind::Week, 2, 14 * kDay},
    {TDateTimeStepKind::Month, 1, kMonth},      {TDateTimeStepKind::Month, 2, 2 * kMonth},
    {TDateTimeStepKind::Month, 6, 6 * kMonth},  {TDateTimeStepKind::Year, 1, kYear},
    {TDateTimeStepKind::Year, 2, 2 * kYear},    {TDateTimeStepKind::Year, 5, 5 * kYear},
    {TDateTimeStepKind::Year, 10, 10 * kYear},  {TDateTimeStepKind::Year, 20, 20 * kYear},
    {TDateTimeStepKind::Year, 50, 50 * kYear},  {TDateTimeStepKind::Year, 100, 100 * kYear},
};

// Caps the marks made for one range, so a huge range cannot build an unbounded list.
constexpr int32_t kMaxDateMarks = 1000;

// Seconds since the epoch to a QDateTime in local time, rounded to the millisecond.
QDateTime LocalOf(double seconds) {
  return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

double SecondsOf(const QDateTime& t) {
  return static_cast<double>(t.toMSecsSinceEpoch()) / 1000.0;
}

double NowSeconds() {
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

}  // namespace

// Example: a span of 3600 s with 5 intervals fails at 10 minutes (6 intervals) and takes 15
// minutes (4). A span too long for every rung gets the 100-year step, and a count below 1 counts
// as 1.
TDateTimeStep ChooseDateTimeStep(double spanSeconds, int32_t intervals) {
  intervals = std::max(intervals, 1);
  for (const TStepCandidate& c : kSteps) {
    if (spanSeconds / c.Seconds <= intervals) return {c.Kind, c.Count};
  }
  const TStepCandidate& last = std::end(kSteps)[-1];
  return {last.Kind, last.Count};
}

// Converts a pattern with n for minutes and m for months into Qt's letters, and wraps all other
// text in single quotes. Example: hh":"nn becomes hh':'mm.
QString QtDateTimeFormat(std::string_view pattern) {
  QString out, literal;
  const auto flush = [&] {
    if (literal.isEmpty()) return;
    out += '\'' + literal + '\'';
    literal.clear();
  };
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char ch = pattern[i];
    if (ch == '"' || ch == '\'') {
      const size_t end = pattern.find(ch, i + 1);
      // An unclosed quote takes the rest of the pattern as literal text.
      const size_t stop = end == std::string_view::npos ? pattern.size() : end;
      literal += QString::fromUtf8(pattern.substr(i + 1, stop - i - 1));
      i = stop;
      continue;
    }
    char mapped = 0;
    switch (ch) {
      case 'n':
        mapped = 'm';  // minutes
        break;
      case 'm':
        mapped = 'M';  // months
        break;
      case 'd':
      case 'h':
      case 's':
      case 'z':
      case 'y':
        mapped = ch;
        break;
      default:
        break;
    }
    if (mapped) {
      flush();
      out += QChar(mapped);
    } else {
      // Any character that is not a mapped letter, such as a space or a dot outside quotes, is
      // collected as literal text.
      literal += QChar(ch);
    }
  }
  flush();
  return out;
}

// Fills marks with the values and labels of one range; an empty, reversed or non-finite range
// leaves it empty.
void DateTimeMarks(double lo, double hi, int32_t intervals,
                   const std::array<QString, kDateTimeStepKinds>& qtFormats,
                   std::vector<TChartMark>& marks) {
  marks.clear();
  if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi)) return;
  const TDateTimeStep step = ChooseDateTimeStep(hi - lo, intervals);
  const QString& format = qtFormats[static_cast<size_t>(step.Kind)];
  const auto add = [&](double v) {
    marks.push_back({v, LocalOf(v).toString(format).toStdString()});
  };
  double unit = 0;
  switch (step.Kind) {
    case TDateTimeStepKind::Millisecond:
      unit = 0.001;
      break;
    case TDateTimeStepKind::Second:
      unit = 1;
      break;
    case TDateTimeStepKind::Minute:
      unit = 60;
      break;
    case TDateTimeStepKind::Hour:
      unit = 3600;
      break;
    default:
      break;
  }
  if (unit > 0) {
    // Aligned in local time, so hours fall on the local clock's hours.
    const double off = LocalOf(lo).offsetFromUtc();
    const double s = unit * step.Count;
    const double first = std::ceil((lo + off) / s);
    for (int32_t i = 0; i < kMaxDateMarks; ++i) {
      // Rounded to whole milliseconds, so the label matches the value after LocalOf's rounding.
      const double v = std::round(((first + i) * s - off) * 1000.0) / 1000.0;
      if (v > hi) break;
      add(v);
    }
    return;
  }
  QDate d = LocalOf(lo).date();
  int32_t addDays = 0, addMonths = 0;
  switch (step.Kind) {
    case TDateTimeStepKind::Day:
      addDays = step.Count;
      break;
    case TDateTimeStepKind::Week:
      d = d.addDays(1 - d.dayOfWeek());  // Monday
      addDays = 7 * step.Count;
      break;
    case TDateTimeStepKind::Month:
      // Months are floored to a multiple of the count; for 6 months, August (8) gives (7/6)*6+1 =
      // July.
      d = QDate(d.year(), (d.month() - 1) / step.Count * step.Count + 1, 1);
      addMonths = step.Count;
      break;
    default:  // years
      // Years floor to a multiple of the count: 2023 in steps of 5 starts at 2020.
      d = QDate(d.year() / step.Count * step.Count, 1, 1);
      addMonths = 12 * step.Count;
      break;
  }
  // Two spare iterations let the snapped start fall before lo; those dates are skipped and not
  // counted.
  for (int32_t i = 0; i < kMaxDateMarks + 2; ++i) {
    const double v = SecondsOf(d.startOfDay());
    if (v > hi || marks.size() >= static_cast<size_t>(kMaxDateMarks)) break;
    if (v >= lo) add(v);
    d = addMonths ? d.addMonths(addMonths) : d.addDays(addDays);
  }
}

// Rounds the offsets to whole seconds before adding the start. Example: 0.2 and 0.4 both round to
// 0, so the unrounded window is returned instead.
std::pair<double, double> DateTimeWindow(double start, double amin, double amax) {
  const double lo = start + std::nearbyint(amin), hi = start + std::nearbyint(amax);
  // A window under a second must not collapse to nothing.
  if (hi > lo) return {lo, hi};
  return {start + amin, start + amax};
}

// Replaces the base ticker's spacing with DateTimeMarks; sub-ticks stay empty and the locale,
// format character and precision are ignored.
void TDateTimeTicker::generate(const QCPRange& range, const QLocale&, QChar, int,
                               QVector<double>& ticks, QVector<double>* subTicks,
                               QVector<QString>* tickLabels) {
  ticks.clear();
  if (subTicks) subTicks->clear();
  if (tickLabels) tickLabels->clear();
  // marks_ is scratch reused across calls.
  DateTimeMarks(range.lower, range.upper, IntervalCount, Formats, marks_);
  for (const TChartMark& m : marks_) {
    ticks.push_back(m.Value);
    if (tickLabels) tickLabels->push_back(QString::fromStdString(m.Text));
  }
}

// ---- the chart ------------------------------------------------------------------

const TFLSet* TQXTimeChart::ClassSet = nullptr;

// Curve 1 is the chart itself; curves 2.. are separate elements made by CurveInput. data_ index 0
// is unused.
TQXTimeChart::TQXTimeChart(QWidget* owner) : TQXChartBase(owner) {
  ClassId = 3;
  TypeName = "QXTimeChart";
  ChannelRole = RoleNumberIn;
  Active = false;  // evaluated only by the sampling tick
  KeySet = ClassSet;
  IsStreamElement = true;
  Changed.store(true);
  ControlElement->TypeName = "QXTimeChCntrlCH";
  for (int32_t n = 1; n <= kChartCurves; ++n)
    data_[static_cast<size_t>(n)] = QSharedPointer<TTrimmableData<QCPGraphData>>::create();
  MakeSeriesUpTo(CurveQty);
  TimeTicker = Chart->BottomMarks();
  DateTimeSource = QSharedPointer<TDateTimeTicker>::create();
  Retranslate();
  // Row layout: column 0 is time, columns 1..CurveQty the curve values.
  Buffer.SetWidth(CurveQty + 1);
  WriteRow.assign(static_cast<size_t>(CurveQty + 1), 0.0);
  // Only sets a flag: runs on the sampling thread inside the buffer's lock.
  Buffer.OnOverflow = [](TBufferBase&) {
    if (LossNotify) LossNotify->RecvLossEvent();
  };
  SampleTimer = std::make_unique<TCompareTimer>();
  // A default interval only; StreamStart sets the real one from SamplePeriod.
  SampleTimer->SetInterval(200);
  SampleTimer->SetOnTimer([this](uint64_t elapsed) { SampleTick(elapsed); });
  ResetTimeBase();
}

TQXTimeChart::~TQXTimeChart() {
  // No tick may run once the curve elements are gone.
  SampleTimer->Terminate();
  // Index 1 is the chart itself, so only the separate curve elements are deleted.
  for (int32_t n = 2; n <= kChartCurves; ++n) delete CurveElements[static_cast<size_t>(n)];
}

TQXTimeChart* TQXTimeChart::ElemCreate() {
  return new TQXTimeChart(CurrentCanvas());
}

QCPAbstractPlottable* TQXTimeChart::MakeSeries(int32_t n) {
  auto* g = new QCPGraph(Chart->xAxis, Chart->yAxis);
  g->setData(data_[static_cast<size_t>(n)]);
  // Adaptive sampling lets QCustomPlot thin dense data when drawing.
  g->setAdaptiveSampling(true);
  return g;
}

// Makes the inputs up to n when they are missing; n above kChartCurves is clamped.
TQXElement* TQXTimeChart::CurveInput(int32_t n) const {
  if (n <= 1) return const_cast<TQXTimeChart*>(this);
  n = std::min(n, kChartCurves);
  // In turn, so that each stands in the sheet's list where it always stood.
  for (int32_t k = 2; k <= n; ++k) {
    TQXElement*& e = const_cast<TQXTimeChart*>(this)->CurveElements[static_cast<size_t>(k)];
    if (e) continue;
    e = new TQXElement(TPartOf{const_cast<TQXTimeChart*>(this)});
    e->ChannelRole = RoleNumberIn;
    e->Active = false;
    e->TypeName = "QXTimeChrtCH" + std::to_string(k);
  }
  return CurveElements[static_cast<size_t>(n)];
}

// Unlike CurveInput it makes nothing, and returns null for an input not yet made.
TQXElement* TQXTimeChart::MadeCurveInput(int32_t n) const {
  if (n <= 1) return const_cast<TQXTimeChart*>(this);
  return CurveElements[static_cast<size_t>(std::min(n, kChartCurves))];
}

// Runs on the timer's thread.
void TQXTimeChart::SampleTick(uint64_t elapsedMs) {
  // The whole row in one hold of the receive lock: its curves see the same
  // frames, and a control command comes either before the row or after it.
  std::unique_lock<std::mutex> lock;
  if (Terminal) lock = std::unique_lock(Terminal->ReceiveLock);
  // The timer was restarted: its running time counts from 0 again.
  if (elapsedMs < lastElapsedMs_) timeBaseMs_ = 0;
  lastElapsedMs_ = elapsedMs;
  // The first row after a reset command starts the time, whether this
  // firing was timed before the restart or after it.
  if (restartTime_.exchange(false)) timeBaseMs_ = elapsedMs;
  // The sample time advances by one period per tick, not by the measured time; UpdateDisplay pages
  // by it.
  SampleTime.store(SampleTime.load(std::memory_order_relaxed) + SamplePeriod,
                   std::memory_order_relaxed);
  // Called for the chart and for each curve element before its GetValue is read.
  if (Terminal) Terminal->CalculateHeld(*this);
  WriteRow[0] = UseTimeDate.load()
                    ? NowSeconds()
                    : static_cast<double>(elapsedMs - std::min(timeBaseMs_, elapsedMs)) / 1000.0;
  WriteRow[1] = GetValue();
  // CurveQty and the row only change while the timer is stopped.
  for (int32_t n = 2; n <= CurveQty; ++n) {
    TQXElement* c = CurveElements[static_cast<size_t>(n)];
    if (Terminal) Terminal->CalculateHeld(*c);
    WriteRow[static_cast<size_t>(n)] = c->GetValue();
  }
  PutRow(Buffer, WriteRow);
}

// Runs on the GUI thread; returns whether any row arrived.
bool TQXTimeChart::TakeIn() {
  const size_t width = static_cast<size_t>(CurveQty) + 1;
  bool added = false;
  (void)TakeRows(Buffer, [&](std::span<const double> row) {
    // Rows narrower than the current curve count are dropped.
    if (row.size() < width) return;
    for (int32_t n = 1; n <= CurveQty; ++n)
      data_[static_cast<size_t>(n)]->add(QCPGraphData(row[0], row[static_cast<size_t>(n)]));
    added = true;
  });
  // Trimmed whether or not rows arrived, each curve by what ChartPointsToTrim reports for its
  // size.
  for (int32_t n = 1; n <= CurveQty; ++n) TrimCurve(n);
  return added;
}

void TQXTimeChart::TakeStream() {
  if (TakeIn()) Chart->RefreshData();
}

// Paging example: view 0..10, range 10, sample time 10.2 shifts the view to 10..20. Only one page
// is added per call.
void TQXTimeChart::UpdateDisplay() {
  const bool added = TakeIn();

  const double sampleTime = SampleTime.load(std::memory_order_relaxed);
  if (Chart->Zoomed) {
    // While zoomed, the page shifts build up in PendingShift and are applied at the first call
    // after the zoom ends.
    if (sampleTime > PendingShift + ViewMax) PendingShift += T.Range;
  } else {
    double shift = PendingShift;
    PendingShift = 0;
    if (sampleTime > shift + ViewMax) shift += T.Range;
    if (shift > 0) SetView(ViewMin + shift, ViewMax + shift);
  }
  if (added) Chart->RefreshData();
  // The display tick clears the flag first: set it again to run at every tick.
  Changed.store(true, std::memory_order_release);
}

void TQXTimeChart::TrimCurve(int32_t n) {
  auto& d = data_[static_cast<size_t>(n)];
  const int32_t k = ChartPointsToTrim(d->size());
  if (k > 0) d->RemoveFirst(k);
}

void TQXTimeChart::ClearCurves() {
  for (int32_t n = 1; n <= kChartCurves; ++n) data_[static_cast<size_t>(n)]->clear();
  Chart->Refresh();
}

// The display takes in the waiting rows first so that ClearCurves discards them with the rest.
void TQXTimeChart::ResetValue() {
  TQXChartBase::ResetValue();
  SampleTimer->Restart();
  UpdateDisplay();
  ClearCurves();
  SampleTime.store(0);
  ResetTimeBase();
  UpdateAxisTransforms();
}

void TQXTimeChart::StreamStart() {
  // The period in seconds becomes milliseconds: 0.2 gives 200. A changed period takes effect at
  // the next start.
  SampleTimer->SetInterval(static_cast<int32_t>(std::nearbyint(SamplePeriod * 1000.0)));
  SampleTimer->SetEnabled(true);
  // With dates, the start moves to now, so the window begins at the moment streaming starts.
  if (UseTimeDate.load()) ResetTimeBase();
}

void TQXTimeChart::StreamStop() {
  // Synchronous: after this no tick runs while formulas or curve counts
  // change. The GUI thread holds no receive lock here (the tick takes it).
  SampleTimer->DisableAndWait();
}

void TQXTimeChart::ResetTimeBase() {
  StartDateTime = NowSeconds();
  SampleTime.store(0);
  SetView(T.Min, T.Max);
}

// With dates, aMin and aMax are offsets in seconds from StartDateTime. Otherwise they are plain
// times, which also become the time mark source's default extent.
void TQXTimeChart::SetView(double aMin, double aMax) {
  // A new window replaces any page shift still waiting for the zoom to end.
  PendingShift = 0;
  ViewMin = aMin;
  ViewMax = aMax;
  if (UseTimeDate.load()) {
    const auto [lo, hi] = DateTimeWindow(StartDateTime, aMin, aMax);
    Chart->SetFullX(lo, hi);
  } else {
    Chart->SetFullX(aMin, aMax);
    TimeMarkSource.DefaultExtentMin = aMin;
    TimeMarkSource.DefaultExtentMax = aMax;
  }
}

// Changing between dates and seconds invalidates all stored times: the curves are cleared, the
// timer restarted and the matching ticker installed.
void TQXTimeChart::ApplyTimeBase() {
  ClearCurves();
  SampleTimer->Restart();
  Chart->SetBottomMarks(UseTimeDate.load() ? QSharedPointer<QCPAxisTicker>(DateTimeSource)
                                           : TimeTicker);
  ResetTimeBase();
}

void TQXTimeChart::ApplyCurveQty() {
  // The tick reads the curve count and writes the row: stop it around the
  // change (never called with the receive lock held).
  const bool wasOn = SampleTimer->Enabled();
  SampleTimer->DisableAndWait();
  TQXChartBase::ApplyCurveQty();
  // Rows of the old width are dropped and new rows get the new width.
  ForgetRows(Buffer, CurveQty + 1);
  WriteRow.assign(static_cast<size_t>(CurveQty + 1), 0.0);
  // Restarts only if the timer was running before.
  if (wasOn) SampleTimer->SetEnabled(true);
}

// Only Reset is handled here; every other command waits for ApplyCommand.
void TQXTimeChart::CommandArrived(TChartCommand cmd) {
  if (cmd != TChartCommand::Reset) return;
  // The time starts again where the reset stands among the rows, not when
  // the GUI thread gets to it: rows sampled in between belong to the new
  // time. The timer's lock is never held while it samples, so the restart
  // does not wait.
  SampleTime.store(0);
  restartTime_.store(true);
  SampleTimer->Restart();
}

// Runs on the GUI thread after CommandArrived; XMin and XMax take v as the new time bound.
void TQXTimeChart::ApplyCommand(TChartCommand cmd, double v) {
  switch (cmd) {
    case TChartCommand::Clear:
      ClearCurves();
      break;
    case TChartCommand::Reset:
      // The rows before the reset are in the curves now and go with them;
      // the time itself started again when the command came.
      StartDateTime = NowSeconds();
      SetView(T.Min, T.Max);
      ClearCurves();
      break;
    case TChartCommand::XMin:
      SetTMin(v);
      break;
    case TChartCommand::XMax:
      SetTMax(v);
      break;
    default:
      TQXChartBase::ApplyCommand(cmd, v);
      break;
  }
}

void TQXTimeChart::Retranslate() {
  // Each entry is picked by the step kind's value, so this order must follow the kinds from
  // milliseconds to years.
  static constexpr std::array<std::pair<const char*, const char*>, kDateTimeStepKinds> kFormats = {{
      {"uqxtimechart.schformatms", "s\".\"zzz"},
      {"uqxtimechart.schformatsec", "nn\".\"ss"},
      {"uqxtimechart.schformatmin", "hh\":\"nn"},
      {"uqxtimechart.schformathour", "dd\". \"hh\":00\""},
      {"uqxtimechart.schformatday", "dd\".\"mm\".\""},
      {"uqxtimechart.schformatweek", "dd\".\"mm\".\""},
      {"uqxtimechart.schformatmonth", "mm\".\"yyyy"},
      {"uqxtimechart.schformatyear", "yyyy"},
  }};
  // Made once per language for all charts: a panel of thousands asked the
  // same eight texts of each.
  static struct {
    uint64_t Generation = 0;
    bool Made = false;
    std::array<QString, kDateTimeStepKinds> Formats;
  } kept;
  // Made covers the first call, whatever generation number is current.
  if (!kept.Made || kept.Generation != TranslationGeneration()) {
    kept.Generation = TranslationGeneration();
    kept.Made = true;
    for (size_t i = 0; i < kFormats.size(); ++i)
      kept.Formats[i] = QtDateTimeFormat(Tr(kFormats[i].first, kFormats[i].second).toStdString());
  }
  // Each chart gets a copy of the shared formats.
  DateTimeSource->Formats = kept.Formats;
  // Only the date and time marks speak a language.
  if (UseTimeDate.load()) Chart->Refresh();
}

void TQXTimeChart::SetSamplePeriod(double v) {
  // NaN becomes 0.2 s; any other value is clamped to 0.01..60 s.
  SamplePeriod = std::isnan(v) ? 0.2 : std::clamp(v, 0.01, 60.0);
  FollowEditFrame();
}

void TQXTimeChart::SetTMin(double v) {
  T.SetMin(v);
  // With dates, moving a bound restarts the time from now; otherwise only the view changes.
  if (UseTimeDate.load())
    ResetTimeBase();
  else
    SetView(T.Min, T.Max);
  FollowSetting();
}

void TQXTimeChart::SetTMax(double v) {
  T.SetMax(v);
  if (UseTimeDate.load())
    ResetTimeBase();
  else
    SetView(T.Min, T.Max);
  FollowSetting();
}

void TQXTimeChart::SetUseTimeDate(bool v) {
  // Only a real change clears the curves and switches the ticker.
  if (v != UseTimeDate.load()) {
    UseTimeDate.store(v);
    ApplyTimeBase();
  }
  FollowEditFrame();
}

void TQXTimeChart::SetSpacingX(int32_t v) {
  TQXChartBase::SetSpacingX(v);
  // The date ticker gets the same spacing, at least one interval.
  DateTimeSource->IntervalCount = std::max(v, 1);
}

// The key order fixes the order of setter calls on load: the curve count before the curve keys.
void TQXTimeChart::InitFileSet(TFLSetList& sets) {
  auto b = sets.Define<TQXTimeChart>("QXTIMECHART",
                                     [] { return static_cast<TFLObject*>(ElemCreate()); });
  KeyDisabled(b);
  b.String("denom", &TQXElement::GetDenom, &TQXElement::SetDenom);
  b.Int("curveQty", &TQXChartBase::GetCurveQty, &TQXChartBase::SetCurveQty);
  KeysCurves(b, "source");
  KeysCaptionAndLook(b);
  KeysXHead(b);
  b.Real("scaleTMin", &TQXTimeChart::GetTMin, &TQXTimeChart::SetTMin);
  b.Real("scaleTMax", &TQXTimeChart::GetTMax, &TQXTimeChart::SetTMax);
  KeysXMid(b);
  KeysAxes(b);
  KeysCurveAxes(b);
  ClassSet = &b.Set();
}

// ---- property listing ----------------------------------------------------------------

QPointer<TEEListing> TQXTimeChart::Listing;
TChartListingRows TQXTimeChart::ListingRowSet;

void TQXTimeChart::InitListing() {
  // The listing is built once and refilled later; building tells the row helpers which case this
  // is.
  const bool building = !Listing;
  TEEListing::Begin(Listing);
  TEEListing::BindClass<TQXTimeChart>(Listing);
  ListingRowSet.Main = Listing;
  using A = TEEAccessors<TQXTimeChart>;
  TEEETitelActive::Add(Tr("uqxtimechart.stimecharttitel", "Zeitdiagramm"),
                       A::Bool(&TQXElement::GetDisabled, &TQXElement::SetDisabled));
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Name(), cap::Show(), EEElementName(),
                           A::Bool(&TQXChartBase::GetShowName, &TQXChartBase::SetShowName));
  TEEELinie::Add();
  // Refreshing the count shows the curve rows in use.
  const auto curveQty = [](TQXChartBase& c) {
    c.UpdateCurveRows();
    return c.CurveQty;
  };
  TEEEIntFeld::Add(Tr("uqxtimechart.scurveqty", "Anzahl Kurven"),
                   A::Int(curveQty, &TQXChartBase::SetCurveQty));
  ListCurveRows(
      ListingRowSet,
      [](int32_t n) {
        return Tr("uqxtimechart.scurveinput", "Eingang Kurve") + " " + QString::number(n);
      },
      building);
  TEEELinie::Add();
  TEEEZeichenUAuswahl::Add(cap::Unit(), cap::Show(),
                           A::Text(&TQXChartBase::GetUnit, &TQXChartBase::SetUnit, kMaxUnitLength),
                           A::Bool(&TQXChartBase::GetShowUnit, &TQXChartBase::SetShowUnit));
  TEEELinie::Add();
  TEEEIntPaar::Add(cap::Position(), Tr("uqxtimechart.sx", "x ="), Tr("uqxtimechart.sy", "y ="),
                   A::Int(&TQXElement::GetLeft, &TQXElement::SetLeft),
                   A::Int(&TQXElement::GetTop, &TQXElement::SetTop));
  TEEEIntPaar::Add(cap::Size(), cap::Width(), cap::Height(),
                   A::Int(&TQXElement::GetWidth, &TQXElement::SetWidth),
                   A::Int(&TQXElement::GetHeight, &TQXElement::SetHeight));
  TEEELinie::Add();
  TEEERealFeld::Add(Tr("uqxtimechart.ssampleperiod", "Abtastperiode/Sek"),
                    A::Real(&TQXTimeChart::GetSamplePeriod, &TQXTimeChart::SetSamplePeriod));
  TEEELinie::Add();
  TEEERealPaar::Add(Tr("uqxtimechart.stimescale", "Zeitskala X"), Tr("uqxchartbase.smin", "Min"),
                    Tr("uqxchartbase.smax", "Max"),
                    A::Real(&TQXTimeChart::GetTMin, &TQXTimeChart::SetTMin),
                    A::Real(&TQXTimeChart::GetTMax, &TQXTimeChart::SetTMax));
  TEEERealPaar::Add(Tr("uqxtimechart.svaluescale", "Werteskala Y"), Tr("uqxchartbase.smin", "Min"),
                    Tr("uqxchartbase.smax", "Max"),
                    A::Real([](TQXChartBase& c) { return c.GetYMin(1); },
                            [](TQXChartBase& c, double v) { c.SetYMin(1, v); }),
                    A::Real([](TQXChartBase& c) { return c.GetYMax(1); },
                            [](TQXChartBase& c, double v) { c.SetYMax(1, v); }));
  TEEELinie::Add();
  TEEEIntPaar::Add(
      Tr("uqxchartbase.sspacing", "Skalenteilung"), Tr("uqxtimechart.sspacingtime", "Zeit X"),
      Tr("uqxtimechart.sspacingvalue", "Wert Y"),
      A::Int(&TQXChartBase::GetSpacingX, [](TQXChartBase& c, int32_t v) { c.SetSpacingX(v); }),
      A::Int([](TQXChartBase& c) { return c.GetYSpacing(1); },
             [](TQXChartBase& c, int32_t v) { c.SetYSpacing(1, v); }));
  TEEELinie::Add();
  TEEEAuswahlFeld::Add(Tr("uqxtimechart.susetimedate", "Uhrzeit und Datum"), cap::Show(),
                       A::Bool(&TQXTimeChart::GetUseTimeDate, &TQXTimeChart::SetUseTimeDate));
  TEEELinie::Add();
  TEEESubLister* axes = TEEESubLister::Add(Tr("uqxchartbase.saxessettings", "Achseneinstellungen"));
  TEEELinie::Add();
  TEEESubLister* control = TEEESubLister::Add(Tr("uqxchartbase.scontrol", "Steuerkanal"));
  TEEELinie::Add();
  TEEEFont::Add(cap::Font(), A::Font(&TQXChartBase::GetFont, &TQXChartBase::SetFont));
  TEEEFarbe::Add(Tr("uqxtimechart.scurvebackcolor", "Kurvenhintergrund"),
                 A::Color(&TQXChartBase::GetCurveBackColor, &TQXChartBase::SetCurveBackColor));
  TEEEFarbe::Add(cap::BackColor(),
                 A::Color(&TQXElement::GetBckGndColor, &TQXElement::SetBckGndColor));
  TEEEFarbe::Add(cap::FrameColor(),
                 A::Color(&TQXElement::GetFrameColor, &TQXElement::SetFrameColor));
  TEEEIntFeld::Add(cap::FrameWidth(),
                   A::Int(&TQXElement::GetFrameWidth, &TQXElement::SetFrameWidth));
  TEEELinie::Add();
  TEEEBeschreibung::Add(200,
                        Tr("uqxtimechart.smchdescr",
                           "Die Kurven zeichnen Zahlen (\"F\") auf, die die Eingangsformel "
                           "berechnet. Aufgezeichnet wird im Abstand der Abtastperiode (Sekunden) "
                           "aus dem internen Speicher; der Eingang muss daher nicht im selben Takt "
                           "aktualisiert werden. Es sind bis zu 10 Kurven mit bis zu 6 Y-Achsen "
                           "m\xC3\xB6glich.\nBeispiel: Eingang \"#5\" zeichnet beim Rahmen "
                           "\"#5F12,3;\" den Wert 12,3 auf."));
  TEEELinie::Add();

  TChartListingTexts texts;
  texts.XAxisSettings = Tr("uqxtimechart.stimeaxissettings", "Einstellungen Zeitachse");
  texts.XBounds = Tr("uqxtimechart.stimescale", "Zeitskala X");
  texts.YBounds = Tr("uqxtimechart.svaluescale", "Werteskala Y");
  texts.ControlDescr = Tr("uqxtimechart.smchsteuerkanaldescr",
                          "\xC3\x9C"
                          "ber den Steuerkanal kann die Gegenstelle das Diagramm zur\xC3\xBC"
                          "cksetzen. 'Clear' l\xC3\xB6scht alle Kurven, die Zeit seit Beginn der "
                          "Aufzeichnung l\xC3\xA4uft weiter. 'Reset' l\xC3\xB6scht die Kurven und "
                          "setzt die Zeit auf null zur\xC3\xBC"
                          "ck (Beispiel \"#7SReset;\" bei Eingang \"#7\").\nDie Grenzen werden mit "
                          "'XMin', 'XMax', 'YMin', 'YMax' gesetzt, die Skalenteilung mit "
                          "'XSpacing', 'YSpacing'. Der Wert muss vorher als Zahl (F) an denselben "
                          "Eingang gesendet werden: \"#7F200; #7SXMax;\" bei Eingang \"#7\" setzt "
                          "das Maximum der Zeitachse auf 200.");
  // Fills the axis and control sub-listings, with the time bounds bound to this class's setters.
  ListSubListings(ListingRowSet, axes, control, texts,
                  A::Real(&TQXTimeChart::GetTMin, &TQXTimeChart::SetTMin),
                  A::Real(&TQXTimeChart::GetTMax, &TQXTimeChart::SetTMax), building);
  TEEListing::End(Listing);
}

}  // namespace qx
