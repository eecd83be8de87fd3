// What the camera window, the camcorder window and the post-capture windows share: the fixed
// indicator pictures over the viewfinder, the toggles that show the current settings, the shot
// counter with its bar, the night-shot layout, the settings model with its table accessors,
// the four window handles, and switching the sensor off when the application ends.

#pragma once

#include "Apps/Camera/inc/CameraData.h"
#include "Apps/Camera/inc/CameraGlobals.h"
#include "Apps/Camera/inc/CameraModel.h"
#include "UIFramework/inc/node_manager.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/progress_bar.h"

class CCameraWnd;
class CAsyncTimerContainer;

// Byte distance between two consecutive digit pictures of the counter in the resource image.
extern INT32 gCountOffset;

extern const CPictureStruct gCameraPic[kCameraPicCount];
extern const CPictureStruct gCamcorderPic[kCamcorderPicCount];
extern const CMultiToggleStruct gCamTogglePic[kCameraToggleCount];
extern const CMultiToggleStruct gRecordTogglePic[kCamcorderToggleCount];
// Toggles 4 to 7 of the camera, moved right to make room for the night-shot picture.
extern const CMultiToggleStruct gCamNightTogglePic[4];

class CCameraCommonImpl {
 public:
  explicit CCameraCommonImpl(CCameraWnd* pCameraWnd);
  virtual ~CCameraCommonImpl();

  void InitCamcorder();
  void InitCamcorder2();
  void DeleteCamcorder();
  // The camcorder window is going: its counter pictures go and its nodes are forgotten.
  void ClearCamcorderNodes();
  void LoadSettings(CamMode aCamMode);
  CCameraModel* GetCameraModel() { return mCameraModel; }
  void SetWindow(TK_WINDOW pWnd, WindowType aType);
  TK_WINDOW GetWindow(WindowType aType);
  // Switches the camera off for good; the state it found.
  CameraState CameraStop();

  // Fixed pictures. Indexes up to the screen's own slot count use their own slot of pPic;
  // higher ones take pPic[0], pPic[1], ... in list order.
  void DrawIndicator(CCamSettings* pCamSetting, CPictureBoxBase** pPic, CControlGrafixWnd* pWindow, INT* pIndex);
  void drawIndicator2(CPictureStruct* pic, CPictureBoxBase** pBase, CControlGrafixWnd* pWindow, INT pIndex);
  // Nothing is repainted: callers paint the window.
  void UpdateIndicator(INT* pIndex, CamIndicator aIndicator, CControlGrafixWnd* pWindow);

  void DrawToggleIndicator(CCamSettings* pCamSetting, CPictureBoxMultiToggle** pPic, CControlGrafixWnd* pWindow,
                           INT* pIndex);
  void SetDefaultSetting(INT aIndex, CMultiToggleStruct* pToggleStruct);
  void UpdateToggleIndicator(INT* pIndex, UINT8 aIndexCount, CamIndicator aIndicator, CPictureBoxMultiToggle** pPic);
  void ChangeNightShotMode(BOOL aNightShotMode, CPictureBoxMultiToggle** pPic, CControlGrafixWnd* pWindow);

  void SetPictureStruct(CPictureStruct* pStruct, IMAGE_INDEX aImage, INT32 x, INT32 y, INT32 width, INT32 height);
  void InitCountIndicator(CAsyncTimerContainer* pTContainer, CControlGrafixWnd* aWindow);
  void SetCurrentCount(INT32 aValue);
  void SetTotalCount(INT32 aValue);
  void UpdateCountBar(INT32 aCurrentValue, INT32 aTotalValue);
  void HideCountBar();
  void UnhideCountBar();
  void SetCountData();
  void ChangeCountData();
  void DeleteCounterControl();

  // The node manager of the screen shown now (the camcorder's while recording).
  CNodeManager* Manager();
  BOOL IsCountHidden() const { return mIsHideCount; }
  CPictureBoxBase* CountDigit(int aIndex) { return aIndex < 2 ? mCurrentCount[aIndex] : mTotalCount[aIndex - 2]; }
  CProgressBar* CountBar() { return mTmpProgBar; }

 private:
  void SetTwoDigits(INT32 aValue, CPictureStruct* aStructs, CPictureBoxBase** aBoxes);
  bool Recording() const;

  CCameraWnd* mCameraWnd;
  CameraSettingDB* mCamSettingDB = nullptr;
  CameraOptionDB* mCamOptionDB = nullptr;
  CamcorderSettingDB* mRecordSettingDB = nullptr;
  CamcorderOptionDB* mRecordOptionDB = nullptr;
  CCameraModel* mCameraModel = nullptr;
  CNodeManager* mCTRLManager = nullptr;
  CNodeManager* mCamcorderCTRLManager = nullptr;
  TK_WINDOW mPrevWnd = nullptr;
  TK_WINDOW mPostExpWnd = nullptr;
  TK_WINDOW mRecordWnd = nullptr;
  TK_WINDOW mRecordPostExpWnd = nullptr;
  TK_WINDOW mReturnWnd = nullptr;
  CPictureStruct mCurrentStruct[2] = {};
  CPictureStruct mTotalStruct[2] = {};
  CPictureStruct mSlashStruct = {};
  CPictureBoxBase* mCurrentCount[2] = {};
  CPictureBoxBase* mTotalCount[2] = {};
  CPictureBoxBase* mSlash = nullptr;
  CProgressBar* mTmpProgBar = nullptr;
  BOOL mIsHideCount = FALSE;
  CPictureBoxBase* mCamCurrentCount[2] = {};
  CPictureBoxBase* mCamTotalCount[2] = {};
  CPictureBoxBase* mCamSlash = nullptr;
  CPictureBoxBase* mCamCountBg = nullptr;
  CProgressBar* mCamTmpProgBar = nullptr;
  CPictureBoxBase* mRecordCurrentCount[2] = {};
  CPictureBoxBase* mRecordTotalCount[2] = {};
  CPictureBoxBase* mRecordSlash = nullptr;
  CPictureBoxBase* mRecordCountBg = nullptr;
  CProgressBar* mRecordTmpProgBar = nullptr;
  // The toggle tables as handed to the controls, with this run's control ids.
  CMultiToggleStruct mCamToggles[kCameraToggleCount] = {};
  CMultiToggleStruct mRecordToggles[kCamcorderToggleCount] = {};
  CMultiToggleStruct mNightToggles[4] = {};
};
