#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <set>
#include <string>

#include "data/startup/error_catalogue.h"
#include "ui/common/help_window.h"
#include "ui/wizard/wizard_pages.h"

namespace sonarch {

// Every topic the program can ask for: the "~Keyword" literals of its
// sources and the topics its messages refer the operator to.
std::set<std::string> TopicsInUse() {
  std::set<std::string> topics;
  static const QRegularExpression literal(QStringLiteral("\"(~[^\"~]+)\""));
  for (const char* folder : {"ui", "data", "app", "station", "engine", "settings", "tones"}) {
    QDirIterator files(QStringLiteral(SONARCH_SOURCE "/") + QString::fromUtf8(folder),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
      QFile file(files.next());
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QString text = QString::fromUtf8(file.readAll());
      for (const QRegularExpressionMatch& match : literal.globalMatch(text)) {
        const QString topic = match.captured(1);
        if (!topic.contains('.')) topics.insert(topic.toStdString());  // "~radiodsp.ico" is an icon
      }
    }
  }
  static const QRegularExpression referral(QStringLiteral("help topic ['\"]([^'\"]+)['\"]"));
  for (const ErrorEntry& entry : ErrorCatalogue::Entries()) {
    const QString text = QString::fromUtf8(entry.text.data(), qsizetype(entry.text.size()));
    for (const QRegularExpressionMatch& match : referral.globalMatch(text)) {
      topics.insert(match.captured(1).toStdString());
    }
  }
  return topics;
}

class HelpTopicsTest : public QObject {
  Q_OBJECT

 private slots:
  void EveryTopicInUseHasAPage() {
    const std::set<std::string> topics = TopicsInUse();
    // The scan itself must have worked: topics of code, of a window and of
    // the catalogue are among them.
    for (const char* known : {"~Introduction", "~DSP Control Window", "~Audio Wizard",
                              "Audio Wizard", "DVK Tx", "Hardware Interface"}) {
      QVERIFY2(topics.count(known) == 1, known);
    }
    for (const std::string& topic : topics) {
      QVERIFY2(QFile::exists(HelpWindow::PageOf(topic)),
               qPrintable(QString::fromStdString(topic) + " -> " + HelpWindow::PageOf(topic)));
    }
  }

  void TheFocusedControlOrItsWindowNamesTheTopic() {
    QWidget window;
    HelpWindow::SetTopic(window, "~DSP Control Window");
    auto* plain = new QLineEdit(&window);
    auto* preset = new QLineEdit(&window);
    HelpWindow::SetTopic(*preset, "~Presets");
    QWidget stray;
    QCOMPARE(HelpWindow::TopicFor(plain), std::string("~DSP Control Window"));
    QCOMPARE(HelpWindow::TopicFor(preset), std::string("~Presets"));
    QCOMPARE(HelpWindow::TopicFor(&stray), std::string("~Introduction"));
    QCOMPARE(HelpWindow::TopicFor(nullptr), std::string("~Introduction"));
  }

  void TheWizardsHelpButtonsOpenItsPage() {
    QWidget window;
    WizardPages pages(&window);
    const QList<QPushButton*> buttons = window.findChildren<QPushButton*>("HELP");
    QCOMPARE(buttons.size(), 3);
    for (QPushButton* button : buttons) {
      QVERIFY(button->isEnabled());
      HelpWindow::ShowTopic(HelpWindow::kContents);
      button->click();
      auto* help = window.findChild<HelpWindow*>();
      QVERIFY(help == nullptr);  // the help window is the program's own, not the wizard's
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* shown = qobject_cast<HelpWindow*>(top)) help = shown;
      }
      QVERIFY(help != nullptr);
      QCOMPARE(help->CurrentPage(), QStringLiteral(":/help/audio_wizard.html"));
    }
  }
};

}  // namespace sonarch

QTEST_MAIN(sonarch::HelpTopicsTest)
#include "help_topics_test.moc"
