#pragma once

#include <QCheckBox>
#include <QDialog>

namespace sonarch {

// DSPInfoMsg: the hint shown when the DSP window opens, pointing at presets,
// Bypass DSP and picking frequencies on the displays.
class DspInfoMessage final : public QDialog {
  Q_OBJECT

 public:
  explicit DspInfoMessage(QWidget* parent = nullptr);

  // The check box "Don't show me this message again" (NoDSPInfoMsg).
  [[nodiscard]] bool DontShowAgain() const { return dontShow_->isChecked(); }

 private:
  QCheckBox* dontShow_;
};

}  // namespace sonarch
