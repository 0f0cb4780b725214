#pragma once

#include <QObject>
#include <atomic>

#include "data/startup/error_catalogue.h"
#include "engine/engine_host.h"

namespace sonarch {

inline constexpr std::string_view kInputDoneTitle = "DSP Input File Done!";
inline constexpr std::string_view kInputDoneText = "Input wave file completed!";

// The engine's boxes and notices as the desktop shows them. The error and
// refresh notices may come from the processing thread, so they travel to the
// frame as posted events (kEventEngineError, kEventRedraw); the boxes are shown by the thread that
// closes the engine or pumps the input file, which is the GUI thread.
class FrameEngineHost final : public EngineHost {
 public:
  explicit FrameEngineHost(ErrorCatalogue& messages) : messages_(messages) {}

  // The window that receives the notices; null while there is none.
  void SetFrame(QObject* frame) { frame_ = frame; }

  void ShowEngineError(const std::string& text) override;
  void ShowInputFileDone() override;
  void NotifyEngineError() override;
  void RefreshDisplay(uint8_t displayWindow) override;

 private:
  ErrorCatalogue& messages_;
  std::atomic<QObject*> frame_{nullptr};
};

}  // namespace sonarch
