#pragma once

#include <QPointer>
#include <QWidget>

#include "data/startup/message_sink.h"

namespace sonarch {

// The operator's messages as message boxes, owned by the frame window.
class MessageBoxes final : public MessageSink {
 public:
  explicit MessageBoxes(QWidget* owner = nullptr) : owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  // A question asks Yes or No, a fatal message and a notice show OK.
  Answer Show(Severity severity, std::string_view title, std::string_view text) override;
  Answer Confirm(std::string_view title, std::string_view text) override;
  Answer AbortRetry(std::string_view title, std::string_view text) override;
  Answer YesNoCancel(std::string_view title, std::string_view text) override;

 private:
  QPointer<QWidget> owner_;
};

}  // namespace sonarch
