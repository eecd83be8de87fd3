// Low-power music playback: while music plays with the LCD and TV-out both off, the ARM runs
// from the PLL bypass clock.

#pragma once

#include "Policy/policy_base.h"

class CMusicDispPolicy : public CPolicyBase {
 public:
  static CMusicDispPolicy* getInstance();

  bool CheckException(UI_STATE state, bool check) override;
  void Execute(UI_STATE state, void* argument) override;
  UI_STATE GetCurrentLCDState() const { return m_LCDState; }
  UI_STATE GetCurrentTVOUTState() const { return m_TVState; }
  UI_STATE GetCurrentMusicState() const { return m_MusicState; }

  UI_STATE m_LCDState = SYSTEM_LCD_OFF;
  UI_STATE m_MusicState = SYSTEM_MUSIC_OFF;
  UI_STATE m_TVState = SYSTEM_TVOUT_OFF;

 private:
  CMusicDispPolicy() = default;
  static CMusicDispPolicy* _instance;
};
