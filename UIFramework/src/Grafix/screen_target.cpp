// The screen target: the frame the window system draws is the one the screen manager turns for
// the panel and the main menu's overlay reads, at its fixed address.

#include <cstring>

#include "UIFramework/inc/grafix_system.h"
#include "drivers/video/screen_manager.h"

static_assert(GRAFIX_SCREEN_FRAME == GRAFIX_FRAME);
static_assert(GRAFIX_SCREEN_BYTES == SCREEN_FRAME_BYTES);

// The frame is not taken from the system pool: the screen manager and the overlay read it at
// GRAFIX_SCREEN_FRAME, so the toolkit draws there.
UINT8* SCREENT_GrafixInit(grafMap* map) {
  (void)map;
  return U32_TO_PTR(UINT8*, GRAFIX_SCREEN_FRAME);
}

void SCREENT_ClearScreen() {
  std::memset(U32_TO_PTR(void*, GRAFIX_SCREEN_FRAME), 0, GRAFIX_SCREEN_BYTES);
}

void SCREENT_Wakeup() {}
void SCREENT_ReadHWPalette() {}
void SCREENT_WriteHWPalette() {}
void SCREENT_CheckDisplayEnabled() {}
void SCREENT_Shutdown() {}
void SCREENT_QuickEnd() {}
