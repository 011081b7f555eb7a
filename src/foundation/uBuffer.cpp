/*
 * Implements the double buffers. Producers store an item at index WriteCount() of the write half
 * while holding lock_, then call AdvanceWrite, which moves the count or counts a lost item. The
 * consumer calls Swap to flip the halves under the lock, then Next and the typed Get read the old
 * write half at readIndex_ without the lock. Extending buffers add capacity_ places to the write
 * half whenever it fills, bounded by MaxCount, and shrink back after a swap and on Clear. Row
 * buffers keep Width values per item in flat arrays at offset index*width_.
 */
#include "foundation/uBuffer.h"

#include <algorithm>

namespace qx {

namespace {
// Applied to capacities and widths so every array has at least one place, e.g. 0 or -5 becomes 1.
int32_t AtLeastOne(int32_t n) {
  return n < 1 ? 1 : n;
}

// At least size places. A half that shrinks back after a swap keeps its
// memory (and its texts their buffers) for the next tick: MaxCount bounds it,
// and giving it back only to take it again cost more than the rows.
template <class V>
void ReservePlaces(V& v, size_t size) {
  // Only grows the vector: a smaller size leaves the existing elements and their string storage in
  // place, while the caller records the smaller logical size.
  if (v.size() < size) v.resize(size);
}
}  // namespace

// ---------------------------------------------------------------- TBufferBase

TBufferBase::TBufferBase(int32_t capacity) : capacity_(AtLeastOne(capacity)) {}

// Holding the lock keeps the handler from being replaced while a producer inside the lock is
// calling it.
void TBufferBase::SetOnOverflow(TOverflowEvent handler) {
  std::lock_guard lk(lock_);
  OnOverflow = std::move(handler);
}

// Caller holds lock_. The loss is counted before the handler runs, so LostCount includes it even
// when OnOverflow is empty.
void TBufferBase::FireOverflow() {
  lost_.fetch_add(1, std::memory_order_relaxed);
  if (OnOverflow) OnOverflow(*this);
}

// Example with capacity 4: Puts at indexes 0, 1 and 2 raise the count to 3; the next Put writes
// index 3, n becomes 4, the count stays 3 and one loss fires. A half therefore holds at most
// capacity-1 readable items. With capacity 1, every Put is lost.
void TBufferBase::AdvanceWrite() {
  auto& count = WriteCountRef();
  const int32_t n = count.load(std::memory_order_relaxed) + 1;
  if (n >= capacity_) {
    // The last place is a spare: the item stored there is never read.
    count.store(capacity_ - 1, std::memory_order_relaxed);
    FireOverflow();
  } else {
    count.store(n, std::memory_order_relaxed);
  }
}

bool TBufferBase::Swap() {
  // An empty buffer costs no lock: only the consumer flips the halves, so
  // the write half cannot change under us, only its count can grow.
  if (WriteCount() == 0) return false;
  // The lock keeps every producer out while readCount_ is taken and the halves flip, so no Put
  // lands between the two.
  std::lock_guard lk(lock_);
  readCount_ = WriteCount();
  const bool toA = !writeToA_.load(std::memory_order_relaxed);
  writeToA_.store(toA, std::memory_order_relaxed);
  // -1 so the first Next yields index 0.
  readIndex_ = -1;
  // The new write half must be empty even if the consumer left the last read
  // unfinished; otherwise its stale items would be read a second time.
  WriteCountRef().store(0, std::memory_order_relaxed);
  // For extending buffers this shrinks the now empty write half back to capacity_ places.
  AfterSwapLocked();
  return true;
}

// Example with readCount_ 3: Next yields indexes 0, 1 and 2, then returns false. After Clear,
// readCount_ is 0, so no count is touched.
bool TBufferBase::Next() {
  if (readIndex_ + 1 < readCount_) {
    ++readIndex_;
    return true;
  }
  if (readCount_ > 0) {
    // The read half is empty when it becomes the write half again; no
    // producer touches it until then.
    (ReadHalf() == 0 ? countA_ : countB_).store(0, std::memory_order_relaxed);
  }
  // Parks the index at the end, so repeated calls keep returning false and ReadCell rejects the
  // row.
  readIndex_ = readCount_;
  return false;
}

// Caller holds lock_. With readCount_ 0, Next returns false until the next Swap.
void TBufferBase::ResetCountsLocked() {
  countA_.store(0, std::memory_order_relaxed);
  countB_.store(0, std::memory_order_relaxed);
  readCount_ = 0;
  readIndex_ = -1;
}

// Counts are reset before ClearLocked shrinks the halves, so no counted item lies beyond a
// shrunken size.
void TBufferBase::Clear() {
  std::lock_guard lk(lock_);
  ResetCountsLocked();
  ClearLocked();
}

// ---------------------------------------------------------- TExtendBufferBase

TExtendBufferBase::TExtendBufferBase(int32_t capacity) : TBufferBase(capacity) {}

// Example with MaxCount 3: n = 0..3 raise the count to 4, then n = 4 > 3 drops every further item,
// so a half holds MaxCount+1. Growth with capacity 4: after the count reaches 4 the half grows to
// 8 places, so index WriteCount() always exists for the next write.
void TExtendBufferBase::AdvanceWrite() {
  auto& count = WriteCountRef();
  const int32_t n = count.load(std::memory_order_relaxed);
  const int32_t max = MaxCount.load(std::memory_order_relaxed);
  if (max > 0 && n > max) {
    FireOverflow();  // dropped: the item stays in the free place, unread
    return;
  }
  count.store(n + 1, std::memory_order_relaxed);
  const int half = WriteHalf();
  // Keep one free place for the next Put.
  if (n + 1 >= Size(half)) SetSize(half, Size(half) + capacity_);
}

// Swap has already set this half's count to 0, so shrinking loses no item; the vectors keep their
// memory through ReservePlaces.
void TExtendBufferBase::AfterSwapLocked() {
  const int half = WriteHalf();
  if (Size(half) > capacity_) SetSize(half, capacity_);
}

// Runs after ResetCountsLocked, so both halves are empty when their sizes drop.
void TExtendBufferBase::ClearLocked() {
  if (sizeA_ != capacity_) SetSizeA(capacity_);
  if (sizeB_ != capacity_) SetSizeB(capacity_);
}

// ---------------------------------------------------------------- TCharBuffer

TCharBuffer::TCharBuffer(int32_t capacity) : TBufferBase(capacity) {
  // All places are allocated at construction; writes index them directly.
  for (auto& d : data_) d.assign(static_cast<size_t>(capacity_), 0);
}

void TCharBuffer::Put(char c) {
  std::lock_guard lk(lock_);
  // The index is below capacity_ because AdvanceWrite caps the count at capacity_-1.
  data_[WriteHalf()][static_cast<size_t>(WriteCount())] = c;
  AdvanceWrite();
}

// Each byte goes through AdvanceWrite, so every byte that finds no room fires one loss and
// overwrites the spare place.
void TCharBuffer::Put(std::string_view bytes) {
  std::lock_guard lk(lock_);
  auto& d = data_[WriteHalf()];
  for (char c : bytes) {
    d[static_cast<size_t>(WriteCount())] = c;
    AdvanceWrite();
  }
}

bool TCharBuffer::PutPair(char first, char second) {
  std::lock_guard lk(lock_);
  return PutPairLocked(first, second);
}

// Example with capacity 8: n = 5 stores at indexes 5 and 6 and leaves count 7; n = 6 gives 8 >= 8,
// so the pair is one lost item and nothing is stored.
bool TCharBuffer::PutPairLocked(char first, char second) {
  // The last place is the spare of AdvanceWrite: two readable places must
  // remain below it.
  const int32_t n = WriteCount();
  if (n + 2 >= capacity_) {
    FireOverflow();
    return false;
  }
  auto& d = data_[WriteHalf()];
  d[static_cast<size_t>(n)] = first;
  d[static_cast<size_t>(n) + 1] = second;
  // Room was checked above, so the count is set directly without AdvanceWrite.
  WriteCountRef().store(n + 2, std::memory_order_relaxed);
  return true;
}

void TCharBuffer::PutEscaped(std::span<const uint8_t> bytes, uint8_t escape) {
  std::lock_guard lk(lock_);
  auto& d = data_[WriteHalf()];
  for (const uint8_t b : bytes) {
    const char c = static_cast<char>(b);
    if (b == escape) {
      // The result is not needed here: a pair without room has already been counted by
      // FireOverflow.
      PutPairLocked(c, c);
    } else {
      d[static_cast<size_t>(WriteCount())] = c;
      AdvanceWrite();
    }
  }
}

// Next has checked readIndex_; the read half is read without the lock.
bool TCharBuffer::Get(char& c) {
  if (!Next()) return false;
  c = data_[ReadHalf()][static_cast<size_t>(readIndex_)];
  return true;
}

// -------------------------------------------------------------- TStringBuffer

TStringBuffer::TStringBuffer(int32_t capacity) : TBufferBase(capacity) {
  // Each place is a default string; assign in Put reuses its capacity on later ticks.
  for (auto& d : data_) d.resize(static_cast<size_t>(capacity_));
}

void TStringBuffer::Put(std::string_view text) {
  std::lock_guard lk(lock_);
  data_[WriteHalf()][static_cast<size_t>(WriteCount())].assign(text);
  AdvanceWrite();
}

bool TStringBuffer::Get(std::string& text) {
  if (!Next()) return false;
  text = data_[ReadHalf()][static_cast<size_t>(readIndex_)];
  return true;
}

// ---------------------------------------------------------- TStringBoolBuffer

TStringBoolBuffer::TStringBoolBuffer(int32_t capacity) : TBufferBase(capacity) {
  for (int h = 0; h < 2; ++h) {
    text_[h].resize(static_cast<size_t>(capacity_));
    // Flags are kept as one 0/1 byte per place, parallel to the texts.
    flag_[h].assign(static_cast<size_t>(capacity_), 0);
  }
}

void TStringBoolBuffer::Put(std::string_view text, bool flag) {
  std::lock_guard lk(lock_);
  const int h = WriteHalf();
  const auto i = static_cast<size_t>(WriteCount());
  text_[h][i].assign(text);
  flag_[h][i] = flag ? 1 : 0;
  AdvanceWrite();
}

bool TStringBoolBuffer::Get(std::string& text, bool& flag) {
  if (!Next()) return false;
  const int h = ReadHalf();
  const auto i = static_cast<size_t>(readIndex_);
  text = text_[h][i];
  flag = flag_[h][i] != 0;
  return true;
}

// ------------------------------------------------------------ TRowArrayBuffer

TRowArrayBuffer::TRowArrayBuffer(int32_t capacity) : TBufferBase(capacity) {
  AllocateRows();
}

void TRowArrayBuffer::AllocateRows() {
  // A half is made at its first row (Put): a chart on a panel never
  // connected holds no rows, and a panel of them held megabytes.
  for (auto& d : data_) std::vector<double>().swap(d);
  row_.assign(static_cast<size_t>(width_), 0.0);
}

void TRowArrayBuffer::SetWidth(int32_t w) {
  w = AtLeastOne(w);
  // Returns before taking the lock when nothing changes; otherwise all stored rows are discarded.
  if (w == width_) return;
  std::lock_guard lk(lock_);
  ResetCountsLocked();
  width_ = w;
  AllocateRows();
}

void TRowArrayBuffer::Put(std::span<const double> row) {
  std::lock_guard lk(lock_);
  std::vector<double>& half = data_[WriteHalf()];
  // The half is allocated lazily at its first Put: capacity_*width_ doubles, e.g. capacity 100 and
  // width 3 give 300.
  if (half.empty()) half.assign(static_cast<size_t>(capacity_) * width_, 0.0);
  double* dst = half.data() + static_cast<size_t>(WriteCount()) * width_;
  // Example with width 3: {1,2} is stored as 1,2,0 and {1,2,3,4} as 1,2,3.
  const size_t n = std::min(row.size(), static_cast<size_t>(width_));
  std::copy_n(row.data(), n, dst);
  std::fill(dst + n, dst + width_, 0.0);
  AdvanceWrite();
}

// The row is copied into row_, so the span stays valid until the next Get overwrites row_ or
// SetWidth reassigns it.
bool TRowArrayBuffer::Get(std::span<const double>& row) {
  if (!Next()) return false;
  const double* src = data_[ReadHalf()].data() + static_cast<size_t>(readIndex_) * width_;
  std::copy_n(src, width_, row_.data());
  row = std::span<const double>(row_);
  return true;
}

bool TRowArrayBuffer::Get(std::vector<double>& row) {
  std::span<const double> r;
  if (!Get(r)) return false;
  row.assign(r.begin(), r.end());
  return true;
}

// -------------------------------------------------------- TStringExtendBuffer

TStringExtendBuffer::TStringExtendBuffer(int32_t capacity) : TExtendBufferBase(capacity) {
  // Inside this constructor the virtual calls reach this class's overrides, so both vectors get
  // capacity_ places.
  SetSizeA(capacity_);
  SetSizeB(capacity_);
}

// The vector is sized before the size is recorded, so sizeA_ never exceeds the vector's length.
void TStringExtendBuffer::SetSizeA(int32_t size) {
  ReservePlaces(data_[0], static_cast<size_t>(size));
  TExtendBufferBase::SetSizeA(size);
}

void TStringExtendBuffer::SetSizeB(int32_t size) {
  ReservePlaces(data_[1], static_cast<size_t>(size));
  TExtendBufferBase::SetSizeB(size);
}

void TStringExtendBuffer::Put(std::string_view text) {
  std::lock_guard lk(lock_);
  data_[WriteHalf()][static_cast<size_t>(WriteCount())].assign(text);
  AdvanceWrite();
}

bool TStringExtendBuffer::Get(std::string& text) {
  if (!Next()) return false;
  text = data_[ReadHalf()][static_cast<size_t>(readIndex_)];
  return true;
}

// ----------------------------------------------------- TStringIntExtendBuffer

TStringIntExtendBuffer::TStringIntExtendBuffer(int32_t capacity) : TExtendBufferBase(capacity) {
  SetSizeA(capacity_);
  SetSizeB(capacity_);
}

// Both parallel arrays of a half are kept at the same length.
void TStringIntExtendBuffer::ResizeHalf(int half, int32_t size) {
  ReservePlaces(text_[half], static_cast<size_t>(size));
  ReservePlaces(int_[half], static_cast<size_t>(size));
}

void TStringIntExtendBuffer::SetSizeA(int32_t size) {
  ResizeHalf(0, size);
  TExtendBufferBase::SetSizeA(size);
}

void TStringIntExtendBuffer::SetSizeB(int32_t size) {
  ResizeHalf(1, size);
  TExtendBufferBase::SetSizeB(size);
}

void TStringIntExtendBuffer::Put(std::string_view text, int32_t value) {
  std::lock_guard lk(lock_);
  const int h = WriteHalf();
  const auto i = static_cast<size_t>(WriteCount());
  text_[h][i].assign(text);
  int_[h][i] = value;
  AdvanceWrite();
}

bool TStringIntExtendBuffer::Get(std::string& text, int32_t& value) {
  if (!Next()) return false;
  const int h = ReadHalf();
  const auto i = static_cast<size_t>(readIndex_);
  text = text_[h][i];
  value = int_[h][i];
  return true;
}

// ---------------------------------------------------- TKombiArrayExtendBuffer

TKombiArrayExtendBuffer::TKombiArrayExtendBuffer(int32_t capacity) : TExtendBufferBase(capacity) {
  SetSizeA(capacity_);
  SetSizeB(capacity_);
}

void TKombiArrayExtendBuffer::ResizeHalf(int half, int32_t size) {
  // Sizes count rows; each array gets rows*width cells, e.g. 8 rows of width 3 give 24.
  const size_t cells = static_cast<size_t>(size) * static_cast<size_t>(width_);
  ReservePlaces(value_[half], cells);
  ReservePlaces(text_[half], cells);
  ReservePlaces(isNumber_[half], cells);
}

void TKombiArrayExtendBuffer::SetSizeA(int32_t size) {
  ResizeHalf(0, size);
  TExtendBufferBase::SetSizeA(size);
}

void TKombiArrayExtendBuffer::SetSizeB(int32_t size) {
  ResizeHalf(1, size);
  TExtendBufferBase::SetSizeB(size);
}

void TKombiArrayExtendBuffer::SetWidth(int32_t w) {
  w = AtLeastOne(w);
  if (w == width_) return;
  std::lock_guard lk(lock_);
  ResetCountsLocked();
  width_ = w;
  // Emptying the vectors makes ReservePlaces allocate every cell anew at the new width.
  for (int h = 0; h < 2; ++h) {
    value_[h].clear();
    text_[h].clear();
    isNumber_[h].clear();
  }
  SetSizeA(capacity_);
  SetSizeB(capacity_);
}

// Returns with lock_ held; Commit on the same thread must follow, and SetValue/SetString between
// them write the row at WriteCount().
void TKombiArrayExtendBuffer::Lock() {
  lock_.lock();
}

// Takes no lock itself and relies on Lock(). A column not set in this row keeps whatever that
// place held before.
void TKombiArrayExtendBuffer::SetValue(int32_t col, double value) {
  if (col < 0 || col >= width_) return;
  const int h = WriteHalf();
  const size_t at = static_cast<size_t>(WriteCount()) * width_ + static_cast<size_t>(col);
  value_[h][at] = value;
  isNumber_[h][at] = 1;
}

void TKombiArrayExtendBuffer::SetString(int32_t col, std::string_view s) {
  if (col < 0 || col >= width_) return;
  const int h = WriteHalf();
  const size_t at = static_cast<size_t>(WriteCount()) * width_ + static_cast<size_t>(col);
  text_[h][at].assign(s);
  isNumber_[h][at] = 0;
}

// AdvanceWrite may drop the row (MaxCount) or grow the half; the lock is released only afterwards.
void TKombiArrayExtendBuffer::Commit() {
  AdvanceWrite();
  lock_.unlock();
}

bool TKombiArrayExtendBuffer::ReadCell(int32_t col, size_t& at) const {
  // Rejects the row before the first Next (-1) and after Next has returned false (index equals
  // readCount_).
  if (col < 0 || col >= width_ || readIndex_ < 0 || readIndex_ >= readCount_) return false;
  at = static_cast<size_t>(readIndex_) * width_ + static_cast<size_t>(col);
  return true;
}

bool TKombiArrayExtendBuffer::IsNumber(int32_t col) const {
  size_t at;
  return ReadCell(col, at) && isNumber_[ReadHalf()][at] != 0;
}

double TKombiArrayExtendBuffer::GetValue(int32_t col) const {
  size_t at;
  return ReadCell(col, at) ? value_[ReadHalf()][at] : 0.0;
}

std::string TKombiArrayExtendBuffer::GetString(int32_t col) const {
  size_t at;
  return ReadCell(col, at) ? text_[ReadHalf()][at] : std::string();
}

}  // namespace qx
