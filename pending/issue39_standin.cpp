// STAND-IN; see issue39_standin.h.

#include "pending/issue39_standin.h"

#include "Apps/Common/inc/key_events.h"
#include "pending/pending.h"

BOOL gAccess_Tutorial = FALSE;

void sendEndUsbMsgToUsb() { PendingLog("sendEndUsbMsgToUsb"); }

INT32 CNumberControl::GrafixWndProc(TK_WINDOW, rsEvent* pEvent, INT32) {
  if (pEvent->eventType != tkeyClick) return 0;
  const INT16 key = pEvent->eventButtons;
  if (key >= EKEYCP1 && key <= EKEYCP1 + 8) {
    mDigits.push_back(static_cast<char>('1' + (key - EKEYCP1)));
    return 0;
  }
  if (key == EKEYCP0) {
    mDigits.push_back('0');
    return 0;
  }
  static const struct {
    INT16 key;
    NumCtrlEvent event;
  } kClosing[] = {{4, CenterKeyClosed}, {1, LeftKeyClosed}, {7, RightKeyClosed},
                  {5, DownKeyClosed}};
  for (const auto& c : kClosing) {
    if (key == c.key) {
      std::string value = mDigits;
      mObserver->NumberControlEvent(value.data(), c.event);
      return 0;
    }
  }
  return 0;
}
