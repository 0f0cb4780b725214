#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sonarch {

// The sixteen keypad clips the DTMF sender plays: RIFF WAVE files of 8-bit
// unsigned mono at 11025 Hz, 37 ms of silence and then 0.2 s of the digit's
// two tones at equal amplitude, peaking at full scale. They are carried by
// the program, built once on first use.
inline constexpr uint32_t kDtmfClipRate = 11025;
inline constexpr std::size_t kDtmfClipSilence = 410;
inline constexpr std::size_t kDtmfClipTone = 2205;
inline constexpr std::size_t kDtmfClipSamples = kDtmfClipSilence + kDtmfClipTone;
inline constexpr std::size_t kDtmfClipHeaderBytes = 44;
inline constexpr std::size_t kDtmfClipBytes = kDtmfClipHeaderBytes + kDtmfClipSamples;

// The clip's name for a keypad character: "DTMF" + c + "_WAV", with '*'
// written "Ast".
[[nodiscard]] std::string DtmfClipName(char c);

// The clip called `name`, matched without regard to case; empty when the
// program carries no clip of that name.
[[nodiscard]] std::span<const uint8_t> FindDtmfClip(std::string_view name);

}  // namespace sonarch
