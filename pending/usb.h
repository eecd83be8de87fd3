// STAND-IN, replaced by the USB connectivity work. Delete usb.h and usb.cpp when it merges.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// The USB mode manager's queue: one-word events. The stand-in task "T_UMS_MTP" makes it when it
// starts and never reads it.
extern NU_QUEUE UMS_MTP_Queue;

// The memory card came (mounted or formatted) or went.
inline constexpr UINT32 EV_USB_TFLASH_INSERTED = 2;
inline constexpr UINT32 EV_USB_TFLASH_REMOVED = 4;

namespace pending {
void CreateUmsMtpQueue();
}  // namespace pending
