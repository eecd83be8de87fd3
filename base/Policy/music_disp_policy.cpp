// The display policy for music. It runs on every state change while music is on, so the clock
// follows the screen both ways: dark screen, bypass; lit screen or TV-out, PLL again.

#include "Policy/music_disp_policy.h"

#include "DBGUTL/debug.h"
#include "base/dm340_regs.h"
#include "platform/dm340/bus.h"


CMusicDispPolicy* CMusicDispPolicy::_instance = nullptr;

CMusicDispPolicy* CMusicDispPolicy::getInstance() {
  if (!_instance) _instance = new CMusicDispPolicy;
  return _instance;
}

bool CMusicDispPolicy::CheckException(UI_STATE state, bool) {
  switch (state) {
    case SYSTEM_LCD_ON:
    case SYSTEM_LCD_OFF:
      m_LCDState = state;
      break;
    case SYSTEM_MUSIC_ON:
    case SYSTEM_MUSIC_OFF:
      m_MusicState = state;
      break;
    case SYSTEM_TVOUT_ON:
    case SYSTEM_TVOUT_OFF:
      m_TVState = state;
      break;
    default:
      break;
  }
  return true;
}

void CMusicDispPolicy::Execute(UI_STATE, void*) {
  if (m_MusicState != SYSTEM_MUSIC_ON) return;
  if (m_TVState == SYSTEM_TVOUT_OFF && m_LCDState == SYSTEM_LCD_OFF) {
    DBG_LINE(KCOMMON, "======>[ARM_BYPASS]");
    REG16(CLKC_BYP) = 1;
  } else {
    DBG_LINE(KCOMMON, "======>[ARM_NOBYPASS]");
    REG16(CLKC_BYP) = 0;
  }
}
