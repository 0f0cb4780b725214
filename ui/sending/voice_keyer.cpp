#include "ui/sending/voice_keyer.h"

#include <system_error>

#include "data/startup/preserved_settings.h"
#include "ui/sending/dvk_rules.h"

namespace sonarch {

namespace {

constexpr const char* kSendingTitle = "Digital Audio Keyer - Sending...";
constexpr const char* kRecordingTitle = "Digital Audio - Sending...";  // without "Keyer "
constexpr const char* kRecordingAction = "Sending Record Wave File";

// The file as a full path, or empty when there is no such file.
std::filesystem::path ExistingFile(const std::string& name) {
  if (name.empty()) return {};
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(name, error);
  return !error && std::filesystem::is_regular_file(full, error) ? full : std::filesystem::path{};
}

}  // namespace

VoiceKeyer::VoiceKeyer(UiContext& context, ClipPlayback& clips, TimerService& clock, DvkKeying ptt)
    : context_(context), clips_(clips), clock_(clock), ptt_(std::move(ptt)) {}

VoiceKeyer::~VoiceKeyer() {
  StopDvkSender();
}

bool VoiceKeyer::SendDvkClip(int keyCode) {
  const std::optional<int> key = DvkKeyOfCode(keyCode);
  if (!key) return false;
  DvkSendJob job;
  job.title = kSendingTitle;
  job.action = DvkActionText(*key);
  const FunctionKeySettings& keySettings = FunctionKeySetting(*key);
  job.file = ExistingFile(context_.settings.Get(keySettings.wave));
  job.repetitions = context_.settings.Get(keySettings.waveRepeat);
  job.pauseSeconds = context_.settings.Get(keySettings.waveWait);
  // The key comes from the DSP window, or in transmit mode from the speech window.
  QWidget* speech = context_.windows.Window(Client::SpeechControl);
  job.caller = speech != nullptr && speech->isVisible()
                   ? speech
                   : context_.windows.Window(Client::DspControl);
  return Send(std::move(job));
}

bool VoiceKeyer::SendRecording() {
  DvkSendJob job;
  job.title = kRecordingTitle;
  job.action = kRecordingAction;
  job.file = ExistingFile(context_.settings.Get(kRecordWaveOutputFileSetting));
  job.caller = context_.windows.Window(Client::Recorder);
  return Send(std::move(job));
}

bool VoiceKeyer::Send(DvkSendJob job) {
  if (job.file.empty()) return false;
  StopDvkSender();
  auto* sender = new DvkSenderWindow(
      context_, clips_, clock_, ptt_, [this] { return dvkRepeat_ != 0; }, std::move(job),
      context_.windows.Window(Client::MainFrame));
  sender->show();
  sender->raise();
  sender->activateWindow();  // for Esc
  if (!sender->Start()) return false;
  sender_ = sender;
  return true;
}

void VoiceKeyer::StopDvkSender() {
  if (sender_) sender_->Stop();
  sender_ = nullptr;
}

}  // namespace sonarch
