/*
 * Turns the table of command specs into one QAction per Command and lays the actions out in the
 * frame's menu bar and in a fixed toolbar. The constructor builds every action first and stores it
 * at the command's enum value. Only then does it call BuildMenus and BuildToolBar, which fetch
 * actions through operator[] and so need the array filled. Menu items take their text and status
 * tip from the table, while toolbar buttons take a tool tip and an icon. HelpKeyword maps toolbar
 * commands to help topics and is independent of the table.
 */
#include "ui/frame/frame_actions.h"

#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <initializer_list>

#include "ui/common/dialog_units.h"
#include "ui/common/qt_text.h"

namespace sonarch {
namespace {

// One row per command. An empty string in any field leaves that property unset on the action,
// because the constructor tests each field's first character.
struct CommandSpec {
  Command command;
  const char* text;    // menu text, or the face of a text button
  const char* key;     // QKeySequence form; "" for none
  const char* status;  // status-bar text of a menu item
  const char* tip;     // tool tip of a button
  const char* icon;    // resource of a button's face
};

// Menu texts carry their accelerator after a tab, as the menus show it.
constexpr CommandSpec kSpecs[] = {
    {Command::HardwareInterface, "&Hardware Interface", "", "", "", ""},
    {Command::DspFilenames, "DSP &Filenames", "", "", "", ""},
    {Command::FilePrintSetup, "P&rint Setup", "", "", "", ""},
    {Command::FileRepair, "File &Repair", "", "", "", ""},
    {Command::Exit, "E&xit", "", "Exit Application", "", ""},
    {Command::Cut, "Cu&t", "", "Remove item to Windows Clipboard", "", ""},
    {Command::Copy, "&Copy", "", "Copy item to Windows Clipboard", "", ""},
    {Command::Paste, "&Paste", "", "Paste contents of Windows Clipboard", "", ""},
    {Command::IlgaData, "&ILGA Data\tCtrl-I", "Ctrl+I", "", "", ""},
    {Command::BandPlan, "&Band Plan\tCtrl-B", "Ctrl+B", "", "", ""},
    {Command::QSignals, "&Q Signals\tCtrl-Q", "Ctrl+Q", "", "", ""},
    {Command::QnSignals, "Q&N Signals\tCtrl-N", "Ctrl+N", "", "", ""},
    {Command::CwProsigns, "CW &Prosigns\tCtrl-P", "Ctrl+P", "", "", ""},
    {Command::CwAbbreviations, "CW &Abbrev.\tCtrl-A", "Ctrl+A", "", "", ""},
    {Command::CallsignPrefixes, "&Callsign Prefixes\tCtrl-C", "Ctrl+C", "", "", ""},
    {Command::Rst, "&RST System\tCtrl-R", "Ctrl+R", "", "", ""},
    {Command::MorseCodeTable, "&Morse Code\tCtrl-M", "Ctrl+M", "", "", ""},
    {Command::DtmfSend, "Send &DTMF Tones\tCtrl-D", "Ctrl+D", "", "", ""},
    {Command::Dvk, "Digital &Voice Keyer\tCtrl-V", "Ctrl+V", "", "", ""},
    {Command::UtilitiesCalculator, "Ca&lculator", "", "", "", ""},
    {Command::UtilitiesCdPlayer, "&CD Player", "", "", "", ""},
    {Command::ExternalPrograms, "External &Programs", "", "", "", ""},
    {Command::EmailProgramAuthor, "&Email Program Author", "", "", "", ""},
    {Command::VisitWebSite, "Visit &Web Site", "", "", "", ""},
    {Command::Diagnostics, "D&iagnostics", "", "", "", ""},
    {Command::WebUpdates, "Web &Updates ?", "", "", "", ""},
    {Command::HelpIndex, "&Contents", "", "View the contents of the help file", "", ""},
    {Command::HelpSearch, "&Search for Help On...", "", "Search for help on a subject", "", ""},
    {Command::HelpOnHelp, "&How to Use Help", "", "How to use Windows Help", "", ""},
    {Command::HelpAbout, "&About", "", "", "", ""},
    {Command::WaveDisplay, "", "", "", "Wave DSP Display", ":/icons/wave.svg"},
    {Command::ShapeDisplay, "", "", "", "Wave Shape DSP Display", ":/icons/shape.svg"},
    {Command::BarDisplay, "", "", "", "Bar EQ Graph DSP Display", ":/icons/bars.svg"},
    {Command::PowerDisplay, "", "", "", "Frequency & Power Distribution DSP Display",
     ":/icons/power.svg"},
    {Command::FreqDisplay, "", "", "", "Frequency vs. Power Spectrum DSP Display",
     ":/icons/freq.svg"},
    {Command::NoDisplay, "None", "", "", "No DSP Audio Display", ""},
    {Command::Minus, "-", "-", "", "Make Graphical Display Smaller - Minus Key", ""},
    {Command::Plus, "+", "Shift+=", "", "Make Graphical Display Larger - Plus Key", ""},
    {Command::DspCtrl, "", "", "", "Real-Time Digital Signal Processing", ":/icons/dsp.svg"},
    {Command::RecordCtrl, "", "", "", "Record Audio for Later Playback", ":/icons/record.svg"},
    {Command::CwCtrl, "", "", "", "Morse Code Control Window", ":/icons/key.svg"},
    {Command::WizardCtrl, "", "Ctrl+W", "", "Audio Wizard (sound card audio adjustment) - Ctrl-W",
     ":/icons/wizard.svg"},
    {Command::LogBook, "", "Ctrl+L", "", "Open LogBook - Ctrl-L", ":/icons/logbook.svg"},
    {Command::Help, "", "F1", "", "Open detailed online help (F1)", ":/icons/help.svg"},
    {Command::Kill, "", "Ctrl+X", "", "Close / Exit this application - Ctrl-X",
     ":/icons/closeapp.svg"},
};
// The assert checks only the count, not that each command appears exactly once. Each action is
// stored at the index of its own command, so a duplicated row would overwrite one slot and leave
// another null.
static_assert(std::size(kSpecs) == kCommandCount);

}  // namespace

// The six display commands share one topic and the two size buttons share another. Any command not
// listed returns the empty string, meaning it has no topic of its own.
const char* FrameActions::HelpKeyword(Command command) {
  switch (command) {
    case Command::WaveDisplay:
    case Command::ShapeDisplay:
    case Command::BarDisplay:
    case Command::PowerDisplay:
    case Command::FreqDisplay:
    case Command::NoDisplay:
      return "~Graphical Displays";
    case Command::Minus:
    case Command::Plus:
      return "~Resizeing Graphical Displays";
    case Command::Help:
      return "~Introduction";
    case Command::CwCtrl:
      return "~Morse Code Control Window";
    default:
      return "";
  }
}

// Every action is parented to the frame, so the frame owns it. Shortcut, status tip, tool tip and
// icon are each set only when the matching spec field is non-empty.
FrameActions::FrameActions(QMainWindow& frame) {
  for (const CommandSpec& spec : kSpecs) {
    auto* action = new QAction(Text(spec.text), &frame);
    const QString name = QString::fromUtf8(FieldName(spec.command).data());
    action->setObjectName(name);
    if (*spec.key != '\0') {
      // The accelerator written after the tab in the menu text is only what the menu shows. The
      // working shortcut comes from this key field, parsed by QKeySequence.
      QList<QKeySequence> keys{QKeySequence(Text(spec.key))};
      // Shift+= arrives as "+" on most layouts.
      if (spec.command == Command::Plus) keys << QKeySequence(Qt::Key_Plus);
      action->setShortcuts(keys);
      // F1 answers in every window of the program, the displays and the
      // wizard included, with the topic of whatever has the focus there.
      if (spec.command == Command::Help) action->setShortcutContext(Qt::ApplicationShortcut);
    }
    if (*spec.status != '\0') action->setStatusTip(Text(spec.status));
    if (*spec.tip != '\0') action->setToolTip(Text(spec.tip));
    if (*spec.icon != '\0') action->setIcon(QIcon(Text(spec.icon)));
    // Actions are stored by enum value, not by table position, so operator[] finds each one
    // whatever order kSpecs lists them in.
    actions_[static_cast<int>(spec.command)] = action;
  }
  // Menus and toolbar come last because both look up the actions built above.
  BuildMenus(frame);
  BuildToolBar(frame);
}

void FrameActions::BuildMenus(QMainWindow& frame) {
  QMenuBar* bar = frame.menuBar();
  // Adds one top-level menu from a list of commands. A separator always goes before Exit, which
  // sets Exit apart from the other File items.
  const auto menu = [&](const char* title, std::initializer_list<Command> items) {
    QMenu* m = bar->addMenu(Text(title));
    for (Command item : items) {
      if (item == Command::Exit) m->addSeparator();
      m->addAction((*this)[item]);
    }
  };
  menu("&File", {Command::HardwareInterface, Command::DspFilenames, Command::FilePrintSetup,
                 Command::FileRepair, Command::Exit});
  menu("&Edit", {Command::Cut, Command::Copy, Command::Paste});
  menu("&Reference", {Command::IlgaData, Command::BandPlan, Command::QSignals, Command::QnSignals,
                      Command::CwProsigns, Command::CwAbbreviations, Command::CallsignPrefixes,
                      Command::Rst, Command::MorseCodeTable});
  menu("&Utilities",
       {Command::DtmfSend, Command::Dvk, Command::UtilitiesCalculator, Command::UtilitiesCdPlayer,
        Command::ExternalPrograms, Command::EmailProgramAuthor, Command::VisitWebSite,
        Command::Diagnostics, Command::WebUpdates});
  menu("&Help", {Command::HelpIndex, Command::HelpSearch, Command::HelpOnHelp, Command::HelpAbout});
}

void FrameActions::BuildToolBar(QMainWindow& frame) {
  // The toolbar cannot be moved. Its icons are 16 vertical dialog units square, so they scale with
  // the frame's font.
  QToolBar* toolBar = frame.addToolBar(QStringLiteral("Toolbar"));
  toolBar->setObjectName("TOOLBAR");
  toolBar->setMovable(false);
  const DialogUnits units(frame.font());
  toolBar->setIconSize(QSize(units.Y(16), units.Y(16)));
  // Takes every enum value from WaveDisplay up to kCommandCount - 1 in enum order, so it relies on
  // the toolbar commands being the last values of Command.
  for (int i = static_cast<int>(Command::WaveDisplay); i < kCommandCount; ++i) {
    const auto command = static_cast<Command>(i);
    QAction* action = (*this)[command];
    toolBar->addAction(action);
    // widgetForAction returns the button Qt made for the action. The button gets the action's
    // object name and a pointing-hand cursor.
    QWidget* button = toolBar->widgetForAction(action);
    button->setObjectName(action->objectName());
    button->setCursor(Qt::PointingHandCursor);
    // The two size buttons show only the text "-" or "+" and are fixed at 9 by 9 dialog units.
    if (command == Command::Minus || command == Command::Plus) {
      button->setFixedSize(units.Size(9, 9));
    }
  }
}

}  // namespace sonarch
