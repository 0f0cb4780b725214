#pragma once

#include <QString>
#include <string_view>

#include "data/startup/settings_store.h"
#include "ui/common/ui_context.h"

class QWidget;

namespace sonarch {

// The message to the program's author: handed to the desktop's mail program,
// with the diagnostics package attached when asked for.
class SupportMessage {
 public:
  // Where support messages go; a placeholder until the address is published.
  static constexpr SettingKey<std::string> kAddressSetting{"SupportAddress",
                                                           "support@veltrane.example", 256};

  [[nodiscard]] static Status RegisterAddress(SettingsStore& settings);

  // The main window's entry: asks whether to send the diagnostic
  // information; Yes writes the computer report and sends the package, No
  // sends the message alone, Cancel sends nothing. `title` is the main
  // window's title.
  static void Ask(UiContext& context, const QString& title, QWidget* parent);
  // Sends the message, with the package when `withPackage` (the computer
  // report is then already written).
  static void Send(UiContext& context, const QString& title, bool withPackage);
};

}  // namespace sonarch
