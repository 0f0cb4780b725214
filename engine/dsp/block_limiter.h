#pragma once

namespace sonarch {

// Keeps a block inside the 16-bit range: every sample of im[0..2047] is
// multiplied by 32766 / peak, where peak = max(32768, largest sample,
// -smallest sample). A block already inside the range is thus scaled by
// 32766 / 32768; a louder one so that its largest magnitude becomes 32766.
void BlockLimit(float* im);

}  // namespace sonarch
