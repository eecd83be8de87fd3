// The camera task: the modem side's video-call camera, the ESD check timer of every preview,
// and the thumbnails of the modem side's file lists. One request at a time.

#include "BRISVEL/camera/Camera_Task.h"

#include <cstring>

#include "BRISVEL/camera/CI_Camera.h"
#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "BRISVEL/camera/CMR_VD_Service.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/DBGUTL/debug.h"
#include "base/base/key.h"
#include "base/base/platform.h"
#include "base/base/state.h"
#include "base/base/superpage.h"
#include "base/semaphore.h"
#include "drivers/power/power_manager.h"
#include "drivers/video/osd.h"
#include "BRISVEL/camera/CamVClip.h"

namespace {

constexpr UNSIGNED kMessageWords = 75;
constexpr UNSIGNED kEsdFirst = 1500, kEsdPeriod = 800;
constexpr UNSIGNED kThumbnailExitWait = 10000;
constexpr UINT16 kCallWidth = 352, kCallHeight = 288;

CameraThumbnailHooks g_thumbnailHooks = {};

NU_TIMER timer_esdshock_check;
bool g_esdTimerCreated = false;

int Tick() { return static_cast<int>(NU_Retrieve_Clock()); }

// The 9-byte answer: main 64 (4 bytes), sub 1, the result as a little-endian word.
void Reply(UINT32 result) {
  UINT8 m[9] = {};
  const UINT32 main = IPC_SEND_CMD_CAMERA;
  std::memcpy(m, &main, 4);
  m[4] = IPC_SEND_SUB_CMD_RETURN;
  std::memcpy(m + 5, &result, 4);
  SendMessage(m, sizeof m);
}

bool StreamKey() {
  bool stream = false;
  return TheKey.QueryBinaryValue("STREAM", stream) && stream;
}

void EsdTimerStart() {
  if (g_esdTimerCreated) {
    NU_Control_Timer(&timer_esdshock_check, NU_DISABLE_TIMER);
    NU_Delete_Timer(&timer_esdshock_check);
  }
  g_esdTimerCreated = NU_Create_Timer(&timer_esdshock_check, const_cast<CHAR*>("ESDCHECK_TIMER"),
                                      Camera_ESD_Timer, 0, kEsdFirst, kEsdPeriod,
                                      NU_ENABLE_TIMER) == NU_SUCCESS;
}

void EsdTimerStop() {
  if (!g_esdTimerCreated) return;
  NU_Control_Timer(&timer_esdshock_check, NU_DISABLE_TIMER);
  NU_Delete_Timer(&timer_esdshock_check);
  g_esdTimerCreated = false;
}

bool EsdStopping() {
  return TheSuperPage.Camera.bESDTimerEnable == 0 || TheSuperPage.Camera.bCamStopOpp;
}

void EsdTick() {
  if (EsdStopping()) {
    EsdTimerStop();
    return;
  }
  if (g_esdTimerCreated) NU_Control_Timer(&timer_esdshock_check, NU_DISABLE_TIMER);
  const BOOL alive = ESDCheckAndRecovery_VELMAR();
  if (EsdStopping()) return;
  if (alive) {
    if (g_esdTimerCreated)
      NU_Reset_Timer(&timer_esdshock_check, Camera_ESD_Timer, kEsdPeriod, kEsdPeriod,
                     NU_ENABLE_TIMER);
    return;
  }
  DBG_LINE(KCOMMON, "[CAM] ERROR : Camera Plug Out.");
  DBG_LINE(KCOMMON, "[CAM] message send to UI. (Camera Plug Out.)");
}

void CameraOn() {
  TheSuperPage.Camera.isVTCallState = true;
  TheState = ENGINE_VT_CAMERA_START;
  if (StreamKey()) CPowerManager::getInstance()->setPowerModeState(POWER_STREAM, false);
  UINT32 result = 1;
  if (CMR_PowerOn(CMR_INITSETTING_VTCALL) == CMR_POWER_ON) {
    CMR_Initial_QCam();
    CQCAM::LCDDataOutputToQcam(kCallWidth, kCallHeight);
    result = 0;
  }
  TheSuperPage.Camera.bCamStopOpp = false;
  Reply(result);
}

void CameraOff() {
  TheSuperPage.Camera.bCamStopOpp = true;
  TheSuperPage.Camera.bESDTimerEnable = 0;
  EsdTimerStop();
  CMR_PowerOff(CMR_INITSETTING_VTCALL);
  CQCAM::LCDDataOutputToLCD();
  TheState = ENGINE_VT_CAMERA_STOP;
  if (StreamKey()) CPowerManager::getInstance()->setPowerModeState(POWER_STREAM, true);
  Reply(0);
  TheSuperPage.Camera.isVTCallState = false;
}

// Two little-endian words, item and value. A payload too short to hold them is refused
// before anything is read, and still answered, as an unknown item is.
void PreviewControl(const UINT8* data, UINT32 size) {
  bool ok = data && size >= 8;
  INT32 item = 0, value = 0;
  if (ok) {
    std::memcpy(&item, data, 4);
    std::memcpy(&value, data + 4, 4);
  }
  static const INT32 kEffects[] = {0, 1, 3, 2, 4, 5};
  UINT16 index = 0;
  if (ok) {
    switch (item) {
      case 0: index = 7; ok = value >= 0 && value <= 8; break;
      case 1:
        index = 8;
        ok = value >= 0 && value <= 5;
        if (ok) value = kEffects[value];
        break;
      case 2: index = 2; break;
      default: ok = false; break;
    }
  }
  if (ok) {
    Camera_Control(index, static_cast<UINT16>(value));
  } else {
    DBG_LINE(KCOMMON, "[VT] ERROR : Camera Setting IPC is unknown !! [T:%d]", Tick());
  }
  Reply(0);
}

// The picture's path in 16-bit characters; a path without its terminating zero inside the
// payload is refused.
void ThumbnailList(const UINT8* data, UINT32 size) {
  bool terminated = false;
  for (UINT32 i = 0; data && i + 1 < size; i += 2) {
    if (data[i] == 0 && data[i + 1] == 0) {
      terminated = true;
      break;
    }
  }
  if (!terminated) {
    DBG_LINE(KCOMMON, "[thumbnail] ERROR : the path is not terminated (%d bytes)",
             static_cast<int>(size));
    Reply(1);
    return;
  }
  std::u16string path(size / 2, u'\0');
  std::memcpy(path.data(), data, path.size() * 2);
  Semaphore_P(SM_CP_COMMAND);
  // An application slow to end must not stop the phone: the request fails and the lock goes.
  const CameraThumbnailHooks hooks = g_thumbnailHooks;
  if (hooks.endRunningApplication == nullptr || hooks.makeThumbnail == nullptr ||
      !hooks.endRunningApplication("thumbnail", kThumbnailExitWait)) {
    Reply(1);
  } else if (!hooks.makeThumbnail(path.c_str())) {
    Reply(1);
  }
  Semaphore_V(SM_CP_COMMAND);
}

}  // namespace

void Camera_InstallThumbnailHooks(const CameraThumbnailHooks& hooks) { g_thumbnailHooks = hooks; }

namespace {

void Handle(UINT32 main, UINT8 sub, const UINT8* data, UINT32 size) {
  if (main == IPC_CMD_FILE) {
    if (sub == IPC_SUB_CMD_THUMBNAIL_LIST) ThumbnailList(data, size);
    return;
  }
  if (main != IPC_CMD_CAMERA) return;
  switch (sub) {
    case IPC_SUB_CMD_CAMERA_ON: CameraOn(); break;
    case IPC_SUB_CMD_CAMERA_OFF: CameraOff(); break;
    case IPC_SUB_CMD_PREVIEW_START:
      TheSuperPage.captureModeForTVOut = 0;
      Camera_Control(12, 0);
      CMR_Start_Preview(CMR_OP_QCAM_PREVIEW, TRUE, FALSE, TRUE);
      EsdTimerStart();
      TheSuperPage.Camera.bESDTimerEnable = 1;
      Reply(0);
      break;
    case IPC_SUB_CMD_PREVIEW_RESTART:
      TheSuperPage.captureModeForTVOut = 0;
      CMR_Start_Preview(CMR_OP_QCAM_PREVIEW, TRUE, FALSE, TRUE);
      H_OSD_SetWinActiveDeactive(OSD_VID_WIN0, 1);
      EsdTimerStart();
      TheSuperPage.Camera.bESDTimerEnable = 1;
      break;
    case IPC_SUB_CMD_PREVIEW_STOP:
      TheSuperPage.Camera.bESDTimerEnable = 0;
      EsdTimerStop();
      CMR_Start_Preview(CMR_OP_QCAM_PREVIEW, FALSE, FALSE, TRUE);
      Reply(0);
      break;
    case IPC_SUB_CMD_PREVIEW_CONTROL: PreviewControl(data, size); break;
    case IPC_SUB_CMD_ESDCHECK_START: EsdTimerStart(); break;
    case IPC_SUB_CMD_ESDCHECK_STOP: EsdTimerStop(); break;
    case IPC_SUB_CMD_ESDCHECK_ACTION: EsdTick(); break;
    default: break;
  }
}

}  // namespace

VOID Camera_ESD_Timer(UNSIGNED id) {
  (void)id;
  QUEINFO* q = GetQueueInfoPtr(Q_CAMERA);
  if (!q->stack_address) return;
  UNSIGNED message[2] = {IPC_CMD_CAMERA, IPC_SUB_CMD_ESDCHECK_ACTION};
  NU_Send_To_Queue(&q->queue, message, 2, NU_NO_SUSPEND);
}

void Camera_Control(UINT16 index, UINT16 value) {
  switch (index) {
    case 2: CMR_VELMAR_Flip(static_cast<UINT8>(value), FALSE); break;
    case 7: CMR_VELMAR_Set_Bright(value, FALSE); break;
    case 8: CMR_VELMAR_Set_Color_Effect(value, FALSE); break;
    case 12: set_zoom_level(value); break;
    default: break;
  }
}

VOID Camera_Task(UNSIGNED argc, VOID* argv) {
  (void)argc;
  (void)argv;
  QUEINFO* q = ThePlatform.CreateQueue(Q_CAMERA);
  static SEAgent agent;
  agent.registerApp(&q->queue);
  agent.subscribe(IPC_CMD_CAMERA, 0);
  agent.subscribe(IPC_CMD_FILE, IPC_SUB_CMD_THUMBNAIL_LIST);
  DBG_LINE(KCOMMON, "Camera Task Start!");
  g_esdTimerCreated = false;
  for (;;) {
    UINT32 words[kMessageWords] = {};
    UNSIGNED size = 0;
    if (NU_Receive_From_Queue(&q->queue, words, kMessageWords, &size, NU_SUSPEND) != NU_SUCCESS)
      continue;
    // The capture interface and the timer post two words; the router a whole record.
    PublishMessage m;
    std::memcpy(&m, words, sizeof m);
    if (size < 5) {
      m.data = 0;
      m.size = 0;
    }
    Handle(m.getMainEvent(), m.getSubEvent(), m.getData(), m.getSize());
    m.deleteData();
  }
}
