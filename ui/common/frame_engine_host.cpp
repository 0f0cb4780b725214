/*
 * Shows the engine's boxes through the message catalogue at once, and posts its error and redraw
 * notices as numbered events to whichever frame is set.
 */
#include "ui/common/frame_engine_host.h"

#include "engine/engine_error.h"
#include "engine/engine_events.h"
#include "ui/common/numbered_event.h"
#include "ui/common/window_events.h"

namespace sonarch {

void FrameEngineHost::ShowEngineError(const std::string& text) {
  (void)messages_.ShowText(Severity::kNotice, kErrorBoxTitle, text);
}

void FrameEngineHost::ShowInputFileDone() {
  (void)messages_.ShowText(Severity::kNotice, kInputDoneTitle, kInputDoneText);
}

void FrameEngineHost::NotifyEngineError() {
  // The frame is read once, so the test and the post use one pointer; with no frame set the notice
  // is dropped.
  if (QObject* frame = frame_.load()) PostNumberedEvent(frame, kEventEngineError);
}

void FrameEngineHost::RefreshDisplay(uint8_t displayWindow) {
  if (QObject* frame = frame_.load()) PostNumberedEvent(frame, kEventRedraw, displayWindow);
}

}  // namespace sonarch
