#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "platform/rig/ptt_line.h"
#include "ui/common/ui_context.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace sonarch {

class FrameTransmit;

// "Hardware Interface Selection": how the transmitter is keyed (a serial
// port's RTS or DTR, CAT through Hamlib, a CM108 GPIO, a rig server) and
// where. OK stores the choice once a test open has shown it can be used; the
// line itself is opened only while transmitting is allowed, or, for CAT and a
// rig server, while the frame reads the rig.
class HardwareInterfaceWindow final : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kHelpKeyword = "~Hardware Interface";
  static constexpr std::string_view kProcedure = "HardwareInterface";

  // `ports` are the serial device paths offered, in order.
  HardwareInterfaceWindow(UiContext& context, FrameTransmit& transmit,
                          std::vector<std::string> ports, QWidget* parent = nullptr);
  ~HardwareInterfaceWindow() override;

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* SerialPage(std::vector<std::string> ports);
  QWidget* CatPage(const std::vector<std::string>& ports, const PttChoice& stored);
  QWidget* Cm108Page(const PttChoice& stored);
  QWidget* ServerPage(const PttChoice& stored);
  void FilterModels(const QString& search);
  [[nodiscard]] PttChoice Choice() const;
  void Refuse(const QString& why, QWidget& focus);
  void Save();

  UiContext& context_;
  FrameTransmit& transmit_;
  QComboBox* method_;
  QStackedWidget* pages_;
  QComboBox* port_ = nullptr;
  QLineEdit* search_ = nullptr;
  QListWidget* models_ = nullptr;
  QComboBox* rigPort_ = nullptr;
  QComboBox* speed_ = nullptr;
  QComboBox* cm108_ = nullptr;
  QLineEdit* server_ = nullptr;
  QLabel* problem_;
};

}  // namespace sonarch
