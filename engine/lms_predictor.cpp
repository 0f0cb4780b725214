#include "engine/lms_predictor.h"

namespace sonarch {

void LmsPredictor::Reset(const LmsMember& member) {
  line_.fill(0.0f);
  read_ = 0;
  write_ = member.delay;
  coeffs_.fill(0.0f);
  history_.fill(0.0f);
  head_ = 0;
  taps_ = member.order + 1;
  power_ = kInitialPower;
  mu_ = member.mu;
}

}  // namespace sonarch
