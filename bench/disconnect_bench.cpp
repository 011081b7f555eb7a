// Disconnect with the main window attached while peers flood the ports:
// four TCP clients of a TCP server port sending as fast as they can, plus a
// UDP peer at about 300 000 frames/s; and time charts whose control channel
// a peer fills with commands over a TCP client port. Measured: from the
// disconnect button until the status reads "Getrennt" (Disconnect has
// returned). Target: below 0.5 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "GuiBenchMain.h"
#include "channels/uQXPorts.h"
#include "channels/uSocketIO.h"
#include "channels/uTCPConnectionPort.h"
#include "channels/uTCPServerPort.h"
#include "channels/uTerminal.h"
#include "channels/uUDPPort.h"
#include "formula/UCalculate.h"
#include "instruments/uQXInOut.h"
#include "instruments/uQXNumericDisp.h"
#include "instruments/uQXTimeChart.h"
#include "shell/uInit.h"
#include "shell/uMain.h"
#include "shell/uTerminalSheet.h"
#include "widgets/uTabBar.h"

namespace qx {
namespace {

using Clock = std::chrono::steady_clock;

std::string Chunk(const char* frame, size_t size) {
  std::string s;
  while (s.size() < size) s += frame;
  return s;
}

void ProcessFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// range(0): TCP clients; range(1): UDP frames per second (0: no UDP);
// range(2): 1 with the terminal page switched on for the server port;
// range(3): 1 when the run also sends big frames to the peers, which never
// read, so a send waits for its time-out when Disconnect comes.
// Presses Disconnect, timed from the paused state, then lets what waited
// behind it run and stops the far end (stopFlood).
void TimedDisconnect(benchmark::State& state, const std::function<void()>& stopFlood) {
  state.ResumeTiming();
  const auto begin = Clock::now();
  MainForm->ButtonDisconnectClick();
  const bool shown = MainForm->StatusLabel->text() == "Getrennt";
  const double took = std::chrono::duration<double>(Clock::now() - begin).count();

  state.PauseTiming();
  const auto drainBegin = Clock::now();
  QCoreApplication::processEvents();  // what waits behind Disconnect
  state.counters["drain_ms"] =
      std::chrono::duration<double>(Clock::now() - drainBegin).count() * 1000;
  stopFlood();
  state.SetIterationTime(took);
  if (!shown) state.SkipWithError("status not \"Getrennt\"");
  state.counters["disconnect_ms"] = took * 1000;
}

void BM_DisconnectUnderFlood(benchmark::State& state) {
  const int clients = static_cast<int>(state.range(0));
  const int64_t udpRate = state.range(1);
  if (Term && Term->CheckBox1) {
    Term->CheckBox1->setChecked(state.range(2) != 0);
    Term->SelectPort();
  }
  auto* display = TQXNumericDisp::ElemCreate();
  display->SetSource("#1");
  // Forwards every value back out: the peers, which never read, get frames.
  auto* forward = TQXInOut::ElemCreate();
  forward->SetSource("#1");
  forward->SetOutSource("#3");
  forward->SetShowAnim(true);
  TQXElement::FillUpdateList();
  CompileAndInit();
  for (auto _ : state) {
    state.PauseTiming();
    PortList->FreeAll();
    TTCPServer& server = TTCPServer::CreateInstance(*PortList);
    // Copied from strings: GCC 12 warns falsely on literals assigned here.
    const std::string loopback = "127.0.0.1", anyPort = "0", discard = "9";
    server.ListenIp = loopback;
    server.ListenPort = anyPort;
    TUDPPort& udp = TUDPPort::CreateInstance(*PortList);
    udp.LocalIp = loopback;
    udp.ClientIp = loopback;
    udp.LocalPort = anyPort;
    udp.ClientPort = discard;
    MainForm->ButtonConnectClick();
    if (!Terminal->Connected.load()) {
      state.SkipWithError("no run");
      break;
    }
    std::string err;
    std::vector<TTcpSocket> peers(static_cast<size_t>(clients));
    for (auto& p : peers) {
      (void)p.Connect("", "", "127.0.0.1", std::to_string(server.BoundPort()), 30000, nullptr, err);
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> floods;
    const std::string tcpChunk = Chunk("#1F1;", 8192);
    for (auto& p : peers) {
      floods.emplace_back([&stop, &p, &tcpChunk] {
        while (!stop.load()) (void)p.SendAll(tcpChunk, 100, nullptr);
      });
    }
    if (udpRate > 0) {
      floods.emplace_back([&stop, &udp, udpRate] {
        TUdpSocket peer;
        std::string e;
        TSockAddr to;
        if (!peer.Bind("127.0.0.1", "0", e) ||
            !ResolveAddress("127.0.0.1", std::to_string(udp.BoundPort()), SOCK_DGRAM, false, to, e))
          return;
        const std::string chunk = Chunk("#2F5;", 1000);  // 200 frames
        const int64_t framesPerChunk = static_cast<int64_t>(chunk.size() / 5);
        const auto start = Clock::now();
        int64_t sent = 0;
        while (!stop.load()) {
          const auto due = start + std::chrono::microseconds(sent * 1000000 / udpRate);
          if (Clock::now() < due) {
            std::this_thread::sleep_until(due);
            continue;
          }
          (void)peer.SendTo(to, chunk);
          sent += framesPerChunk;
        }
      });
    }
    ProcessFor(1500);  // the run's ticks go on as the user sees them
    if (state.range(3)) {
      const std::string big = "#3S" + std::string(65536, 'x') + ";";
      const auto fillEnd = Clock::now() + std::chrono::milliseconds(300);
      while (Clock::now() < fillEnd) {
        (void)Terminal->SendFrame(3, big);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    TimedDisconnect(state, [&] {
      stop.store(true);
      for (auto& t : floods) t.join();
    });
    ProcessFor(100);
    state.ResumeTiming();
  }
  delete forward;
  delete display;
}
BENCHMARK(BM_DisconnectUnderFlood)
    ->Args({4, 0, 0, 0})
    ->Args({4, 300000, 0, 0})
    ->Args({4, 0, 1, 0})
    ->Args({4, 300000, 1, 0})
    ->Args({4, 300000, 0, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// range(0): time charts listening to #950 (sampling #1 every 100 ms);
// range(1): command sets a second (0: as fast as the connection takes them);
// range(2): 0: a number and "clear" each; 1: a number and a command of each
// kind in turn. After 3 s of commands: Disconnect; how late a 20 ms timer
// fired at worst meanwhile (late_ms: the window's answer to input); and the
// widest step between two rows of a chart that listens to nothing (100 ms
// when no sample waited).
void BM_DisconnectUnderChartCommands(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int64_t rate = state.range(1);
  std::vector<TQXTimeChart*> charts;
  for (int i = 0; i <= count; ++i) {
    auto* c = TQXTimeChart::ElemCreate();
    c->SetSource("#1");
    if (i < count) c->ControlElement->SetSource("#950");
    c->SetSamplePeriod(0.1);
    // A grid larger than the window, as a panel of many charts is.
    c->SetLeft(10 + (i % 20) * 65);
    c->SetTop(10 + (i / 20) * 45);
    c->SetWidth(60);
    c->SetHeight(40);
    charts.push_back(c);
  }
  TQXTimeChart* watch = charts.back();
  TQXElement::FillUpdateList();
  MainForm->TabBar->SelectTab(0);  // the Run page shows them
  const std::vector<std::string> plain = {"#950F1;#950Sclear;"};
  const std::vector<std::string> mixed = {
      "#950F3;#950SYSpacing;", "#950F1;#950Sclear;", "#950F40;#950SXMax;", "#950F5;#950SYMax;",
      "#950F7;#950SXSpacing;", "#950F30;#950SXMax;", "#950F9;#950SYMax;",  "#950SReset;"};
  const std::vector<std::string>& turns = state.range(2) ? mixed : plain;
  for (auto _ : state) {
    state.PauseTiming();
    PortList->FreeAll();
    TTcpListener listener;
    std::string err;
    if (!listener.Listen("127.0.0.1", "0", err)) {
      state.SkipWithError("no listener");
      break;
    }
    TTCPConnection& port = TTCPConnection::CreateInstance(*PortList);
    const std::string loopback = "127.0.0.1", anyPort = "0";
    port.LocalIp = loopback;
    port.LocalPort = anyPort;
    port.ClientIp = loopback;
    port.ClientPort = std::to_string(listener.LocalPort());
    MainForm->ButtonConnectClick();
    TTcpSocket peer;
    if (!Terminal->Connected.load() || listener.Accept(peer, 10000, nullptr) != TIoStatus::Ok) {
      state.SkipWithError("no run");
      break;
    }
    (void)peer.SendAll("#1F5;", 1000, nullptr);
    std::atomic<bool> stop{false};
    std::thread flood([&] {
      auto next = Clock::now();
      for (size_t i = 0; !stop.load(); i = (i + 1) % turns.size()) {
        (void)peer.SendAll(turns[i], 100, nullptr);
        if (rate > 0) {
          next += std::chrono::microseconds(1000000 / rate);
          std::this_thread::sleep_until(next);
        }
      }
    });
    // How late a 20 ms timer fires: what a click waits for meanwhile.
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QElapsedTimer since;
    double lateMs = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
      lateMs = std::max(lateMs, static_cast<double>(since.restart()) - 20.0);
    });
    since.start();
    probe.start(20);
    ProcessFor(3000);
    probe.stop();
    state.counters["late_ms"] = lateMs;
    watch->UpdateDisplay();
    double widest = 0, last = -1;
    for (auto it = watch->Graph(1)->data()->constBegin(); it != watch->Graph(1)->data()->constEnd();
         ++it) {
      if (last >= 0) widest = std::max(widest, it->key - last);
      last = it->key;
    }
    TimedDisconnect(state, [&] {
      stop.store(true);
      flood.join();
    });
    state.counters["widest_row_step_ms"] = widest * 1000;
    watch->ResetValue();
    ProcessFor(100);
    state.ResumeTiming();
  }
  for (TQXTimeChart* c : charts) delete c;
}
BENCHMARK(BM_DisconnectUnderChartCommands)
    ->Args({40, 20, 0})
    ->Args({40, 0, 0})
    ->Args({400, 20, 0})
    ->Args({400, 100, 1})
    ->Args({400, 0, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qx

int main(int argc, char** argv) {
  return qx::RunGuiBenchmarks(argc, argv, QSize(1400, 1000));
}
