// STAND-IN, replaced by the window-system work (graphics start-up and the UI lock). Delete
// this file when it merges.
//
// The event group is real, because other tasks wait on it: the toolkit's start bit is set when
// the stand-in start-up has run.

#include "pending/grafix.h"

#include <cstring>

#include "pending/appmgr.h"
#include "pending/pending.h"

NU_EVENT_GROUP evGrafixDefaultEvent;

void CGrafixInitT::InitializeEventGrp() {
  PendingLog("CGrafixInitT::InitializeEventGrp");
  std::memset(&evGrafixDefaultEvent, 0, sizeof evGrafixDefaultEvent);
  NU_Create_Event_Group(&evGrafixDefaultEvent, const_cast<CHAR*>("EV_GRAFIX"));
}

void CGrafixInitT::Initialize() {
  PendingLog("CGrafixInitT::Initialize");
  pending::CreateAppComQueue();
  NU_Set_Events(&evGrafixDefaultEvent, 0x1, NU_OR);
}

void InitUILock() { PendingLog("InitUILock"); }

namespace pending {
std::vector<rsEvent>& stored_events() {
  static std::vector<rsEvent> events;
  return events;
}
}  // namespace pending

INT EVENTH_StoreEvent(rsEvent* event) {
  event->eventTime = 0;
  pending::stored_events().push_back(*event);
  return 1;
}
