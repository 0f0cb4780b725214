#include "ui/common/web_address.h"

namespace sonarch {

QUrl WebAddress(const QString& setting) {
  const QUrl url = QUrl::fromUserInput(setting.trimmed());
  if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) return url;
  return {};
}

}  // namespace sonarch
