// Both consoles over a long run: 100,000 lines into a console element
// (display ticks of 100 values) and 100,000 texts into the console page (poll
// ticks of 50 texts, each ended by "\n" (0) or none at all (1)), in the
// window as the program shows them. Counters: the heap and the resident
// memory kept per line after the first 1,000 (goal 0 within noise, the heap
// at most 1 MB over the 100,000), and the time of the last 1,000 appends
// against the first 1,000 (goal at most 1.2), in processor time. Five runs
// each, the machine being shared: read the medians. Without line ends the
// view fills up to its bound (201 lines of kConsoleLineLength characters)
// within the first half; the second half shows that it stays there.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <algorithm>
#include <ctime>
#include <functional>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "BenchMemory.h"
#include "GuiBenchMain.h"
#include "channels/uTerminal.h"
#include "formula/UCalculate.h"
#include "foundation/support/HeapBytes.h"
#include "instruments/uQXConsole.h"
#include "shell/uConsoleSheet.h"
#include "shell/uMain.h"
#include "widgets/uTabBar.h"

namespace qx {
namespace {

// Processor time of this thread: the machine is shared, and a window of
// 1,000 appends lasts only milliseconds.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kLines = 100000;
constexpr int kWindow = 1000;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Feeds kLines in ticks of perTick; tick(first, count) appends lines
// first .. first + count - 1. The window's events run between ticks, outside
// the timed part, as the event loop runs them between timer ticks.
void LongRun(benchmark::State& state, int perTick, const std::function<void(int, int)>& tick) {
  std::vector<double> first, last;
  int64_t heap = 0, rss = 0, heapHalf = 0;
  for (auto _ : state) {
    for (int done = 0; done < kLines; done += perTick) {
      const double t0 = ThreadSeconds();
      tick(done, perTick);
      const double s = ThreadSeconds() - t0;
      if (done < kWindow) first.push_back(s);
      if (done >= kLines - kWindow) last.push_back(s);
      QCoreApplication::processEvents();
      if (done + perTick == kWindow) {
        heap = test::HeapBytes();
        rss = RssBytes("VmRSS:");
      }
      if (done + perTick == kLines / 2) heapHalf = test::HeapBytes();
    }
  }
  const double kept = kLines - kWindow;
  const int64_t heapGrowth = test::HeapBytes() - heap;
  const int64_t rssGrowth = RssBytes("VmRSS:") - rss;
  state.counters["heap_B_per_line"] = static_cast<double>(heapGrowth) / kept;
  state.counters["heap_growth_kB"] = static_cast<double>(heapGrowth) / 1024;
  state.counters["heap_growth_2nd_half_kB"] =
      static_cast<double>(test::HeapBytes() - heapHalf) / 1024;
  state.counters["rss_B_per_line"] = static_cast<double>(rssGrowth) / kept;
  state.counters["rss_growth_kB"] = static_cast<double>(rssGrowth) / 1024;
  const double firstSum = std::accumulate(first.begin(), first.end(), 0.0);
  const double lastSum = std::accumulate(last.begin(), last.end(), 0.0);
  state.counters["first1000_ms"] = firstSum * 1000;
  state.counters["last1000_ms"] = lastSum * 1000;
  state.counters["last_vs_first"] = firstSum > 0 ? lastSum / firstSum : 0;
  // The same by the median tick of each window: one tick that another
  // process slowed down does not count.
  const double firstMedian = Median(first);
  state.counters["last_vs_first_median_tick"] = firstMedian > 0 ? Median(last) / firstMedian : 0;
  state.SetItemsProcessed(kLines);
}

void BM_ConsoleElement(benchmark::State& state) {
  MainForm->TabBar->SelectTab(0);
  auto* c = TQXConsole::ElemCreate();
  c->SetSource("#12");
  c->SetNumbering(true);
  c->SetTimeStamp(true);
  c->move(20, 20);
  c->resize(600, 400);
  c->show();
  CompileAndInit();
  c->StreamPrepare();
  LongRun(state, 100, [c](int first, int count) {
    {
      // Captured as a port thread captures them.
      std::lock_guard lock(Terminal->ReceiveLock);
      for (int i = first; i < first + count; ++i) c->SetStrValue("Messwert " + std::to_string(i));
    }
    c->UpdateDisplay();
  });
  state.counters["lines_shown"] = c->LineQty();
  state.counters["lost"] = static_cast<double>(c->RowBuffer.LostCount());
  c->StreamStop();
  delete c;
}
BENCHMARK(BM_ConsoleElement)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_ConsolePage(benchmark::State& state) {
  const bool lineBreaks = state.range(0) == 0;
  MainForm->TabBar->SelectTab(2);  // the Console page, shown
  Cons->SetActive(true);
  Cons->Clear();
  LongRun(state, 50, [lineBreaks](int first, int count) {
    for (int i = first; i < first + count; ++i)
      Cons->Receive(lineBreaks ? "SZeile " + std::to_string(i) + "\\n"
                               : "SMesswert " + std::to_string(i) + "; ");
    Cons->Flush();
  });
  QPlainTextEdit* memo = ConsoleSheet->Memo1;
  int longest = 0;
  for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
    longest = std::max(longest, b.length() - 1);
  state.counters["lines_shown"] = memo->document()->blockCount();
  state.counters["longest_line"] = longest;
  Cons->SetActive(false);
  Cons->Clear();
  MainForm->TabBar->SelectTab(0);
}
BENCHMARK(BM_ConsolePage)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  return qx::RunGuiBenchmarks(argc, argv, QSize(1200, 800));
}
