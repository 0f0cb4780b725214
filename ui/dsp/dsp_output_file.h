#pragma once

#include "ui/common/ui_context.h"

namespace sonarch {

// The processed output into the wave file "DSPWaveOutputFile", as the Record
// buttons of the DSP and speech windows start and stop it.

// The wave file names of the settings, for the engine's next file reset.
void CopyDspFileNames(UiContext& context);
// The output file opens afresh and every processed block goes into it too.
void StartDspOutputFile(UiContext& context);
// The output file is finished; during file input the input plays on.
void StopDspOutputFile(UiContext& context);

}  // namespace sonarch
