#include "foundation/uTiming.h"

#include <algorithm>
#include <chrono>

namespace qx {

TVirtualTickcount64* VirtualTickCounter = nullptr;

uint32_t SystemTick32() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(static_cast<uint64_t>(ms.count()));
}

// ------------------------------------------------------------ TTickExtender64

uint64_t TTickExtender64::Extend(uint32_t cur32) {
  if (cur32 < last32_) offset64_ += uint64_t{1} << 32;
  last32_ = cur32;
  return offset64_ + cur32;
}

// -------------------------------------------------------- TVirtualTickcount64

TVirtualTickcount64::TVirtualTickcount64() : source_(&SystemTick32) {}

TVirtualTickcount64::TVirtualTickcount64(TTickSource32 source)
    : systemClock_(!source), source_(source ? std::move(source) : TTickSource32(&SystemTick32)) {}

uint64_t TVirtualTickcount64::GetTickCount64() {
  // One atomic step, so two readers across a wrap do not both add 2^32.
  std::lock_guard lk(lock_);
  return ext_.Extend(source_());
}

// --------------------------------------------------------------- TTimerThread

// The one thread that serves every enabled timer, each at its own next look
// in a queue ordered by the clock. Timers on the clock are looked at when
// their firing is due; timers on an injected counter (a test's) every
// MaxSleepMs at most.
class TTimerThread {
 public:
  using Clock = std::chrono::steady_clock;

  static TTimerThread& Get() {
    // Never freed: a timer may outlive static destruction at the end.
    static auto* one = new TTimerThread;
    return *one;
  }

  std::mutex m;
  std::condition_variable done;  // a firing has returned
  std::multimap<Clock::time_point, TCompareTimer*> queue;

  static bool OnThread() { return onThread_; }

  // With m held: the timer is served from now on.
  void Serve(TCompareTimer& t) {
    if (t.served_) return;
    t.served_ = true;
    if (users_++ == 0 && !thread_.joinable()) {
      const uint64_t generation = ++generation_;
      thread_ = std::thread([this, generation] { Run(generation); });
    }
  }

  // With m held in lk: the timer is served no longer. The last one gone
  // ends the thread (not from the thread itself, which cannot wait for
  // its own end).
  void Leave(TCompareTimer& t, std::unique_lock<std::mutex>& lk) {
    if (!t.served_) return;
    t.served_ = false;
    if (--users_ > 0 || onThread_) return;
    ++generation_;  // the thread ends at its next look
    std::thread ending = std::move(thread_);
    lk.unlock();
    wake_.notify_all();
    if (ending.joinable()) ending.join();
    lk.lock();
  }

  // With m held: the timer is looked at once the clock reaches at.
  void Queue(TCompareTimer& t, Clock::time_point at) {
    const bool first = queue.empty() || at < queue.begin()->first;
    t.place_ = queue.emplace(at, &t);
    t.queued_ = true;
    if (first) wake_.notify_one();
  }

 private:
  void Run(uint64_t generation) {
    onThread_ = true;
    std::unique_lock lk(m);
    while (generation == generation_) {
      if (queue.empty()) {
        wake_.wait(lk);
        continue;
      }
      const auto next = queue.begin();
      // A copy: the entry may go while the thread waits.
      const Clock::time_point at = next->first;
      if (at > Clock::now()) {
        wake_.wait_until(lk, at);
        continue;
      }
      TCompareTimer* t = next->second;
      queue.erase(next);
      t->queued_ = false;
      t->Visit(lk);
    }
  }

  std::condition_variable wake_;
  std::thread thread_;
  int users_ = 0;
  uint64_t generation_ = 0;  // a thread serves while its own is current
  static thread_local bool onThread_;
};

thread_local bool TTimerThread::onThread_ = false;

// -------------------------------------------------------------- TCompareTimer

TCompareTimer::TCompareTimer(TVirtualTickcount64* counter) {
  if (!counter) counter = VirtualTickCounter;
  if (!counter) {
    ownCounter_ = std::make_unique<TVirtualTickcount64>();
    counter = ownCounter_.get();
  }
  counter_ = counter;
  onTimer_ = &TCompareTimer::IdleTimer;
}

TCompareTimer::~TCompareTimer() {
  Terminate();
}

void TCompareTimer::Dequeue() {
  if (!queued_) return;
  TTimerThread::Get().queue.erase(place_);
  queued_ = false;
}

void TCompareTimer::QueueNow() {
  // A timer in its firing is queued again by the thread once it returns.
  if (terminated_ || !enabled_.load() || inTick_) return;
  Dequeue();
  TTimerThread::Get().Queue(*this, TTimerThread::Clock::now());
}

void TCompareTimer::RequestTerminate() {
  std::lock_guard lk(TTimerThread::Get().m);
  terminated_ = true;
  running_ = false;
  Dequeue();
}

void TCompareTimer::Terminate() {
  TTimerThread& th = TTimerThread::Get();
  std::unique_lock lk(th.m);
  terminated_ = true;
  running_ = false;
  Dequeue();
  if (inTick_ && TTimerThread::OnThread()) return;  // from OnTimer: cannot wait
  th.done.wait(lk, [this] { return !inTick_; });
  th.Leave(*this, lk);
}

void TCompareTimer::SetInterval(int32_t ms) {
  std::lock_guard lk(TTimerThread::Get().m);
  interval_.store(ms);
  QueueNow();  // a shorter interval may be due at once
}

void TCompareTimer::SetOnTimer(TTimerEvent handler) {
  std::lock_guard lk(TTimerThread::Get().m);
  onTimer_ = handler ? std::move(handler) : TTimerEvent(&TCompareTimer::IdleTimer);
}

void TCompareTimer::SetEnabled(bool on) {
  TTimerThread& th = TTimerThread::Get();
  std::lock_guard lk(th.m);
  if (on == enabled_.load() || terminated_) {
    enabled_.store(on && !terminated_);
    return;
  }
  enabled_.store(on);
  if (on) {
    th.Serve(*this);
    QueueNow();
    return;
  }
  Dequeue();
  // Disabled: the elapsed time is kept for the next enabling.
  if (running_) {
    saved_ = counter_->GetTickCount64() - start_;
    running_ = false;
  }
}

void TCompareTimer::DisableAndWait() {
  SetEnabled(false);
  TTimerThread& th = TTimerThread::Get();
  std::unique_lock lk(th.m);
  if (inTick_ && TTimerThread::OnThread()) return;  // from OnTimer: cannot wait
  th.done.wait(lk, [this] { return !inTick_; });
}

void TCompareTimer::Restart() {
  std::lock_guard lk(TTimerThread::Get().m);
  const uint64_t now = counter_->GetTickCount64();
  saved_ = 0;
  due_ = now;
  start_ = now;
  QueueNow();  // the next firing is one Interval from now
}

bool TCompareTimer::Running() {
  std::lock_guard lk(TTimerThread::Get().m);
  return running_;
}

void TCompareTimer::Visit(std::unique_lock<std::mutex>& lk) {
  using Clock = TTimerThread::Clock;
  TTimerThread& th = TTimerThread::Get();
  if (terminated_ || !enabled_.load()) return;
  uint64_t now = counter_->GetTickCount64();
  // Becoming enabled: elapsed time continues where the last pause left it.
  if (!running_) {
    due_ = now;
    start_ = now - saved_;
    running_ = true;
  }
  const int32_t interval = interval_.load();
  // Due may be ahead of Now right after a Restart on another thread.
  const int64_t delta = static_cast<int64_t>(now - due_);
  if (interval < 1 || delta < interval) {
    // Looked at again when the firing is due, not polled: ten thousand
    // timers would otherwise wake the thread all the time. A counter that
    // is not the clock (a test's) is read again after MaxSleepMs at most.
    const int64_t wait = interval < 1 ? MaxSleepMs : interval - delta;
    const int64_t most = interval >= 1 && counter_->OnSystemClock() ? wait : MaxSleepMs;
    th.Queue(*this, Clock::now() + std::chrono::milliseconds(std::clamp<int64_t>(wait, 1, most)));
    return;
  }
  due_ += static_cast<uint64_t>(interval);  // no drift; late firings catch up
  const uint64_t elapsed = now - start_;
  const TTimerEvent handler = onTimer_;
  // Set in the same lock hold as the enabled test above, so a
  // DisableAndWait either prevents this firing or waits for it.
  inTick_ = true;
  lk.unlock();
  try {
    handler(elapsed);
  } catch (...) {
    // The handler owns its errors; the timer lives on.
  }
  lk.lock();
  inTick_ = false;
  th.done.notify_all();
  // Looked at again at once: a late timer catches up firing after firing.
  QueueNow();
}

}  // namespace qx
