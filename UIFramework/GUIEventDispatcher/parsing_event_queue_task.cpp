// The modem-side key parser.
//
// The parser's task handles the messages under the UI lock; the long press runs on the main
// timer container's task, which holds the UI lock around every expiry. So a message and an
// expiry never change the key state at once, and an expiry that has not run when a release
// re-arms the timer is dropped by the container.

#include "UIFramework/GUIEventDispatcher/parsing_event_queue_task.h"
#include "base/ipc_categories.h"

#include "base/DBGUTL/debug.h"
#include "UIFramework/GUIEventDispatcher/gui_event_dispatcher.h"
#include "base/key.h"
#include "base/panic.h"
#include "base/superpage.h"
#include "base/system_label.h"
#include "drivers/lcd/lcdc_task.h"
#include "base/app_notices.h"
#include "UIFramework/GUIEventDispatcher/dispatcher_hooks.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "VOZarod/PcmPlayer/pcm_player.h"

namespace {

// Assertions of this file report the path the fault reports have always named.
constexpr const char* kSource = "GUIEventDispatcher\\src\\ParsingEventQueueTask";

// From the modem side.

constexpr UNSIGNED kStackSize = 16384;
constexpr OPTION kPriority = 120;
constexpr UNSIGNED kTimeSlice = 10;

constexpr UNSIGNED kLongPressTicks = 1000;
constexpr UNSIGNED kRepeatTicks = 100;
constexpr UNSIGNED kAfterSoundStopTicks = 10;

// The viewfinder's steps, where a long press stops repeating.
constexpr INT32 kStepLowest = 0;
constexpr INT32 kStepHighest = 12;
constexpr INT32 kPoundStepLimit = 8;

void Log(const char* line) { DBG_LINE(KCOMMON, "%s", line); }

void Fail(int line) {
  if (IsPanicMode()) AssertCStub(kSource, line);
}

// A message shorter than the fields it must carry is refused before anything is read.
bool Carries(UINT32 main, UINT32 sub, const VOID* data, UINT32 size, UINT32 needed) {
  if (data != nullptr && size >= needed) return true;
  DBG_LINE(KERROR, "[CP-ParsingAgent] Message (%u, %u) refused: %u bytes, %u needed", main, sub,
           size, needed);
  return false;
}

void LightPanel() { GUIEventDispatcher_Hooks().requestLcdStatus(LCD_ON); }

}  // namespace

INT32 BrightZoomvalue = 0;
UINT8 gLongZoomON = 0;
UINT8 gShotkeyPressed = 0;

void CParsingEventQueueTask::TaskCreate() {
  auto* parser = new CParsingEventQueueTask();
  parser->Initialize2nd();
}

CParsingEventQueueTask::CParsingEventQueueTask() : CControlGrafixWnd(FALSE), CAsyncTimer(static_cast<CAsyncTimerContainer*>(nullptr)) {
  CreateTimer("CPKeyTimer", kLongPressTicks, 0, NU_DISABLE_TIMER);
}

CParsingEventQueueTask::~CParsingEventQueueTask() {
  DeleteTimer();
  DeleteTask();
}

void CParsingEventQueueTask::Initialize2nd() {
  InitializeParsingEvent();
  CreateTask("CPEventParsingTask", 0, nullptr, kStackSize, kPriority, kTimeSlice, NU_PREEMPT,
             NU_START);
}

void CParsingEventQueueTask::TaskEntry(UNSIGNED, VOID*) {
  PushLabel("CParsingEventQueueTask::TaskEntry");
  UNSIGNED events = 0;
  const STATUS status = NU_Retrieve_Events(&evGrafixDefaultEvent, EV_GRAFIX_STARTED, NU_AND,
                                           &events, NU_SUSPEND);
  if (status != NU_SUCCESS) Fail(__LINE__);
  CreateCommandProc(&gMsgQueue, "QCamera");
  Log("[CParsingEventQueueTask]:[INIT]");
  mSEAgent.ActivateSea(ECPKeyAgent, this);
  mSEAgent.Subscribe(IPC_CMD_INFO, IPC_SUB_CMD_KEY);
  mSEAgent.Subscribe(IPC_CMD_INFO, IPC_SUB_CMD_SIDE_UP);
  mSEAgent.Subscribe(IPC_CMD_INFO, IPC_SUB_CMD_SIDE_DOWN);
  mSEAgent.Subscribe(IPC_CMD_BLUETOOTH, IPC_SUB_CMD_AVRCP_KEY);
  ReceiveCommandProc();
  PopLabel();
}

void CParsingEventQueueTask::CommandProc(UNSIGNED main, UNSIGNED sub, void* data, UINT size) {
  DBG_LINE(KGRAFIX, "[CP-ParsingAgent] Command Procedure was call(%d)", sub);
  MGrafixProc::ObtainUILock();
  HandleMessage(main, sub, data, size);
  MGrafixProc::ReleaseUILock();
}

void CParsingEventQueueTask::HandleMessage(UINT32 main, UINT32 sub, VOID* data, UINT32 size) {
  // While the modem side has the keys, only the headset's remote keys are ours.
  if (TheKey.GetDWORD("DATA_LOCK_KEY") == 0 && main != IPC_CMD_BLUETOOTH) return;
  const UINT8* payload = static_cast<const UINT8*>(data);

  if (main == IPC_CMD_INFO && sub == IPC_SUB_CMD_KEY) {
    if (Carries(main, sub, data, size, 2)) CPKeyPressed(payload);
    return;
  }
  if (main == IPC_CMD_INFO && (sub == IPC_SUB_CMD_SIDE_UP || sub == IPC_SUB_CMD_SIDE_DOWN)) {
    if (!Carries(main, sub, data, size, 1) || payload[0] != 0) return;
    UNSIGNED wake = LCD_ON;
    if (NU_Send_To_Queue(LCDC_GetQueue(), &wake, 1, NU_SUSPEND) != NU_SUCCESS) Fail(__LINE__);
    // A side key that lights the panel only lights it.
    if (!Is_lcd_off()) KeyProcessing(sub == IPC_SUB_CMD_SIDE_UP ? EKEYCPSIDEUP : EKEYCPSIDEDOWN);
    return;
  }
  if (main == IPC_CMD_BLUETOOTH && sub == IPC_SUB_CMD_AVRCP_KEY) {
    if (!Carries(main, sub, data, size, 1)) return;
    rsEvent event{};
    event.eventType = avrcKeyPressed;
    event.eventButtons = static_cast<INT8>(payload[0]);
    EVENTH_StoreEvent(&event);
    DBG_LINE(KCOMMON, "[IPC] AVRCP Key : %02x", payload[0]);
  }
}

void CParsingEventQueueTask::KeyProcessing(UINT16 code) {
  if (Is_lcd_stats() != LCD_ON) LightPanel();
  if (mKeyPressed || SkipKey) {
    rsEvent event{};
    event.eventType = tkeyClick;
    event.eventButtons = static_cast<INT16>(code);
    EVENTH_StoreEvent(&event);
    Log("[CPKeyAgent]:[----- Key Pressed End~~~~~~+]");
  }
}

// ---- Holds of the timed keys ----

void CParsingEventQueueTask::RearmTimer() {
  ResetTimer(kLongPressTicks, 0, NU_DISABLE_TIMER);
}

void CParsingEventQueueTask::StartHold(UINT16 shortKey) {
  mKeyPressed = TRUE;
  SkipKey = TRUE;
  mBlocking = FALSE;
  mShortKey = shortKey;
  StartTimer();
}

// The camera's zoom and brightness keys: the viewfinder watches the shot key while it is held.
void CParsingEventQueueTask::StartZoomHold(UINT16 shortKey) {
  gShotkeyPressed = 1;
  gLongZoomON = 0;
  StartHold(shortKey);
}

// A timed key let go: its code once, unless the hold has already delivered it as a long press.
bool CParsingEventQueueTask::EndHold(UINT16 code) {
  mShortKey = code;
  if (mKeyLongPressed) {
    mKeyLongPressed = FALSE;
    mBlocking = TRUE;
    if (code == EKEYCP0) {
      Log("[CPKeyAgent]:[----- Long Pressed End~~Just Key Return!!!!!~~~~~~~~~~~~~~~~~~~~~~~~~~"
          "~~~~~~~~-");
    }
    return false;
  }
  KeyProcessing(code);
  return true;
}

void CParsingEventQueueTask::StopRepeat() {
  mKeyLongPressed = FALSE;
  mBlocking = TRUE;
}

void CParsingEventQueueTask::CPKeyPressed(const UINT8* payload) {
  const UINT16 button = static_cast<UINT16>(payload[0] | payload[1] << 8);
  const AppId app = GUIEventDispatcher_Hooks().currentApp();
  // The album and the documents use keys 3 and 4 themselves.
  const bool viewer = app == EAppAlbum || app == EAppEbookViewer;
  DBG_LINE(KCOMMON,
           "[CPKeyAgent] CParsingEventQueueTask::CPKeyPressed >>> buttonNum=[%d], App=[%d]", button,
           static_cast<int>(app));
  UINT16 delivered = 0;
  switch (button) {
    case 1:
      StartHold(EKEYCP0);
      mLongKey = EKEYCP0LONG;
      break;
    case 6:
      StartHold(EKEYCPPOUND);
      mLongKey = EKEYCPPOUNDLONG;
      break;
    case 3:
    case 9:
      if (button == 3 && viewer) break;
      StartZoomHold(EKEYCP2);
      break;
    case 4:
    case 8:
      if (button == 4 && viewer) break;
      StartZoomHold(EKEYCP3);
      break;
    case 2:
    case 7:
      mBlocking = FALSE;
      mKeyPressed = TRUE;
      if (Is_lcd_off()) {
        LightPanel();
      } else {
        delivered = button == 2 ? EKEYCP1 : EKEYCPSTAR;
        KeyProcessing(delivered);
      }
      break;
    case 5:
      mBlocking = FALSE;
      mKeyPressed = TRUE;
      delivered = EKEYCP7;
      KeyProcessing(delivered);
      break;
    case 11:
    case 16:
      mKeyPressed = FALSE;
      RearmTimer();
      delivered = button == 11 ? EKEYCP0 : EKEYCPPOUND;
      if (!EndHold(delivered)) return;
      break;
    case 13:
    case 19:
    case 14:
    case 18:
      if ((button == 13 || button == 14) && viewer) break;
      gShotkeyPressed = 0;
      mKeyPressed = FALSE;
      RearmTimer();
      PcmPlayer_Stop();
      NU_Sleep(kAfterSoundStopTicks);
      gLongZoomON = 0;
      delivered = button == 13 || button == 19 ? EKEYCPSIDEDOWN : EKEYCPSIDEUP;
      if (!EndHold(delivered)) return;
      break;
    case 20:
      // The modem side's release of whatever is held (also when the hall sensor closes): it
      // ends a long press too, or the next short press would be taken for its end.
      mKeyPressed = FALSE;
      mKeyLongPressed = FALSE;
      RearmTimer();
      mShortKey = EKEYCPRelease;
      delivered = EKEYCPRelease;
      KeyProcessing(delivered);
      break;
    default:
      if (Is_lcd_stats() != LCD_ON) LightPanel();
      break;
  }
  DBG_LINE(KCAM, "[CPKEY] Receive Message [buttonNum:%d, eventButton:%d, T:%d]", button, delivered,
           static_cast<int>(NU_Retrieve_Clock()));
  TheSuperPage.IsPressKey = mKeyPressed;
  TheSuperPage.CurrentPressKey = button >= 1 && button <= 9 ? button : 0;
}

void CParsingEventQueueTask::TimerExpirationRoutineA(UNSIGNED) {
  Log("[CPKeyAgent]:[----- Long Pressed~~~~~~+]");
  ResetTimer(kLongPressTicks, 0, NU_DISABLE_TIMER);
  ResetTimer(kRepeatTicks, 0, NU_DISABLE_TIMER);
  mKeyLongPressed = TRUE;
  mKeyPressed = FALSE;
  KeyProcessing(mShortKey);
  mLongKey = 0;
  switch (mShortKey) {
    case EKEYCPSIDEDOWN:
    case EKEYCP2:
      gLongZoomON = 1;
      if (BrightZoomvalue == kStepLowest) StopRepeat();
      break;
    case EKEYCPSIDEUP:
    case EKEYCP3:
      gLongZoomON = 1;
      if (BrightZoomvalue == kStepHighest) StopRepeat();
      break;
    case EKEYCP0:
      if (BrightZoomvalue == kStepLowest) StopRepeat();
      break;
    case EKEYCPPOUND:
      if (BrightZoomvalue == kPoundStepLimit) StopRepeat();
      break;
    default:
      break;
  }
  if (mBlocking) {
    PcmPlayer_Stop();
    gLongZoomON = 0;
    gShotkeyPressed = 0;
  } else {
    StartTimer();
  }
}
