// STAND-IN: the first frame shown again.

#include "pending/first_frame.h"

#include "pending/pending.h"

e_VEI_ErrCode VEI_dispDecodedFirstFrame() {
  PendingLog("VEI_dispDecodedFirstFrame");
  return VEI_ERR_OK;
}
