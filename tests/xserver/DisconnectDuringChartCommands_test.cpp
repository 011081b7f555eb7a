// A panel of time charts whose control channel a peer fills with commands
// over a TCP client port, 20 a second, as the user saw it: the
// user's press on "Trennen" is answered at once, however many charts act
// on the commands, and every chart went on sampling meanwhile.
#include <QLabel>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "channels/uSocketIO.h"
#include "channels/uTerminal.h"
#include "editing/uSheet.h"
#include "instruments/uQXTimeChart.h"
#include "shell/uSheetSelect.h"
#include "widgets/uRibbonButton.h"
#include "widgets/uTabBar.h"
#include "xserver/XFixture.h"

namespace qx::test {
namespace {

using Clock = std::chrono::steady_clock;

// Sanitized builds run several times slower: there the bound only checks
// that the window stays live.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlower = 4;
#else
constexpr int kSlower = 1;
#endif

class DisconnectDuringChartCommands : public XAppFixture,
                                      public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    StopPeer();
    XAppFixture::TearDown();
  }

  // The panel of `charts` time charts on #950, sampling #1 every 100 ms,
  // connected to the peer.
  void RunPanel(int charts) {
    std::string err;
    ASSERT_TRUE(listener.Listen("127.0.0.1", "0", err)) << err;
    std::string project =
        "QXTCPCONNECTION\r\nip \"127.0.0.1\"\r\nport \"0\"\r\n"
        "clientIp \"127.0.0.1\"\r\nclientPort \"" +
        std::to_string(listener.LocalPort()) + "\"\r\nQXSHEET\r\nname \"A\"\r\n";
    for (int i = 0; i < charts; ++i) {
      project += "QXTIMECHART\r\nsource1 \"#1\"\r\ncontrolSource \"#950\"\r\ndutycycle 0.1\r\n";
      project += "position x=" + std::to_string(10 + (i % 20) * 60) +
                 " y=" + std::to_string(10 + (i / 20) * 30) + "\r\nsize x=120 y=80\r\n";
    }
    ASSERT_NO_FATAL_FAILURE(OpenProject(TempFile("charts.qxproj", project)));
    Click(form->TabBar->Tabs[PageIndexRun]);
    Click(form->ButtonConnect);
    ASSERT_TRUE(ProcessUntil([] { return Terminal->Connected.load(); }));
    ASSERT_EQ(listener.Accept(peer, 10000, nullptr), TIoStatus::Ok);
    for (TQXElement* e : CurrentSheet->ElementList)
      if (auto* c = dynamic_cast<TQXTimeChart*>(e)) timeCharts.push_back(c);
    ASSERT_EQ(static_cast<int>(timeCharts.size()), charts);
  }

  void Send(const std::string& frames) {
    ASSERT_EQ(peer.SendAll(frames, 10000, nullptr), TIoStatus::Ok);
  }
  void StartPeer(const std::string& frames, int periodMs) {
    peerThread = std::thread([this, frames, periodMs] {
      auto next = Clock::now();
      while (!peerStop.load()) {
        if (peer.SendAll(frames, 100, nullptr) == TIoStatus::Ok) sent.fetch_add(1);
        next += std::chrono::milliseconds(periodMs);
        std::this_thread::sleep_until(next);
      }
    });
  }
  void StopPeer() {
    peerStop.store(true);
    if (peerThread.joinable()) peerThread.join();
  }

  TTcpListener listener;
  TTcpSocket peer;
  std::thread peerThread;
  std::atomic<bool> peerStop{false};
  std::atomic<int> sent{0};
  std::vector<TQXTimeChart*> timeCharts;
};

TEST_P(DisconnectDuringChartCommands, TrennenAnswersAtOnce) {
  ASSERT_NO_FATAL_FAILURE(RunPanel(GetParam()));
  ASSERT_NO_FATAL_FAILURE(Send("#1F5;"));
  StartPeer("#950F1;#950Sclear;", 50);
  ProcessFor(2000);
  ASSERT_GT(sent.load(), 20);
  // The charts sample on: the time of each has gone on with its rows.
  int behind = 0;
  for (TQXTimeChart* c : timeCharts) behind += c->SampleTime.load() < 1.5 ? 1 : 0;
  EXPECT_EQ(behind, 0) << "charts whose sampling waited for the commands";

  MoveTo(form->ButtonDisconnect, form->ButtonDisconnect->rect().center());
  const auto pressed = Clock::now();
  Press();
  Release();
  ASSERT_TRUE(ProcessUntil([] { return !Terminal->Connected.load(); }));
  const auto answered = Clock::now() - pressed;
  Shot("disconnect-during-chart-commands-" + std::to_string(GetParam()));
  StopPeer();
  EXPECT_LT(answered, std::chrono::milliseconds(500 * kSlower))
      << std::chrono::duration_cast<std::chrono::milliseconds>(answered).count() << " ms";
  EXPECT_EQ(form->StatusLabel->text(), "Getrennt");
  // The window goes on answering: the Edit page opens at a click.
  Click(form->TabBar->Tabs[PageIndexEdit]);
  EXPECT_TRUE(ProcessUntil([this] { return form->TabBar->ItemIndex == PageIndexEdit; }, 2000));
}

INSTANTIATE_TEST_SUITE_P(Charts, DisconnectDuringChartCommands, ::testing::Values(40, 400),
                         [](const auto& info) { return std::to_string(info.param); });

}  // namespace
}  // namespace qx::test
