#include "ui/reference/reference_windows.h"

#include "data/reference/reference_text.h"
#include "ui/common/browse_window.h"
#include "ui/common/window_placement.h"
#include "ui/reference/callsign_prefix_window.h"
#include "ui/reference/schedule_window.h"
#include "ui/reference/text_viewer.h"

namespace sonarch {
namespace {

constexpr uint16_t kMorseCodeFileError = 1034;

const BrowseSpec& CwAbbreviations() {
  static const BrowseSpec spec{.procedure = "BrowseCWAbv",
                               .title = "Browse CW Abbreviations",
                               .table = "CWABV",
                               .tabs = {{"By Abbreviation", {"KeyAbv", "ABV"}, 6}},
                               .columns = {{"Abv", "ABV", 6}, {"Meaning", "MEANING", 99}},
                               .locateButton = "&Search",
                               .form = {.title = "Update the CWABV File",
                                        .tab = "Info",
                                        .fields = {{"Abv:", "ABV", 6}, {"Meaning:", "MEANING", 99}},
                                        .viewing = "View Record",
                                        .adding = "Adding a CW Abbreviation",
                                        .changing = "Changing a CW Abbreviation"},
                               .helpKeyword = "~Browse CW Abbreviations"};
  return spec;
}

const BrowseSpec& MorseCode() {
  static const BrowseSpec spec{
      .procedure = "BrowseMorseCode",
      .title = "Morse Code Assignments",
      .table = "CODE",
      .tabs = {{"By Character", {"KeyCharacter", "CHARACTER"}},
               {"By Morse Code", {"KeyMorseCode", "MORSECODE", "CHARACTER"}}},
      .columns = {{"Character", "CHARACTER", 12}, {"Morse Code", "MORSECODE", 10}},
      .closeButton = "Close",
      .form = {.title = "Update Morse Code Item",
               .fields = {{"Character:", "CHARACTER", 12},
                          {"Morse Code:", "MORSECODE", 10, false, "[.-]*"}},
               .viewing = "View Record",
               .adding = "Adding a Morse Code Item",
               .changing = "Changing a Morse Code Item"},
      .helpKeyword = "~Morse Code Assignments",
      .openFailureMessage = kMorseCodeFileError};
  return spec;
}

const BrowseSpec& QSignals() {
  static const BrowseSpec spec{
      .procedure = "BrowseQSignals",
      .title = "Browse Q Signals",
      .table = "QSIG",
      .tabs = {{"By Q Signal", {"KeyQsig", "QSIG"}, 20}},
      .columns = {{"QSignal", "QSIG", 3}, {"Meaning", "MEANING", 255}},
      .locateButton = "Locate",
      .viewButton = true,
      .form = {.title = "Update the QSIG File",
               .tab = "Info",
               .fields = {{"Q Signal:", "QSIG", 3}, {"Meaning:", "MEANING", 256, true}},
               .viewing = "Viewing a Q Signal",
               .adding = "Adding a Q Signal",
               .changing = "Changing a Q Signal"},
      .helpKeyword = "~Browse Q Signals"};
  return spec;
}

const ViewerSpec& Prosigns() {
  static const ViewerSpec spec{"Prosigns",        "CW Prosigns", kProsignsFile, "Courier New",
                               QFont::TypeWriter, false,         "~CW Prosigns"};
  return spec;
}

const ViewerSpec& QnSignals() {
  static const ViewerSpec spec{"QN", "QN Signals", kQnSignalsFile, "Courier New", QFont::TypeWriter,
                               true, "~QN Signals"};
  return spec;
}

const ViewerSpec& Rst() {
  static const ViewerSpec spec{"RST", "The RST System", kRstFile, "MS Sans Serif", QFont::SansSerif,
                               false, "~The RST System"};
  return spec;
}

std::string_view Procedure(ReferenceWindow window) {
  switch (window) {
    case ReferenceWindow::kQSignals:
      return QSignals().procedure;
    case ReferenceWindow::kQnSignals:
      return QnSignals().procedure;
    case ReferenceWindow::kProsigns:
      return Prosigns().procedure;
    case ReferenceWindow::kCwAbbreviations:
      return CwAbbreviations().procedure;
    case ReferenceWindow::kCallsignPrefixes:
      return CallsignPrefixWindow::kProcedure;
    case ReferenceWindow::kRst:
      return Rst().procedure;
    case ReferenceWindow::kMorseCode:
      return MorseCode().procedure;
    case ReferenceWindow::kSchedule:
      return ScheduleWindow::kProcedure;
  }
  return {};
}

QWidget* Opened(BrowseWindow* browser) {
  if (browser->Open()) return browser;
  delete browser;
  return nullptr;
}

QWidget* Create(ReferenceWindow window, UiContext& context, QWidget* parent) {
  switch (window) {
    case ReferenceWindow::kQSignals:
      return Opened(new BrowseWindow(context, QSignals(), parent));
    case ReferenceWindow::kQnSignals:
      return TextViewer::Open(QnSignals(), context, parent);
    case ReferenceWindow::kProsigns:
      return TextViewer::Open(Prosigns(), context, parent);
    case ReferenceWindow::kCwAbbreviations:
      return Opened(new BrowseWindow(context, CwAbbreviations(), parent));
    case ReferenceWindow::kCallsignPrefixes:
      return Opened(new CallsignPrefixWindow(context, parent));
    case ReferenceWindow::kRst:
      return TextViewer::Open(Rst(), context, parent);
    case ReferenceWindow::kMorseCode:
      return Opened(new BrowseWindow(context, MorseCode(), parent));
    case ReferenceWindow::kSchedule:
      return ScheduleWindow::Open(context, parent);
  }
  return nullptr;
}

constexpr ReferenceWindow kAll[] = {
    ReferenceWindow::kQSignals,         ReferenceWindow::kQnSignals,
    ReferenceWindow::kProsigns,         ReferenceWindow::kCwAbbreviations,
    ReferenceWindow::kCallsignPrefixes, ReferenceWindow::kRst,
    ReferenceWindow::kMorseCode,        ReferenceWindow::kSchedule};

QWidget* FindOpen(ReferenceWindow window, QWidget& parent) {
  const std::string_view name = Procedure(window);
  return parent.findChild<QWidget*>(QString::fromUtf8(name.data(), name.size()),
                                    Qt::FindDirectChildrenOnly);
}

}  // namespace

QWidget* OpenReferenceWindow(ReferenceWindow window, UiContext& context, QWidget* parent) {
  QWidget* shown = FindOpen(window, *parent);
  if (shown == nullptr) shown = Create(window, context, parent);
  return shown == nullptr ? nullptr : BringToFront(shown);
}

void CloseReferenceWindows(QWidget& parent) {
  for (const ReferenceWindow window : kAll) {
    if (QWidget* open = FindOpen(window, parent)) open->close();
  }
}

}  // namespace sonarch
