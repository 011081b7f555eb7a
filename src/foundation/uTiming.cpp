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

void TCompareTimer::RequestTerminate() {
  Wake([this] { terminated_ = true; });
}

void TCompareTimer::Terminate() {
  RequestTerminate();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void TCompareTimer::SetInterval(int32_t ms) {
  Wake([this, ms] { interval_.store(ms); });
}

template <class F>
void TCompareTimer::Wake(F&& change) {
  // Changed under the lock the thread sleeps on, so the change cannot slip
  // in between its test and its sleep: the thread sees it at once.
  {
    std::lock_guard lk(m_);
    change();
  }
  cv_.notify_all();
}

void TCompareTimer::SetOnTimer(TTimerEvent handler) {
  std::lock_guard lk(m_);
  onTimer_ = handler ? std::move(handler) : TTimerEvent(&TCompareTimer::IdleTimer);
}

void TCompareTimer::SetEnabled(bool on) {
  Wake([this, on] {
    enabled_.store(on);
    // Started under the lock it first takes: it sees every field as set.
    if (on && !terminated_ && !thread_.joinable()) thread_ = std::thread([this] { Execute(); });
  });
}

void TCompareTimer::DisableAndWait() {
  // Disabled already (many timers told first, then waited for): the thread
  // was woken then, and is not woken again.
  if (enabled_.load()) Wake([this] { enabled_.store(false); });
  if (thread_.get_id() == std::this_thread::get_id()) return;  // from OnTimer: cannot wait
  std::unique_lock lk(m_);
  cv_.wait(lk, [this] { return !inTick_; });
}

void TCompareTimer::Restart() {
  Wake([this] {
    const uint64_t now = counter_->GetTickCount64();
    saved_ = 0;
    due_ = now;
    start_ = now;
  });
}

bool TCompareTimer::Running() {
  std::lock_guard lk(m_);
  return running_;
}

void TCompareTimer::Execute() {
  std::unique_lock lk(m_);
  while (!terminated_) {
    // 1. Idle until enabled: every change comes with a wake-up.
    if (!enabled_.load()) {
      cv_.wait(lk, [this] { return terminated_ || enabled_.load(); });
      continue;
    }
    // 2. Becoming enabled: elapsed time continues where the last pause left it.
    now_ = counter_->GetTickCount64();
    due_ = now_;
    start_ = now_ - saved_;
    running_ = true;
    // 3. Enabled.
    while (!terminated_ && enabled_.load()) {
      now_ = counter_->GetTickCount64();
      const int32_t interval = interval_.load();
      // Due may be ahead of Now right after a Restart on another thread.
      const int64_t delta = static_cast<int64_t>(now_ - due_);
      if (interval < 1 || delta < interval) {
        // Asleep until the firing is due, not polling: hundreds of timers
        // (a chart each) would otherwise wake thousands of times a second.
        // A counter that is not the clock (a test's) is read again after
        // MaxSleepMs at most; a change of the interval, a restart or a
        // disabling wakes it at once.
        const int64_t due = interval < 1 ? MaxSleepMs : interval - delta;
        const int64_t most = interval >= 1 && counter_->OnSystemClock() ? due : MaxSleepMs;
        cv_.wait_for(lk, std::chrono::milliseconds(std::clamp<int64_t>(due, 1, most)));
        continue;
      }
      due_ += static_cast<uint64_t>(interval);  // no drift; late firings catch up
      const uint64_t elapsed = now_ - start_;
      TTimerEvent handler = onTimer_;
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
      cv_.notify_all();
    }
    // 4. Becoming disabled: keep the elapsed time for the next enabling.
    if (running_) {
      saved_ = counter_->GetTickCount64() - start_;
      running_ = false;
    }
  }
}

}  // namespace qx
