#include "platform/rig/hamlib_rig.h"
#include "platform/rig/ptt_line.h"

namespace sonarch {
namespace {

// A serial port keyed on RTS or DTR; DSR and CTS are the radio's news.
class SerialPttLine final : public PttLine {
 public:
  SerialPttLine(std::unique_ptr<SerialLine> line, bool dtr) : line_(std::move(line)), dtr_(dtr) {}

  bool SetPtt(bool on) override { return dtr_ ? line_->SetDtr(on) : line_->SetRts(on); }
  LineNews Watch(std::chrono::milliseconds timeout) override {
    LineNews news;
    news.modemChanged = line_->WaitForChange(timeout);
    return news;
  }

 private:
  std::unique_ptr<SerialLine> line_;
  bool dtr_;
};

}  // namespace

OpenedPtt PttLines::Open(const PttChoice& choice) {
  if (choice.method != PttMethod::kSerialRts && choice.method != PttMethod::kSerialDtr)
    return HamlibLine::Open(choice);
  OpenedLine opened = serial_.Open(choice.device);
  if (!opened.line) return {nullptr, opened.error};
  return {std::make_unique<SerialPttLine>(std::move(opened.line),
                                          choice.method == PttMethod::kSerialDtr),
          {}};
}

}  // namespace sonarch
