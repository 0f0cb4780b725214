#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSet>
#include <QSlider>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

namespace sonarch::test_support {

inline bool Operable(const QWidget& widget) {
  return (widget.focusPolicy() & Qt::TabFocus) != 0 || qobject_cast<const QProgressBar*>(&widget) ||
         qobject_cast<const QSlider*>(&widget) || qobject_cast<const QAbstractSpinBox*>(&widget) ||
         qobject_cast<const QLineEdit*>(&widget) || qobject_cast<const QComboBox*>(&widget) ||
         qobject_cast<const QAbstractItemView*>(&widget);
}

// Parts the toolkit builds inside a control are voiced through that control:
// the text field of a spin box or an editable combo box, the headers of a
// list, whose columns carry their own titles, and the tab bar of a tab
// widget, whose tabs carry their own texts. The toolkit's own file dialog
// names its controls itself.
inline bool PartOfAControl(const QWidget& widget) {
  const QWidget* parent = widget.parentWidget();
  if (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent) ||
      (qobject_cast<const QHeaderView*>(&widget) &&
       qobject_cast<const QAbstractItemView*>(parent)) ||
      (qobject_cast<const QTabBar*>(&widget) && qobject_cast<const QTabWidget*>(parent))) {
    return true;
  }
  for (const QWidget* w = parent; w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<const QFileDialog*>(w)) return true;
  }
  return false;
}

// A screen reader voices a control by its accessible name, a button by its
// text, a field by the label that names it as buddy.
inline bool Voiced(const QWidget& widget, const QWidget& window) {
  if (!widget.accessibleName().trimmed().isEmpty()) return true;
  if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
    if (!button->text().remove(QLatin1Char('&')).trimmed().isEmpty()) return true;
  }
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->buddy() == &widget && !label->text().trimmed().isEmpty()) return true;
  }
  return false;
}

inline QString TitleOf(const QWidget& widget) {
  for (const QWidget* w = &widget; w != nullptr; w = w->parentWidget()) {
    if (!w->windowTitle().isEmpty()) return w->windowTitle();
  }
  return widget.window()->objectName();
}

// Every visible control under `root` that a screen reader would reach
// without a name.
inline void SweepShown(const QWidget& root, QSet<QString>& offenders) {
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    if (!widget->isVisible() || !Operable(*widget) || PartOfAControl(*widget)) continue;
    if (Voiced(*widget, *widget->window())) continue;
    offenders.insert(QStringLiteral("%1: %2 (%3)")
                         .arg(TitleOf(*widget), widget->objectName(),
                              QString::fromUtf8(widget->metaObject()->className())));
  }
}

// The pages a window keeps stacked (a wizard's steps, the tabs of a tab
// widget) are each brought up in turn, then the page that was up.
inline void Sweep(const QWidget& root, QSet<QString>& offenders) {
  for (QStackedWidget* stack : root.findChildren<QStackedWidget*>()) {
    if (!stack->isVisible()) continue;
    const int shown = stack->currentIndex();
    for (int i = 0; i < stack->count(); ++i) {
      stack->setCurrentIndex(i);
      SweepShown(*stack->widget(i), offenders);
    }
    stack->setCurrentIndex(shown);
  }
  SweepShown(root, offenders);
}

// The silent controls of one shown window, one line each, ready to be the
// message of a failed check; empty when every control is voiced.
inline QString UnvoicedControls(const QWidget& window) {
  QSet<QString> offenders;
  Sweep(window, offenders);
  QStringList report = offenders.values();
  report.sort();
  return report.join(QStringLiteral("\n  "));
}

}  // namespace sonarch::test_support
