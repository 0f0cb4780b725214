#include "ui/common/speaker_volume.h"

#include "engine/engine_events.h"

namespace sonarch {

void SetSpeakerVolume(UiContext& context, int volume) {
  (void)context.settings.Set("SpeakerVolume", int64_t{volume});
  {
    auto locked = context.engine.Edit();
    locked.MixerConfig().speakerVolume = static_cast<uint16_t>(volume);
  }
  context.engine.ApplyAudioRouting();
  context.windows.Post(Client::DspControl, kEventLevel);
}

int SpeakerVolume(const UiContext& context) {
  return context.settings.Get<int>("SpeakerVolume");
}

}  // namespace sonarch
