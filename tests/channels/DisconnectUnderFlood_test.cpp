// Disconnect while a peer floods a port: the run must end promptly instead
// of waiting for the peer to stop talking, and every receive thread must end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "channels/support/HubFakes.h"
#include "channels/support/LocalHttpServer.h"
#include "channels/support/PortHarness.h"
#include "channels/support/PtyPair.h"
#include "channels/uComPort.h"
#include "channels/uSerialIO.h"
#include "channels/uTCPConnectionPort.h"
#include "channels/uTCPServerPort.h"
#include "channels/uUDPPort.h"
#include "channels/uURLPort.h"

namespace qx {
namespace {

using test::THarness;
using test::WaitUntil;
using Clock = std::chrono::steady_clock;

// Counts instead of recording: a flood would fill memory with frame texts.
class TCountingTerm : public TTermSink {
 public:
  void AddCloseMark() override { closeMarks.fetch_add(1); }
  void AddRecvCommand(std::string_view, bool) override { frames.fetch_add(1); }
  std::atomic<size_t> closeMarks{0}, frames{0};
};

// A run of frames, about size bytes long.
std::string FloodChunk(size_t size, std::string_view frame = "#1F1;") {
  std::string chunk;
  while (chunk.size() < size) chunk += frame;
  return chunk;
}

// Sends with send() until told to stop, or for at most kFloodCap, so a port
// that never stops reading still lets the test end (and fail).
class TFlood {
 public:
  static constexpr auto kFloodCap = std::chrono::seconds(10);
  ~TFlood() { Stop(); }
  void Start(std::function<void()> send) {
    thread_ = std::thread([this, send = std::move(send)] {
      const auto end = Clock::now() + kFloodCap;
      while (!stop_.load() && Clock::now() < end) send();
    });
  }
  void Stop() {
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

enum class TKind { Udp, TcpClient, TcpServer, Serial, Url };

struct TFloodCase {
  TKind kind;
  const char* name;
  size_t receiveThreads;  // close marks once every thread has ended
};

void PrintTo(const TFloodCase& c, std::ostream* os) {
  *os << c.name;
}

class DisconnectUnderFlood : public ::testing::TestWithParam<TFloodCase> {
 protected:
  void SetUp() override {
    h.hub.SetTermSink(&term);
    peerChunk = FloodChunk(8192);
  }

  // Opens a port of the case's kind with a flooding peer; the port is the
  // terminal port so its threads' ends are counted.
  void OpenFlooded(TKind kind) {
    std::string err;
    switch (kind) {
      case TKind::Udp: {
        auto& p = TUDPPort::CreateInstance(h.ports);
        p.LocalIp = p.ClientIp = "127.0.0.1";
        p.LocalPort = "0";
        ASSERT_TRUE(udpPeer.Bind("127.0.0.1", "0", err)) << err;
        p.ClientPort = std::to_string(udpPeer.LocalPort());
        port = &p;
        Connect();
        TSockAddr to;
        ASSERT_TRUE(
            ResolveAddress("127.0.0.1", std::to_string(p.BoundPort()), SOCK_DGRAM, false, to, err));
        flood.Start([this, to] {
          if (udpPeer.SendTo(to, peerChunk) != TIoStatus::Ok) std::this_thread::yield();
        });
        break;
      }
      case TKind::TcpClient: {
        ASSERT_TRUE(listener.Listen("127.0.0.1", "0", err)) << err;
        auto& p = TTCPConnection::CreateInstance(h.ports);
        p.LocalIp = p.ClientIp = "127.0.0.1";
        p.LocalPort = "0";
        p.ClientPort = std::to_string(listener.LocalPort());
        port = &p;
        Connect();
        tcpPeers.emplace_back();
        ASSERT_EQ(listener.Accept(tcpPeers.back(), 30000, nullptr), TIoStatus::Ok);
        FloodTcpPeers();
        break;
      }
      case TKind::TcpServer: {
        auto& p = TTCPServer::CreateInstance(h.ports);
        p.ListenIp = "127.0.0.1";
        p.ListenPort = "0";
        port = &p;
        Connect();
        for (int i = 0; i < 2; ++i) {
          tcpPeers.emplace_back();
          ASSERT_EQ(tcpPeers.back().Connect("", "", "127.0.0.1", std::to_string(p.BoundPort()),
                                            30000, nullptr, err),
                    TIoStatus::Ok)
              << err;
        }
        ASSERT_TRUE(WaitUntil([&] { return p.ClientCount() == 2; }));
        FloodTcpPeers();
        break;
      }
      case TKind::Serial: {
        ASSERT_TRUE(pty.Start(err)) << err;
        auto& p = TComPort::CreateInstance(h.ports);
        p.PortName = pty.A();
        port = &p;
        Connect();
        ASSERT_TRUE(far.Open(pty.B(), {})) << far.LastErrorText();
        flood.Start([this] { (void)far.Write(peerChunk, 100); });
        break;
      }
      case TKind::Url: {
        // The server answers every frame the run sends with frames of its
        // own; the run keeps sending.
        ASSERT_TRUE(http.Start());
        http.SetResponse(peerChunk.substr(0, 256));
        auto& p = TURLPort::CreateInstance(h.ports);
        p.Url = http.Url();
        port = &p;
        Connect();
        flood.Start([this] {
          (void)h.hub.SendFrame(3, "#3F1;");
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        break;
      }
    }
  }

  void Connect() {
    h.Record(*port);
    h.hub.Connect();
    ASSERT_TRUE(h.hub.Connected.load());
  }

  void FloodTcpPeers() {
    flood.Start([this] {
      for (auto& s : tcpPeers) (void)s.SendAll(peerChunk, 100, nullptr);
    });
  }

  TCountingTerm term;  // outlives the ports' threads
  test::TLocalHttpServer http;
  // Sends frame on channel 3 over and over for fill, then times Disconnect.
  Clock::duration DisconnectAfterSending(const std::string& frame, std::chrono::milliseconds fill) {
    const auto fillEnd = Clock::now() + fill;
    while (Clock::now() < fillEnd) {
      (void)h.hub.SendFrame(3, frame);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto start = Clock::now();
    h.hub.Disconnect();
    const auto took = Clock::now() - start;
    flood.Stop();
    return took;
  }
  THarness h;
  TQXPort* port = nullptr;
  std::string peerChunk;
  TUdpSocket udpPeer;
  TTcpListener listener;
  std::vector<TTcpSocket> tcpPeers;
  test::TPtyPair pty;
  TSerialDevice far;
  TFlood flood;  // last: stopped first
};

TEST_P(DisconnectUnderFlood, ReturnsPromptlyAndEndsEveryThread) {
  const TFloodCase& c = GetParam();
  OpenFlooded(c.kind);
  if (HasFatalFailure()) return;
  // Let a backlog build up while the hub is busy with the frames.
  ASSERT_TRUE(WaitUntil([&] { return term.frames.load() > 20000; }));
  ASSERT_EQ(h.hub.ChannelValue(1), 1.0);

  const auto start = Clock::now();
  h.hub.Disconnect();
  const auto took = Clock::now() - start;
  flood.Stop();

  // A liveness bound, generous for the sanitizers, far below the flood cap.
  EXPECT_LT(took, std::chrono::seconds(2))
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_FALSE(h.hub.Connected.load());
  EXPECT_FALSE(port->Connected.load());
  EXPECT_EQ(term.closeMarks.load(), c.receiveThreads);
  // Nothing arrives once Disconnect has returned.
  const size_t frames = term.frames.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(term.frames.load(), frames);
}

// The peers flood and never read what the run sends them, so the transmit
// thread waits in a send (holding the port list) for its time-out per client:
// Disconnect must end that wait instead of queueing behind it.
TEST_F(DisconnectUnderFlood, EndsASendThatWaitsForPeersThatDoNotRead) {
  auto& p = TTCPServer::CreateInstance(h.ports);
  p.ListenIp = "127.0.0.1";
  p.ListenPort = "0";
  port = &p;
  Connect();
  std::string err;
  for (int i = 0; i < 4; ++i) {
    tcpPeers.emplace_back();
    ASSERT_EQ(tcpPeers.back().Connect("", "", "127.0.0.1", std::to_string(p.BoundPort()), 30000,
                                      nullptr, err),
              TIoStatus::Ok)
        << err;
  }
  ASSERT_TRUE(WaitUntil([&] { return p.ClientCount() == 4; }));
  FloodTcpPeers();
  // Big frames fill the peers' receive buffers within milliseconds.
  const std::string big = "#3S" + std::string(65536, 'x') + ";";
  const auto took = DisconnectAfterSending(big, std::chrono::milliseconds(300));
  // Well below one send time-out per client.
  EXPECT_LT(took, std::chrono::seconds(2))
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_FALSE(p.Connected.load());
}

// The same for a serial line whose far end floods and never reads: the
// line's buffer fills, and a write waits for room until Disconnect ends it.
TEST_F(DisconnectUnderFlood, EndsAWriteThatWaitsForALineThatDoesNotRead) {
  OpenFlooded(TKind::Serial);
  if (HasFatalFailure()) return;
  const std::string big = "#3S" + std::string(250, 'x') + ";";
  const auto took = DisconnectAfterSending(big, std::chrono::milliseconds(500));
  EXPECT_LT(took, std::chrono::milliseconds(500))
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_FALSE(port->Connected.load());
}

// Frames that take long to act on (a command that every one of many charts
// on its channel acts on): the peer floods them, and Disconnect must answer
// within half a second whatever the port kind, so a receive thread looks at
// its stop flag between two frames, not only between two reads.
class DisconnectUnderSlowFrames : public DisconnectUnderFlood {
 protected:
  static constexpr auto kFrameCost = std::chrono::milliseconds(25);
  // Beyond this a Disconnect has failed: the frames then cost nothing, so a
  // port that works off its whole read lets the test end.
  static constexpr auto kGiveUp = std::chrono::seconds(3);

  void SetUp() override {
    DisconnectUnderFlood::SetUp();
    peerChunk = FloodChunk(8192, "#950F1;");
    h.hub.SetFormulaHooks(&formula);
    reader.OnCalculate = [this] {
      if (!hurry.load()) std::this_thread::sleep_for(kFrameCost);
    };
    h.hub.AddReader(950, &reader);
  }
  void TearDown() override {
    hurry.store(true);
    flood.Stop();
    h.hub.Disconnect();  // no port thread reaches the reader once it is gone
    h.hub.ClearReaders();
    h.hub.SetFormulaHooks(nullptr);
  }

  std::atomic<bool> hurry{false};
  fakes::FakeFormula formula{h.hub};
  fakes::FakeElement reader{950};
};

TEST_P(DisconnectUnderSlowFrames, AnswersWithinHalfASecond) {
  const TFloodCase& c = GetParam();
  OpenFlooded(c.kind);
  if (HasFatalFailure()) return;
  // Reads full of frames are waiting behind the one being acted on.
  ASSERT_TRUE(WaitUntil([&] { return reader.Calculations.load() >= 3; }));

  std::atomic<bool> done{false};
  std::thread giveUp([&] {
    const auto end = Clock::now() + kGiveUp;
    while (!done.load() && Clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    hurry.store(true);
  });
  const auto start = Clock::now();
  h.hub.Disconnect();
  const auto took = Clock::now() - start;
  done.store(true);
  giveUp.join();
  flood.Stop();

  EXPECT_LT(took, std::chrono::milliseconds(500))
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_FALSE(h.hub.Connected.load());
  EXPECT_FALSE(port->Connected.load());
  EXPECT_EQ(term.closeMarks.load(), c.receiveThreads);
  const int acted = reader.Calculations.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(reader.Calculations.load(), acted);
}

INSTANTIATE_TEST_SUITE_P(PortKinds, DisconnectUnderSlowFrames,
                         ::testing::Values(TFloodCase{TKind::Udp, "Udp", 1},
                                           TFloodCase{TKind::TcpClient, "TcpClient", 1},
                                           TFloodCase{TKind::TcpServer, "TcpServer", 3},
                                           TFloodCase{TKind::Serial, "Serial", 1},
                                           TFloodCase{TKind::Url, "Url", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(PortKinds, DisconnectUnderFlood,
                         ::testing::Values(TFloodCase{TKind::Udp, "Udp", 1},
                                           TFloodCase{TKind::TcpClient, "TcpClient", 1},
                                           // the scanner and both clients
                                           TFloodCase{TKind::TcpServer, "TcpServer", 3},
                                           TFloodCase{TKind::Serial, "Serial", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx
