/*
 * Maps each message request onto a standard Qt message box and turns the button pressed into an
 * Answer.
 */
#include "ui/common/message_boxes.h"

#include <QMessageBox>

#include "ui/common/qt_text.h"

namespace sonarch {

Answer MessageBoxes::Show(Severity severity, std::string_view title, std::string_view text) {
  // A destroyed owner leaves the QPointer null, and the box then opens without a parent.
  switch (severity) {
    case Severity::kQuestion:
      // Yes is the default button; anything but Yes is taken as No.
      return QMessageBox::question(owner_, Text(title), Text(text),
                                   QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::Yes) == QMessageBox::Yes
                 ? Answer::kYes
                 : Answer::kNo;
    case Severity::kFatal:
      QMessageBox::critical(owner_, Text(title), Text(text));
      return Answer::kOk;
    case Severity::kNotice:
      // A notice, like any severity not listed above, falls through to the information box below.
      break;
  }
  QMessageBox::information(owner_, Text(title), Text(text));
  return Answer::kOk;
}

Answer MessageBoxes::Confirm(std::string_view title, std::string_view text) {
  // Cancel is the default, so pressing Enter does not confirm; anything but OK is kCancel.
  return QMessageBox::warning(owner_, Text(title), Text(text),
                              QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Cancel) == QMessageBox::Ok
             ? Answer::kOk
             : Answer::kCancel;
}

Answer MessageBoxes::AbortRetry(std::string_view title, std::string_view text) {
  // Abort is the default button; only Retry gives kRetry.
  return QMessageBox::warning(owner_, Text(title), Text(text),
                              QMessageBox::Abort | QMessageBox::Retry,
                              QMessageBox::Abort) == QMessageBox::Retry
             ? Answer::kRetry
             : Answer::kAbort;
}

Answer MessageBoxes::YesNoCancel(std::string_view title, std::string_view text) {
  switch (QMessageBox::question(owner_, Text(title), Text(text),
                                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                QMessageBox::Yes)) {
    case QMessageBox::Yes:
      return Answer::kYes;
    case QMessageBox::No:
      return Answer::kNo;
    // Cancel and any other outcome, such as closing the box, give kCancel.
    default:
      return Answer::kCancel;
  }
}

}  // namespace sonarch
