// The camera application: the task "UI_Camera" with its queue "QCamera" and one full-screen
// window, "CameraWnd", laid over the sensor's live preview (OSD video window 0) with the
// indicators of the current settings. It starts and ends through AppInit_Camera, runs every
// key, timer, engine report and modem-side event as a command in its own task, zooms and
// brightens through the sweeper, counts a self-timer down on its one window timer, hands over
// to the album and back, and closes itself after two idle minutes.

#pragma once

#include <string>
#include <vector>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/Camera/inc/CameraCommonImpl.h"
#include "Apps/Camera/inc/CameraOption.h"
#include "Apps/Camera/inc/CameraWndBase.h"
#include "Apps/Common/inc/setting_page.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/default_name.h"
#include "Apps/Common/inc/dialog_box.h"
#include "UIFramework/inc/mse_agent.h"
#include "Apps/Common/inc/option_wnd.h"
#include "Apps/Common/inc/sweeper.h"
#include "base/types.h"

class CCamcorderWnd;
class CCameraIPCHandler;
class CLoadingWnd;
class CCameraPostExpWnd;
class CFrameGuideWnd;

// Commands of the camera's own queue.
inline constexpr UNSIGNED ECMD_MAIN_CAMERA_MUI = 0x8040F004;
inline constexpr UNSIGNED ECMD_MAIN_CAMERA_POST_MUI = 0x8040F104;
inline constexpr UNSIGNED ECMD_MAIN_CAMERA_UIEVENT = 0x0208F00B;
inline constexpr UNSIGNED ECMD_MAIN_CAMCORDER_UIEVENT = 0x0208F00C;
inline constexpr UNSIGNED ECMD_SYS_ALRAM = 158;
inline constexpr UNSIGNED ECMD_SET_POWERON_ACK = 232;
inline constexpr UNSIGNED ECMD_SET_PREVIVE_ACK = 233;
inline constexpr UNSIGNED ECMD_SET_CAPTURE_ACK = 234;
inline constexpr UNSIGNED ECMD_SET_POWEROFF_ACK = 235;
inline constexpr UNSIGNED ECMD_SET_CAMERA_ERROR = 236;
inline constexpr UNSIGNED ECMD_SET_RECORD_START_ACK = 237;
inline constexpr UNSIGNED ECMD_SET_RECORD_COMPLETE_ACK = 238;
inline constexpr UNSIGNED ECMD_SET_RECORD_TIME = 239;
inline constexpr UNSIGNED ECMD_SET_RECORD_ICON_TIMER = 240;
inline constexpr UNSIGNED ECMD_SET_TIMER_ACK = 241;
inline constexpr UNSIGNED ECMD_SET_CAMCORDER_TO_ALBUM_ACK = 242;
inline constexpr UNSIGNED ECMD_CAMERA_TO_SWITCH = 243;
inline constexpr UNSIGNED ECMD_FRAMEWND_TO_PREVIEW = 244;
inline constexpr UNSIGNED ECMD_KEY_OPERATION = 255;
inline constexpr UNSIGNED ECMD_CAMERA_CAPTURE = 126;
// The option menu's and the settings page's reports, carried out in the camera task (the jump
// menu's report, ECMD_HANDLE_OPTIONWND, is the post views' too); the jump menu is also closed
// by a command of its own.
inline constexpr UNSIGNED ECMD_OPTION_WND_CLOSE = 1000;
inline constexpr UNSIGNED ECMD_HANDLE_CAM_OPTION = 1005;
inline constexpr UNSIGNED ECMD_HANDLE_SETTINGPAGE = 1006;

// The key-operation payload: the event travels as a copy, so that the dispatcher's event may
// change as soon as it is posted.
// The modem side's set-as request (kind 0 wallpaper, with the copy's path first; 1 caller
// image, with the picture's path alone) and send-via request (way 5 message, 6 e-mail, 7
// Bluetooth), as their payloads after the sub-command; empty when the paths do not fit the
// modem side's request buffer.
std::vector<UINT8> CameraSetAsRequest(UINT8 aKind, UINT32 aSize, const std::u16string& aFirst,
                                      const std::u16string& aPhoto);
std::vector<UINT8> CameraSendViaRequest(UINT8 aWay, UINT32 aSize, const std::u16string& aPath);
// Which notice refuses a picture command for a file of aFileSize bytes (aFree: the phone
// memory's free bytes, read for the wallpaper only).
enum CameraRefusal : UINT8 {
  ECameraNotRefused = 0,
  ECameraRefusedMemoryFull = 1,
  ECameraRefusedLargeImage = 2,
  ECameraRefusedMessageSize = 3,
};
CameraRefusal CameraCommandRefusal(INT32 aCommand, UINT32 aFileSize, UINT32 aFree);

// The jump menu's report as the camera and the camcorder queue it: six words, the texts as
// 32-bit addresses (the jump menu itself sends none).
struct OptionWndReport {
  UINT32 event;
  INT32 parent, child;
  UINT32 itemText, additionalText;
  INT32 command;
};
static_assert(sizeof(OptionWndReport) == 24);

struct CameraKeyOperation {
  UINT32 target;  // 0 this window, 1 the post-capture window, 2 the camcorder window
  UINT32 window;
  rsEvent event;
  UINT32 command;
};

enum CameraKeyProc : UINT8 { ECameraWnd = 1, EFrameWnd = 2 };
enum CameraError : UINT8 { EPOWERONFAIL = 2, ECAPTUREFAIL = 5 };
enum Cam_Dialog_Type : UINT8 {
  ECamDlgFlipIt = 13,
  ECamPowerOnFail = 14,
  ECamShotFail = 15,
  ECamDlgMemoryFull = 16,
};

// Zoom runs 0..12 and brightness 0..8 in steps of one.
inline constexpr INT32 kZoomSteps = 12;
inline constexpr INT32 kBrightnessSteps = 8;

// Flags the other tasks read: closing has begun, a command is being handled, the camera is
// busy (sweeps and repeats refused), the camera ends for good (the main menu is told).
extern BOOL mCameraClosing;
extern BOOL mCmdEventProcessing;
extern BOOL mKeyBlocking;
// Kept by the application manager, which also ends the camera for good on some modem-side events.
extern UINT8 gEndStatus;
extern BOOL gCameraError;
// 1 while the camera's settings page is open: phone events wait until it closes.
extern BOOL gSettingOpened;

class CCameraWnd : public CCameraWndBase {
 public:
  CCameraWnd();
  ~CCameraWnd() override;

  static void AppInit_Camera(BOOL aActivate, BOOL aLongKey);
  static void TaskEntry(UNSIGNED argc, void* prgv);

  void Initialize2nd(BOOL aLongKey);
  void CameraInitWnd();
  void StartCameraWnd();
  void PreparePreviewWindow();
  INT32 PreviewNow();
  void DrawLoadingWaitAlarm(BOOL aOn);
  void IPCONOFF(BOOL aOn);
  void CloseCameraApp();
  void ErrReportCamera(UINT8 aCameraError);
  void LaunchDlg(Cam_Dialog_Type aType);
  void HideWaitWnd();
  void SetShutterSound();

  // Key 1 and Key * as Left and Right except while a series or a self-timer runs.
  void SoundOnKey1() override;
  void SoundOnKeyStar() override;

  // Commands.
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  void _CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;

  // Keys.
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  INT32 GrafixWndCommandProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void CpKeyProcessing(INT16 aKey);
  void SweepProc(INT16 aSweepState) override;
  // The application jump menu over the viewfinder (the up key); its reports come back through
  // the queue, and it goes when it closes or is cancelled.
  void PopOptionWnd();
  void HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                            UNICHAR* aAdditionalText, INT32 aCmd) override;
  void _HandleOptionWndEvent(OptionWndEvent aEvent);
  INT32 CloseOptionWnd();
  void SpinControlProc(SpinType aType, INT16 aState) override;

  // The option menu, the slider's sensor side and the settings page.
  void PopOption() override;
  void ShowSettingWnd() override;
  void CameraOptionwndDelete();
  void PostReport(UNSIGNED aSubCmd, const void* aData, UINT aSize) override;
  void EditDefaultName(CSettingPage* aPage, INT32 aMode, CameraSettingDB* aCameraTable,
                       CamcorderSettingDB* aCamcorderTable) override;
  // The name editor's two events from the modem side; it goes once it reports completion.
  void DefaultNameAnswered(const UINT8* aData, UINT aSize);
  void DefaultNameScreenBack();
  void _HandleCameraOptionEvent(CameraOptionEvent aEvent, INT32 aMenuIndex, INT32 aFirstIndex, INT32 aSecondIndex);
  void _HandleSettingPageEvent(rsEvent* pEvent, SettingPageEvent aEvent, INT32 aTabIndex, INT32 aParentIndex,
                               INT32 aChildIndex);
  void SpinCTRL(BOOL aChanged);
  // The slider of the kind in mSpinType, made on first use and laid out for that kind.
  void DrawControl();
  // The zoom or brightness slider is on the screen.
  BOOL SliderShown() const;
  void RestartPreview();
  // The sensor after a system sleep that found it powered: off, on again in the mode of the
  // preview settings, and its preview started; 0, or the capture interface's error. The _ipc
  // form leaves the loading window to its caller.
  INT32 AwakeSleep();
  INT32 AwakeSleep_ipc();
  // The preview back after a stop: woken when the system slept meanwhile, else restarted;
  // FALSE (with the power-on failure reported) when the sensor did not come back.
  BOOL WakeOrRestartPreview();

  // Mosaic shooting: the chosen pattern over the preview with the area to fill next, its
  // slices taken one by one, and the composed picture handed to the post view at the last.
  void ShowMosaicFrame();
  void MosaicFrameDraw(UINT32 aBmpAddr);
  void DeleteMosaicImage(BOOL aCTRLDEL);
  // The next slice; FALSE when its capture failed.
  BOOL TakeMosaicSlice();
  // Back one slice (the down key past the first).
  void MosaicBackOneSlice();
  void MosaicPreview();
  // A mosaic pattern is chosen and lies over the preview: the keys take its slices.
  bool MosaicShooting() const;
  UINT32 GetMosaicJpegSize() const { return mJpegSize; }
  UINT8 MosaicNum() const { return mMosaicNum; }
  UINT8 MosaicSliceNum() const { return mMosaicSliceNum; }
  CTRL* MosaicControl() const { return mMosaicCTRL; }

  // The series: taken and handed to the post-capture grid, or held back while a call or an
  // alarm runs and saved afterwards.
  INT32 MultiShotStart(UINT8* shotCount);
  void MultiShotBreak();
  // The queued reports of the menu and the page: false for another command.
  bool OptionCommand(UNSIGNED aSubCmd, const void* aData, UINT aSize);

  // Timers and shots.
  INT32 Timer120Sec(BOOL bEnable);
  void TimerExpirationRoutineB();
  void CaptureModeStart();
  void GoToAlbum();
  void StartSelfTimer();

  // The viewfinder.
  void DrawPreviewWindow();
  void ViewFindMode(UINT16 aMode);
  void CheckNightShot();
  void checkTFMemory();
  void CheckTimerIndicator();
  void UpdatePreviewWindow(BOOL aUpdateNow);
  void RotateMode(UINT16 aMode);
  void HideDefaultIndicator(CamIndicator aAction);
  void DeletePreviewIndicator();
  void SpinControl();
  void SliderHints(UINT8 aType, CamIndicator aAction);
  void OSDON(BOOL aOn);
  void PreviewAck();
  void OpenOverPreview();

  BOOL CheckMMC() const;
  // Back from the post view: the live preview again with the current zoom and brightness.
  void RefreshPreviewWindow();
  // The picture's commands of the post view (set as, send via), with its full path; the
  // request and its answer go through aAgent (the camcorder's view has its own), else the
  // camera's.
  void HandleCommand(INT32 aCommand, const UNICHAR* aPath, MSEAgent* aAgent = nullptr);
  void ProcessMemoryConfirm(const UINT8* aData, UINT aSize);
  BOOL mMemoryConfirmDlgShown = FALSE;
  INT32 mMemoryConfirmDlgId = 0;
  INT32 mMemoryLowDlgId = 0;
  CCameraPostExpWnd* PostWindow() { return mPostExpWnd; }
  // The screen goes to the modem side (0) or comes back (1); the phone events' handler, made at
  // its first use.
  void IPCLockProcess(UINT8 aMode);
  CCameraIPCHandler* IPCHandler();
  CCameraIPCHandler* mIPCHandler = nullptr;
  // The Bluetooth confirmation answered: the viewfinder back (the answer itself is not used).
  void Bt_DialogHandleCommand(UINT8 aValue);
  void SelfShotTeardown();
  void CounterRefresh();
  // The switch between the camera and the camcorder (both ways), and the camcorder's end.
  void GoRecord();
  void TerminateCamcorder();
  CCamcorderWnd* mCamcorderWnd = nullptr;
  BOOL GetLongKeyStatus() const { return mLongKeyActive; }
  CCameraCommonImpl* CommonImpl() { return mCommonImpl; }
  CCameraModel* Model() { return mCameraModel; }

  CLoadingWnd* mWaitWnd = nullptr;
  CCameraPostExpWnd* mPostExpWnd = nullptr;
  // The frame picker, made when frames or the mosaic shot is first chosen, and its mode.
  CFrameGuideWnd* mFrameGuideWnd = nullptr;
  UINT8 mCurrentShotMode = 0;
  // Opens the picker of frames (0) or mosaic patterns (1), or shows the existing one again.
  void PrepareFrameGuideWnd(UINT8 aMode);
  void RedrawGrid(UINT8 aGridMode);
  void DeleteFrameGuideWnd();
  // The picker's way back to the viewfinder without a frame.
  void frameWndToPreview();
  MSEAgent* mSEAgent = nullptr;
  CCameraModel* mCameraModel = nullptr;
  CCameraCommonImpl* mCommonImpl = nullptr;
  CPictureBoxBase* CameraPicA[17] = {};
  CPictureBoxMultiToggle* mToggleCamPic[11] = {};
  CPictureBoxBase* mRotateKeyPic[2] = {};
  CPictureBoxBase* mKeyPic[6] = {};
  CPictureBoxBase* mNightShotBGPic[1] = {};
  CPictureBoxBase* mNightShotPic[1] = {};
  UINT8 mMultiCountNum = 0;
  BOOL mIsDisplayDlg = FALSE;
  INT32 dialogID = 0;
  INT32 mBtConfirmDlgID = 0;
  INT32 mFlitItAppDlgID = 0;
  INT32 mCommand = 0;
  TK_WINDOW mPreviewWnd = nullptr;
  UINT8 mCameraKeyProc = ECameraWnd;
  BOOL mFrameShotToggle = FALSE;
  BOOL mMultiShotToggle = FALSE;
  BOOL mMosaicShotToggle = FALSE;
  BOOL mLongKeyActive = FALSE;
  UINT16 mLongKeyType = 99;
  BOOL mKeyBlocking2 = FALSE;
  BOOL mTimerBreak = FALSE;
  INT32 mSelfShotZoomLavel = 0;
  INT32 mSelfShotBRLavel = 4;
  BOOL mSelfShotActive = FALSE;
  BOOL mCardDrawn = FALSE;
  BOOL mNightDrawn = FALSE;
  IMAGE_INDEX mBeepSound{};
  BOOL mSoundOff = FALSE;
  CDefaultname* mDefaultname = nullptr;
  BOOL TmpQuality = FALSE;
  UINT8 TmpQualityIndex = 0;
  BOOL TmpExposure = FALSE;
  UINT8 TmpExposureIndex = 0;
  BOOL mFrameSelect = FALSE;
  BOOL mMosaicshotSelectLogin = FALSE;
  UINT8 OldselfshotMode = 0;
  BOOL CheckBreak = FALSE;
  UINT8 BreakCount = 0;
  UINT8 mMosaicNum = 1;
  UINT8 mMosaicSliceNum = 0;
  UINT32 mJpegSize = 0;
  BOOL mMosaicToRestartpreview = FALSE;
  CTRL* mMosaicCTRL = nullptr;
  INT32 mMosaicCTRLID = 0;
  image* mMosaicImage = nullptr;
  CPictureBoxBase* mMosaicPic[5] = {};
  CPictureBoxBase* mMosaicPicBack[1] = {};

 private:
  void SendToModem(UNSIGNED aMain, UINT8 aSub, const void* aData, UINT aSize);
  void ShowAppDialog(DialogType aType, CmdBarType aBar, const std::u16string& aText, INT32 aMs, INT32* aId);
  void ModemCall(UNSIGNED aSub, const UINT8* aData, UINT aSize);
  void ModemTvOut(const UINT8* aData, UINT aSize);
  void ModemLockKey(const UINT8* aData, UINT aSize);
  void ModemBluetooth(UNSIGNED aSub, const UINT8* aData, UINT aSize);
  void ModemSelfCamera(UNSIGNED aSub);
  void AlarmAnswer(const UINT8* aData, UINT aSize);
  void ReturnFromAlbum();
  BOOL AlbumToPreview();
  void CountDownStep();
  void CancelCountDown();
  void ShowCountBarAtZero();
  void RotationChange(UINT16 aMode);
  void DeleteRotatedHints();
  void DrawRotatedHints(bool aGuidelines);
  void UpdateUILock();
  void ViewfinderSnapshotShown();

  CQueue* mCameraQueue = nullptr;
};

extern CCameraWnd* CameraWnd;

// The camera's start and end entry as the manager and the main menu call it: AppInit_Camera.
// The manager's own tests, which run without a camera board, put a stand-in here.
extern void (*gCameraAppEntry)(BOOL aActivate, BOOL aLongKey);
