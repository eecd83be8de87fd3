// STAND-IN, replaced by the window-system work (graphics start-up, the UI lock and the
// toolkit's event store). Delete grafix.h and grafix.cpp when it merges.

#pragma once

#include <vector>

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

class CGrafixInitT {
 public:
  static void InitializeEventGrp();  // the window system's event group "EV_GRAFIX"
  static void Initialize();          // the graphics toolkit and the window system's services
};

// The event group "EV_GRAFIX": bit 0x1 once the toolkit has started, one running bit per
// application.
extern NU_EVENT_GROUP evGrafixDefaultEvent;

// The UI lock "UILOCK".
void InitUILock();

// The toolkit's 24-byte input event.
typedef struct _rsEvent {
  INT16 eventTime;
  UINT8 eventType;
  UINT8 eventSource;
  INT16 eventChar;
  INT16 eventScan;
  INT16 eventState;
  INT16 eventButtons;
  INT32 eventX;
  INT32 eventY;
  INT16 eventUser[2];
} rsEvent;
static_assert(sizeof(rsEvent) == 24);

// Stores an input event for the GUI task. The stand-in keeps every event (with its time set to
// 0, as the toolkit's store does) where tests can read it, and answers 1.
INT EVENTH_StoreEvent(rsEvent* event);

namespace pending {
std::vector<rsEvent>& stored_events();
}  // namespace pending

// The toolkit's image record: a 20-byte header, then the pixel rows (RGB565 for every picture
// of the resource image).
typedef struct _image {
  INT32 imWidth;
  INT32 imHeight;
  UINT8 imAlign;
  UINT8 imFlags;
  UINT16 pad;
  INT32 imBytes;  // bytes per row
  UINT16 imBits;
  UINT16 imPlanes;
} image;
static_assert(sizeof(image) == 20);

// The toolkit's font record and colour palette, used here only through pointers.
struct fontRcd;
struct palData;
