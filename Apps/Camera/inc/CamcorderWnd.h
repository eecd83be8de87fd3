// The camcorder: a full-screen window over the live video, hosted by the camera task (it has no
// task or queue of its own: whatever it must do in the task is posted to the camera's queue as
// ECMD_MAIN_CAMCORDER_UIEVENT and comes back to CommandProc). It shows the video viewfinder with
// its indicators, records a clip through the recording interface (start, pause, resume, the
// time-limited modes and every way of stopping), enters the finished clip in the media library
// and hands it to the post-recording view, runs the keys, sweeps, slider and self-timer, and
// opens the option menu and the settings page.

#pragma once

#include <string>

#include "Apps/Camera/inc/CameraCommonImpl.h"
#include "Apps/Camera/inc/CameraOption.h"
#include "Apps/Camera/inc/CameraPostExpWnd.h"
#include "Apps/Camera/inc/CameraWnd.h"
#include "Apps/Camera/inc/CameraWndBase.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "Apps/Common/inc/setting_page.h"
#include "Apps/Common/inc/sweeper.h"
#include "BRISVEL/camera/Cam_Interface.h"
#include "base/types.h"

class AlbumDB;
class CCameraWnd;
class CCamcorderControlPanel;
class CTimeLabel;

// Sub codes of ECMD_MAIN_CAMCORDER_UIEVENT besides the camera's own.
inline constexpr UNSIGNED ECMD_POPUP_CLOSE_AND_EXIT_APPLICATION = 260;
inline constexpr UNSIGNED ECMD_COMPLETE_EXIT_APPLICATION = 261;

// What ends the running recording, read and cleared by the completion.
enum RecordingCmd : UINT8 {
  ECMDNONE = 0,
  ECMDSAVE = 1,
  ECMDDELETE = 2,
  ECMDCPSWITCH = 3,
  ECMDCALL = 4,
  ECMDBT = 5,
  ECMDForceClose = 6,
};

enum RecordSize : UINT8 { RECORDSIZE_QVGA = 0, RECORDSIZE_QCIF = 1, RECORDSIZE_SQCIF = 2 };
enum RecordingModeValue : UINT8 {
  ELIMITFORMULTIMEDIAMESSAGE = 0,
  TEN_SEC = 1,
  THIRTY_SEC = 2,
  FORFULLMEMORY = 3,
};
// White balance in the order of the option menu, the stored default row and the sensor.
enum Cam_White_Balance : UINT8 { AUTOMATIC = 0, CLOUDY = 1, DAYLIGHT = 2, INCANDESCENT = 3, FLUORESCENT = 4 };
enum SpinManageType : UINT8 { EBackToPrevious = 0, EDisappear = 1 };

// Clip names: the library's name generator's content types.
inline constexpr int CT_CAM_VIDEO_MP4 = 1;
inline constexpr int CT_CAM_VIDEO_3GP = 2;

// Shared with the camera window and the post-recording view.
extern UINT8 mSelectedCommand;
extern BOOL mCancel_ECAMRECORDING;
extern BOOL gEmergencyClose;
extern UINT8 gRecordExitstate;
extern UINT8 BT_pairing_state;
extern UINT32 gRecordTime;
extern UINT16 gCheckvideoDBStatus;
extern UNICHAR gwVideoFileName[260];
extern UNICHAR gVideoFilePath[260];

// The completion's outcome for the clip's library row: the error codes of the recording tasks.
inline constexpr UINT8 kRecordWriteFailed = 6;
inline constexpr UINT8 kRecordDriveFull = 9;
inline constexpr UINT8 kRecordTooShort = 11;

class CCamcorderWnd : public CCameraWndBase {
 public:
  CCamcorderWnd(CCameraCommonImpl* aCommonImpl, CCameraWnd* aCameraWnd, BOOL aRotateMode);
  ~CCamcorderWnd() override;

  // Opening, reopening and handing back to the camera.
  void PrepareNOpenWindow();
  void WindowOpen(BOOL aRotateMode);
  void ChangeCameraWnd();
  void AlbomToCamcorder();

  // Commands coming back from the camera's queue.
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  INT32 GrafixWndCommandProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand);
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void PostReport(UNSIGNED aSubCmd, const void* aData, UINT aSize) override;
  // The camcorder's page edits its name through the camera window, which holds the editor.
  void EditDefaultName(CSettingPage* aPage, INT32 aMode, CameraSettingDB* aCameraTable,
                       CamcorderSettingDB* aCamcorderTable) override {
    mCameraWnd->EditDefaultName(aPage, aMode, aCameraTable, aCamcorderTable);
  }

  // The one timer: idle minutes, slider, self-timer.
  INT32 Timer120Sec(BOOL bEnable);
  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;
  void TimerExpirationRoutineB();

  // Recording.
  void StartRecording();
  void ControlRecording();
  void RecordingTime(UINT32 aSeconds);
  void RecordingIconTimer();
  void StopRecording();
  void StopAndPReview();
  void DrawRecordingWindow();
  const UNICHAR* GetFilePath(const UNICHAR* aFileName);
  void RecordingRestart();

  // Completion.
  void RecordComplete(UINT8 aError);
  void DrawSavingWindow(BOOL aLabel);
  void BackToPreview();
  void DrawAndPreview();
  void SaveRecordData();
  void SaveRecordDataToBT();
  void ParsingDB(const UNICHAR* aPath);
  void TerminatePlayerWnd(BOOL aRotate);
  void Lock_Key_OpenPlayer();
  void DeleteTimeLabel();
  void SetAppLock(BOOL aFlag) { mAppLock = aFlag; }

  // Viewfinder indicators.
  void DrawPreviewWindow();
  void UpdatePreviewWindow();
  void HideDefaultIndicator(CamIndicator aRequest);
  void CheckTimerIndicator();
  void checkTFMemory();
  void RotateMode(UINT16 aMode);
  void TerminateRotatedMode();

  // Keys, sweeps, slider and self-timer.
  void CpKeyProcessing(INT16 aKey);
  void SweepProc(INT16 aSweepState) override;
  void SpinControlProc(SpinType aType, INT16 aState) override;
  void DrawSpinControl();
  void SpinCTRL(BOOL aChanged);
  void ManageSpinControl(SpinManageType aType);

  // Menus and the settings page.
  // The application jump menu (the up key); it goes when it closes, is cancelled or a phone
  // event takes the screen.
  void PopOptionWnd();
  void HandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                            UNICHAR* aAdditionalText, INT32 aCmd) override;
  void _HandleOptionWndEvent(OptionWndEvent aEvent);
  void _CloseOptionWnd();
  void CamcorderwndDelete();
  void DeleteOptionWnd();
  void PopOption() override;
  void CamcorderOptionDelete();
  void ShowSettingWnd() override;
  void OSDON(BOOL aOn);

  // The recording interface's reports, posted to the camera's queue.
  class Reports : public MCameraObserver {
   public:
    explicit Reports(CCamcorderWnd* aOwner) : mOwner(aOwner) {}
    void PowerOnComplete(UINT8) override {}
    void PowerOffComplete(UINT8) override {}
    void PreviewReady(UINT8) override {}
    void CaptureComplete(UINT8) override {}
    void CameraErrorReport(UINT8) override {}
    void RecordingStart(UINT8) override {}
    void RecordingComplete(UINT8 aError) override;
    void RecordingTime(UINT32 aSeconds) override;
    void RecordingIconTimer() override;

   private:
    CCamcorderWnd* mOwner;
  };

  CCameraWnd* mCameraWnd;
  CCameraCommonImpl* mCommonImpl;
  CCameraModel* mCameraModel;
  CRecordViewfinderOptions* mViewfinderOption;
  CRecordSettings* mSetting;
  TK_WINDOW mCamcorderWnd = nullptr;
  CPictureBoxBase* mCamcorderPicA[18] = {};
  CPictureBoxBase* mSideKeyPic[4] = {};
  CPictureBoxBase* mBotKeyPic[2] = {};
  CPictureBoxMultiToggle* mCamcorderTogglePic[7] = {};
  CPictureBoxToggle* mRECTogglePic = nullptr;
  CToggleStruct mRECToggle{};
  CCamcorderControlPanel* mControlPanel = nullptr;
  CTRL* mTextLabel = nullptr;
  UNICHAR* mTextData = nullptr;
  INT32 mRecordTime = 0;
  AlbumDB* mAlbumDB = nullptr;
  BOOL mAppLock = FALSE;
  CTimeLabel* mTimeLabel = nullptr;
  BOOL mDrawBlocking = FALSE;
  BOOL mSavingFailDlgOpened = FALSE;
  BOOL mBrightnessValueChanged = FALSE;
  BOOL mZoomValueChanged = FALSE;
  BOOL mRecordingWndCreated = FALSE;
  Reports mReports{this};
  INT32 mDialogId = 0;  // the last end-of-recording or start dialog

 private:
  CQueue* CameraQueue() const;
  void HideForMenu();
  void Post(UNSIGNED aSubCmd, const void* aData, UINT aSize, UINT8 aMode);
  void PostToCamera(UNSIGNED aMainCmd, UNSIGNED aSubCmd, UINT8 aMode);
  void ShowDialog(const std::u16string& aText);
  void GiveNameBack();
  int ContentType() const;
  void StopWithSave();
  void StopWithDelete();
  void HideRecordingScreen();
  void CountDownStep();
  void SpinTimeout();
  void ShowMarks(UINT8 aType, bool aShow);
  void ApplySizeRule();
  void _HandleCameraOptionEvent(CameraOptionEvent aEvent, INT32 aMenuIndex, INT32 aFirstIndex);
  void _HandleSettingPageEvent(SettingPageEvent aEvent, INT32 aParentIndex, INT32 aChildIndex);
  void _HandleDialogWndEvent(DialogWndEvent aDlgEvent);
  void OpenPostView();
  void StopPreviewForPage();
};

// The application closes while recording, or two minutes paused: stop and keep the clip.
void EmergencyClose();

// Names of the camcorder's clip folders.
const char16_t* CamcorderFolder(UINT8 aStorage);
