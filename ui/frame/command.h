#pragma once

#include <cstdint>
#include <string_view>

#include "engine/engine_parameters.h"

namespace sonarch {

// The frame's menu items and toolbar buttons, in the order they appear.
enum class Command : uint8_t {
  HardwareInterface,
  DspFilenames,
  FilePrintSetup,
  FileRepair,
  Exit,
  Cut,
  Copy,
  Paste,
  IlgaData,
  BandPlan,
  QSignals,
  QnSignals,
  CwProsigns,
  CwAbbreviations,
  CallsignPrefixes,
  Rst,
  MorseCodeTable,
  DtmfSend,
  Dvk,
  UtilitiesCalculator,
  UtilitiesCdPlayer,
  ExternalPrograms,
  EmailProgramAuthor,
  VisitWebSite,
  Diagnostics,
  WebUpdates,
  HelpIndex,
  HelpSearch,
  HelpOnHelp,
  HelpAbout,
  WaveDisplay,
  ShapeDisplay,
  BarDisplay,
  PowerDisplay,
  FreqDisplay,
  NoDisplay,
  Minus,
  Plus,
  DspCtrl,
  RecordCtrl,
  CwCtrl,
  WizardCtrl,
  LogBook,
  Help,
  Kill,
};
inline constexpr int kCommandCount = static_cast<int>(Command::Kill) + 1;

// The control's field name, the objectName of its action and button
// ("DSPCTRL", "NODISPLAY").
std::string_view FieldName(Command command);

// The toolbar button that opens a display (both frequency displays share one).
Command DisplayButton(DisplayCode code);

}  // namespace sonarch
