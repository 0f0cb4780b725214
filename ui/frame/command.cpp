#include "ui/frame/command.h"

#include <array>

namespace sonarch {

std::string_view FieldName(Command command) {
  static constexpr std::array<std::string_view, kCommandCount> kNames = {
      "HARDWAREINTERFACE",
      "DSPFILENAMES",
      "FILEPRINTSETUP",
      "FILEREPAIR",
      "EXIT",
      "CUT",
      "COPY",
      "PASTE",
      "ILGADATA",
      "BANDPLAN",
      "QSIGNALS",
      "QNSIGNALS",
      "CWPROSIGNS",
      "CWABBREVIATIONS",
      "CALLSIGNPREFIXES",
      "RST",
      "MORSECODETABLE",
      "DTMFSEND",
      "DVK",
      "UTILITIESCALCULATOR",
      "UTILITIESCDPLAYER",
      "EXTERNALPROGRAMS",
      "EMAILPROGRAMAUTHOR",
      "VISITWEBSITE",
      "DIAGNOSTICS",
      "WEBUPDATES",
      "HELPINDEX",
      "HELPSEARCH",
      "HELPONHELP",
      "HELPABOUT",
      "WAVEDISPLAY",
      "SHAPEDISPLAY",
      "BARDISPLAY",
      "POWERDISPLAY",
      "FREQDISPLAY",
      "NODISPLAY",
      "MINUS",
      "PLUS",
      "DSPCTRL",
      "RECORDCTRL",
      "CWCTRL",
      "WIZARDCTRL",
      "LOGBOOK",
      "HELP",
      "KILL",
  };
  return kNames[static_cast<int>(command)];
}

Command DisplayButton(DisplayCode code) {
  switch (code) {
    case kBarDisplay:
      return Command::BarDisplay;
    case kWaveDisplay:
      return Command::WaveDisplay;
    case kShapeDisplay:
      return Command::ShapeDisplay;
    case kPowerDisplay:
      return Command::PowerDisplay;
    default:
      return Command::FreqDisplay;
  }
}

}  // namespace sonarch
