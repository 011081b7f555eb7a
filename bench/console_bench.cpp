// Both consoles over a long run: 100,000 lines into a console element
// (display ticks of 100 values) and 100,000 texts into the console page (poll
// ticks of 50 texts, each ended by "\n" (0) or none at all (1)), in the
// window as the program shows them. Counters: the heap and the resident
// memory kept per line after the first 1,000 (goal 0 within noise, the heap
// at most 1 MB over the 100,000), and the time of the last 1,000 appends
// against the first 1,000 (goal at most 1.2).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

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

using Clock = std::chrono::steady_clock;

constexpr int kLines = 100000;
constexpr int kWindow = 1000;

// Feeds kLines in ticks of perTick; tick(first, count) appends lines
// first .. first + count - 1. The window's events run between ticks, outside
// the timed part, as the event loop runs them between timer ticks.
void LongRun(benchmark::State& state, int perTick, const std::function<void(int, int)>& tick) {
  double first = 0, last = 0;
  int64_t heap = 0, rss = 0, heapHalf = 0;
  for (auto _ : state) {
    for (int done = 0; done < kLines; done += perTick) {
      const auto t0 = Clock::now();
      tick(done, perTick);
      const double s = std::chrono::duration<double>(Clock::now() - t0).count();
      if (done < kWindow) first += s;
      if (done >= kLines - kWindow) last += s;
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
  state.counters["first1000_ms"] = first * 1000;
  state.counters["last1000_ms"] = last * 1000;
  state.counters["last_vs_first"] = first > 0 ? last / first : 0;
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
BENCHMARK(BM_ConsoleElement)->Iterations(1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_ConsolePage)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  return qx::RunGuiBenchmarks(argc, argv, QSize(1200, 800));
}
