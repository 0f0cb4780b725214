#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "settings/receive_settings.h"

namespace sonarch {

// The value a dropped display text gives a frequency entry; nothing when the
// text is no frequency or, on a width entry, ends at or below the band's start.
std::optional<double> DroppedHz(const ReceiveSettings& settings, FrequencyField field,
                                std::string_view text);

// The first bin the displays show when the window opens: 2 Hz as bins. No
// display is open yet (the frame opens one after the window), so there is no
// span to centre on.
uint16_t InitialDisplayStartBin(float binWidth);

// A wave file name as the file selections keep it: ".wav" alone is no name,
// an empty name becomes `whenEmpty` (which may be empty too), a name without
// the ".wav" extension (any case) gets it, and the result is a full path.
std::string NormalWaveName(std::string_view name, std::string_view whenEmpty);

}  // namespace sonarch
