#pragma once

#include <QWidget>
#include <array>
#include <string_view>

#include "station/clip_playback.h"
#include "ui/common/ui_context.h"
#include "ui/sending/dvk_rules.h"

class QLineEdit;

namespace sonarch {

// "Digital Voice Keyer Setup": the wave file of each function key F2..F10,
// each changed through the key's editor.
class DvkSetupWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::string_view kProcedure = "DVKSetup";
  static constexpr const char* kHelpKeyword = "~DVK Tx";

  DvkSetupWindow(UiContext& context, ClipPlayback& clips, QWidget* parent = nullptr);

  // Opens the editor of key `key` (2..10) and waits until it closes.
  void EditKey(int key);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowFiles();

  UiContext& context_;
  ClipPlayback& clips_;
  std::array<QLineEdit*, kLastDvkKey + 1> files_{};
};

}  // namespace sonarch
