// The application manager's part of the modem side's reports and requests: status words the
// rest of the system reads (call, alarm, battery, charger, profile, locks), the system dialogs
// they raise, the end of every application where the phone needs the screen back, and the
// requests answered here (music play state, the screen for the modem side, the end of every
// application, the camera's file counters, the file service's change notices).
//
// Every handler checks the payload against what it reads: a short or out-of-range report is
// logged and dropped. The manager's task calls AppMgr_HandleModemMessage for each record its
// subscriptions bring (until that task exists, whoever stands in for it).

#pragma once

#include "base/app_notices.h"
#include "base/publish_message.h"
#include "FSDB/MediaDB/ipc_file_type.h"
#include "VOZarod/src/movie_engine.h"
#include "base/types.h"

// The call, lock and profile states live below, beside the alarm's (base/app_notices.h).
extern INT32 gCallStatus_VT;
extern INT32 gBatteryLevel;     // 0, 1, 2, 3, 10 or -1
extern INT32 gExtBatteryLevel;  // as gBatteryLevel
extern INT32 gTAConnStatus;
extern INT32 gExtBattConnStatus;
extern UINT8 gSilentPlayUserConfirm;
extern INT32 gPrivacyLock;
extern INT32 gTimeFormat;  // 0, 1
extern INT32 gDateFormat;  // 0 to 3
extern UINT8 AlarmDialogAckState;
extern INT32 gCameraWaitingDlg;
// The phone password as the modem side sends it: 15 characters and the terminator at most.
inline constexpr UINT32 kPhonePasswordBytes = 16;
extern char* gPhonePassword;
extern UINT8 gBTStsInfo;     // 0 to 4
extern bool gMsgReadSts[7];  // per message indicator type
// 1 while the low-battery dialog is up.
extern INT32 mBatteryDlgState;

// The record's main category picks the handler.
void AppMgr_HandleModemMessage(const PublishMessage& message);

void HandleCPCmdUIEvent(UINT8 sub, const UINT8* data, UINT32 size);
void HandleCPCmdInfo(UINT8 sub, const UINT8* data, UINT32 size);
void HandleCPCmdSetting(UINT8 sub, const UINT8* data, UINT32 size);
// The dialog manager's report that a system dialog was answered (data byte 0: the soft key).
void HandleDialogResponse(UINT8 sub, const UINT8* data, UINT32 size);
void HandlePrivacy();
// The answer to the alarm (0 OK, 1 snooze) for the camera, when it took the alarm while it ran.
void HandleAlarmNotifyToAP(UINT8 code);
void HandleMP3Status(UINT8 sub);
void HandleCPStream(UINT8 sub);
void HandleCPFileNanmeReset(UINT8 sub);
void HandleCPCmdSysControl(UINT8 sub, const UINT8* data, UINT32 size);
void HandleAPPDefinedEvent(UINT8 sub, const UINT8* data, UINT32 size);
void HandleCPCmdFile(UINT8 sub, const UINT8* data, UINT32 size);
// The lock report's TV step: start the TV on the menu's picture, stop it, or nothing.
enum class LockReportTv { kNone, kStart, kStop };
LockReportTv LockReportTvStep();
// The TV cable report's step (byte 0: 16 out, 17 in) while the camera closes: start the TV,
// stop it, stop it for the modem side's screen, or nothing.
enum class CableTv { kNone, kStart, kStop, kStopForModemSide };
CableTv CableTvStep(UINT8 event);
// The cable report's step while the album shows a picture, from the movie engine's status: the
// engine's TV video first where it has stopped, then the TV's start or stop (on the video
// window's present state).
enum class AlbumCableTv { kNone, kStart, kVideoStopThenStart, kStop, kVideoStopThenPause, kStopForModemSide };
AlbumCableTv AlbumCableTvStep(UINT8 event, e_MOVStatusFlag movie);
// Carries that step out on video window 0's present state and the movie engine's status: the
// manager while the album loads a list, the album itself for the reports it takes.
void TvCableForAlbumPicture(UINT8 event);
// Takes the screen back from the main menu's scene engine, when it has it.
void TakeScreenFromMenuEngine();

// Where a played file lives, from its path.
enum TargetToFile : UINT8 { APFile = 0, EmailTempFile = 1, MMSTempFile = 2, MMCFile = 3 };
extern TargetToFile gTargetToFile;

// Starts the application for the file type and hands it the request once its window is up;
// false when the type has no application or the launch did not complete within
// kLaunchWaitTicks (reported, nothing forwarded).
inline constexpr UNSIGNED kLaunchWaitTicks = 10000;
bool RemoteFilePlayRequest(UINT32 main, UINT8 sub, UINT8 type, const UINT8* data = nullptr, UINT32 size = 0);

// After ending every application for a request of this processor the manager sets bit 0x4
// of the T_CAMERA group for the waiting requester, and clears it again when nobody took it
// within this time, so that a stale bit never lets the next requester through early.
inline constexpr UNSIGNED kAppsEndedGraceTicks = 50;

// The camera's file-name counters, removed by the modem side's counter reset.
inline constexpr const char16_t* kCameraCounterFile = u"/c/CAMERA_Image_FileName";
inline constexpr const char16_t* kCamcorderCounterFile = u"/c/videofile_count";
