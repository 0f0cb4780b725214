#include "platform/rig/hamlib_rig.h"

#include <hamlib/rig.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <tuple>

namespace sonarch {
namespace {

constexpr std::chrono::milliseconds kReadEvery{500};
constexpr std::chrono::milliseconds kPttCheck{10};

// Hamlib's own chatter would fill the terminal; its errors come back as codes.
void QuietHamlib() {
  static std::once_flag once;
  std::call_once(once, [] {
    rig_set_debug(RIG_DEBUG_NONE);
    rig_load_all_backends();
  });
}

std::string HamlibError(const char* what, int code) {
  return std::string(what) + ": " + rigerror2(code);
}

bool SetConf(RIG* rig, const char* name, const std::string& value) {
  return rig_set_conf(rig, rig_token_lookup(rig, name), value.c_str()) == RIG_OK;
}

}  // namespace

OpenedPtt HamlibLine::Open(const PttChoice& choice) {
  QuietHamlib();
  const bool server = choice.method == PttMethod::kRigServer;
  const bool cm108 = choice.method == PttMethod::kCm108;
  const int model = server ? kHamlibRigServer : cm108 ? kHamlibDummy : choice.rigModel;
  const std::string& path = server ? choice.server : choice.device;
  RIG* rig = rig_init(model);
  if (rig == nullptr) return {nullptr, "Hamlib does not know rig model " + std::to_string(model)};
  // A rig that does not answer must not hold the window for long.
  bool set = SetConf(rig, "timeout", "1000") && SetConf(rig, "retry", "0");
  if (cm108) {
    set = set && SetConf(rig, "ptt_type", "CM108") && SetConf(rig, "ptt_pathname", path);
  } else {
    // Keyed by command, also where the rig's own description names no PTT.
    set = set && SetConf(rig, "ptt_type", "RIG");
  }
  if (!cm108 && !path.empty()) {
    set = set && SetConf(rig, "rig_pathname", path);
    if (choice.speed > 0 && !server)
      set = set && SetConf(rig, "serial_speed", std::to_string(choice.speed));
  }
  if (!set) {
    rig_cleanup(rig);
    return {nullptr, "Hamlib refused the settings of rig model " + std::to_string(model)};
  }
  if (const int code = rig_open(rig); code != RIG_OK) {
    rig_cleanup(rig);
    return {nullptr, HamlibError("cannot open the rig", code)};
  }
  auto line = std::unique_ptr<HamlibLine>(new HamlibLine(rig, ReadsRig(choice.method)));
  if (std::string why = line->SendPtt(false); !why.empty()) return {nullptr, why};
  return {std::move(line), {}};
}

HamlibLine::~HamlibLine() {
  if (sent_) (void)SendPtt(false);
  rig_close(rig_);
  rig_cleanup(rig_);
}

bool HamlibLine::SetPtt(bool on) {
  wanted_ = on;
  return true;
}

std::string HamlibLine::SendPtt(bool on) {
  const int code = rig_set_ptt(rig_, RIG_VFO_CURR, on ? RIG_PTT_ON : RIG_PTT_OFF);
  if (code != RIG_OK) return HamlibError(on ? "cannot key the rig" : "cannot unkey the rig", code);
  sent_ = on;
  return {};
}

std::string HamlibLine::Read(RigReading& reading) {
  freq_t hz = 0;
  rmode_t mode = RIG_MODE_NONE;
  pbwidth_t width = 0;
  ptt_t ptt = RIG_PTT_OFF;
  if (const int code = rig_get_freq(rig_, RIG_VFO_CURR, &hz); code != RIG_OK)
    return HamlibError("cannot read the frequency", code);
  if (const int code = rig_get_mode(rig_, RIG_VFO_CURR, &mode, &width); code != RIG_OK)
    return HamlibError("cannot read the mode", code);
  if (const int code = rig_get_ptt(rig_, RIG_VFO_CURR, &ptt); code != RIG_OK)
    return HamlibError("cannot read the key", code);
  reading = {hz, rig_strrmode(mode), ptt != RIG_PTT_OFF};
  return {};
}

// Sends a changed key at once, and reads the rig when a reading is due.
LineNews HamlibLine::Watch(std::chrono::milliseconds timeout) {
  LineNews news;
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (const bool on = wanted_; on != sent_) {
      news.lost = SendPtt(on);
      if (!news.lost.empty()) return news;
    }
    const auto now = std::chrono::steady_clock::now();
    if (reads_ && now >= nextRead_) {
      nextRead_ = now + kReadEvery;
      RigReading reading;
      news.lost = Read(reading);
      if (!news.lost.empty()) return news;
      news.reading = reading;
    }
    if (now >= until) return news;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(kPttCheck, until - now));
  }
}

std::vector<RigModel> HamlibRigModels() {
  QuietHamlib();
  std::vector<RigModel> models;
  rig_list_foreach(
      [](const rig_caps* caps, rig_ptr_t data) {
        static_cast<std::vector<RigModel>*>(data)->push_back(
            {static_cast<int>(caps->rig_model), caps->mfg_name, caps->model_name});
        return 1;  // go on
      },
      &models);
  std::ranges::sort(models, [](const RigModel& a, const RigModel& b) {
    return std::tie(a.maker, a.model, a.number) < std::tie(b.maker, b.model, b.number);
  });
  return models;
}

}  // namespace sonarch
