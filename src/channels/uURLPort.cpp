/*
 * Implements the URL port. Connect trims the URL and checks it with one GET, keeping the thread
 * object whatever the outcome. Once started, the thread swaps the queue that Send fills and POSTs
 * each frame in order. Each non-empty answer body is cut into frames by a packet collector and
 * delivered to the port. Cancel sets stopping_, wakes stop_ and aborts the running request; Stop
 * also joins, so frames still queued are dropped.
 */
#include "channels/uURLPort.h"

#include <span>

#include "channels/uFrameCollector.h"
#include "channels/uTerminal.h"
#include "foundation/uLangText.h"

namespace qx {

namespace {

constexpr int kIdleWaitMs = 10;

std::string Trimmed(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

}  // namespace

// ---- TURLThread -----------------------------------------------------------

TURLThread::TURLThread(TURLPort& port)
    : Queue(TURLPort::kQueueCapacity),
      port_(port),
      url_(Trimmed(port.Url)),
      timeoutMs_(port.PostTimeoutMs()) {
  TTerminal* hub = port.Hub();
  // Falls back to the global notifier when the port has no hub; with neither, an overflow passes
  // unreported.
  TLossNotify* loss = hub ? &hub->Loss() : LossNotify;
  if (loss) Queue.OnOverflow = [loss](TBufferBase&) { loss->SendLossEvent(); };
  Http.SetCredentials(port.UserName, port.Password);
}

TURLThread::~TURLThread() {
  Stop();
}

void TURLThread::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Execute(); });
}

void TURLThread::Cancel() {
  stopping_.store(true);
  stop_.Wake();
  // Without the abort, Stop's join would wait out the POST time-out, up to a minute by default.
  Http.Abort();
}

void TURLThread::Stop() {
  Cancel();
  if (thread_.joinable()) thread_.join();
}

void TURLThread::Send(std::string_view frame) {
  // After Cancel, frames are no longer queued.
  if (!stop_.IsWoken()) Queue.Put(frame);
}

void TURLThread::Execute() {
  std::string frame;
  while (!stop_.IsWoken()) {
    // When the swap yields nothing, wait 10 ms or until cancelled.
    if (!Queue.Swap()) {
      if (stop_.WaitFor(kIdleWaitMs)) break;
      continue;
    }
    // The stop check before each frame ends a cancelled batch early; the frames left are dropped.
    while (!stop_.IsWoken() && Queue.Get(frame)) {
      // A failed request loses its frame; the port stays open.
      const THttpResult r = Http.Post(url_, frame, timeoutMs_);
      if (r.Completed && !r.Body.empty()) {
        // A fresh collector for each answer, so a frame left unfinished at one answer's end never
        // joins the next.
        TFrameCollector collector(TCollectMode::Packet);
        port_.DeliverBytes(collector,
                           std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(r.Body.data()),
                                                    r.Body.size()),
                           &stopping_);
      }
    }
    // Marks the end of each swapped batch.
    port_.NotePacketEnd();
  }
  port_.NoteReceiveEnd();
}

// ---- TURLPort -------------------------------------------------------------

TURLPort::TURLPort() {
  KeySet = classKeySet_;
}

TURLPort::~TURLPort() {
  Disconnect();
}

void TURLPort::Connect() {
  if (Connected.load()) return;
  // Kept trimmed, so GetInfo shows the URL as used.
  Url = Trimmed(Url);
  if (Url.empty()) {
    // Nothing to open: counted as failed, the light is left as it was.
    LastErrorText = LangText("uurlport.snourl", "Keine URL angegeben");
    return;
  }
  Thread = std::make_unique<TURLThread>(*this);
  // Any answer of the server counts; only a failure to communicate fails.
  const THttpResult r = Thread->Http.Get(Url, kOpenTimeoutMs);
  // The thread object stays even on failure, so Disconnect still removes it.
  LastErrorText = r.Completed ? std::string() : r.Error;
  Connected.store(r.Completed);
  TQXPort::Connect();
}

void TURLPort::Disconnect() {
  if (!Thread) return;
  Connected.store(false);
  Thread->Stop();
  Thread.reset();
}

void TURLPort::StartReceive() {
  if (Thread) Thread->Start();
}

void TURLPort::CancelIo() {
  if (Thread) Thread->Cancel();
}

void TURLPort::Send(std::string_view frame) {
  if (Connected.load() && Thread) Thread->Send(frame);
}

std::string TURLPort::GetInfo() const {
  return "URL " + Url;
}

TURLPort& TURLPort::CreateInstance(TPortList& list) {
  return list.Create<TURLPort>();
}

TFLSet& TURLPort::DefineKeySet(TFLSetList& sets, TPortList* list) {
  auto b = DefinePortSet<TURLPort>(sets, "QXURLPORT", list);
  b.String("url", &TURLPort::Url);
  b.Int("timeout", &TURLPort::Timeout);
  b.String("username", &TURLPort::UserName);
  // The key is spelt "passwort" in the saved set.
  b.String("passwort", &TURLPort::Password);
  TQXPort::AddTailKeys(b);
  classKeySet_ = &b.Set();
  return b.Set();
}

}  // namespace qx
