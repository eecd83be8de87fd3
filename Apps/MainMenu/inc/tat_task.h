// The main menu's engine task "T_TAT" and its player: the task takes one-word commands from
// "Q_TAT" (woken by bit 0x1 of its event group) and render ticks (bit 0x10); the player
// creates and destroys the engine core and the menu applet, feeds them keys, renders a frame
// of its own at 0xEB0000 every 30 ticks while something moves, lays the window system's frame
// over it on request and hands every frame to the screen manager.

#pragma once

#include "Apps/AppMgr/inc/menu_overlay.h"
#include "Apps/MainMenu/inc/kkmenu.h"
#include "base/smart_ptr.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"
#include "platform/uiengine/kengine.h"

// The command word: byte 0 the command, bytes 1 to 3 its arguments; the overlay's three
// (3 start, 4 refresh, 5 stop) are with the overlay calls.
inline constexpr UINT32 TAT_CMD_MAIN_MENU_PLAY = 0;  // 1: focus icon, 2: language, 3: style
inline constexpr UINT32 TAT_CMD_MAIN_MENU_STOP = 1;
inline constexpr UINT32 TAT_CMD_KEY = 2;             // 1: key code, 1 previous or 7 next
inline constexpr UINT8 kTatKeyPrevious = 1;
inline constexpr UINT8 kTatKeyNext = 7;

inline constexpr UNSIGNED EV_TAT_RENDER = 0x10;
inline constexpr INT32 kTatRenderInterval = 30;
// Animations are rendered for at most this long after the last key or the menu's creation.
inline constexpr INT32 kTatAnimationWindowMs = 2000;
inline constexpr UINT32 kTatWidth = 320;
inline constexpr UINT32 kTatHeight = 240;

// Queues the word on "Q_TAT" (waiting while it is full), then sets bit 0x1 of "T_TAT".
void TatSendCommand(UINT32 command, UINT8 arg1 = 0, UINT8 arg2 = 0, UINT8 arg3 = 0);

class CVovedePlayer {
 public:
  CVovedePlayer();
  ~CVovedePlayer();
  CVovedePlayer(const CVovedePlayer&) = delete;
  CVovedePlayer& operator=(const CVovedePlayer&) = delete;

  void CreateMainMenu(INT32 iFocusedItem, INT32 iLang, INT32 iStyle);
  void DestroyMainMenu();
  void KeyHandler(INT32 iKey);
  void Render();
  void SetOverayMode(bool b);
  bool GetOverayMode() const { return m_bOveray; }
  // Languages the font package cannot draw: the host's bitmap fonts draw them.
  static BOOL DoUseSyetemFont(UINT16 language);
  void SwapToScreen(KRect* rect);
  // Non-zero pixels of the window system's frame replace the engine frame's.
  void OverayGrafix();

  KCore* m_pCore = nullptr;
  KKMenu* m_pKavelMenu = nullptr;
  KKMenuStatic m_MenuStatic{};
  INT32 m_iFirstRenderTime = -1;
  INT32 m_iKeyEventTime = 0;
  INT32 m_iRenderInterval = kTatRenderInterval;
  bool m_bOveray = false;
  KText* pText = nullptr;
  NU_TIMER m_Timer{};
  // The render timer runs (for tests and the benchmark).
  bool TimerArmed() const { return m_bTimerArmed; }

 private:
  void ArmTimer(bool on);
  bool m_bTimerArmed = false;
};

class CTatTask {
 public:
  CTatTask();
  ~CTatTask();
  // The command loop; never returns.
  [[noreturn]] void Run();
  // One pass of the loop: waits for a command or a render tick and carries it out.
  void RunOnce();
  // Carries out one command word.
  void Execute(UINT32 word);
  // Draws a frame while the menu plays; a stopped menu has nothing to draw.
  void RenderIfPlaying();

  SmartPtr<CVovedePlayer> m_pVovedePlayer;
  BOOL mAppLock = FALSE;
};

extern CTatTask* theTatTask;
