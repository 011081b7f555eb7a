/*
 * Implements the UDP port. Connect makes a fresh thread object, binds its socket and sets the
 * destination; StartReceive then runs the receive loop, which hands each datagram to the port's
 * packet delivery until stopped. Send passes frames straight to the socket under a lock. Cancel
 * and the loop share stopping_ and the stop_ wake event. Disconnect clears Connected, joins the
 * thread, closes the socket and resets the bound port.
 */
#include "channels/uUDPPort.h"

#include <span>

namespace qx {

namespace {
constexpr int kReceiveWaitMs = 250;  // the wake event ends a wait at once
constexpr int kErrorPauseMs = 10;
// The UDP length field is 16 bits, so 65536 bytes holds any datagram whole.
constexpr size_t kMaxDatagram = 65536;
}  // namespace

// ---- TUDPThread -----------------------------------------------------------

TUDPThread::TUDPThread(TUDPPort& port) : port_(port) {}

TUDPThread::~TUDPThread() {
  Stop();
}

void TUDPThread::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void TUDPThread::Cancel() {
  // The flag is set before the wake, so the woken loop and any later Send both see it.
  stopping_.store(true);
  stop_.Wake();
}

void TUDPThread::Stop() {
  Cancel();
  if (thread_.joinable()) thread_.join();
}

void TUDPThread::Send(std::string_view frame) {
  // After Cancel, frames are dropped without touching the socket.
  if (stopping_.load()) return;
  std::lock_guard lock(sendLock_);
  (void)Socket.Send(frame);
}

void TUDPThread::Execute() {
  std::vector<char> buf(kMaxDatagram);
  while (!stopping_.load(std::memory_order_relaxed)) {
    size_t got = 0;
    const TIoStatus st = Socket.Receive(buf.data(), buf.size(), got, kReceiveWaitMs, &stop_);
    // Woken means Cancel ran: leave without pausing.
    if (st == TIoStatus::Woken) break;
    if (st == TIoStatus::Ok) {
      // Each datagram is cut on its own: frames never span datagrams.
      port_.DeliverPacket(
          std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buf.data()), got), &stopping_);
      continue;
    }
    // A timed-out wait only goes round to check stopping_ again.
    if (st == TIoStatus::Timeout) continue;
    // A datagram socket has no connection to lose: pause and go on.
    if (stop_.WaitFor(kErrorPauseMs)) break;
  }
  // Reached on every way out of the loop.
  port_.NoteReceiveEnd();
}

// ---- TUDPPort -------------------------------------------------------------

TUDPPort::TUDPPort() {
  KeySet = classKeySet_;
}

TUDPPort::~TUDPPort() {
  Disconnect();
}

void TUDPPort::Connect() {
  if (Connected.load()) return;
  // A new thread object with a fresh socket on each Connect; the early return above keeps an open
  // one.
  Thread = std::make_unique<TUDPThread>(*this);
  std::string err;
  // If either step fails, err holds the message and Connected stays false, but Thread is kept, so
  // Disconnect still tears it down.
  if (Thread->Socket.Bind(LocalIp, LocalPort, err) &&
      Thread->Socket.SetDestination(ClientIp, ClientPort, err)) {
    LastErrorText.clear();
    // Read after the bind, so a "port" of "0" yields the port the system chose.
    boundPort_.store(Thread->Socket.LocalPort());
    Connected.store(true);
  } else {
    LastErrorText = err;
  }
  TQXPort::Connect();
}

void TUDPPort::Disconnect() {
  if (!Thread) return;
  Connected.store(false);
  Thread->Stop();
  // The socket is closed only after the join, so the loop never reads a closed socket.
  Thread->Socket.Close();
  Thread.reset();
  boundPort_.store(0);
}

void TUDPPort::StartReceive() {
  if (Thread) Thread->Start();
}

void TUDPPort::CancelIo() {
  if (Thread) Thread->Cancel();
}

void TUDPPort::Send(std::string_view frame) {
  if (Connected.load() && Thread) Thread->Send(frame);
}

std::string TUDPPort::GetInfo() const {
  return "UDP " + BracketIPv6(ClientIp) + " /" + ClientPort;
}

TUDPPort& TUDPPort::CreateInstance(TPortList& list) {
  return list.Create<TUDPPort>();
}

std::vector<std::string> TUDPPort::ListLocalAddresses() {
  return qx::ListLocalAddresses();
}

TFLSet& TUDPPort::DefineKeySet(TFLSetList& sets, TPortList* list) {
  auto b = DefinePortSet<TUDPPort>(sets, "QXUDPPORT", list);
  b.String("ip", &TUDPPort::LocalIp);
  b.String("port", &TUDPPort::LocalPort);
  b.String("clientIp", &TUDPPort::ClientIp);
  b.String("clientPort", &TUDPPort::ClientPort);
  TQXPort::AddTailKeys(b);
  // Remembered so every instance made afterwards takes this set in its constructor.
  classKeySet_ = &b.Set();
  return b.Set();
}

}  // namespace qx
