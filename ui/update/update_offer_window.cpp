#include "ui/update/update_offer_window.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/startup/preserved_settings.h"
#include "ui/common/control_tip.h"
#include "ui/common/dialog_units.h"
#include "ui/common/help_window.h"
#include "ui/common/window_keys.h"

namespace sonarch {
namespace {}  // namespace

UpdateOfferWindow::UpdateOfferWindow(UiContext& context, UpdateSource source, QWidget* parent)
    : QDialog(parent),
      context_(context),
      source_(std::move(source)),
      dontShow_(new QCheckBox(tr(" &Don't show me this message again (automatic)"), this)) {
  setObjectName("UpdateOffer");
  setAttribute(Qt::WA_DeleteOnClose);
  setFont(QFont(QStringLiteral("Arial"), 9));
  HelpWindow::SetTopic(*this, kHelpKeyword);
  // Measured in the frame's size of type, so the four lines fit in the
  // smaller type of the text.
  setFixedSize(DialogUnits(QFont(QStringLiteral("Arial"), 10)).Size(215, 150));

  auto* layout = new QVBoxLayout(this);
  QFont heading = font();
  heading.setPointSize(14);
  heading.setBold(true);
  heading.setItalic(true);
  auto* headings = new QHBoxLayout;
  for (const char* word : {"Automatic", "Online", "Updates"}) {
    auto* label = new QLabel(tr(word), this);
    label->setFont(heading);
    headings->addWidget(label, 0, Qt::AlignCenter);
  }
  layout->addLayout(headings);
  auto* text = new QLabel(tr("You appear to be conected to the internet at the moment.\n"
                             "This software can automatically check the internet for software\n"
                             "updates every 7 days when you are already connected to the\n"
                             "internet."),
                          this);
  text->setObjectName("OfferText");
  layout->addWidget(text);

  auto* check = new QPushButton(tr("&Check for an update"), this);
  check->setObjectName("CHECK");
  check->setDefault(true);
  SetTip(*check, tr("Download a software update if one is available"));
  connect(check, &QPushButton::clicked, this, &UpdateOfferWindow::CheckNow);
  layout->addWidget(check);
  auto* skip =
      new QPushButton(tr("&No. Don't check for an update. (I will check manually.)"), this);
  skip->setObjectName("NOCHECK");
  SetTip(*skip, tr("Don't check if an on online update is available"));
  connect(skip, &QPushButton::clicked, this, &QWidget::close);
  layout->addWidget(skip);

  dontShow_->setObjectName("NOUPDATEINFOMSG");
  SetTip(*dontShow_, tr("Prevent this message from being displayed in the future (check "
                        "automatically)"));
  dontShow_->setChecked(context_.settings.Get(kNoUpdateInfoMsgSetting) != 0);
  connect(dontShow_, &QCheckBox::toggled, this,
          [this](bool on) { context_.Store(kNoUpdateInfoMsgSetting, on ? 1 : 0); });
  layout->addWidget(dontShow_);
}

bool UpdateOfferWindow::event(QEvent* event) {
  return TakeHelpShortcutOverride(*event) || QDialog::event(event);
}

void UpdateOfferWindow::keyPressEvent(QKeyEvent* event) {
  if (!TakeToolWindowKey(*event, kHelpKeyword, context_.windows)) QDialog::keyPressEvent(event);
}

void UpdateOfferWindow::CheckNow() {
  hide();
  (void)RunUpdateCheck(context_.messages, source_, UpdateMode::kAutomatic, parentWidget());
  close();
}

WeeklyUpdate WeeklyUpdateCheck(UiContext& context, const UpdateSource& source, bool connected,
                               int64_t today, QWidget* frame) {
  SettingsStore& settings = context.settings;
  if (!connected || !WeeklyCheckDue(settings.Get(kWebUpdateCheckedSetting), today)) {
    return WeeklyUpdate::kNotDue;
  }
  // Kept on disk before the check, so a check that hangs or fails is not
  // offered again at every start.
  context.Store(kWebUpdateCheckedSetting, today);
  (void)settings.Save();
  if (settings.Get(kNoUpdateInfoMsgSetting) != 0) {
    (void)RunUpdateCheck(context.messages, source, UpdateMode::kAutomatic, frame);
    return WeeklyUpdate::kChecked;
  }
  auto* offer = new UpdateOfferWindow(context, source, frame);
  offer->show();
  return WeeklyUpdate::kOffered;
}

}  // namespace sonarch
