#include "ui/common/window_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include "ui/common/help_window.h"
#include "ui/common/window_slots.h"

namespace sonarch {

bool TakeToolWindowKey(const QKeyEvent& event, std::string_view helpKeyword,
                       const WindowRegistry& windows) {
  const int key = event.key();
  if (key == Qt::Key_F1) {
    HelpWindow::ShowTopic(helpKeyword);
    return true;
  }
  if (key >= Qt::Key_F2 && key <= Qt::Key_F10 && event.modifiers().testFlag(Qt::ControlModifier)) {
    if (QWidget* frame = windows.Window(Client::MainFrame)) {
      QCoreApplication::postEvent(frame, new QKeyEvent(QEvent::KeyPress, key, event.modifiers()));
    }
    return true;
  }
  return false;
}

bool TakeHelpShortcutOverride(QEvent& event) {
  if (event.type() != QEvent::ShortcutOverride ||
      static_cast<const QKeyEvent&>(event).key() != Qt::Key_F1)
    return false;
  event.accept();
  return true;
}

}  // namespace sonarch
