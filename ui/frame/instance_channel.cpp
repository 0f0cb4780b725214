#include "ui/frame/instance_channel.h"

#include <QCryptographicHash>
#include <QLocalSocket>

namespace sonarch {

namespace {
constexpr QByteArrayView kRaise = "raise\n";
constexpr int kTimeoutMs = 2000;
}  // namespace

InstanceChannel::InstanceChannel(const std::filesystem::path& dataFolder, QObject* parent)
    : QObject(parent) {
  const QByteArray folder =
      QByteArray::fromStdString(std::filesystem::weakly_canonical(dataFolder).string());
  name_ = QStringLiteral("veltrane-sonarch-") +
          QString::fromLatin1(
              QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
}

bool InstanceChannel::Listen(std::function<void()> raise) {
  raise_ = std::move(raise);
  // The instance lock is ours, so a socket left by a crashed run is stale.
  QLocalServer::removeServer(name_);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        if (socket->readAll().startsWith(kRaise.toByteArray()) && raise_) raise_();
        socket->disconnectFromServer();
      });
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
  return server_.listen(name_);
}

bool InstanceChannel::AskToRaise() const {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(kTimeoutMs)) return false;
  socket.write(kRaise.data(), kRaise.size());
  if (!socket.waitForBytesWritten(kTimeoutMs)) return false;
  socket.waitForDisconnected(kTimeoutMs);
  return true;
}

}  // namespace sonarch
