#include "ui/common/message_boxes.h"

#include <QMessageBox>

namespace sonarch {

Answer MessageBoxes::Show(Severity severity, std::string_view title, std::string_view text) {
  const QString caption = QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
  const QString body = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  switch (severity) {
    case Severity::kQuestion:
      return QMessageBox::question(owner_, caption, body) == QMessageBox::Yes ? Answer::kYes
                                                                              : Answer::kNo;
    case Severity::kFatal:
      QMessageBox::critical(owner_, caption, body);
      return Answer::kOk;
    case Severity::kNotice:
      break;
  }
  QMessageBox::information(owner_, caption, body);
  return Answer::kOk;
}

}  // namespace sonarch
