#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/audio_engine.h"
#include "platform/audio/clip_player.h"

namespace sonarch {

// The program's playback of short recordings beside the engine: WAV data
// held in memory (the keypad clips) and one WAV file at a time, opened,
// played, stopped and closed like a named device, so a second file cannot
// be opened while one is. Anything the engine's WAV reader accepts plays
// (its first channel); what it refuses makes the call fail.
//
// The clip player lives in platform, which cannot reach the engine's reader;
// this is where the two meet. One thread (the windows') calls it.
class ClipPlayback {
 public:
  using Ended = ClipPlayer::Ended;

  explicit ClipPlayback(AudioEngine& engine) : engine_(engine), player_(engine.Devices()) {}

  // Plays WAV data, replacing whatever plays. False when the sound card
  // refuses it, or when the data is no usable WAV (what plays goes on).
  [[nodiscard]] bool PlayData(std::span<const uint8_t> wav);
  // Silences whatever plays and lets go of the sound card.
  void Stop();

  // Silence played after a file, so its last samples have left the sound
  // card before its end is told.
  static constexpr std::chrono::milliseconds kFileTail{200};

  // Reads the whole file. False when a file is open already, or this one
  // cannot be read.
  [[nodiscard]] bool OpenFile(const std::filesystem::path& file);
  // Plays the open file from its start; `ended` runs once it has played out
  // or another clip replaced it (on the device's thread: post from there).
  [[nodiscard]] bool PlayFile(Ended ended);
  // Stops the file's playing and lets go of the sound card.
  void StopFile();
  // Stops and closes; harmless when no file is open.
  void CloseFile();
  [[nodiscard]] bool FileOpen() const { return fileOpen_; }
  [[nodiscard]] bool Playing() const { return player_.Playing(); }

 private:
  [[nodiscard]] bool Start(std::vector<int16_t> samples, uint32_t rate, Ended ended);

  AudioEngine& engine_;
  ClipPlayer player_;
  bool fileOpen_ = false;
  bool filePlaying_ = false;  // the player's clip is the file's
  std::vector<int16_t> fileSamples_;
  uint32_t fileRate_ = 0;
};

}  // namespace sonarch
