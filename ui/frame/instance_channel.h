#pragma once

#include <QLocalServer>
#include <QString>
#include <filesystem>
#include <functional>

namespace sonarch {

// How a second start of the program reaches the one already running on the
// same data folder: the running one listens on a local socket named after
// the folder; the second connects, asks it to come forward and leaves.
class InstanceChannel final : public QObject {
 public:
  explicit InstanceChannel(const std::filesystem::path& dataFolder, QObject* parent = nullptr);

  // The running instance: calls `raise` whenever another start asks.
  [[nodiscard]] bool Listen(std::function<void()> raise);
  // A second start: true when the running instance took the request.
  [[nodiscard]] bool AskToRaise() const;

  [[nodiscard]] const QString& name() const { return name_; }

 private:
  QString name_;
  QLocalServer server_;
  std::function<void()> raise_;
};

}  // namespace sonarch
