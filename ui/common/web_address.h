#pragma once

#include <QString>
#include <QUrl>

namespace sonarch {

// The web address an operator's setting names, or an empty address when it
// names none or something other than an http or https page: a setting must
// not start a local program through the desktop's handlers.
QUrl WebAddress(const QString& setting);

}  // namespace sonarch
