// The window system's event group (see grafix_events.h).

#include "base/grafix_events.h"

NU_EVENT_GROUP evGrafixDefaultEvent;
