// The main menu's engine task and player (see tat_task.h).

#include "Apps/MainMenu/inc/tat_task.h"

#include "Apps/Common/inc/text_table.h"
#include "base/DBGUTL/debug.h"
#include "base/Settings/setting_manager.h"
#include "drivers/video/screen_manager.h"
#include "base/base/platform.h"
#include "base/base/state.h"
#include "base/panic.h"
#include "base/task_entries.h"
#include "platform/port/addr.h"
#include "platform/uiengine/khi.h"

CTatTask* theTatTask = nullptr;

namespace {

constexpr char kBasePath[] = "data/mediamenu/";
constexpr char kFontPackage[] = "Fonts.kmf";
constexpr char kPlayerFile[] = "Apps\\TAT\\src\\VovedePlayer";
constexpr UINT32 kFirstTitle = 160;  // LMENU_VIDEO, then the other applications in order
constexpr UINT32 kTitleBytes = 127;

UINT16* EngineFrame() { return U32_TO_PTR(UINT16*, TAT_FRAME); }
const UINT16* GrafixFrame() { return U32_TO_PTR(const UINT16*, GRAFIX_FRAME); }

NU_EVENT_GROUP* TatEvents() { return &GetSysInfoPtr(T_TAT)->evGrp; }

VOID TAT_Timer_Callback(UNSIGNED) {
  if (NU_Set_Events(TatEvents(), EV_TAT_RENDER, NU_OR) != NU_SUCCESS) {
    ReportCStub(kPlayerFile, 62, 0);
  }
}

}  // namespace

void TatSendCommand(UINT32 command, UINT8 arg1, UINT8 arg2, UINT8 arg3) {
  UNSIGNED word = (command & 0xFF) | UNSIGNED(arg1) << 8 | UNSIGNED(arg2) << 16 |
                  UNSIGNED(arg3) << 24;
  NU_Send_To_Queue(&GetQueueInfoPtr(Q_TAT)->queue, &word, 1, NU_SUSPEND);
  NU_Set_Events(TatEvents(), EV_TAT_COMMAND, NU_OR);
}

// ---- the player ----

CVovedePlayer::CVovedePlayer() {
  NU_Create_Timer(&m_Timer, const_cast<CHAR*>("TAT_INTERVAL"), TAT_Timer_Callback, 0,
                  UNSIGNED(kTatRenderInterval), UNSIGNED(kTatRenderInterval), NU_DISABLE_TIMER);
}

CVovedePlayer::~CVovedePlayer() {
  if (m_pKavelMenu != nullptr) KKMenu_Destroy(m_pKavelMenu);
  if (m_pCore != nullptr) KCore_Release(m_pCore);
  NU_Control_Timer(&m_Timer, NU_DISABLE_TIMER);
  NU_Delete_Timer(&m_Timer);
}

void CVovedePlayer::ArmTimer(bool on) {
  if (on == m_bTimerArmed) return;
  if (on) {
    // A fresh period from now, not what was left of the last one.
    NU_Reset_Timer(&m_Timer, TAT_Timer_Callback, UNSIGNED(m_iRenderInterval),
                   UNSIGNED(m_iRenderInterval), NU_ENABLE_TIMER);
  } else {
    NU_Control_Timer(&m_Timer, NU_DISABLE_TIMER);
  }
  m_bTimerArmed = on;
}

BOOL CVovedePlayer::DoUseSyetemFont(UINT16 language) {
  return language == LANGUAGE_CHINESE_CHINA || language == LANGUAGE_CHINESE_HONGKONG ||
         language == LANGUAGE_CHINESE_TAIWANESE || language == LANGUAGE_THAI ||
         language == LANGUAGE_ARABIC;
}

void CVovedePlayer::CreateMainMenu(INT32 iFocusedItem, INT32 iLang, INT32 iStyle) {
  m_MenuStatic = {iFocusedItem, iLang, iStyle};
  m_iFirstRenderTime = -1;
  m_iKeyEventTime = static_cast<INT32>(KHI_GetTimeMS(nullptr));
  if (m_pCore != nullptr) {
    sprintln("[TAT][WARN] TAT core is already running.");
    return;
  }
  m_pCore = KCore_Create(nullptr, 0, 0);
  if (m_pCore == nullptr) {
    SysCheckStub(kPlayerFile, 128, nullptr);
    return;
  }
  if (KCore_SetRenderMethod(m_pCore, 0, kTatWidth, kTatHeight, EngineFrame(), 1) != KSUCCESS &&
      IsPanicMode()) {
    AssertCStub(kPlayerFile, 138);
  }
  m_pKavelMenu = KKMenu_Create(m_pCore, &m_MenuStatic, kBasePath);
  if (m_pKavelMenu == nullptr) {
    SysCheckStub(kPlayerFile, 142, nullptr);
    KCore_Release(m_pCore);
    m_pCore = nullptr;
    return;
  }
  const UINT16 language = TheSetting.GetData(DATA_LANGUAGE);
  if (!DoUseSyetemFont(language)) {
    pText = KText_CreateKTE2(m_pCore);
    if (pText != nullptr) {
      if (DBG_ON(KFLASH)) sprint("[TAT] KText_CreateKTE2() is success.  \r\n");
      KCore_AttachTextEngine(m_pCore, pText);
      if (KText_KTE2RegisterFontPackage(pText, kFontPackage) != KSUCCESS) {
        if (DBG_ON(KFLASH)) sprint("[TAT] ERROR Failed to register Fonts.kmf\r\n");
        KCore_AttachTextEngine(m_pCore, nullptr);
        KText_Release(pText);
        pText = nullptr;
      } else if (DBG_ON(KFLASH)) {
        sprint("[TAT] Successfully registered Fonts.kmf\r\n");
      }
    } else if (DBG_ON(KFLASH)) {
      sprint("[TAT] ERROR KText_CreateKTE2() is NULL \r\n");
    }
  }
  const UINT32 titles = iStyle == 1 ? 7 : 6;
  for (UINT32 i = 0; i < titles; ++i) {
    char title[kTitleBytes + 1] = {};
    const char* text = get_text(static_cast<ENUM_LCommon>(kFirstTitle + i), language);
    if (text != nullptr) snprintf(title, sizeof title, "%s", text);
    KKMenu_SetTitle(m_pCore, m_pKavelMenu, i, title);
  }
  ArmTimer(true);
}

void CVovedePlayer::DestroyMainMenu() {
  if (m_pKavelMenu != nullptr) {
    KKMenu_Destroy(m_pKavelMenu);
    m_pKavelMenu = nullptr;
  }
  if (pText != nullptr) {
    KText_KTE2UnregisterFontPackage(pText, kFontPackage);
    KText_Release(pText);
    pText = nullptr;
  }
  if (m_pCore != nullptr) {
    KCore_Release(m_pCore);
    m_pCore = nullptr;
  }
  m_iFirstRenderTime = -1;
  ArmTimer(false);
}

void CVovedePlayer::KeyHandler(INT32 iKey) {
  if (m_pKavelMenu == nullptr) {
    sprintln("[WARN] m_pKavelMenu is NULL.");
    return;
  }
  if (iKey == kTatKeyPrevious) {
    KKMenu_PostKeyEvent(m_pKavelMenu, KEKeyCode_left, KEKeyState_Down);
  } else if (iKey == kTatKeyNext) {
    KKMenu_PostKeyEvent(m_pKavelMenu, KEKeyCode_right, KEKeyState_Down);
  }
  m_iKeyEventTime = static_cast<INT32>(KHI_GetTimeMS(nullptr));
  ArmTimer(true);
  Render();
}

void CVovedePlayer::Render() {
  if (m_pKavelMenu == nullptr || m_pCore == nullptr) {
    sprintln("[WARN] m_pKavelMenu is NULL or TAT core is not exist.");
    return;
  }
  const INT32 now = static_cast<INT32>(KHI_GetTimeMS(nullptr));
  if (m_iFirstRenderTime < 0) m_iFirstRenderTime = now;
  KKMenu_Run(m_pKavelMenu, now - m_iFirstRenderTime);
  if (m_bOveray) OverayGrafix();
  KRect dirty{};
  KCore_GetDirtyRects(m_pCore, &dirty, 1);
  SwapToScreen(&dirty);
  if (KCore_WantsToRun(m_pCore) == -1 || now >= m_iKeyEventTime + kTatAnimationWindowMs) {
    ArmTimer(false);
  }
}

void CVovedePlayer::SetOverayMode(bool b) {
  m_bOveray = b;
  if (!b && m_pCore != nullptr) {
    const KRect all{0, 0, static_cast<int32_t>(kTatWidth), static_cast<int32_t>(kTatHeight)};
    KCore_SetClipRects(m_pCore, &all, 1);
  }
}

void CVovedePlayer::SwapToScreen(KRect*) { TheScreenManager.DisplayTAT(); }

void CVovedePlayer::OverayGrafix() {
  UINT16* engine = EngineFrame();
  const UINT16* grafix = GrafixFrame();
  for (UINT32 i = 0; i < kTatWidth * kTatHeight; ++i) {
    if (grafix[i] != 0) engine[i] = grafix[i];
  }
}

// ---- the task ----

CTatTask::CTatTask() : m_pVovedePlayer(new CVovedePlayer) {}

CTatTask::~CTatTask() { m_pVovedePlayer.Release(); }

void CTatTask::Execute(UINT32 word) {
  const UINT32 command = word & 0xFF;
  const UINT8 arg1 = (word >> 8) & 0xFF, arg2 = (word >> 16) & 0xFF, arg3 = word >> 24;
  switch (command) {
    case TAT_CMD_MAIN_MENU_PLAY:
      mAppLock = TRUE;
      TheState = UI_MAIN_MENU;
      m_pVovedePlayer->CreateMainMenu(arg1, arg2, arg3);
      mAppLock = FALSE;
      break;
    case TAT_CMD_MAIN_MENU_STOP:
      mAppLock = TRUE;
      m_pVovedePlayer->DestroyMainMenu();
      mAppLock = FALSE;
      break;
    case TAT_CMD_KEY: m_pVovedePlayer->KeyHandler(arg1); break;
    // Dialogs and popups ask for the overlay whatever runs; with the menu stopped (an
    // application in front) there is nothing to draw it over, and the mode is kept for the
    // next play.
    case TAT_CMD_OVERAY_GRAFIX_START:
      m_pVovedePlayer->SetOverayMode(true);
      RenderIfPlaying();
      break;
    case TAT_CMD_OVERAY_GRAFIX_REFRESH: RenderIfPlaying(); break;
    case TAT_CMD_OVERAY_GRAFIX_STOP:
      m_pVovedePlayer->SetOverayMode(false);
      RenderIfPlaying();
      break;
    default: DBG_LINE(KFLASH, "[TAT] unknown command : 0x%02x", command); break;
  }
}

void CTatTask::RunOnce() {
  UNSIGNED got = 0;
  NU_Retrieve_Events(TatEvents(), EV_TAT_COMMAND | EV_TAT_RENDER, NU_OR_CONSUME, &got,
                     NU_SUSPEND);
  if (got & EV_TAT_COMMAND) {
    // One bit may stand for several words: the queue is drained.
    for (;;) {
      UNSIGNED word = 0, size = 0;
      if (NU_Receive_From_Queue(&GetQueueInfoPtr(Q_TAT)->queue, &word, 1, &size,
                                NU_NO_SUSPEND) != NU_SUCCESS) {
        break;
      }
      Execute(word);
    }
  }
  // A tick of the render timer may be on its way when the menu stops.
  if (got & EV_TAT_RENDER) RenderIfPlaying();
}

void CTatTask::RenderIfPlaying() {
  if (m_pVovedePlayer->m_pKavelMenu != nullptr && m_pVovedePlayer->m_pCore != nullptr) {
    m_pVovedePlayer->Render();
  }
}

void CTatTask::Run() {
  CreateQueue(Q_TAT);
  for (;;) RunOnce();
}

VOID Tat_Task(UNSIGNED, VOID*) {
  // The task object lives as long as the phone; the collector holds it.
  static SmartPtr<CTatTask> holder;
  holder = new CTatTask;
  theTatTask = holder.GetPtr();
  if (theTatTask == nullptr && IsPanicMode()) AssertCStub("include\\smartptr", 69);
  theTatTask->Run();
}
