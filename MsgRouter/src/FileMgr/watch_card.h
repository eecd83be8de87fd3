// The card-watch task "T_WATCH_CARD": the memory-card slot has no detection of its own on this
// side, so the modem side watches it and reports each insertion and removal over the link. The
// task brings a new card up on the shared SD bus, mounts it on /b/ with its default folders,
// lets it go when it is pulled, formats it when the modem side asks, and tells the
// application manager, the USB mode manager and the modem side what became of it.
//
// It reads the routed messages on its own queue "WCARDQ"; the serial test shell sends its test
// input (main category 20: report the card as unrecognised) to the same queue.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

VOID watch_card_Task(UNSIGNED argc, VOID* argv);

// The USB mode manager's notice of a card that came (true) or went, installed by the start-up;
// without one the USB side is not told.
void WatchCard_InstallUsbNotice(void (*notice)(bool inserted));

// "WCARDQ", once the task has made it.
NU_QUEUE* WatchCard_GetQueue();
