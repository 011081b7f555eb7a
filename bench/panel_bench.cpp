// Large panels of every kind. Each panel is a project file written the way
// a short script writes one: instruments of one kind (or of all 24 in turn)
// 30 x 25 pixels apart, 40 to a row, each with a channel formula, at 250, 500
// and 1000 a sheet on 4 sheets and 500 a sheet on 20 sheets (10,000). For
// every panel the run prints what the user waits for, each up to the window
// painted and idle:
//   open_edit, open_run   File > Open (dialog answered) on the Edit / Run page
//   cmdline               the program itself started from the command line
//                         with the panel, until its window shows the panel
//                         and answers (X server, see below)
//   edit_first            the first click on another sheet's tab after
//                         open, on the Edit page
//   edit_sheet, run_sheet a sheet tab clicked on the Edit / Run page
//   chan_open, chan_close the channel list ("Kanalliste") opened on the Edit
//                         page, and closed by a click on the empty sheet
//   run_edit, edit_run    Run -> Edit and Edit -> Run
//   page                  Terminal -> Run
//   lang                  the language switch on the Run page
//   new                   New on the Edit page
//   sheet_del             deleting the shown sheet on the Edit page, up to
//                         the window answering with the next sheet shown
//   sheet_free            the same, up to its instruments freed
//   paste, del_one        Ctrl+V of one instrument, Delete of one
//   close                 the program of cmdline closed as the window
//                         manager's close button closes it, until the
//                         process has ended
//   close_run             the same with the program started with -connect:
//                         a run under way (every time chart sampling)
// in milliseconds (the minimum over the rounds), and for every kind the same
// figure as a ratio to the panel of numeric displays of that size ("_x").
// The numeric panels run first for that reason: filter with care.
//
// cmdline, close and close_run run the program itself (build/quillex) in a child
// process on an X server of the benchmark's own (Xvfb, with openbox where
// installed): its window answers when it has taken the panel's title and
// answered two pings (_NET_WM_PING) in turn, the way a window manager asks
// whether a window answers; close sends the window manager's close message
// (WM_DELETE_WINDOW).
//
// ChartsIdle/N: N time charts (or, as the floor, N numeric displays) on one
// sheet, connected with no frame arriving: the processor time the program
// takes ("cores"), and its thread count.
//
// QX_PANEL_ROUNDS sets the rounds (default 3); QX_PANEL_ONLY=open_run,paste
// times only those figures (the others still run, untimed), for a profile.
// QX_PERF_CTL and QX_PERF_ACK name perf's control and answer pipes
// (perf record --delay=-1 --control=fifo:CTL,ACK): perf then samples only
// while a figure is timed (the child process of cmdline and close too).
// Under callgrind (--collect-atstart=no) only the timed figures of this
// process are counted, not the child's.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QX_CALLGRIND 1
#endif

#include "GuiBenchMain.h"
#include "editing/uCopyPaste.h"
#include "editing/uEditPanel.h"
#include "editing/uQXControls.h"
#include "editing/uSheet.h"
#include "editing/uSheetTabs.h"
#include "shell/uFileHandling.h"
#include "shell/uLoadSaveForm.h"
#include "shell/uMain.h"
#include "shell/uSheetSelect.h"
#include "widgets/uDialogs.h"
#include "widgets/uTabBar.h"
#include "xserver/ProgramWindow.h"

namespace qx {
namespace {

using Clock = std::chrono::steady_clock;

// The 24 kinds by their set names, the numeric display first.
const std::vector<std::string> kKinds = {
    "QXNUMERICDISP", "QXANALOGDISP", "QXTIMECHART",  "QXXYCHART",   "QXREMOTELABEL", "QXSTRINGSEND",
    "QXBUTTON",      "QXLED",        "QXBLINKLED",   "QXFILEREC",   "QXPICTURE",     "QXSWITCH",
    "QXINOUT",       "QXBarGraph",   "QXNUMERICOUT", "QXCLOCK",     "QXBEEP",        "QXMultiLED",
    "QXLUT",         "QXBMPBUTTON",  "QXBmpSwitch",  "QXBmpSlider", "QXTrayIcon",    "QXCONSOLE"};
const std::string kMixed = "mixed24";

struct TSize {
  int PerSheet, Sheets;
};
const std::vector<TSize> kSizes = {{250, 4}, {500, 4}, {1000, 4}, {500, 20}};

int Rounds() {
  const char* r = std::getenv("QX_PANEL_ROUNDS");
  return r ? std::max(1, std::atoi(r)) : 3;
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// Instruments on every sheet, their parts (chart curves) not counted.
int Instruments() {
  int n = 0;
  TQXElement::ForEach([&n](TQXElement& e) { n += e.IsSubElement ? 0 : 1; });
  return n;
}

// Everything pending runs: posted events, deferred deletes, due timers and
// the painting they cause.
void Settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
}

// QX_PANEL_ONLY: the figures to time (a comma list), to look at one alone.
bool Wanted(const std::string& figure) {
  const char* only = std::getenv("QX_PANEL_ONLY");
  if (!only) return true;
  const std::string list = std::string(",") + only + ",";
  return list.find("," + figure + ",") != std::string::npos;
}

void PerfFifo(const char* what) {
  const char* ctl = std::getenv("QX_PERF_CTL");
  if (!ctl) return;
  FILE* c = std::fopen(ctl, "w");
  std::fputs(what, c);
  std::fclose(c);
  if (const char* ack = std::getenv("QX_PERF_ACK")) {
    FILE* a = std::fopen(ack, "r");
    char b[8];
    std::fread(b, 1, 5, a);
    std::fclose(a);
  }
}

void PerfCtl(const char* what) {
#if QX_CALLGRIND
  // Under valgrind --tool=callgrind --collect-atstart=no: counts only the
  // timed figures, in instructions, whatever else the machine is doing.
  CALLGRIND_TOGGLE_COLLECT;
#endif
  PerfFifo(what);
}

// Around the child program's figures: perf follows the child; callgrind
// would count this process waiting.
void PerfChild(const char* figure, bool on) {
  if (Wanted(figure)) PerfFifo(on ? "enable\n" : "disable\n");
}

template <class F>
double TimeMs(F&& f) {
  PerfCtl("enable\n");
  const auto t0 = Clock::now();
  f();
  Settle();
  const double ms = Ms(Clock::now() - t0);
  PerfCtl("disable\n");
  return ms;
}

void ShowPage(int32_t page) {
  MainForm->TabBar->SelectTab(page);
  Settle();
}

// The key of a kind's own channel formula; empty for the lookup table,
// which has none.
std::string FormulaKey(const std::string& kind) {
  static const std::map<std::string, std::string> keys = {
      {"QXTIMECHART", "source1"}, {"QXXYCHART", "sourceX"}, {"QXINOUT", "inSource"},
      {"QXBarGraph", "inSource"}, {"QXCLOCK", "outSource"}, {"QXLUT", ""}};
  const auto it = keys.find(kind);
  return it == keys.end() ? "source" : it->second;
}

// The project as a short script writes it.
std::string PanelFile(const std::string& kind, TSize size) {
  static QTemporaryDir dir;
  const std::string name = dir.path().toStdString() + "/" + kind + "_" +
                           std::to_string(size.PerSheet) + "x" + std::to_string(size.Sheets) +
                           ".qxproj";
  if (QFile::exists(QString::fromStdString(name))) return name;
  std::ofstream f(name, std::ios::binary);
  f << "QXGENERAL\r\nshowCompileState true\r\n";
  int n = 0;
  for (int s = 0; s < size.Sheets; ++s) {
    f << "QXSHEET\r\nname \"S" << s + 1 << "\"\r\n";
    for (int i = 0; i < size.PerSheet; ++i, ++n) {
      const std::string& k = kind == kMixed ? kKinds[static_cast<size_t>(n) % kKinds.size()] : kind;
      f << k << "\r\ndenom \"E" << n << "\"\r\n";
      if (const std::string key = FormulaKey(k); !key.empty())
        f << key << " \"#" << 1 + n % 900 << "\"\r\n";
      f << "position x=" << 30 * (i % 40) << " y=" << 25 * (i / 40) << "\r\n";
    }
  }
  return name;
}

class TOpenAnswer : public TDialogProvider {
 public:
  std::string File;
  // Every line of the panel is read: a message would say one was not.
  void Message(QWidget*, const QString& text) override { Messages.push_back(text.toStdString()); }
  std::vector<std::string> Messages;
  bool Question(QWidget*, const QString&) override { return false; }
  TSaveChoice SaveQuestion(QWidget*, const QString&) override { return TSaveChoice::Discard; }
  std::optional<TColor> ChooseColor(QWidget*, TColor) override { return std::nullopt; }
  std::optional<TFontDesc> ChooseFont(QWidget*, const TFontDesc&) override { return std::nullopt; }
  std::optional<std::string> ChooseFile(QWidget*, const TFileDialogRequest&) override {
    return File;
  }
};

// File > Open with the dialog answered, without the progress page's closing
// pause (the same for every panel).
// What the last open said (empty: nothing, every line was read).
std::string& OpenMessage() {
  static std::string text;
  return text;
}

void OpenOnly(const std::string& file) {
  TOpenAnswer answer;
  answer.File = file;
  SetDialogProvider(&answer);
  FormLoadSave->ClosePauseMs = 0;
  FileHandling->Open();
  Settle();
  FormLoadSave->ClosePauseMs = 200;
  SetDialogProvider(nullptr);
  OpenMessage() = answer.Messages.empty() ? std::string() : answer.Messages.front();
}

// A click on the empty sheet on the Edit page (it closes the channel list).
void ClickEmptySheet() {
  QWidget* panel = CurrentSheet->EditPanel;
  const QPointF at(5, panel->height() - 5);
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent e(type, at, panel->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &e);
  }
}

// New, and the project's instruments freed (New frees them a batch at a
// time while the window answers): the next figure starts from an empty one.
void CloseProject() {
  FileHandling->MarkUnchanged();
  const std::vector<QPointer<TSheet>> old(SheetList.begin(), SheetList.end());
  FileHandling->New();
  Settle();
  while (std::any_of(old.begin(), old.end(), [](const QPointer<TSheet>& s) { return !s.isNull(); }))
    Settle();
}

// Every value changes, so every picture of the page is taken anew.
void ChangeValues(double v) {
  TQXElement::ForEach([v](TQXElement& e) { e.SetValue(v); });
  TQXElement::UpdateDisplayAll();
  Settle();
}

struct TSamples {
  std::vector<double> V;
  double Min() const { return V.empty() ? 0 : *std::min_element(V.begin(), V.end()); }
};

using TFigures = std::map<std::string, TSamples>;

// cmdline and close: the program itself, once a round. False, and why in
// error, where the program failed; without an X server the two figures are
// left out (said once).
bool ProgramFigures(const std::string& file, TFigures& fig, std::string& error) {
  static bool noScreen = false;
  if (noScreen) return true;
  if (std::string why; !test::ScreenReady(why)) {
    noScreen = true;
    std::fprintf(stderr, "panel_bench: no cmdline and close figures: %s\n", why.c_str());
    return true;
  }
  test::TProgramTimes t;
  if (Wanted("cmdline") || Wanted("close")) {
    if (!test::TimeProgram(QX_PROGRAM, file, {}, t, error, &PerfChild)) return false;
    if (Wanted("cmdline")) fig["cmdline"].V.push_back(t.StartMs);
    if (Wanted("close")) fig["close"].V.push_back(t.CloseMs);
  }
  if (Wanted("close_run")) {
    test::TProgramRun connected;
    connected.StartFigure = "cmdline_run";
    connected.CloseFigure = "close_run";
    connected.Connect = true;
    if (!test::TimeProgram(QX_PROGRAM, file, connected, t, error, &PerfChild)) return false;
    fig["close_run"].V.push_back(t.CloseMs);
  }
  return true;
}

// The numeric panels' minima, by size and figure.
std::map<std::string, double>& NumericFloor() {
  static std::map<std::string, double> m;
  return m;
}

// Every panel's figures, in the order measured, for the table at the end.
struct TPanelRow {
  std::string Size, Kind;
  std::map<std::string, double> Ms;
};
std::vector<TPanelRow>& Rows() {
  static std::vector<TPanelRow> rows;
  return rows;
}

// The figures in the order the user meets them.
const std::vector<std::string> kFigures = {
    "open_edit",  "open_run", "cmdline",  "edit_first", "edit_sheet", "chan_open", "chan_close",
    "run_sheet",  "run_edit", "edit_run", "page",       "lang",       "new",       "sheet_del",
    "sheet_free", "paste",    "del_one",  "close",      "close_run"};

std::string SizeName(TSize size) {
  return std::to_string(size.PerSheet) + "x" + std::to_string(size.Sheets);
}

void MeasurePanel(benchmark::State& state, const std::string& kind, TSize size) {
  const std::string file = PanelFile(kind, size);
  const int total = size.PerSheet * size.Sheets;
  TFigures fig;
  double v = 0;
  for (auto _ : state) {
    for (int round = 0; round < Rounds(); ++round) {
      // Times f as the figure name, unless QX_PANEL_ONLY names others.
      auto time = [&fig](const std::string& name, auto&& f) {
        if (Wanted(name))
          fig[name].V.push_back(TimeMs(f));
        else
          f(), Settle();
      };
      // Open on the Run page, then on the Edit page, where the rest runs.
      if (Wanted("open_run")) {
        CloseProject();
        ShowPage(PageIndexRun);
        time("open_run", [&file] { OpenOnly(file); });
      }
      CloseProject();
      ShowPage(PageIndexEdit);
      time("open_edit", [&file] { OpenOnly(file); });
      if (Instruments() != total || !OpenMessage().empty()) {
        state.SkipWithError(("not every instrument loaded: " + OpenMessage()).c_str());
        return;
      }

      // The first visit of a sheet draws what was never drawn.
      time("edit_first", [] { SheetTabs->SelectTab(1); });
      time("edit_sheet", [] { SheetTabs->SelectTab(0); });
      time("edit_sheet", [] { SheetTabs->SelectTab(1); });
      time("edit_sheet", [] { SheetTabs->SelectTab(0); });

      // The channel list beside the sheet, opened from the ribbon and closed
      // by a click on the empty sheet.
      for (int i = 0; i < 2; ++i) {
        time("chan_open", [] { MainForm->ButtonKanallisteClick(); });
        const bool shown = !MainForm->PanelChannelArea->isHidden();
        time("chan_close", [] { ClickEmptySheet(); });
        if (!shown || !MainForm->PanelChannelArea->isHidden()) {
          state.SkipWithError("the channel list did not open and close");
          return;
        }
      }

      time("edit_run", [] { MainForm->TabBar->SelectTab(PageIndexRun); });
      time("run_sheet", [] { SheetTabs->SelectTab(1); });
      time("run_sheet", [] { SheetTabs->SelectTab(0); });
      ChangeValues(v += 1.25);
      time("run_edit", [] { MainForm->TabBar->SelectTab(PageIndexEdit); });

      ShowPage(PageIndexTerminal);
      time("page", [] { MainForm->TabBar->SelectTab(PageIndexRun); });
      time("lang", [] { TMainForm::MenuItemLanguageClick("en"); });
      time("lang", [] { TMainForm::MenuItemLanguageClick("de"); });

      ShowPage(PageIndexEdit);
      std::vector<TQXElement*> own;
      for (TQXElement* x : CurrentSheet->ElementList)
        if (!x->IsSubElement) own.push_back(x);
      TQXElement* e = own.at(own.size() / 2);
      CopyElement(e);
      time("paste", [] { PasteElement(); });
      TEditPanel::SelectElements({e});
      Settle();
      time("del_one", [] { TEditPanel::DeleteSelected(); });

      // Deleting a sheet is answered once the next sheet shows; the deleted
      // one's instruments are freed afterwards, a batch per pass of the
      // event loop, until sheet_free.
      {
        const QPointer<TSheet> deleted = SheetList.front();
        const auto t0 = Clock::now();
        if (Wanted("sheet_del")) PerfCtl("enable\n");
        SheetTabs->CmdDelete(SheetTabs->Tabs.at(0));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (Wanted("sheet_del")) {
          fig["sheet_del"].V.push_back(Ms(Clock::now() - t0));
          PerfCtl("disable\n");
        }
        while (!deleted.isNull()) Settle();
        if (Wanted("sheet_free")) fig["sheet_free"].V.push_back(Ms(Clock::now() - t0));
      }

      FileHandling->MarkUnchanged();
      time("new", [] { FileHandling->New(); });

      // The program itself, from the command line with the panel to its
      // close.
      if (Wanted("cmdline") || Wanted("close") || Wanted("close_run")) {
        if (std::string error; !ProgramFigures(file, fig, error)) {
          state.SkipWithError(("the program from the command line: " + error).c_str());
          return;
        }
      }
    }
  }
  CloseProject();
  ShowPage(PageIndexRun);
  auto& floor = NumericFloor();
  Rows().push_back({SizeName(size), kind, {}});
  for (const auto& [name, samples] : fig) {
    Rows().back().Ms[name] = samples.Min();
    const double ms = samples.Min();
    state.counters[name] = ms;
    const std::string key = SizeName(size) + "/" + name;
    if (kind == kKinds.front()) floor[key] = ms;
    if (kind != kKinds.front() && floor.count(key) && floor[key] > 0)
      state.counters[name + "_x"] = ms / floor[key];
  }
}

// ---- connected, no frame arriving --------------------------------------------

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int Threads() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("Threads:", 0) == 0) return std::atoi(line.c_str() + 8);
  return 0;
}

void RunFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Cores taken over 4 s while connected, on the Run page.
double IdleCores(const std::string& kind, int count, int* threads) {
  CloseProject();
  ShowPage(PageIndexRun);
  OpenOnly(PanelFile(kind, {count, 1}));
  ShowPage(PageIndexRun);
  MainForm->ButtonConnectClick();
  RunFor(1000);  // the first ticks settle
  const double cpu0 = CpuSeconds();
  const auto t0 = Clock::now();
  // QX_PANEL_IDLE_MS: a longer measure, to attach a profiler meanwhile.
  const char* idle = std::getenv("QX_PANEL_IDLE_MS");
  RunFor(idle ? std::max(1000, std::atoi(idle)) : 4000);
  const double cores = (CpuSeconds() - cpu0) / (Ms(Clock::now() - t0) / 1000);
  *threads = Threads();
  MainForm->ButtonDisconnectClick();
  Settle();
  CloseProject();
  return cores;
}

void BM_ChartsIdle(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int threads = 0, floorThreads = 0;
    state.counters["cores"] = IdleCores("QXTIMECHART", count, &threads);
    state.counters["threads"] = threads;
    state.counters["numeric_cores"] = IdleCores(kKinds.front(), count, &floorThreads);
    state.counters["numeric_threads"] = floorThreads;
  }
}

// Per size, a row per kind: each figure in ms and, beside it, its ratio to
// the numeric displays'.
void PrintTable() {
  std::string size;
  for (const TPanelRow& row : Rows()) {
    if (row.Size != size) {
      size = row.Size;
      const auto x = size.find('x');
      std::printf("\n%s a sheet on %s sheets, ms (ratio to numeric displays)\n%-14s",
                  size.substr(0, x).c_str(), size.substr(x + 1).c_str(), "kind");
      for (const std::string& f : kFigures) std::printf(" %16s", f.c_str());
      std::printf("\n");
    }
    std::printf("%-14s", row.Kind.c_str());
    for (const std::string& f : kFigures) {
      const auto it = row.Ms.find(f);
      if (it == row.Ms.end()) {
        std::printf(" %16s", "-");
        continue;
      }
      const std::string key = row.Size + "/" + f;
      const auto floor = NumericFloor().find(key);
      char cell[64];
      if (row.Kind != kKinds.front() && floor != NumericFloor().end() && floor->second > 0)
        std::snprintf(cell, sizeof cell, "%.1f (%.1f)", it->second, it->second / floor->second);
      else
        std::snprintf(cell, sizeof cell, "%.1f", it->second);
      std::printf(" %16s", cell);
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

void RegisterAll() {
  for (TSize size : kSizes) {
    std::vector<std::string> kinds = kKinds;
    kinds.push_back(kMixed);
    for (const std::string& kind : kinds) {
      benchmark::RegisterBenchmark(
          ("Panel/" + SizeName(size) + "/" + kind).c_str(),
          [kind, size](benchmark::State& s) { MeasurePanel(s, kind, size); })
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RegisterBenchmark("ChartsIdle", BM_ChartsIdle)
      ->Arg(100)
      ->Arg(200)
      ->Arg(400)
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  qx::RegisterAll();
  return qx::RunGuiBenchmarks(argc, argv, QSize(1600, 1000), nullptr, &qx::PrintTable);
}
