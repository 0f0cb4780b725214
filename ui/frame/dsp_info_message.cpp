#include "ui/frame/dsp_info_message.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/dialog_units.h"
#include "ui/common/help_window.h"

namespace sonarch {

DspInfoMessage::DspInfoMessage(QWidget* parent)
    : QDialog(parent), dontShow_(new QCheckBox(tr("&Don't show me this message again"))) {
  setObjectName("DSPInfoMsg");
  setWindowTitle(tr("DSP"));
  setFont(QFont(QStringLiteral("Arial"), 12));
  const DialogUnits units(font());
  setFixedSize(units.Size(215, 183));

  auto* layout = new QVBoxLayout(this);
  QFont title = font();
  title.setBold(true);
  title.setItalic(true);
  for (int indent : {0, 30, 60}) {
    auto* presets = new QLabel(tr("Presets..."));
    presets->setFont(title);
    presets->setContentsMargins(units.X(indent), 0, 0, 0);
    layout->addWidget(presets);
  }
  auto* text =
      new QLabel(tr("Your initial success with DSP will probably depend on your\n"
                    "usage and understanding of the built-in DSP \"Presets\", the\n"
                    "\"Bypass DSP\" checkbox and \"Visual Frequency Selection\"."));
  text->setWordWrap(true);
  layout->addWidget(text);
  const struct {
    const char* label;
    const char* topic;
  } kTopics[] = {
      {"Tell me about \"&Bypass DSP\"", "~Bypass DSP"},
      {"Tell me about \"&Presets\"", "~Presets"},
      {"Tell me about \"&Visual Frequency Selection\"", "~Visual Frequency Selection"},
  };
  for (const auto& topic : kTopics) {
    auto* button = new QPushButton(tr(topic.label));
    const char* keyword = topic.topic;
    connect(button, &QPushButton::clicked, this, [keyword] { HelpWindow::ShowTopic(keyword); });
    layout->addWidget(button);
  }
  dontShow_->setObjectName("NODSPINFOMSG");
  dontShow_->setToolTip(tr("Prevent this message from being displayed in the future"));
  layout->addWidget(dontShow_);
  auto* ok = new QPushButton(tr("&OK"));
  ok->setObjectName("OK");
  ok->setToolTip(tr("Close this window"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  layout->addWidget(ok);
}

}  // namespace sonarch
