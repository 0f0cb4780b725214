#include "ui/common/window_placement.h"

#include <charconv>
#include <optional>
#include <string>

#include "ui/common/ui_context.h"

namespace sonarch {
namespace {

std::optional<int> Number(const IniSection& section, const char* key) {
  const auto found = section.find(key);
  if (found == section.end()) return std::nullopt;
  int value = 0;
  const std::string& text = found->second;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

bool WindowPlacement::Restore(QWidget& window, std::string_view procedure) const {
  IniContents contents;
  if (!file_.Read(contents)) return false;
  const auto section = contents.find(procedure);
  if (section == contents.end()) return false;
  const auto x = Number(section->second, "XPos");
  const auto y = Number(section->second, "YPos");
  const auto width = Number(section->second, "Width");
  const auto height = Number(section->second, "Height");
  if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return false;
  window.setGeometry(*x, *y, *width, *height);
  if (Number(section->second, "Maximize").value_or(0) != 0) {
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
  }
  return true;
}

Status WindowPlacement::Save(const QWidget& window, std::string_view procedure) const {
  const bool maximised = window.isMaximized();
  const QRect normal = maximised ? window.normalGeometry() : window.geometry();
  return file_.Write(procedure, {{"XPos", std::to_string(normal.x())},
                                 {"YPos", std::to_string(normal.y())},
                                 {"Width", std::to_string(normal.width())},
                                 {"Height", std::to_string(normal.height())},
                                 {"Maximize", maximised ? "1" : "0"}});
}

QWidget* BringToFront(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

void RestorePlacement(const UiContext& context, QWidget& window, std::string_view procedure) {
  (void)WindowPlacement(IniFile(context.dataFolder / kWindowPositionsFile))
      .Restore(window, procedure);
}

void SavePlacement(UiContext& context, const QWidget& window, std::string_view procedure) {
  if (Status saved = WindowPlacement(IniFile(context.dataFolder / kWindowPositionsFile))
                         .Save(window, procedure);
      !saved) {
    (void)context.messages.ShowText(Severity::kNotice, IniFile::kLockErrorTitle, saved.message());
  }
}

}  // namespace sonarch
