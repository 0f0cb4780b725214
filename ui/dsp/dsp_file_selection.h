#pragma once

#include <QDialog>
#include <string_view>

#include "ui/common/ui_context.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace sonarch {

// "DSP Wave File Selection", in two forms. `kInputAndOutput` (from the
// frame's "DSP &Filenames") switches the DSP input from the sound card to a
// wave file and copies the DSP output into a wave file, and names both;
// `kRecordFile` (from the DSP and speech windows' file button) names the
// file their Record button writes. The choices apply when the DSP window
// next opens or records.
//
// It is left only by OK, and OK only with every needed name given and the
// input and output names different; Esc and the title bar's close button
// are refused.
class DspFileSelection final : public QDialog {
  Q_OBJECT

 public:
  enum class Form : uint8_t { kInputAndOutput, kRecordFile };
  static constexpr const char* kHelpKeyword = "~DSP Filenames";
  static constexpr const char* kOutputWhenEmpty = "DSPOut.wav";

  DspFileSelection(UiContext& context, Form form, QWidget* parent = nullptr);

  // Runs the dialog modally, as the callers do.
  static void Run(UiContext& context, Form form, QWidget* parent);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  [[nodiscard]] std::string_view Procedure() const;
  void AddFileRow(int row, const QString& check, const QString& prompt, const QString& entryTip,
                  const QString& lookupTip, QLineEdit*& entry, QPushButton*& lookup);
  void Normalise();
  void Evaluate();
  void LookUp(bool input);
  // OK's rules: false, with a beep and the focus on the entry to fill, while
  // the window may not close.
  [[nodiscard]] bool MayClose();

  UiContext& context_;
  Form form_;
  bool leaving_ = false;
  QCheckBox* inputOn_ = nullptr;
  QCheckBox* outputOn_ = nullptr;
  QLineEdit* input_ = nullptr;
  QLineEdit* output_ = nullptr;
  QPushButton* lookUpInput_ = nullptr;
  QPushButton* lookUpOutput_ = nullptr;
};

}  // namespace sonarch
