// STAND-IN; see video_display.h.

#include "pending/video_display.h"

#include "base/DBGUTL/debug.h"

void TVoutVideoPause() { DBG_LINE(KMPEG, "[pending] TVoutVideoPause"); }
void IG_VideoWindowSetSizeInfo() { DBG_LINE(KMPEG, "[pending] IG_VideoWindowSetSizeInfo"); }
