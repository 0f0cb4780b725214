#pragma once

#include <QLineEdit>
#include <QListWidget>
#include <QString>
#include <QTextBrowser>
#include <QWidget>
#include <string>
#include <string_view>

namespace sonarch {

// The program's help: one HTML page per topic keyword ("~Presets" is
// qrc:/help/presets.html), a contents page, and a search over the pages'
// titles and text. One help window serves every window of the program.
class HelpWindow final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::string_view kContents = "~Contents";
  static constexpr std::string_view kHowToUseHelp = "~How to Use Help";
  static constexpr std::string_view kIntroduction = "~Introduction";

  // Shows `keyword`'s page in the program's help window, opening it when
  // needed. A keyword without a page shows a short note instead.
  static HelpWindow& ShowTopic(std::string_view keyword);
  // Opens the help window with the search field ready.
  static HelpWindow& StartSearch();

  // Gives `widget` (a window or one of its controls) a topic of its own: F1
  // while it, or anything inside it without a topic of its own, has the
  // focus opens that topic.
  static void SetTopic(QWidget& widget, std::string_view keyword);
  // The topic of the nearest widget from `focus` outwards that has one; the
  // introduction when none has.
  static std::string TopicFor(const QWidget* focus);

  // The resource page of a keyword: "~Bypass DSP" -> ":/help/bypass_dsp.html".
  static QString PageOf(std::string_view keyword);

  explicit HelpWindow(QWidget* parent = nullptr);

  [[nodiscard]] QString CurrentPage() const { return page_; }

 private:
  static HelpWindow& Instance();
  void Show(const QString& page);
  void Search(const QString& text);

  QLineEdit* search_;
  QListWidget* hits_;
  QTextBrowser* browser_;
  QString page_;
};

}  // namespace sonarch
