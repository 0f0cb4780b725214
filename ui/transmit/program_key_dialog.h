#pragma once

#include <QDialog>
#include <string>

#include "ui/common/ui_context.h"

class QLineEdit;

namespace sonarch {

class FrameTransmit;

// The per-key program editor, "F" + n + " Key Program": the program that
// Ctrl+Fn starts, chosen with a file dialog, tried with Run, stored with Save.
class ProgramKeyDialog final : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kLongestProgram = 62;

  // `key` 2..10.
  ProgramKeyDialog(UiContext& context, FrameTransmit& transmit, int key, QWidget* parent = nullptr);

  // The program as edited; a longer path is cut to kLongestProgram.
  void SetProgram(const QString& path);
  [[nodiscard]] QString Program() const;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Locate();
  void Run();
  void Save();

  UiContext& context_;
  FrameTransmit& transmit_;
  int key_;
  QLineEdit* program_;
};

}  // namespace sonarch
