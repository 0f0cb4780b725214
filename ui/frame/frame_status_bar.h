#pragma once

#include <QLabel>
#include <QStatusBar>
#include <array>
#include <string>

namespace sonarch {

// The frame's three status zones: 150 dialog units, 109, and the rest; and
// at the right, while the rig is read, its frequency and mode.
class FrameStatusBar {
 public:
  FrameStatusBar(QStatusBar& bar, const QFont& frameFont);

  void Show(const std::array<std::string, 3>& texts);
  [[nodiscard]] QString Zone(int index) const { return zones_[index]->text(); }
  // Empty hides the rig's zone.
  void ShowRig(const QString& text);
  [[nodiscard]] QString RigZone() const { return rig_->text(); }

 private:
  std::array<QLabel*, 3> zones_{};
  QLabel* rig_;
};

}  // namespace sonarch
