#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "platform/serial/serial_line.h"
#include "ui/common/ui_context.h"

class QComboBox;
class QLabel;

namespace sonarch {

// "Hardware Interface Selection": the serial port whose RTS line keys the
// transmitter, or none. OK stores the choice in "ComPort" once a test open
// has shown the port can be used; the port itself is opened only while
// transmitting is allowed.
class HardwareInterfaceWindow final : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kHelpKeyword = "~Hardware Interface";
  static constexpr std::string_view kProcedure = "HardwareInterface";

  // `ports` are the device paths offered, in order.
  HardwareInterfaceWindow(UiContext& context, SerialPorts& opener, std::vector<std::string> ports,
                          QWidget* parent = nullptr);
  ~HardwareInterfaceWindow() override;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Save();

  UiContext& context_;
  SerialPorts& opener_;
  QComboBox* port_;
  QLabel* problem_;
};

}  // namespace sonarch
