// Commands on a chart's control channel, sent by a peer over a TCP client
// port as a device sends them: each acts where it stands among the values
// (a "clear" takes the points before it and none after it), the sampling of
// every time chart keeps its time while they pour in, and Disconnect answers
// at once however many charts listen and however fast they come.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "channels/uLossNotify.h"
#include "channels/uSocketIO.h"
#include "channels/uTCPConnectionPort.h"
#include "gui_support/AppFixture.h"
#include "instruments/uQXTimeChart.h"
#include "instruments/uQXXYChart.h"

namespace qx {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Sanitized builds run several times slower: there the bounds only check
// that the run stays live.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlower = 4;
#else
constexpr int kSlower = 1;
#endif
constexpr milliseconds kAnswer{500 * kSlower};

long long Ms(Clock::duration d) {
  return std::chrono::duration_cast<milliseconds>(d).count();
}

// The peer: listens, is connected to by the run's TCP client port, and
// sends frames, once or again and again from a thread of its own.
class ChartCommands : public test::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    std::string err;
    ASSERT_TRUE(listener.Listen("127.0.0.1", "0", err)) << err;
    PortList->FreeAll();
    TTCPConnection& p = TTCPConnection::CreateInstance(*PortList);
    p.LocalIp = std::string("127.0.0.1");
    p.LocalPort = std::string("0");
    p.ClientIp = std::string("127.0.0.1");
    p.ClientPort = std::to_string(listener.LocalPort());
    port = &p;
  }
  void TearDown() override {
    StopPeer();
    AppFixture::TearDown();
  }

  void Connect() {
    form->TabBar->SelectTab(0);
    form->ButtonConnectClick();
    ASSERT_TRUE(Terminal->Connected.load()) << port->LastErrorText;
    ASSERT_EQ(listener.Accept(peer, 10000, nullptr), TIoStatus::Ok);
  }
  void Send(const std::string& frames) {
    ASSERT_EQ(peer.SendAll(frames, 10000, nullptr), TIoStatus::Ok);
  }
  // The frames of each turn in order, one every periodMs (0: as fast as
  // the connection takes them), again and again.
  void StartPeer(std::vector<std::string> turns, int periodMs) {
    peerStop.store(false);
    peerThread = std::thread([this, turns = std::move(turns), periodMs] {
      auto next = Clock::now();
      for (size_t i = 0; !peerStop.load(); i = (i + 1) % turns.size()) {
        if (peer.SendAll(turns[i], 100, nullptr) == TIoStatus::Ok) sent.fetch_add(1);
        if (periodMs > 0) {
          next += milliseconds(periodMs);
          std::this_thread::sleep_until(next);
        }
      }
    });
  }
  void StopPeer() {
    peerStop.store(true);
    if (peerThread.joinable()) peerThread.join();
  }
  // Disconnect as the button does; how long until it returned.
  Clock::duration TimedDisconnect() {
    const auto start = Clock::now();
    form->ButtonDisconnectClick();
    return Clock::now() - start;
  }

  static std::vector<TQXTimeChart*> TimeCharts(int count, const std::string& control) {
    std::vector<TQXTimeChart*> charts;
    for (int i = 0; i < count; ++i) {
      auto* c = TQXTimeChart::ElemCreate();
      c->SetSource("#1");
      c->ControlElement->SetSource(control);
      c->SetSamplePeriod(0.1);
      charts.push_back(c);
    }
    return charts;
  }
  static std::vector<double> Xs(const TQXTimeChart* c) {
    std::vector<double> x;
    for (auto it = c->Graph(1)->data()->constBegin(); it != c->Graph(1)->data()->constEnd(); ++it)
      x.push_back(it->key);
    return x;
  }
  static std::vector<double> Ys(const TQXTimeChart* c) {
    std::vector<double> y;
    for (auto it = c->Graph(1)->data()->constBegin(); it != c->Graph(1)->data()->constEnd(); ++it)
      y.push_back(it->value);
    return y;
  }
  // The widest step between two rows of 100 ms: beyond one period a row
  // was late or lost.
  static double WidestGap(const std::vector<double>& x) {
    double widest = 0;
    for (size_t i = 1; i < x.size(); ++i) widest = std::max(widest, x[i] - x[i - 1]);
    return widest;
  }
  static double Span(const std::vector<double>& x) { return x.empty() ? 0 : x.back() - x.front(); }
  // More than three periods: no busy machine delays a sample so far.
  static constexpr double kLate = 0.35;
  static std::vector<double> Xs(const TQXXYChart* c) {
    std::vector<double> x;
    for (auto it = c->Curve(1)->data()->constBegin(); it != c->Curve(1)->data()->constEnd(); ++it)
      x.push_back(it->key);
    return x;
  }

  TTcpListener listener;
  TTcpSocket peer;
  TTCPConnection* port = nullptr;
  std::thread peerThread;
  std::atomic<bool> peerStop{false};
  std::atomic<int> sent{0};
};

// X values and commands in one read: a command takes exactly the points
// that came before it, whenever the GUI thread gets to it.
TEST_F(ChartCommands, XYChartCommandsActBetweenThePointsAroundThem) {
  auto* c = TQXXYChart::ElemCreate();
  c->SetSource("#1");
  c->ControlElement->SetSource("#9");
  ASSERT_NO_FATAL_FAILURE(Connect());
  struct Case {
    const char* what;
    std::string frames;
    std::vector<double> points;
  };
  const Case cases[] = {
      {"clear", "#1F5;#9Sclear;#1F6;", {6}},
      {"reset", "#1F5;#9SReset;#1F6;", {6}},
      {"two clears", "#1F1;#9Sclear;#1F2;#1F3;#9SCLEAR;#1F4;", {4}},
      {"clear last", "#1F1;#1F2;#9Sclear;", {}},
      {"points after a setting", "#1F1;#9F30;#9SXMax;#1F2;", {1, 2}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Send("#9Sclear;");
    ASSERT_TRUE(ProcessUntil([&] { return c->PointCount(1) == 0; }));
    ProcessFor(450);  // a display tick: nothing is left to come
    ASSERT_EQ(c->PointCount(1), 0);
    Send(k.frames);
    ProcessUntil([&] { return Xs(c) == k.points; }, 3000);
    ProcessFor(450);
    EXPECT_EQ(Xs(c), k.points);
  }
  EXPECT_EQ(c->X.Max, 30);
  // The number that follows a command is not the command's.
  Send("#9F200;#9SXMax;#9F7;#9SXMin;#9F1;");
  ASSERT_TRUE(ProcessUntil([&] { return c->X.Min == 7; }));
  EXPECT_EQ(c->X.Max, 200);
}

// The time chart samples every 10 ms: "clear" and "reset" take the rows
// sampled before them, never one after them, and after a reset the time
// starts at 0 with the first row that follows it.
TEST_F(ChartCommands, TimeChartCommandsTakeOnlyTheRowsBeforeThem) {
  auto* c = TQXTimeChart::ElemCreate();
  c->SetSource("#3");
  c->ControlElement->SetSource("#7");
  c->SetSamplePeriod(0.01);
  ASSERT_NO_FATAL_FAILURE(Connect());
  const auto onlyValue = [&](double v) {
    const std::vector<double> y = Ys(c);
    return !y.empty() && std::all_of(y.begin(), y.end(), [v](double e) { return e == v; });
  };
  Send("#3F1;");
  ASSERT_TRUE(ProcessUntil([&] { return c->PointCount(1) > 50; }));

  Send("#3F2;#7Sclear;");
  ASSERT_TRUE(ProcessUntil([&] { return onlyValue(2); }, 3000)) << "rows from before the clear";
  const double timeRuns = Xs(c).front();
  EXPECT_GT(timeRuns, 0.4);  // the time goes on
  for (int tick = 0; tick < 3; ++tick) {
    ProcessFor(150);
    EXPECT_TRUE(onlyValue(2));
  }

  Send("#3F3;#7Sreset;");
  ASSERT_TRUE(ProcessUntil([&] { return onlyValue(3); }, 3000)) << "rows from before the reset";
  ProcessFor(450);
  ASSERT_TRUE(onlyValue(3));
  const std::vector<double> x = Xs(c);
  EXPECT_LT(x.front(), 0.05);  // the time starts again with the first row after it
  EXPECT_LT(x.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(x.begin(), x.end()));
  EXPECT_LT(c->SampleTime.load(), 1.0);
  EXPECT_EQ(c->ViewMin, 0);
}

// The panel: 40 time charts listening to #950, a peer that sends a
// number and "clear" 20 times a second. A chart that listens to nothing
// beside them keeps its 100 ms rows, every chart acts on the last command,
// and Disconnect answers within half a second.
TEST_F(ChartCommands, FortyChartsKeepSamplingAndDisconnectAnswersAtOnce) {
  const std::vector<TQXTimeChart*> charts = TimeCharts(40, "#950");
  TQXTimeChart* watch = TimeCharts(1, "").front();
  ASSERT_NO_FATAL_FAILURE(Connect());
  Send("#1F5;");
  LossNotify->Reset();
  StartPeer({"#950F1;#950Sclear;"}, 50);
  ProcessFor(3000);
  ASSERT_GT(sent.load(), 40);

  watch->UpdateDisplay();
  const std::vector<double> x = Xs(watch);
  EXPECT_GT(Span(x), 2.5) << x.size() << " rows";
  EXPECT_LT(WidestGap(x), kLate) << "a sample waited for the commands";
  EXPECT_FALSE(LossNotify->RecvLoss.load());

  const auto took = TimedDisconnect();
  StopPeer();
  EXPECT_LT(took, kAnswer) << Ms(took) << " ms";
  EXPECT_FALSE(Terminal->Connected.load());
  for (TQXTimeChart* c : charts) EXPECT_FALSE(c->SampleTimer->Enabled());
}

// 400 charts on the channel: at 20 commands a second the sampling keeps its
// time; with a command every 10 ms, every kind of them, each chart ends on
// the last one sent; and with commands as fast as the connection takes
// them, Disconnect answers within half a second.
TEST_F(ChartCommands, FourHundredChartsUnderAFloodOfCommands) {
  const std::vector<TQXTimeChart*> charts = TimeCharts(400, "#950");
  TQXTimeChart* watch = TimeCharts(1, "").front();
  ASSERT_NO_FATAL_FAILURE(Connect());
  Send("#1F5;");
  LossNotify->Reset();
  StartPeer({"#950F1;#950Sclear;"}, 50);
  ProcessFor(2000);
  StopPeer();
  watch->UpdateDisplay();
  const std::vector<double> x = Xs(watch);
  EXPECT_GT(Span(x), 1.5) << x.size() << " rows";
  EXPECT_LT(WidestGap(x), kLate) << "a sample waited for the commands";
  EXPECT_FALSE(LossNotify->RecvLoss.load());

  // A command every 10 ms, of every kind in turn.
  StartPeer({"#950F3;#950SYSpacing;", "#950F1;#950Sclear;", "#950F40;#950SXMax;", "#950SReset;"},
            10);
  ProcessFor(1000);
  StopPeer();
  // The value changes, then the charts are cleared: what they show then
  // was sampled after the clear, so all of it holds the new value.
  ASSERT_NO_FATAL_FAILURE(Send("#950F77;#950SXMax;#1F6;#950Sclear;"));
  ASSERT_TRUE(ProcessUntil(
      [&] {
        return std::all_of(charts.begin(), charts.end(), [](auto* c) { return c->T.Max == 77; });
      },
      20000 * kSlower));
  const auto allNew = [&] {
    return std::all_of(charts.begin(), charts.end(), [](auto* c) {
      const std::vector<double> y = Ys(c);
      return !y.empty() && std::all_of(y.begin(), y.end(), [](double v) { return v == 6; });
    });
  };
  ASSERT_TRUE(ProcessUntil(allNew, 20000 * kSlower)) << "rows from before the clear";
  ProcessFor(450);
  EXPECT_TRUE(allNew());
  for (TQXTimeChart* c : charts) ASSERT_EQ(c->GetYSpacing(1), 3);

  StartPeer({"#950F1;#950Sclear;#950SReset;"}, 0);
  ProcessFor(500);
  const auto took = TimedDisconnect();
  StopPeer();
  EXPECT_LT(took, kAnswer) << Ms(took) << " ms";
  EXPECT_FALSE(Terminal->Connected.load());
}

}  // namespace
}  // namespace qx
