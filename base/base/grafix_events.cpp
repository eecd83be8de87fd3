// The window system's event group (see grafix_events.h).

#include "base/grafix_events.h"

NU_EVENT_GROUP evGrafixDefaultEvent;

void SetGuiEvent() { NU_Set_Events(&evGrafixDefaultEvent, EV_GRAFIX_GUI_EVENT, NU_OR); }
