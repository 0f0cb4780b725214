#include "platform/audio/buffer_queue.h"

#include <algorithm>
#include <cstring>

namespace sonarch {

bool BufferQueue::Push(WaveBuffer& buffer) {
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  if (tail - head_.load(std::memory_order_acquire) == kCapacity) return false;
  if (buffer.queued.exchange(true)) return false;
  buffer.done.store(false);
  ring_[tail % kCapacity] = &buffer;
  tail_.store(tail + 1, std::memory_order_release);
  return true;
}

WaveBuffer* BufferQueue::Front() const {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) return nullptr;
  return ring_[head % kCapacity];
}

void BufferQueue::CompleteFront() {
  WaveBuffer& buffer = *ring_[head_.load(std::memory_order_relaxed) % kCapacity];
  offset_ = 0;
  head_.fetch_add(1, std::memory_order_release);
  buffer.queued.store(false);
  buffer.done.store(true);
  if (onDone_) onDone_(buffer);
}

std::size_t BufferQueue::Fill(const uint8_t* source, std::size_t bytes) {
  std::size_t taken = 0;
  while (taken < bytes) {
    WaveBuffer* buffer = Front();
    if (buffer == nullptr) break;
    const std::size_t n = std::min(bytes - taken, buffer->length - offset_);
    std::memcpy(buffer->data.data() + offset_, source + taken, n);
    offset_ += n;
    taken += n;
    if (offset_ >= buffer->length) CompleteFront();
  }
  return taken;
}

std::size_t BufferQueue::Drain(uint8_t* target, std::size_t bytes) {
  std::size_t produced = 0;
  while (produced < bytes) {
    WaveBuffer* buffer = Front();
    if (buffer == nullptr) break;
    const std::size_t n = std::min(bytes - produced, buffer->length - offset_);
    std::memcpy(target + produced, buffer->data.data() + offset_, n);
    offset_ += n;
    produced += n;
    if (offset_ >= buffer->length) CompleteFront();
  }
  return produced;
}

void BufferQueue::ReturnAll() {
  while (Front() != nullptr) CompleteFront();
}

}  // namespace sonarch
