#include "ui/sending/dvk_rules.h"

#include <algorithm>

namespace sonarch {

std::optional<int> DvkKeyOfCode(int keyCode) {
  if (keyCode < kFirstDvkKeyCode || keyCode > kLastDvkKeyCode) return std::nullopt;
  return kFirstDvkKey + (keyCode - kFirstDvkKeyCode);
}

std::string DvkActionText(int key) {
  return "Sending Wave File assigned to F" + std::to_string(key) + " key";
}

std::string DvkRemainingText(int remaining) {
  return std::to_string(remaining) + " repetitions remaining...";
}

std::string DvkEditorTitle(int key) {
  return "F" + std::to_string(key) + " Key Digital Audio Wave File";
}

DvkPause SplitDvkWait(uint16_t wait) {
  // The spins hold what they can: seconds start at 1, minutes end at 10.
  return {std::min(wait / 60, 10), std::clamp(wait % 60, 1, 59)};
}

uint16_t JoinDvkWait(const DvkPause& pause) {
  return static_cast<uint16_t>(pause.minutes * 60 + pause.seconds);
}

}  // namespace sonarch
