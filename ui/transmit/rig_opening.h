#pragma once

#include <QWidget>

#include "platform/rig/ptt_line.h"

namespace sonarch {

// Opens the line of `choice` on `lines`. A rig through Hamlib may take its
// whole time-out to answer, or longer to refuse, so it opens on a worker
// thread behind a progress window over `parent` while the windows go on
// painting. Cancel stops waiting: the line comes back unopened, and one that
// opens after all is let go again on the worker.
[[nodiscard]] OpenedPtt OpenUnderProgress(PttLines& lines, const PttChoice& choice,
                                          QWidget* parent);

}  // namespace sonarch
