#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tones/detector_kind.h"

namespace sonarch {

enum class DecodeKind { kCw, kDtmf, kCtcss };

// "cw", "dtmf" or "ctcss".
[[nodiscard]] std::optional<DecodeKind> ParseDecodeKind(std::string_view name);

// Runs the engine over a WAV file, as the CW window or the DSP window with a
// decoder switched on would, and prints to `out` what the decoder produced:
// CW: the decoded text, then the final speed readout; DTMF: the digit line;
// CTCSS: the time and tone text each time the text changes. Returns 0, or
// non-zero after a message on stderr.
// `detector` chooses the DTMF or CTCSS detector.
[[nodiscard]] int DecodeFile(DecodeKind kind, const std::filesystem::path& in, std::FILE* out,
                             DetectorKind detector = DetectorKind::kClassic);

// The pitch of SendCw's sidetone: MIDI note 79, 784 Hz. The keyer's own note
// (370 Hz) lies in the fourth bin of the CW analysis, where the tone beats
// with its mirror image and the decoder loses elements; a recording made to
// be decoded is better keyed higher, where receivers put CW.
inline constexpr uint8_t kSendCwNote = 79;

// Keys `text` at the given speeds (3..50 words per minute) and writes the
// sidetone as 16-bit mono WAV at 44100 Hz, timed faster than real time.
// Returns 0, or non-zero after a message on stderr.
[[nodiscard]] int SendCw(std::string_view text, const std::filesystem::path& out, uint8_t charWpm,
                         uint8_t wordWpm, uint8_t note = kSendCwNote);

// Writes the keypad clip the DTMF sender plays for `digit` (0-9, A-D, * or
// #, letters in any case) as it is carried, byte for byte. Returns 0, or
// non-zero after a message on stderr.
[[nodiscard]] int WriteDtmfClip(char digit, const std::filesystem::path& out);

}  // namespace sonarch
