/*
 * Holds the numbered operator messages as a constant table and shows them by number. Each public
 * entry point finds the first entry with the number and fills "%File" and "%Message". When a
 * DebugLog is set, it writes a line through WriteShown, then hands title and text to the
 * MessageSink held by reference. A number that is not in the table is reported as an assert and
 * shown as a generic notice instead, and the Abort and Cancel forms then return their cautious
 * answer. Find, Fill and Entries are static and use no state.
 */
#include "data/startup/error_catalogue.h"

#include <algorithm>
#include <array>

#include "data/startup/debug_log.h"

namespace sonarch {
namespace {

// Short names keep the table rows readable.
constexpr Severity kAsk = Severity::kQuestion;
constexpr Severity kEnd = Severity::kFatal;
constexpr Severity kTell = Severity::kNotice;
// Shared by the entries that report a file that failed to open. The file name comes from Show's
// file argument.
constexpr std::string_view kCouldNotOpen = "%File could not be opened!";

// Numbers 5, 9, 13, 22 and 35 stand in for the standard record-handling
// messages; 5 is asked Yes or No, since its Yes adds the item. 1035 appears
// twice with the same texts; lookups find the first.
constexpr std::array<ErrorEntry, 51> kEntries{{
    {5, kAsk, "Add New ?",
     "Valid selections must appear in the drop down list. Do you wish to create a new item in "
     "this list ?"},
    {13, kTell, "Entry already exists",
     "This entry must be a unique (previously non-existing) item"},
    {9, kAsk, "Confirm Delete", "Are you sure you want to delete the highlighted item ?"},
    {35, kAsk, "Save Changes ?", "Do you want to save your changes ?"},
    {22, kTell, "No Data", "There is no data to process"},
    {1025, kEnd, "Unsupported Operating System",
     "This software requires a newer version of the Windows operating system to operate."},
    {1026, kEnd, "Unsupported CPU/Processor",
     "This software requires a faster CPU/processor to operate."},
    {1027, kEnd, "Unsupported Available Memory",
     "This software requires a machine with more memory operate."},
    {1028, kTell, "Program Initialization Error!",
     "This program must be (re)named 'radio.exe' to operate properly!"},
    {1029, kTell, "No memory ?", "Could not open window!"},
    {1030, kTell, "Insufficient disk space on target",
     "There is not enough free disk space to record to the destination file!"},
    {1031, kAsk, "Remove unused operating modes ?",
     "Do you wish to remove the unused operating modes from your band plan ?"},
    {1032, kAsk, "Remove unused bands ?",
     "Do you wish to remove the unused bands from your band plan ?"},
    {1033, kTell, "Error opening Band Plan file", kCouldNotOpen},
    {1035, kTell, "Error opening Logbook file", kCouldNotOpen},
    {1034, kTell, "Cannot open Morse code assignments file", kCouldNotOpen},
    {1036, kTell, "Sound Card Initialization",
     "The Audio Wizard must first establish sound card settings so that audio processing "
     "features may operate."},
    {1037, kTell, "Cannot initialize sound card", "%Message - refer to help topic 'Audio Wizard'."},
    {1038, kTell, "Sample rate not supported",
     "This sample rate cannot be supported : The next or closest sample rate supported "
     "%Message Hz"},
    {1039, kTell, "Input wave file active", "Press the play button to start file input"},
    {1040, kTell, "Input wave file active", "Press the (Un)Pause button to start file input"},
    {1041, kTell, "Cannot open mixer",
     "The sound card mixer could not be opened - refer to help topic 'Audio Wizard'."},
    {1042, kTell, "Invalid audio device",
     "You must select an audio device for the audio source - refer to help topic 'Audio "
     "Wizard'."},
    {1043, kTell, "Invalid input line",
     "You must select an input line for the audio source - refer to help topic 'Audio "
     "Wizard'."},
    {1045, kTell, "File open error!", "Cannot open Morse code assignments file!"},
    {1035, kTell, "Error opening Logbook file", kCouldNotOpen},
    {1046, kTell, "Veltrane Sonarch Error", "%Message"},
    {1047, kTell, "Error opening ILGRadio Data file", kCouldNotOpen},
    {1048, kTell, "Error running Audio Wizard",
     "The Audio Wizard was suspended due to lack of necessary CPU time/resources."},
    {1049, kTell, "Email Software Author", "Send troubleshooting/diagnostic information ?"},
    {1050, kAsk, "Software Update Available",
     "A software update is available. Download software update ?"},
    {1051, kTell, "No Software Update Available",
     "You appear to have the latest available program version!"},
    {1052, kTell, "Update Available Undetermined",
     "It could not be determined if you have the latest available program version!"},
    {1053, kTell, "Download failure", "Unable to download software update!"},
    {1054, kAsk, "Warning!",
     "This screen is intended for use only as specifically directed by the software vendor. "
     "(If it's not broken don't fix it.) Continue ?"},
    {1055, kTell, "Data Extract Error!", "Error extracting main data file!"},
    {1056, kTell, "Data Extract Error!", "Error extracting %File!"},
    {1057, kTell, "Data Extract Error!", "File(s) have not been successfully created!"},
    {1058, kTell, "No File Error!", "File (%File) not found!"},
    {1059, kTell, "Record time error!",
     "Either a start time or stop time (or both) must be specified to use timed recording."},
    {1060, kTell, "Record time error!", "The recording time duration cannot exceed 12 hours."},
    {1061, kTell, "Transmit Disabled",
     "Transmit operation is currently disabled. (See help topic \"DVK Tx\".)"},
    {1062, kTell, "No Transmit Hardware Interface",
     "A radio <-> computer hardware interface must be selected. (See help topic \"Hardware "
     "Interface\".)"},
    {1063, kTell, "Cannot open device",
     "The radio <-> computer hardware interface cannot be opened. (See help topic \"Hardware "
     "Interface\".)"},
    {1070, kTell, "Transmit Time-out",
     "The transmitter was keyed for %Message seconds, the longest the transmit time-out allows: "
     "push-to-talk has been released and transmit mode ended. (See help topic \"Hardware "
     "Interface\".)"},
    {1080, kTell, "Export failed", "%File could not be written: %Message"},
    {1081, kTell, "ADIF import failed", "%File could not be imported: %Message"},
    {1082, kTell, "ADIF import", "%Message"},
    {1083, kTell, "ADIF export", "%Message contacts written to %File"},
    {1090, kAsk, "No E-mail Program",
     "No e-mail program is set up on this computer to send the message to %Message. Show the "
     "diagnostic information in the file manager instead ?"},
    {1091, kTell, "No E-mail Program",
     "No e-mail program is set up on this computer to send the message to %Message."},
}};

}  // namespace

// Copies the text between occurrences, appending the value in place of each one. Inserted values
// are not searched again. For example, "a%Xb%X" with "%X" as "1": at=1 gives "a1", from=3, then
// at=4 gives "a1b1", from=6, and the empty tail is appended.
std::string ReplaceAll(std::string_view text, std::string_view placeholder,
                       std::string_view value) {
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(placeholder); at != std::string_view::npos;
       at = text.find(placeholder, from)) {
    out.append(text.substr(from, at - from)).append(value);
    from = at + placeholder.size();
  }
  out.append(text.substr(from));
  return out;
}

// Goes through Write, so the line is kept only while the messages log is on. A write failure is
// dropped.
void ErrorCatalogue::Log(std::string_view line) const {
  if (log_ != nullptr) (void)log_->Write(LogKind::kMessages, line);
}

std::span<const ErrorEntry> ErrorCatalogue::Entries() {
  return kEntries;
}

// A linear scan of the 51 rows. Only the first row with a number is reachable, so later duplicates
// are never found.
const ErrorEntry* ErrorCatalogue::Find(uint16_t number) {
  for (const ErrorEntry& entry : kEntries) {
    if (entry.number == number) return &entry;
  }
  return nullptr;
}

// For example, "%Message contacts written to %File" with message "12" and file "log.adi" becomes
// "12 contacts written to log.adi".
std::string ErrorCatalogue::Fill(std::string_view text, std::string_view file,
                                 std::string_view message) {
  // Filled in one pass each, so a file name that happens to contain
  // "%Message" is shown as it stands.
  std::string out;
  size_t from = 0;
  while (from < text.size()) {
    const size_t fileAt = text.find("%File", from);
    const size_t messageAt = text.find("%Message", from);
    // Taking the nearer of the two lets the placeholders be handled in text order. When only one
    // is present, npos loses the min. The two cannot start at the same position because their
    // second characters differ.
    const size_t at = std::min(fileAt, messageAt);
    if (at == std::string_view::npos) break;
    out.append(text.substr(from, at - from));
    if (at == fileAt) {
      out.append(file);
      // 5 is the length of "%File" and 8 that of "%Message".
      from = at + 5;
    } else {
      out.append(message);
      from = at + 8;
    }
  }
  // A text that ends in a placeholder leaves from equal to the size, so nothing more is appended.
  if (from < text.size()) out.append(text.substr(from));
  return out;
}

Answer ErrorCatalogue::Show(uint16_t number, std::string_view file, std::string_view message) {
  const ErrorEntry* entry = Find(number);
  if (entry == nullptr) {
    const std::string missing = "Message " + std::to_string(number) + " is not in the catalogue";
    // Goes through Write, so it is kept only while the asserts log is on. Deliver then also logs
    // the notice itself as a shown message.
    if (log_ != nullptr) (void)log_->Write(LogKind::kAsserts, missing);
    return Deliver(Severity::kNotice, "Veltrane Sonarch Error", missing);
  }
  // The number is passed on so that the log line starts with it.
  return Deliver(entry->severity, entry->title, Fill(entry->text, file, message), number);
}

Answer ErrorCatalogue::Confirm(uint16_t number) {
  const ErrorEntry* entry = Find(number);
  // Show reports the missing number. The caller gets whatever the sink answers to that notice.
  if (entry == nullptr) return Show(number);
  if (log_ != nullptr) {
    // A confirmation is never fatal, so it never reaches the stops log. The text is logged
    // unfilled, exactly as it is shown.
    log_->WriteShown(false, std::to_string(number) + " " + std::string(entry->title) + ": " +
                                std::string(entry->text));
  }
  return sink_.Confirm(entry->title, entry->text);
}

Answer ErrorCatalogue::AbortRetry(uint16_t number, std::string_view file) {
  const ErrorEntry* entry = Find(number);
  // Abort is returned so a caller never retries on a message that does not exist.
  if (entry == nullptr) {
    (void)Show(number);
    return Answer::kAbort;
  }
  // Only "%File" has a value here, so "%Message" is removed.
  const std::string text = Fill(entry->text, file, {});
  if (log_ != nullptr) {
    log_->WriteShown(false, std::to_string(number) + " " + std::string(entry->title) + ": " + text);
  }
  return sink_.AbortRetry(entry->title, text);
}

Answer ErrorCatalogue::YesNoCancel(uint16_t number) {
  const ErrorEntry* entry = Find(number);
  if (entry == nullptr) {
    (void)Show(number);
    // Cancel is the answer that calls the step off.
    return Answer::kCancel;
  }
  if (log_ != nullptr) {
    log_->WriteShown(false, std::to_string(number) + " " + std::string(entry->title) + ": " +
                                std::string(entry->text));
  }
  return sink_.YesNoCancel(entry->title, entry->text);
}

Answer ErrorCatalogue::ShowText(Severity severity, std::string_view title, std::string_view text) {
  // Passes number 0, so the log line carries no number.
  return Deliver(severity, title, text);
}

Answer ErrorCatalogue::Deliver(Severity severity, std::string_view title, std::string_view text,
                               uint16_t number) {
  if (log_ != nullptr) {
    // For example, 1058 with file "x" logs "1058 No File Error!: File (x) not found!". Number 0
    // omits the prefix.
    std::string line = number != 0 ? std::to_string(number) + " " : std::string();
    line.append(title).append(": ").append(text);
    // A fatal message is also written to the stops log, provided that log is on.
    log_->WriteShown(severity == Severity::kFatal, line);
  }
  return sink_.Show(severity, title, text);
}

}  // namespace sonarch
