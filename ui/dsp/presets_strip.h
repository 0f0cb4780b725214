#pragma once

#include <QObject>
#include <QPointer>
#include <string>

#include "data/catalogue/preset_record.h"
#include "settings/preset_book.h"
#include "ui/common/dialog_units.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace sonarch {

// What a window carrying the preset strip does with a preset.
class PresetOwner {
 public:
  virtual ~PresetOwner() = default;
  // Takes what the operator typed but has not yet left.
  virtual void TakePendingEntries() = 0;
  // Copies the preset into the window (additively), applies it and tells the frame.
  virtual void LoadPreset(const PresetRecord& preset) = 0;
  // Sets the fields the window owns.
  virtual void FillPreset(PresetRecord& preset) = 0;
  virtual void AllOff() = 0;
};

// The row along the top of the DSP and speech windows: the preset name,
// the drop list of this kind's presets, Save, Delete and All Off. The
// controls are children of the window, placed in its dialog units.
class PresetsStrip final : public QObject {
  Q_OBJECT

 public:
  // `evaluateOnEdit`: Save and Delete follow the name entry as it is left
  // (the DSP window), not only after loads.
  PresetsStrip(QWidget& window, const DialogUnits& units, PresetBook& book, PresetOwner& owner,
               bool evaluateOnEdit);

  // Opening: the name "DEFAULT", the list filled and positioned on it.
  void Open();
  // Loads the preset selected in the drop list.
  void LoadSelected();
  void Evaluate();
  [[nodiscard]] std::string Name() const;
  void FocusName();

 private:
  void Fill();
  void Save();
  void Delete();
  void Choose(int row);

  PresetBook& book_;
  PresetOwner& owner_;
  QPointer<QLineEdit> name_;
  QPointer<QComboBox> list_;
  QPointer<QPushButton> save_;
  QPointer<QPushButton> delete_;
};

}  // namespace sonarch
