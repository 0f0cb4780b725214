/*
 * Builds three sunken label zones in the status bar: the first two have fixed widths in dialog
 * units and the third stretches. A rig zone at the right stays hidden until ShowRig gets non-empty
 * text.
 */
#include "ui/frame/frame_status_bar.h"

#include "ui/common/dialog_units.h"

namespace sonarch {

FrameStatusBar::FrameStatusBar(QStatusBar& bar, const QFont& frameFont) {
  const DialogUnits units(frameFont);
  // A width of 0 marks the zone that gets stretch factor 1 and fills the rest of the bar.
  const int widths[] = {units.X(150), units.X(109), 0};
  for (int i = 0; i < 3; ++i) {
    auto* zone = new QLabel(&bar);
    zone->setObjectName(QStringLiteral("STATUSZONE%1").arg(i + 1));
    zone->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (widths[i] > 0) zone->setFixedWidth(widths[i]);
    bar.addWidget(zone, widths[i] > 0 ? 0 : 1);
    zones_[i] = zone;
  }
  rig_ = new QLabel(&bar);
  rig_->setObjectName(QStringLiteral("RIGZONE"));
  rig_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  bar.addPermanentWidget(rig_);
  rig_->hide();
}

void FrameStatusBar::ShowRig(const QString& text) {
  rig_->setText(text);
  rig_->setVisible(!text.isEmpty());
}

void FrameStatusBar::Show(const std::array<std::string, 3>& texts) {
  for (int i = 0; i < 3; ++i) zones_[i]->setText(QString::fromStdString(texts[i]));
}

}  // namespace sonarch
