#pragma once

#include "ui/common/ui_context.h"

namespace sonarch {

// The speaker volume (1..10) every audio window and playback tool offers: the
// setting, applied through the mixer, and the DSP control window told to show it.
void SetSpeakerVolume(UiContext& context, int volume);
[[nodiscard]] int SpeakerVolume(const UiContext& context);

}  // namespace sonarch
