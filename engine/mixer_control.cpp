#include "engine/mixer_control.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sonarch {
namespace {

constexpr uint16_t kHalfVolume = 0x8000;
constexpr uint16_t kMinimumVolume = 1;
constexpr uint16_t kSpeakerStep = 6552;  // one step of SpeakerVolume 1..10
constexpr uint8_t kKeyerKeying = 3;
constexpr size_t kMaxInputLines = 100;
constexpr size_t kMaxLineName = 63;

uint16_t ToVolume(float value) {
  return static_cast<uint16_t>(
      std::clamp(std::trunc(value), 0.0f, static_cast<float>(kFullVolume)));
}

}  // namespace

MixerControl::MixerControl(MixerDevices& devices, const ClientSlots& clients,
                           MixerSettings& settings, EngineError& error)
    : devices_(devices), clients_(clients), settings_(settings), error_(error) {}

MixerControl::~MixerControl() {
  RestoreMixer();
}

MixerDeviceInfo MixerControl::ChooseDevice() {
  std::vector<MixerDeviceInfo> list = devices_.List();
  const auto named = std::find_if(list.begin(), list.end(), [this](const MixerDeviceInfo& d) {
    return d.name == settings_.mixer;
  });
  if (named != list.end()) return *named;
  settings_.mixer = list.front().name;
  return list.front();
}

bool MixerControl::OpenMixer(const RoutingState& state) {
  RestoreMixer();
  const MixerDeviceInfo device = ChooseDevice();
  OpenedMixer opened = devices_.Open(device);
  if (opened.device == nullptr) return Fail(ErrorKind::kMixerOpen, opened.code);
  mixer_ = std::move(opened.device);
  openName_ = device.name;
  FindRoles();

  if (roles_.speakers) Save(*roles_.speakers);
  Set(roles_.speakers, kHalfVolume, false);
  if (!SelectRecordingSource()) return false;
  for (const std::optional<size_t>& role : {roles_.synth, roles_.cd, roles_.waveOut}) {
    if (role) Save(*role);
    Set(role, kFullVolume, true);
  }
  if (roles_.inputLine) {
    const size_t line = *roles_.inputLine;
    Save(line);
    Set(line, kMinimumVolume, true);
    if (settings_.mixerLineBoost <= 1 && mixer_->Lines()[line].hasBoost) {
      savedBoost_ = mixer_->Boost(line);
      static_cast<void>(mixer_->SetBoost(line, settings_.mixerLineBoost == 1));
    }
  }
  const std::vector<MixerLine>& lines = mixer_->Lines();
  for (size_t line = 0; line < lines.size(); ++line) {
    const bool role = line == roles_.synth || line == roles_.cd || line == roles_.waveOut ||
                      line == roles_.inputLine;
    if (IsDestination(lines[line].type) || role) continue;
    Save(line);
    Set(line, kMinimumVolume, true);
  }
  mixerOpen_ = true;
  ApplyAudioRouting(state);
  return true;
}

void MixerControl::RestoreMixer() {
  if (mixer_ == nullptr) return;
  // Controls the card refuses now are left as they are: there is nothing
  // better to do with them on the way out.
  for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
    if (saved->volume) static_cast<void>(mixer_->SetVolume(saved->line, *saved->volume));
    if (saved->mute) static_cast<void>(mixer_->SetMute(saved->line, *saved->mute));
  }
  if (savedBoost_ && roles_.inputLine) {
    static_cast<void>(mixer_->SetBoost(*roles_.inputLine, *savedBoost_));
  }
  if (savedSelection_) static_cast<void>(mixer_->SetRecordingSelection(*savedSelection_));
  roles_ = {};
  saved_.clear();
  savedBoost_.reset();
  savedSelection_.reset();
  mixer_.reset();
  openName_.clear();
  mixerOpen_ = false;
}

bool MixerControl::ReopenMixerIfNeeded(const RoutingState& state, bool stopping) {
  RestoreMixer();
  if (stopping) return true;
  constexpr Client kAudioClients[] = {Client::CdPlayer, Client::DtmfSend,   Client::DvkAudition,
                                      Client::DvkSend,  Client::DspControl, Client::Recorder,
                                      Client::CwControl};
  const bool needed = std::any_of(std::begin(kAudioClients), std::end(kAudioClients),
                                  [this](Client client) { return clients_.IsFilled(client); });
  return !needed || OpenMixer(state);
}

void MixerControl::ApplyAudioRouting(const RoutingState& state) {
  if (!mixerOpen_) return;
  const auto is = [this](Client client) { return clients_.IsFilled(client); };
  Set(roles_.waveOut, kFullVolume, std::nullopt);

  // The first case that matches decides.
  const auto v = static_cast<float>(state.inputVolume);
  float lineVolume = v;
  bool lineHeard = false;
  bool waveOutHeard = false;
  bool synthHeard = false;
  if (is(Client::WizardLevel)) {
    lineHeard = true;
  } else if (is(Client::DtmfSend) && is(Client::DspControl)) {
    lineVolume = v / 6.0f;
    lineHeard = true;
    waveOutHeard = true;
  } else if (is(Client::DtmfSend) || is(Client::DvkSend) || is(Client::DvkAudition)) {
    waveOutHeard = true;
  } else if (is(Client::CwControl)) {
    lineHeard = state.keyerState != kKeyerKeying;
    synthHeard = true;
  } else if (state.suspendState != SuspendState::kRunning &&
             (!state.fileInputMode || is(Client::Recorder))) {
    lineHeard = true;
  } else if (is(Client::DspControl) || is(Client::Recorder)) {
    waveOutHeard = true;
  } else {
    lineHeard = !is(Client::CdPlayer);
  }

  // While processing, the line is heard only through the engine, so the
  // bypass level can differ from the recording level by the factor.
  float divisor = 1.0f;
  if (!is(Client::WizardLevel)) {
    const bool engineClient = is(Client::DspControl) || is(Client::Recorder) ||
                              is(Client::CwControl) || is(Client::WizardCheck);
    const bool suspended = !engineClient || state.suspendState != SuspendState::kRunning;
    const int factor = settings_.bypassVolumeFactor == 0 ? 1 : settings_.bypassVolumeFactor;
    const float f = static_cast<float>(std::abs(factor)) / 3.0f;
    if (factor >= 1) {
      divisor = suspended ? 1.0f : f;
    } else {
      divisor = suspended ? f : 1.0f;
    }
  }
  const uint16_t written = ToVolume(lineVolume / divisor);
  for (const size_t line : roles_.lineInput) Set(line, written, !lineHeard);
  Set(roles_.waveOut, std::nullopt, !waveOutHeard);
  if (synthHeard) Set(roles_.synth, std::nullopt, false);

  const auto speakerVolume = static_cast<float>(std::min<uint16_t>(settings_.speakerVolume, 10)) *
                             static_cast<float>(kSpeakerStep);
  const bool cdIsLineInput =
      roles_.cd && std::find(roles_.lineInput.begin(), roles_.lineInput.end(), *roles_.cd) !=
                       roles_.lineInput.end();
  if (!(cdIsLineInput && !is(Client::CwControl))) {
    if (is(Client::CdPlayer)) {
      Set(roles_.cd, ToVolume(speakerVolume), false);
    } else {
      Set(roles_.cd, std::nullopt, true);
    }
  }
  const float speakerDivisor = is(Client::DtmfSend) || is(Client::DvkSend) ? 3.0f : 1.0f;
  Set(roles_.speakers, ToVolume(speakerVolume / speakerDivisor), std::nullopt);
}

void MixerControl::SetSpeakerMute(bool mute) {
  if (mixerOpen_) Set(roles_.speakers, std::nullopt, mute);
}

void MixerControl::SetLineInputMute(bool mute) {
  if (!mixerOpen_) return;
  for (const size_t line : roles_.lineInput) Set(line, std::nullopt, mute);
}

void MixerControl::SetSynthState(bool cwMode) {
  if (!mixerOpen_) return;
  Set(roles_.synth, cwMode ? kFullVolume : kMinimumVolume, !cwMode);
}

std::vector<std::string> MixerControl::ListDevices() {
  std::vector<std::string> names;
  for (const MixerDeviceInfo& device : devices_.List()) {
    std::unique_ptr<MixerDevice> temporary;
    if (Borrow(device.name, temporary) != nullptr) names.push_back(device.name);
    if (names.size() == MixerDevices::kMaxDevices) break;
  }
  return names;
}

std::vector<std::string> MixerControl::ListInputLines(const std::string& device) {
  std::vector<std::string> names;
  std::unique_ptr<MixerDevice> temporary;
  MixerDevice* mixer = Borrow(device, temporary);
  if (mixer == nullptr) return names;
  for (const MixerLine& line : mixer->Lines()) {
    if (!IsInputType(line.type)) continue;
    std::string name = line.name.substr(0, kMaxLineName);
    if (std::find(names.begin(), names.end(), name) != names.end()) continue;
    names.push_back(std::move(name));
    if (names.size() == kMaxInputLines) break;
  }
  return names;
}

int MixerControl::BoostState(const std::string& device, const std::string& line) {
  constexpr int kNoBoost = 2;
  std::unique_ptr<MixerDevice> temporary;
  MixerDevice* mixer = Borrow(device, temporary);
  if (mixer == nullptr) return kNoBoost;
  const std::vector<MixerLine>& lines = mixer->Lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].name != line || !lines[i].hasBoost) continue;
    const std::optional<bool> boost = mixer->Boost(i);
    return boost ? static_cast<int>(*boost) : kNoBoost;
  }
  return kNoBoost;
}

void MixerControl::FindRoles() {
  const std::vector<MixerLine>& lines = mixer_->Lines();
  const auto heard = [&lines](size_t line) {
    const int destination = lines[line].destination;
    return destination >= 0 && lines[static_cast<size_t>(destination)].type == LineType::kSpeakers;
  };
  for (size_t line = 0; line < lines.size(); ++line) {
    const MixerLine& l = lines[line];
    const auto first = [line](std::optional<size_t>& role) {
      if (!role) role = line;
    };
    if (l.type == LineType::kSpeakers) first(roles_.speakers);
    if (l.type == LineType::kRecording) first(roles_.recording);
    if (l.type == LineType::kSynthesizer && heard(line)) first(roles_.synth);
    if (l.type == LineType::kCompactDisc && heard(line)) first(roles_.cd);
    if (l.type == LineType::kWaveOut && heard(line)) first(roles_.waveOut);
    if (IsInputType(l.type) && l.name == settings_.mixerLine) first(roles_.inputLine);
  }
  if (!roles_.inputLine) return;
  for (size_t line = 0; line < lines.size(); ++line) {
    if (!IsDestination(lines[line].type) && lines[line].name == settings_.mixerLine) {
      roles_.lineInput.push_back(line);
    }
  }
}

void MixerControl::Save(size_t line) {
  if (line >= mixer_->Lines().size()) return;
  const bool known = std::any_of(saved_.begin(), saved_.end(),
                                 [line](const SavedLine& s) { return s.line == line; });
  if (!known) saved_.push_back({line, mixer_->Volume(line), mixer_->Mute(line)});
}

void MixerControl::Set(const std::optional<size_t>& line, std::optional<uint16_t> volume,
                       std::optional<bool> mute) {
  if (!line || *line >= mixer_->Lines().size()) return;
  // A card that lacks or refuses a control is used with what it has.
  const MixerLine& l = mixer_->Lines()[*line];
  if (volume && l.hasVolume) static_cast<void>(mixer_->SetVolume(*line, {*volume, *volume}));
  if (mute && l.hasMute) static_cast<void>(mixer_->SetMute(*line, *mute));
}

bool MixerControl::SelectRecordingSource() {
  const std::vector<std::string>& choices = mixer_->RecordingChoices();
  if (!roles_.recording || choices.empty()) return true;
  std::vector<bool> selection;
  if (const int code = mixer_->ReadRecordingSelection(selection); code < 0) {
    return Fail(ErrorKind::kMixerControl, code);
  }
  savedSelection_ = selection;
  std::vector<bool> only(choices.size(), false);
  for (size_t i = 0; i < choices.size(); ++i) only[i] = choices[i] == settings_.mixerLine;
  // Without an entry of that name the selection stays as found rather than
  // leaving the card recording nothing.
  if (std::none_of(only.begin(), only.end(), [](bool selected) { return selected; })) return true;
  if (const int code = mixer_->SetRecordingSelection(only); code < 0) {
    return Fail(ErrorKind::kMixerControl, code);
  }
  return true;
}

bool MixerControl::Fail(ErrorKind kind, int code) {
  error_.Record(kind, kMixerOpenError, std::abs(code));
  RestoreMixer();
  return false;
}

MixerDevice* MixerControl::Borrow(const std::string& device,
                                  std::unique_ptr<MixerDevice>& temporary) {
  if (mixer_ != nullptr && device == openName_) return mixer_.get();
  const std::vector<MixerDeviceInfo> list = devices_.List();
  const auto named = std::find_if(list.begin(), list.end(),
                                  [&device](const MixerDeviceInfo& d) { return d.name == device; });
  if (named == list.end()) return nullptr;
  temporary = devices_.Open(*named).device;
  return temporary.get();
}

}  // namespace sonarch
