/*
 * TCP client port: a receive thread reads stream chunks into a frame collector and hands them to
 * the port, while Send from the transmit thread writes straight to the socket under socketLock_.
 * Connect makes the first connection on the calling thread; when that fails, or a later receive
 * ends in Closed or an error, ReconnectPending is set and the loop either reconnects, retrying
 * every kRetryPauseMs, or ends without AutoReconnect so IsLost reports the port. Stop wakes stop_
 * and shuts the socket down before joining, and Close then aborts it.
 */
#include "channels/uTCPConnectionPort.h"

#include <cerrno>
#include <span>
#include <vector>

#include "channels/uFrameCollector.h"

namespace qx {

namespace {
constexpr int kReceiveWaitMs = 250;  // the wake event ends a wait at once
constexpr int kRetryPauseMs = 100;
constexpr size_t kReadSize = 65536;
}  // namespace

// ---- TTCPConnection::TTCPThread ---------------------------------------------

TTCPConnection::TTCPThread::TTCPThread(TTCPConnection& port) : port_(port) {}

TTCPConnection::TTCPThread::~TTCPThread() {
  Stop();
  Close();
}

// The old socket is aborted first so a fixed local port can be bound again at once; the new one
// connects outside the lock, so a Send waits only for the swap and not for a connect of up to
// kConnectTimeoutMs, which stop_ can end early.
bool TTCPConnection::TTCPThread::DoReconnect() {
  {
    std::lock_guard lock(socketLock_);
    socket_.Abort();
  }
  TTcpSocket fresh;
  std::string err;
  const TIoStatus st = fresh.Connect(port_.LocalIp, port_.LocalPort, port_.ClientIp,
                                     port_.ClientPort, kConnectTimeoutMs, &stop_, err);
  if (st != TIoStatus::Ok) {
    errorText_ = err;
    return false;
  }
  std::lock_guard lock(socketLock_);
  socket_ = std::move(fresh);
  return true;
}

void TTCPConnection::TTCPThread::Start() {
  // A thread that is already running is not started a second time.
  if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void TTCPConnection::TTCPThread::Cancel() {
  // stopping_ is set before the wake so a loop that returns from its wait sees it; the event stays
  // signalled, so later waits also end at once.
  stopping_.store(true);
  stop_.Wake();
}

void TTCPConnection::TTCPThread::Stop() {
  Cancel();
  {
    // Ends a receive or send in progress at once.
    std::lock_guard lock(socketLock_);
    socket_.Shutdown();
  }
  if (thread_.joinable()) thread_.join();
}

void TTCPConnection::TTCPThread::Close() {
  std::lock_guard lock(socketLock_);
  socket_.Abort();
}

void TTCPConnection::TTCPThread::Send(std::string_view frame) {
  // Frames sent while a reconnect is pending are dropped, not queued.
  if (stopping_.load() || ReconnectPending.load()) return;
  std::lock_guard lock(socketLock_);
  if (!socket_.IsOpen()) return;
  // Without a time-out one stalled peer would hold the transmit thread (and
  // every port) for good; breaking the connection lets the receive side
  // notice and reconnect or report the port lost.
  if (socket_.SendAll(frame, kSendTimeoutMs, &stop_) != TIoStatus::Ok) socket_.Shutdown();
}

void TTCPConnection::TTCPThread::Execute() {
  TFrameCollector collector(TCollectMode::Stream);
  std::vector<char> buf(kReadSize);
  while (!stopping_.load(std::memory_order_relaxed)) {
    if (ReconnectPending.load()) {
      if (!DoReconnect()) {
        // WaitFor is true once Stop or Cancel woke stop_, which ends the retry loop; otherwise it
        // pauses 100 ms before the next try.
        if (stop_.WaitFor(kRetryPauseMs)) break;
        continue;
      }
      ReconnectPending.store(false);
      collector.Reset();  // nothing of the old connection carries over
    }
    size_t got = 0;
    // Only this thread replaces socket_, so it reads it without the lock.
    const TIoStatus st = socket_.Receive(buf.data(), buf.size(), got, kReceiveWaitMs, &stop_);
    if (st == TIoStatus::Woken) break;
    if (st == TIoStatus::Timeout) continue;
    if (st == TIoStatus::Ok) {
      // Passing stopping_ lets the delivery of a long run of frames stop partway.
      port_.DeliverBytes(
          collector, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buf.data()), got),
          &stopping_);
      // Called once per read, however many frames that read held.
      port_.NotePacketEnd();
      continue;
    }
    // Closed or failed.
    int err = socket_.LastError();
    // An error status with no errno becomes EIO so that LostReason has a text; Closed keeps
    // whatever LastError holds.
    if (st != TIoStatus::Closed && err == 0) err = EIO;
    // Stored before ReconnectPending so a reader that sees the flag also sees the error.
    LostError.store(err);
    ReconnectPending.store(true);
    // Without AutoReconnect the loop ends with ReconnectPending still true, which IsLost reports.
    if (!port_.AutoReconnect) break;
  }
  port_.NoteReceiveEnd();
}

// ---- TTCPConnection -------------------------------------------------------

TTCPConnection::TTCPConnection() {
  // Copies the set stored by DefineKeySet; it stays null if that has not run yet.
  KeySet = classKeySet_;
}

TTCPConnection::~TTCPConnection() {
  Disconnect();
}

void TTCPConnection::Connect() {
  if (Connected.load()) return;
  Thread = std::make_unique<TTCPThread>(*this);
  // The receive thread is not running yet, so DoReconnect can set socket_ here without racing
  // Execute.
  const bool up = Thread->DoReconnect();
  LastErrorText = up ? std::string() : Thread->ErrorText();
  // On failure the flag makes the receive loop try again as its first step.
  Thread->ReconnectPending.store(!up);
  // With AutoReconnect the thread keeps trying, so the port counts as open.
  Connected.store(up || AutoReconnect);
  TQXPort::Connect();
}

void TTCPConnection::Disconnect() {
  if (!Thread) return;
  Connected.store(false);
  // Stop comes before Close, which needs the thread to have ended.
  Thread->Stop();
  Thread->Close();
  Thread.reset();
}

void TTCPConnection::CancelIo() {
  if (Thread) Thread->Cancel();
}

void TTCPConnection::StartReceive() {
  if (Thread) Thread->Start();
}

bool TTCPConnection::IsLost() {
  // With AutoReconnect the port is never reported lost, because its thread keeps trying.
  return !AutoReconnect && Thread && Thread->ReconnectPending.load();
}

std::string TTCPConnection::LostReason() const {
  const int err = Thread ? Thread->LostError.load() : 0;
  return err ? ErrnoText(err) : std::string();
}

void TTCPConnection::Send(std::string_view frame) {
  if (Connected.load() && Thread) Thread->Send(frame);
}

std::string TTCPConnection::GetInfo() const {
  // For example ClientIp "::1" and port "8008" give "TCP [::1] /8008".
  return "TCP " + BracketIPv6(ClientIp) + " /" + ClientPort;
}

TTCPConnection& TTCPConnection::CreateInstance(TPortList& list) {
  return list.Create<TTCPConnection>();
}

TFLSet& TTCPConnection::DefineKeySet(TFLSetList& sets, TPortList* list) {
  auto b = DefinePortSet<TTCPConnection>(sets, "QXTCPCONNECTION", list);
  b.String("ip", &TTCPConnection::LocalIp);
  b.String("port", &TTCPConnection::LocalPort);
  b.String("clientIp", &TTCPConnection::ClientIp);
  b.String("clientPort", &TTCPConnection::ClientPort);
  b.Bool("autoReconnect", &TTCPConnection::AutoReconnect);
  TQXPort::AddTailKeys(b);
  classKeySet_ = &b.Set();
  return b.Set();
}

}  // namespace qx
