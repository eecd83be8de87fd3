// The toolkit's event ring between the input producers (the touch-key task, the modem-side
// key parser, the modem link's key messages, the serial shell) and the GUI event dispatcher.
// It lives below the window system so that the producers need nothing of it.

#pragma once

#include "base/types.h"
#include "platform/grafix/grafix.h"

// Stores the event when the toolkit's mask has a bit of its type; signals the GUI event
// dispatcher either way. TRUE when stored.
INT32 EVENTH_StoreEvent(rsEvent* event);
// FALSE at once when the ring is full (the event is lost).
INT32 EVENTH_rsStoreEvent(rsEvent* event);
// The oldest event: TRUE and the event; FALSE and a null event when none (wait 0).
INT32 EVENTH_KeyEvent(INT32 wait, rsEvent* out);
