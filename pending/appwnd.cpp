// STAND-IN, replaced by the application window base work. Delete this file when it merges.

#include "pending/appwnd.h"

#include "Apps/Common/inc/key_events.h"

std::vector<IMAGE_INDEX>& pending::played_sounds() {
  static std::vector<IMAGE_INDEX> sounds;
  return sounds;
}

void CControlGrafixWnd::SoundProc(rsEvent* pEvent, INT32) {
  if (pEvent == nullptr || pEvent->eventType != tkeyClick) return;
  switch (pEvent->eventButtons) {
    case 1:
      SoundOnKeyLeft();
      break;
    case 4:
      SoundOnKeyCenter();
      break;
    case EKEYRIGHT:
      SoundOnKeyRight();
      break;
    case EKEYCP1:
      SoundOnKey1();
      break;
    case EKEYCPSTAR:
      SoundOnKeyStar();
      break;
    default:
      break;
  }
}

void CControlGrafixWnd::SoundOnKeyLeft() { PlayWindowSound(BIN_SOUND_COMMON_9_MENU_REW_FF); }
void CControlGrafixWnd::SoundOnKeyRight() { PlayWindowSound(BIN_SOUND_COMMON_9_MENU_REW_FF); }
void CControlGrafixWnd::SoundOnKeyCenter() { PlayWindowSound(BIN_SOUND_COMMON_8_OK); }
void CControlGrafixWnd::PlayWindowSound(IMAGE_INDEX aSound) {
  pending::played_sounds().push_back(aSound);
}
void CControlGrafixWnd::PlaySystemSound(IMAGE_INDEX aSound, bool, bool, bool) {
  pending::played_sounds().push_back(aSound);
}
