#pragma once

#include <QDialog>
#include <array>

#include "station/clip_playback.h"
#include "ui/common/ui_context.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace sonarch {

// The editor of one key's clip ("F10 Key Digital Audio Wave File"): the
// file, its repetitions and the pause between them, with an audition. While
// open it is the engine's DvkAudition client.
class DvkKeyEditor final : public QDialog {
  Q_OBJECT

 public:
  // Dialog units.
  static constexpr int kWidth = 330;
  static constexpr int kHeight = 143;

  DvkKeyEditor(UiContext& context, ClipPlayback& clips, int key, QWidget* parent = nullptr);
  ~DvkKeyEditor() override;

  // The file chosen, as LOOKUPFILE would set it.
  void SetFile(const QString& file);
  [[nodiscard]] bool Auditioning() const { return auditioning_; }

 protected:
  void customEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  void BuildControls();
  void LoadValues();
  void RepeatChanged(int repeat);
  void Audition();
  void EndAudition();
  void LookUpFile();
  void Save();
  void Shutdown();

  UiContext& context_;
  ClipPlayback& clips_;
  int key_;
  int rememberedVolume_ = 0;
  SuspendState rememberedSuspend_ = SuspendState::kRunning;
  bool auditioning_ = false;
  bool closed_ = false;

  QLineEdit* file_ = nullptr;
  QSpinBox* repeat_ = nullptr;
  QSpinBox* pauseMinutes_ = nullptr;
  QSpinBox* pauseSeconds_ = nullptr;
  QPushButton* audition_ = nullptr;
  std::array<QLabel*, 4> repeatPrompts_{};
};

}  // namespace sonarch
