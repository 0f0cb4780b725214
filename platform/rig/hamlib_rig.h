#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/rig/ptt_line.h"

struct s_rig;

namespace sonarch {

// A rig opened through Hamlib, keyed by CAT, a CM108 GPIO or a rig server.
// Only the monitor's thread talks to the rig once it is open: SetPtt leaves
// the wanted key for Watch to send. Any failed command loses the line.
class HamlibLine final : public PttLine {
 public:
  static OpenedPtt Open(const PttChoice& choice);
  ~HamlibLine() override;
  HamlibLine(const HamlibLine&) = delete;
  HamlibLine& operator=(const HamlibLine&) = delete;

  bool SetPtt(bool on) override;
  LineNews Watch(std::chrono::milliseconds timeout) override;

 private:
  HamlibLine(s_rig* rig, bool reads) : rig_(rig), reads_(reads) {}
  [[nodiscard]] std::string SendPtt(bool on);
  [[nodiscard]] std::string Read(RigReading& reading);

  s_rig* rig_;
  bool reads_;
  std::atomic<bool> wanted_{false};
  bool sent_ = false;
  std::chrono::steady_clock::time_point nextRead_;
};

// A rig model Hamlib knows.
struct RigModel {
  int number = 0;
  std::string maker;
  std::string model;
};

// Every rig model of this Hamlib, by maker and then model.
[[nodiscard]] std::vector<RigModel> HamlibRigModels();

// Hamlib's model numbers that need no rig.
inline constexpr int kHamlibDummy = 1;
inline constexpr int kHamlibRigServer = 2;

}  // namespace sonarch
