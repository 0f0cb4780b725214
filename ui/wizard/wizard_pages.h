#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

#include "ui/wizard/wizard_rules.h"

namespace sonarch {

// The audio wizard's four pages and their controls, each control named after
// its field. Only one page shows at a time, chosen by the program: the sheet
// has no tabs for the operator.
struct WizardPages {
  explicit WizardPages(QWidget* window);

  void Show(WizardPage page);
  [[nodiscard]] WizardPage Shown() const;

  QStackedWidget* sheet = nullptr;

  // Set-up.
  QComboBox* mixer = nullptr;
  QComboBox* mixerLine = nullptr;
  QCheckBox* boost = nullptr;
  QSpinBox* sampleRate = nullptr;
  QLabel* sampleRatePrompt = nullptr;
  QDoubleSpinBox* bufferTime = nullptr;
  QLabel* bufferTimePrompt = nullptr;
  QSpinBox* bypassVolumeFactor = nullptr;
  QPushButton* next = nullptr;
  QPushButton* cancel = nullptr;

  // Automatic level search.
  QProgressBar* displayInputLevel = nullptr;
  QProgressBar* audioLevel = nullptr;
  QSpinBox* speakerVolume = nullptr;
  QPushButton* cancelSearch = nullptr;

  // Done.
  QPushButton* finish = nullptr;

  // Manual level.
  QSpinBox* gainLevel = nullptr;
  QProgressBar* audioLevel2 = nullptr;
  QSpinBox* speakerVolume2 = nullptr;
  QPushButton* back = nullptr;
  QPushButton* advanced = nullptr;
  QPushButton* doneSkip = nullptr;
};

}  // namespace sonarch
