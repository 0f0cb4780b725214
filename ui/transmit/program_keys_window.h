#pragma once

#include <QDialog>
#include <array>

#include "ui/common/ui_context.h"

class QLineEdit;

namespace sonarch {

class FrameTransmit;

// "External Program Setup": the programs of Ctrl-F2 ... Ctrl-F10, each
// changed in its key's editor.
class ProgramKeysWindow final : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kHelpKeyword = "~External Programs";
  static constexpr std::string_view kProcedure = "ExternalPrograms";
  static constexpr int kFirstKey = 2;
  static constexpr int kLastKey = 10;

  ProgramKeysWindow(UiContext& context, FrameTransmit& transmit, QWidget* parent = nullptr);
  ~ProgramKeysWindow() override;

  // Opens the editor of Ctrl+F`key`; true when it saved.
  bool EditKey(int key);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowPrograms();

  UiContext& context_;
  FrameTransmit& transmit_;
  std::array<QLineEdit*, kLastKey - kFirstKey + 1> programs_{};
};

}  // namespace sonarch
