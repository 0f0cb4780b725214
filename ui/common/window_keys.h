#pragma once

#include <string_view>

class QEvent;
class QKeyEvent;

namespace sonarch {

class WindowRegistry;

// The keys every tool window answers alike: F1 opens the window's own help
// page, and Ctrl+F2 ... Ctrl+F10 go to the frame, which starts the
// operator's programs. True when the key was taken.
bool TakeToolWindowKey(const QKeyEvent& event, std::string_view helpKeyword,
                       const WindowRegistry& windows);

// F1 is also the frame's shortcut for its own help; accepting the override
// lets the window's own F1 through. True when the event was taken.
bool TakeHelpShortcutOverride(QEvent& event);

}  // namespace sonarch
