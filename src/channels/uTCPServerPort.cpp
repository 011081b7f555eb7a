/*
 * TCP server port: a scanner thread accepts connections and starts one TTCPThread per client, each
 * reading its stream into its own frame collector, and Send writes every frame to each client in
 * turn. Every thread shares the port's stopping_ flag and stop_ wake event, so CancelIo or Stop
 * ends all waits together. A client that ends marks itself finished and is freed by the scanner on
 * its next accept pass; Stop joins the scanner before ending and joining every client, then closes
 * the listener.
 */
#include "channels/uTCPServerPort.h"

#include <span>
#include <system_error>
#include <vector>

namespace qx {

namespace {
constexpr int kAcceptWaitMs = 100;   // also the period for freeing ended clients
constexpr int kReceiveWaitMs = 250;  // the wake event ends a wait at once
constexpr size_t kReadSize = 65536;
}  // namespace

// ---- TTCPScanner ----------------------------------------------------------

TTCPScanner::TTCPScanner(TTCPServer& port) : port_(port) {}

TTCPScanner::~TTCPScanner() {
  Stop();
}

bool TTCPScanner::Connect(std::string& error) {
  // Linger 0: closing a client drops its pending data at once.
  return Socket.Listen(port_.ListenIp, port_.ListenPort, error, true);
}

void TTCPScanner::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void TTCPScanner::Stop() {
  // These shared flags end the scanner and every client thread alike.
  port_.stopping_.store(true);
  port_.stop_.Wake();
  if (thread_.joinable()) thread_.join();
  // Only after the join, so no AddClient can run at the same time as this.
  port_.EndAllClients();
  Socket.Close();
}

void TTCPScanner::Execute() {
  while (!port_.stopping_.load(std::memory_order_relaxed)) {
    TTcpSocket client;
    const TIoStatus st = Socket.Accept(client, kAcceptWaitMs, &port_.stop_);
    if (st == TIoStatus::Woken) break;
    if (st == TIoStatus::Ok) port_.AddClient(std::move(client));
    // Runs on every pass, including time-outs, so ended clients are freed within about
    // kAcceptWaitMs.
    port_.ReapClients();
    // After an accept error it pauses another kAcceptWaitMs so a lasting failure does not spin; a
    // wake ends the pause and the loop.
    if (st == TIoStatus::Error && port_.stop_.WaitFor(kAcceptWaitMs)) break;
  }
  port_.NoteReceiveEnd();
}

// ---- TTCPServer::TTCPThread -------------------------------------------------

TTCPServer::TTCPThread::TTCPThread(TTCPServer& port, TTcpSocket socket)
    : port_(port), socket_(std::move(socket)) {
  // If starting the thread throws std::system_error, AddClient catches it, and socket_ is
  // destroyed along with the half-built object.
  thread_ = port_.StartThread([this] { Execute(); });
}

TTCPServer::TTCPThread::~TTCPThread() {
  End();
  Join();
}

void TTCPServer::TTCPThread::End() {
  // The exchange makes the shutdown happen once, even when Send and EndAllClients both call End.
  if (!ending_.exchange(true)) socket_.Shutdown();
}

void TTCPServer::TTCPThread::Join() {
  if (thread_.joinable()) thread_.join();
}

void TTCPServer::TTCPThread::Send(std::string_view frame) {
  if (ending_.load() || finished_.load()) return;
  // A client that stops reading must not stall the transmit thread (and with
  // it every port): drop it after the time-out.
  if (socket_.SendAll(frame, kSendTimeoutMs, &port_.stop_) != TIoStatus::Ok) End();
}

void TTCPServer::TTCPThread::Execute() {
  // Frames may span reads on a stream.
  TFrameCollector collector(TCollectMode::Stream);
  std::vector<char> buf(kReadSize);
  while (!ending_.load(std::memory_order_relaxed) &&
         !port_.stopping_.load(std::memory_order_relaxed)) {
    size_t got = 0;
    // stop_ is shared, so one wake ends the wait of every client at once.
    const TIoStatus st = socket_.Receive(buf.data(), buf.size(), got, kReceiveWaitMs, &port_.stop_);
    if (st == TIoStatus::Timeout) continue;
    // Woken, Closed and Error all end this client; the Shutdown done by End makes a pending
    // Receive return.
    if (st != TIoStatus::Ok) break;  // closed, failed or asked to end
    port_.DeliverBytes(collector,
                       std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buf.data()), got),
                       &port_.stopping_);
    port_.NotePacketEnd();
  }
  port_.NoteReceiveEnd();
  // Set last, so ReapClients frees a client only after its Execute has made its final call on the
  // port.
  finished_.store(true);
}

// ---- TTCPServer -----------------------------------------------------------

TTCPServer::TTCPServer() {
  KeySet = classKeySet_;
}

TTCPServer::~TTCPServer() {
  Disconnect();
}

void TTCPServer::Connect() {
  if (Connected.load()) return;
  // A previous Stop left stop_ signalled and stopping_ true; without this reset the new scanner's
  // first wait would end at once.
  stop_.Clear();
  stopping_.store(false);
  Scanner = std::make_unique<TTCPScanner>(*this);
  std::string err;
  if (Scanner->Connect(err)) {
    LastErrorText.clear();
    // Records the port actually bound, which differs from ListenPort when that is empty or "0".
    boundPort_.store(Scanner->LocalPort());
    Connected.store(true);
  } else {
    LastErrorText = err;
  }
  // Called whether or not the listen succeeded.
  TQXPort::Connect();
}

void TTCPServer::Disconnect() {
  if (!Scanner) return;
  Connected.store(false);
  Scanner->Stop();
  Scanner.reset();
  boundPort_.store(0);
}

void TTCPServer::CancelIo() {
  if (!Scanner) return;
  // Only signals the threads; Disconnect joins them later.
  stopping_.store(true);
  stop_.Wake();
}

void TTCPServer::StartReceive() {
  if (Scanner) Scanner->Start();
}

void TTCPServer::Send(std::string_view frame) {
  if (!Connected.load()) return;
  std::lock_guard lock(clientsLock_);
  // Clients are served one after another under clientsLock_, so each stalled client can hold up
  // the rest for up to kSendTimeoutMs before it is ended.
  for (auto& c : Clients) c->Send(frame);
}

std::string TTCPServer::GetInfo() const {
  return "TCP Server on " + BracketIPv6(ListenIp) + " /" + ListenPort;
}

int32_t TTCPServer::ClientCount() const {
  std::lock_guard lock(clientsLock_);
  return static_cast<int32_t>(Clients.size());
}

void TTCPServer::AddClient(TTcpSocket socket) {
  std::unique_ptr<TTCPThread> client;
  try {
    client = std::make_unique<TTCPThread>(*this, std::move(socket));
  } catch (const std::system_error&) {
    // Out of threads (a flood of connections): the socket went with the
    // half-built client, which closes this connection; the port goes on.
    return;
  }
  std::lock_guard lock(clientsLock_);
  Clients.push_back(std::move(client));
}

void TTCPServer::ReapClients() {
  std::list<std::unique_ptr<TTCPThread>> ended;
  {
    std::lock_guard lock(clientsLock_);
    for (auto it = Clients.begin(); it != Clients.end();) {
      auto next = std::next(it);
      // splice moves the list node itself, so the finished threads are joined at 635 outside the
      // lock.
      if ((*it)->Finished()) ended.splice(ended.end(), Clients, it);
      it = next;
    }
  }
  ended.clear();  // joins threads that have already ended
}

void TTCPServer::EndAllClients() {
  std::list<std::unique_ptr<TTCPThread>> all;
  {
    std::lock_guard lock(clientsLock_);
    // The swap empties Clients under the lock; every client is shut down first, then all are
    // joined, so one slow client does not delay the others' shutdown.
    all.swap(Clients);
  }
  for (auto& c : all) c->End();
  all.clear();  // joins
}

TTCPServer& TTCPServer::CreateInstance(TPortList& list) {
  return list.Create<TTCPServer>();
}

TFLSet& TTCPServer::DefineKeySet(TFLSetList& sets, TPortList* list) {
  auto b = DefinePortSet<TTCPServer>(sets, "QXTCPSERVER", list);
  b.String("ip", &TTCPServer::ListenIp);
  b.String("port", &TTCPServer::ListenPort);
  TQXPort::AddTailKeys(b);
  // Kept so that instances constructed later pick up this key set.
  classKeySet_ = &b.Set();
  return b.Set();
}

}  // namespace qx
