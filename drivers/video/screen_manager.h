// The screen manager: the one place where a finished user-interface frame reaches the display.
// It records which producer owns the screen (the window toolkit, the main-menu engine or the
// modem side) and copies the owner's landscape frame to the visible buffer of bitmap window 0,
// turned a quarter for the portrait LCD or as it is for TV-out, animating a requested
// transition first.

#pragma once

#include "base/types.h"

enum SCREEN_OWNER : UINT8 { SCREEN_GRAFIX = 0, SCREEN_TAT = 1, SCREEN_CP = 2 };

enum SCREEN_EFFECT : UINT8 {
  EFFECT_NONE = 0,
  SLIDE_FROM_LEFT = 1,
  SLIDE_TO_LEFT = 2,
  SLIDE_FROM_RIGHT = 3,
  SLIDE_TO_RIGHT = 4,
  SLIDE_FROM_UP = 5,
  SLIDE_TO_UP = 6,
  SLIDE_FROM_DOWN = 7,
  SLIDE_TO_DOWN = 8,
  PUSH_TO_LEFT = 9,
  PUSH_TO_LEFT_EXCEPT_INDICATOR = 10,
  PUSH_TO_RIGHT = 11,
  PUSH_TO_RIGHT_EXCEPT_INDICATOR = 12,
  OPTION_POPUP_SLIDE_DOWN = 13,
  OPTION_POPUP_SLIDE_UP = 14,
  OPTION_POPUP_WITHOUT_JUMP_SLIDE_DOWN = 15,
  OPTION_POPUP_WITHOUT_JUMP_SLIDE_UP = 16,
  OPTION_POPUP_WITHOUT_LIST_SLIDE_DOWN = 17,
  OPTION_POPUP_WITHOUT_LIST_SLIDE_UP = 18,
};

// Fixed frames (RGB565, 153600 bytes each).
inline constexpr UINT32 GRAFIX_FRAME = 0x00A90000;  // the window toolkit's, landscape
inline constexpr UINT32 TAT_FRAME = 0x00EB0000;     // the main-menu engine's, landscape
inline constexpr UINT32 TVOUT_FRAME = 0x038D0000;   // shown during TV-out, landscape
inline constexpr UINT32 EFFECT_OLD_FRAME = 0x00F7B000;
inline constexpr UINT32 EFFECT_WORK_FRAME = 0x00FAD000;
inline constexpr UINT32 SCREEN_FRAME_BYTES = 153600;

class CScreenManager {
 public:
  CScreenManager();
  ~CScreenManager();

  void SetOwner(SCREEN_OWNER owner);
  SCREEN_OWNER GetOwner();
  bool DisplayGrafix();
  bool DisplayTAT();
  void SetEffect(SCREEN_EFFECT effect);
  void EnableEffect();
  void DisableEffect();
  UINT32 GetNextFrameBuffer();
  static void Rotate90(UINT32 source, UINT32 target);

 private:
  void Blit();  // with SM_SCREEN held
  // Shows `frame` when `owner` has the screen; answers whether it had.
  bool DisplayIfOwner(SCREEN_OWNER owner, UINT32 frame);
  void PortraitEffect();
  void LandscapeEffect();

  UINT32 m_nCurrentBuffer;
  UINT32 m_nSourceBuffer;
  UINT32 m_nDestBuffer;
  INT32 m_nPingpongCnt;
  SCREEN_OWNER m_nOwner;
  SCREEN_EFFECT m_nEffect;
  bool m_bEnableEffect;
};

extern CScreenManager TheScreenManager;

// The window toolkit's plain-function entry.
bool ScreenManager_DisplayGrafix();
