#include "ui/common/upgrade_progress_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/common/control_tip.h"
#include "ui/common/qt_text.h"

namespace sonarch {
UpgradeProgressWindow::UpgradeProgressWindow()
    : QWidget(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      step_(new QLabel(this)),
      bar_(new QProgressBar(this)),
      cancel_(new QPushButton("Cancel", this)) {
  setObjectName("UpgradeProgress");
  step_->setObjectName("Step");
  step_->setAlignment(Qt::AlignCenter);
  bar_->setObjectName("Percent");
  bar_->setRange(0, 100);
  cancel_->setObjectName("Cancel");
  SetTip(*step_, "What is being done to the file");
  SetTip(*bar_, "How much of the file is done");
  SetTip(*cancel_, "Stop and leave the file as it was");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(step_);
  layout->addWidget(bar_);
  layout->addWidget(cancel_, 0, Qt::AlignCenter);
  connect(cancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
  resize(320, 120);
}

void UpgradeProgressWindow::Begin(std::string_view title) {
  setWindowTitle(Text(title));
  step_->clear();
  bar_->setValue(0);
  cancelled_ = false;
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  show();
  QApplication::processEvents();
}

void UpgradeProgressWindow::Step(std::string_view text) {
  step_->setText(Text(text));
  QApplication::processEvents();
}

void UpgradeProgressWindow::Percent(int percent) {
  bar_->setValue(percent);
  QApplication::processEvents();
}

bool UpgradeProgressWindow::Cancelled() {
  QApplication::processEvents();
  return cancelled_;
}

void UpgradeProgressWindow::End() {
  hide();
}

}  // namespace sonarch
