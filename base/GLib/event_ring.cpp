// The event ring between the input producers (touch keys, the modem side's keys, the serial
// shell) and the GUI event dispatcher. A full ring drops the event rather than keep a producer
// waiting; the dispatcher is woken for every store attempt, so nothing stored waits unseen.

#include <cstring>

#include "base/GLib/event_ring.h"
#include "base/grafix_events.h"
#include "base/panic.h"
#include "base/semaphore.h"

namespace {

// Before the board's semaphores exist (start-up, a test without them) nobody can race.
bool Obtain() {
  const int status = Semaphore_P(SM_GUI_EV);
  return status == 0;
}
void Release(bool held) {
  if (!held) return;
  const int status = Semaphore_V(SM_GUI_EV);
  ASSERT(status == 0);
}

rsEvent* After(rsEvent* slot) {
  return slot + 1 == EVENTH_Queue.evEnd ? EVENTH_Queue.evStart : slot + 1;
}

}  // namespace

INT32 EVENTH_StoreEvent(rsEvent* event) {
  INT32 stored = FALSE;
  if ((EVENTH_EventMask & event->eventType) != 0) stored = EVENTH_rsStoreEvent(event);
  SetGuiEvent();
  return stored;
}

INT32 EVENTH_rsStoreEvent(rsEvent* event) {
  rsEventQueue& q = EVENTH_Queue;
  if (q.evStart == nullptr) return FALSE;
  const bool held = Obtain();
  if (q.evHead == q.evTail) {
    Release(held);
    return FALSE;
  }
  event->eventTime = 0;
  std::memcpy(q.evHead, event, sizeof *event);
  q.evHead = After(q.evHead);
  Release(held);
  if (q.evStored != nullptr) q.evStored(event);
  return TRUE;
}

INT32 EVENTH_KeyEvent(INT32 wait, rsEvent* out) {
  rsEventQueue& q = EVENTH_Queue;
  for (;;) {
    const bool held = Obtain();
    if (q.evStart != nullptr && After(q.evTail) != q.evHead) {
      q.evTail = After(q.evTail);
      std::memcpy(out, q.evTail, sizeof *out);
      Release(held);
      return TRUE;
    }
    Release(held);
    if (wait == 0) {
      std::memset(out, 0, sizeof *out);
      return FALSE;
    }
  }
}
