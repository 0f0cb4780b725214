/*
 * Keeps one help window for the program and fills it from HTML pages under the :/help resources.
 * The static entry points find or create that window through Instance and load a page with Show;
 * keywords turn into page paths through PageOf, and widget topics live in a dynamic property that
 * TopicFor looks up along the parent chain. Search rebuilds the topic list from every page each
 * time the search text changes.
 */
#include "ui/common/help_window.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QSplitter>
#include <QVBoxLayout>
#include <QVariant>

#include "ui/common/control_tip.h"
#include "ui/common/qt_text.h"

namespace sonarch {
namespace {

constexpr const char* kObjectName = "HelpWindow";
constexpr const char* kTopicProperty = "helpTopic";

QString ReadPage(const QString& page) {
  QFile file(page);
  // A page that cannot be opened reads as empty, which Show treats as having no page.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QString TitleOf(const QString& html) {
  static const QRegularExpression title(QStringLiteral("<title>(.*)</title>"));
  const QRegularExpressionMatch match = title.match(html);
  return match.hasMatch() ? match.captured(1) : QString();
}

}  // namespace

QString HelpWindow::PageOf(std::string_view keyword) {
  if (keyword.starts_with('~')) keyword.remove_prefix(1);
  QString slug;
  for (const QChar c : Text(keyword)) {
    if (c.isLetterOrNumber()) {
      slug += c.toLower();
    } else if (!slug.isEmpty() && !slug.endsWith('_')) {
      slug += '_';
    }
  }
  while (slug.endsWith('_')) slug.chop(1);
  return QStringLiteral(":/help/") + slug + QStringLiteral(".html");
}

void HelpWindow::SetTopic(QWidget& widget, std::string_view keyword) {
  widget.setProperty(kTopicProperty, Text(keyword));
}

std::string HelpWindow::TopicFor(const QWidget* focus) {
  for (const QWidget* widget = focus; widget != nullptr; widget = widget->parentWidget()) {
    const QVariant topic = widget->property(kTopicProperty);
    // The nearest widget with the property wins, so a control's own topic overrides its window's.
    if (topic.isValid()) return topic.toString().toStdString();
  }
  return std::string(kIntroduction);
}

HelpWindow::HelpWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      search_(new QLineEdit),
      hits_(new QListWidget),
      browser_(new QTextBrowser) {
  setObjectName(kObjectName);
  // Help left open must not keep the program running after the frame closed.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(tr("Veltrane Sonarch Help"));
  search_->setObjectName("HELPSEARCHTEXT");
  search_->setPlaceholderText(tr("Search for help on..."));
  SetTip(*search_, tr("Search for help on a subject"));
  hits_->setObjectName("HELPTOPICS");
  SetTip(*hits_, tr("Help topics: choose one to read it"));
  browser_->setObjectName("HELPPAGE");
  browser_->setAccessibleName(tr("Help page"));
  browser_->setOpenExternalLinks(true);
  // F1 inside the help window itself opens the page on using help.
  SetTopic(*this, kHowToUseHelp);

  auto* left = new QWidget;
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(search_);
  leftLayout->addWidget(hits_);
  auto* splitter = new QSplitter;
  splitter->addWidget(left);
  splitter->addWidget(browser_);
  splitter->setStretchFactor(1, 3);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(splitter);
  resize(720, 480);

  connect(search_, &QLineEdit::textChanged, this, &HelpWindow::Search);
  connect(hits_, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem* item, QListWidgetItem*) {
            // Each list item carries its page path in UserRole, as set by Search.
            if (item != nullptr) Show(item->data(Qt::UserRole).toString());
          });
  // An empty search lists every page, so the list is full on opening.
  Search({});
}

HelpWindow& HelpWindow::Instance() {
  // Any top-level HelpWindow is reused, so all callers share one window.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* help = qobject_cast<HelpWindow*>(widget)) return *help;
  }
  auto* help = new HelpWindow;
  // Closing deletes the window and the next call builds a fresh one; aboutToQuit also deletes a
  // window still open when the program ends.
  help->setAttribute(Qt::WA_DeleteOnClose);
  connect(qApp, &QCoreApplication::aboutToQuit, help, &QObject::deleteLater);
  return *help;
}

HelpWindow& HelpWindow::ShowTopic(std::string_view keyword) {
  HelpWindow& help = Instance();
  help.Show(PageOf(keyword));
  help.show();
  help.raise();
  help.activateWindow();
  return help;
}

HelpWindow& HelpWindow::StartSearch() {
  HelpWindow& help = ShowTopic(kContents);
  // Selecting the old search text lets typing replace it.
  help.search_->setFocus();
  help.search_->selectAll();
  return help;
}

void HelpWindow::Show(const QString& page) {
  // The requested page is kept even when it is missing, so CurrentPage reports what was asked for.
  page_ = page;
  const QString html = ReadPage(page);
  if (html.isEmpty()) {
    browser_->setHtml(tr("<p>There is no help page for this topic yet.</p>"));
    return;
  }
  // Relative images and links in a page resolve inside the help resources.
  browser_->setSearchPaths({QStringLiteral(":/help")});
  browser_->setHtml(html);
}

// Lists every page whose title or text holds `text`; all pages when empty.
void HelpWindow::Search(const QString& text) {
  // Blocking the list's signals stops clearing and refilling it from switching the shown page.
  const QSignalBlocker quiet(hits_);
  hits_->clear();
  QDirIterator pages(QStringLiteral(":/help"), {QStringLiteral("*.html")});
  QStringList found;
  while (pages.hasNext()) found << pages.next();
  // Sorting by path gives the same order on every search.
  found.sort();
  for (const QString& page : found) {
    const QString html = ReadPage(page);
    // The match runs over the whole HTML, markup included, which covers the title as well as the
    // text.
    if (!text.isEmpty() && !html.contains(text, Qt::CaseInsensitive)) continue;
    auto* item = new QListWidgetItem(TitleOf(html), hits_);
    item->setData(Qt::UserRole, page);
  }
}

}  // namespace sonarch
