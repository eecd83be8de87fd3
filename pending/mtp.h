// STAND-IN, replaced by the MTP session work. Delete mtp.h and mtp.cpp when it merges.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// The MTP function's start-up at the mode manager's start, and a session's build: no session
// is built, each says so in a log line.
VOID Init_MTP();
VOID mtp_demo();
// The teardown of an MTP session's drivers and stack (nothing was built: a log line).
VOID mtp_delete_session();
// Event bit 0x4 on the MTP function's event group: the function ends its session, and its end
// posts EV_USB_MTP_DISCONNECTED to the mode manager, which the stand-in does at once.
VOID mtp_signal_reset();
