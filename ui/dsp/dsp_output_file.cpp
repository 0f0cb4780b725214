#include "ui/dsp/dsp_output_file.h"

#include "data/startup/preserved_settings.h"

namespace sonarch {

void CopyDspFileNames(UiContext& context) {
  auto locked = context.engine.Edit();
  locked.Settings().dspWaveInputFile = context.settings.Get(kDspWaveInputFileSetting);
  locked.Settings().dspWaveOutputFile = context.settings.Get(kDspWaveOutputFileSetting);
}

void StartDspOutputFile(UiContext& context) {
  CopyDspFileNames(context);
  context.engine.ResetDspFiles();
  auto locked = context.engine.Edit();
  locked->dspOutputToFile = 1;
  locked->fileIoActive = 1;
}

void StopDspOutputFile(UiContext& context) {
  bool fileInput = false;
  {
    auto locked = context.engine.Edit();
    EngineParameters& p = locked.Parameters();
    p.dspOutputToFile = 0;
    p.fileIoActive = p.fileInputMode;
    fileInput = p.fileInputMode != 0;
  }
  if (fileInput) {
    context.engine.CloseDspOutput();
  } else {
    context.engine.StopRecording();
  }
}

}  // namespace sonarch
