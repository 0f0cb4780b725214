#include "ui/frame/idle_panel.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include "data/startup/startup_sequence.h"
#include "ui/common/dialog_units.h"
#include "ui/common/help_window.h"
#include "ui/common/web_address.h"
#include "ui/frame/main_frame.h"

namespace sonarch {

IdlePanel::IdlePanel(QWidget* parent, const QString& webSite)
    : QWidget(parent), help_(new QPushButton) {
  setObjectName("Splash");
  setFont(QFont(QStringLiteral("Courier New"), 9));
  const DialogUnits units(font());
  setFixedSize(units.Size(191, 140));

  auto* product = new QLabel(QString::fromUtf8(StartupSequence::kProductName.data(),
                                               StartupSequence::kProductName.size()));
  QFont big = font();
  big.setPointSize(16);
  big.setBold(true);
  product->setFont(big);
  product->setAlignment(Qt::AlignCenter);
  auto* version = new QLabel(QString::fromUtf8(StartupSequence::kProductVersion.data(),
                                               StartupSequence::kProductVersion.size()));
  version->setAlignment(Qt::AlignCenter);
  auto* copyright = new QLabel(QString::fromUtf8(kCopyright));
  copyright->setAlignment(Qt::AlignCenter);
  copyright->setWordWrap(true);

  help_->setObjectName("HELP");
  help_->setIcon(QIcon(QStringLiteral(":/icons/help.svg")));
  help_->setText(tr("Help"));
  auto* site = new QPushButton(webSite.isEmpty() ? tr("Web Site") : webSite);
  site->setObjectName("WEBSITE");
  site->setEnabled(!webSite.isEmpty());
  site->setToolTip(webSite.isEmpty() ? tr(MainFrame::kNoWebSite) : tr("Visit Web Site"));
  auto* mail = new QPushButton(tr("Email Author"));
  mail->setObjectName("EMAILAUTHOR");
  mail->setToolTip(tr("Email Program author"));
  auto* update = new QPushButton(tr("Check for Update"));
  update->setObjectName("CHECKUPDATE");
  update->setToolTip(tr("Check for Program Update"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(product);
  layout->addWidget(version);
  layout->addWidget(copyright);
  layout->addStretch();
  layout->addWidget(help_);
  layout->addWidget(site);
  auto* row = new QHBoxLayout;
  row->addWidget(mail);
  row->addWidget(update);
  layout->addLayout(row);

  connect(help_, &QPushButton::clicked, this, [this] {
    HelpWindow::ShowTopic(MainFrame::kHelpKeyword);
    AfterButton();
  });
  connect(site, &QPushButton::clicked, this, [this, webSite] {
    VisitWebSite(webSite);
    AfterButton();
  });
  connect(mail, &QPushButton::clicked, this, [this] {
    emit MailRequested();
    AfterButton();
  });
  connect(update, &QPushButton::clicked, this, [this] {
    emit UpdateCheckRequested();
    AfterButton();
  });
  lower();
}

void IdlePanel::VisitWebSite(const QString& webSite) {
  if (const QUrl url = WebAddress(webSite); !url.isEmpty()) QDesktopServices::openUrl(url);
}

void IdlePanel::AfterButton() {
  help_->setFocus();
}

void IdlePanel::customEvent(QEvent*) {
  lower();
}

void IdlePanel::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  lower();
}

void IdlePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient sky(0, 0, 0, height());
  sky.setColorAt(0, QColor(0xe8, 0xf2, 0xfc));
  sky.setColorAt(1, QColor(0xb7, 0xd3, 0xef));
  painter.fillRect(rect(), sky);
  painter.setPen(QColor(0x33, 0x55, 0x88));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace sonarch
