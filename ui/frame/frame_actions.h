#pragma once

#include <QAction>
#include <QMainWindow>
#include <array>

#include "ui/frame/command.h"

namespace sonarch {

// The frame's commands as actions: every menu item and toolbar button with
// its text, accelerator, status text, tip and face. Each action and its
// toolbar button carry the control's field name as objectName.
class FrameActions {
 public:
  // Builds the menu bar and the toolbar of `frame`.
  explicit FrameActions(QMainWindow& frame);

  [[nodiscard]] QAction* operator[](Command command) const {
    return actions_[static_cast<int>(command)];
  }

  // The help topic of a toolbar button, "" when it has none of its own.
  static const char* HelpKeyword(Command command);

 private:
  void BuildMenus(QMainWindow& frame);
  void BuildToolBar(QMainWindow& frame);

  std::array<QAction*, kCommandCount> actions_{};
};

}  // namespace sonarch
