#include "platform/audio/wave_device.h"

namespace sonarch {

WaveStatus WaveStream::Add(WaveBuffer& buffer) {
  if (buffer.length == 0 || buffer.length > buffer.data.size())
    return {WaveResult::kError, "Buffer length does not fit its storage"};
  if (!queue_.Push(buffer)) return {WaveResult::kError, "Buffer is already queued"};
  return {};
}

}  // namespace sonarch
