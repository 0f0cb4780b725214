#pragma once

#include <QPushButton>
#include <QWidget>

namespace sonarch {

// The idle panel (procedure Splash), shown while no audio window is open:
// the product name and copyright with buttons for help, the web site, mail
// to the author and the update check. It stays behind the other windows.
class IdlePanel final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kCopyright = "Copyright \u00a9 Veltrane. All rights reserved.";

  // `webSite` empty: the button is disabled and its tip says why.
  IdlePanel(QWidget* parent, const QString& webSite);

  static void VisitWebSite(const QString& webSite);

 signals:
  void MailRequested();
  void UpdateCheckRequested();

 protected:
  void customEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void AfterButton();

  QPushButton* help_;
};

}  // namespace sonarch
