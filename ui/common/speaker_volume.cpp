#include "ui/common/speaker_volume.h"

#include "data/startup/preserved_settings.h"
#include "engine/engine_events.h"

namespace sonarch {

void SetSpeakerVolume(UiContext& context, int volume) {
  context.Store(kSpeakerVolumeSetting, int64_t{volume});
  {
    auto locked = context.engine.Edit();
    locked.MixerConfig().speakerVolume = static_cast<uint16_t>(volume);
  }
  context.engine.ApplyAudioRouting();
  context.windows.Post(Client::DspControl, kEventLevel);
}

int SpeakerVolume(const UiContext& context) {
  return static_cast<int>(context.settings.Get(kSpeakerVolumeSetting));
}

}  // namespace sonarch
