#pragma once

#include <QCheckBox>
#include <QDialog>
#include <cstdint>
#include <string_view>

#include "ui/common/ui_context.h"
#include "ui/update/update_check.h"

namespace sonarch {

// The weekly offer to check for an update, shown once the frame is open:
// check now, or leave it to the operator; the check box makes every later
// weekly check run without asking (NoUpdateInfoMsg).
class UpdateOfferWindow final : public QDialog {
  Q_OBJECT

 public:
  static constexpr std::string_view kHelpKeyword = "~Online Updates";

  UpdateOfferWindow(UiContext& context, UpdateSource source, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CheckNow();

  UiContext& context_;
  UpdateSource source_;
  QCheckBox* dontShow_;
};

enum class WeeklyUpdate : uint8_t { kNotDue, kOffered, kChecked };

// The weekly check at the frame's opening: when more than 7 days have passed
// since "Web Update Checked", or that day lies ahead, and the machine is
// online, today is kept there and the offer opens beside `frame` (or, with
// NoUpdateInfoMsg on, an automatic check runs at once).
WeeklyUpdate WeeklyUpdateCheck(UiContext& context, const UpdateSource& source, bool connected,
                               int64_t today, QWidget* frame);

}  // namespace sonarch
