// The album's full-screen picture viewer: one picture at a time fitted and centred on the dark
// screen, with its file name and hints drawn over it. From it the user browses the album's
// list (wrapping at both ends), zooms in half-picture steps and pans the zoomed picture with
// sweeps, turns the picture in quarter turns and saves the turned copy as a JPEG. The album
// window owns it: it is made on the first picture opened and deleted on the way back.

#pragma once

#include <ctime>
#include <string>

#include "VOZarod/ImageService/ImageHandler.h"
#include "Apps/Album/AppUI/inc/AlbumModel.h"
#include "Apps/Album/AppUI/inc/AlbumSettings.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"

class CAlbumAGIFDecode;
class CAlbumWnd;
class CAlbumLibraryWnd;
class CAlbumIndicator;
class CAppInterface;
class CLabel;
class CSpinControl;
class MSEAgent;

// The viewer's option commands and its own pan repeats (sub-commands of the album's UI event).
inline constexpr UNSIGNED ECMD_ALBUM_ZOOM = 73;
inline constexpr UNSIGNED ECMD_ALBUM_ROTATE = 74;
inline constexpr UNSIGNED ECMD_ALBUM_SLIDE_SHOW = 87;
inline constexpr UNSIGNED ECMD_ALBUM_ZOOM_MOVE_RIGHT = 147;
inline constexpr UNSIGNED ECMD_ALBUM_ZOOM_MOVE_LEFT = 148;
inline constexpr UNSIGNED ECMD_ALBUM_ZOOM_MOVE_DOWN = 149;
inline constexpr UNSIGNED ECMD_ALBUM_ZOOM_MOVE_UP = 150;

// What the viewer (and the GIF player) draw into gImageData: never more than the largest
// resized picture, 320 x 250.
inline constexpr UINT32 kViewerImageBytes = sizeof(image) + 320 * 250 * 2;
// The viewer's picture record for a picture of aWidth x aHeight: aCurrent when it already is
// that size, else the picture area cleared as far as the area holds.
image* ViewerPictureRecord(image* aCurrent, UINT32 aWidth, UINT32 aHeight);
static_assert(kViewerImageBytes <= kImageDataSize);

class CAlbumIVWnd : public CControlGrafixWnd,
                    public CAsyncTimer,
                    public MAlbumModelObserver,
                    public MDialogWndObserver,
                    public MAlbumViewer {
 public:
  enum ViewMode : UINT8 { ENormal = 0, EZoomMode = 1, ERotate = 2, ESlideShow = 3 };
  enum ImageAngle : UINT8 { EAngle0 = 0, EAngle90 = 1, EAngle180 = 2, EAngle270 = 3 };
  enum SlideShowMode : UINT8 { ESlideShowPlay = 0, ESlideShowPause = 1 };
  enum PanMode : UINT8 { EPanHide = 0, EPanLeft = 1, EPanRight = 2, EPanUp = 3, EPanDown = 4 };
  enum ZoomMode : UINT8 { EZoomIn = 0, EZoomOut = 1 };
  enum RotateDirection : UINT8 { EClockWise = 0, ECounterClockWise = 1 };
  enum OpenDirection : UINT8 { EPrevious = 0, ENext = 1 };

  // Free bytes a save needs before it starts.
  static constexpr UINT32 kSaveMinFree = 102400;
  // Sides from which a picture is not turned.
  static constexpr UINT32 kRotateLimit = 1200;

  CAlbumIVWnd(CControlGrafixWnd* aParentWnd, CAlbumWnd* aAlbumWnd, MSEAgent* aSEAgent);
  ~CAlbumIVWnd() override;
  CAlbumIVWnd(const CAlbumIVWnd&) = delete;
  CAlbumIVWnd& operator=(const CAlbumIVWnd&) = delete;

  INT32 InitWindow();
  // 1 when the picture was decoded; otherwise the broken-picture sign is shown and 0 returned.
  INT32 Open(const std::u16string& aPath, UNSIGNED aIPCFileSize, bool aUnused = false);
  void Browse(OpenDirection aDirection);
  void ToggleViewMode(ViewMode aMode, BOOL needReDecoding);
  void PrepareImage();
  void DrawBackground();
  void ReallocateMemory(UINT32 aWidth, UINT32 aHeight);
  void HideWindow();
  void UnHideWindow();
  bool IsHidden() const { return mIsHidden; }
  void HideImage();
  UINT8 GetFilePlayMode() const;
  UINT8 GetZoomState() const { return mZoomStep; }
  void SetCommand(UNSIGNED aCommand) { mCommand = aCommand; }
  using CControlGrafixWnd::SetCommand;
  void HandleCommandIV(UNSIGNED aCommand);
  // The option menu's file actions on the picture shown (delete, remove, add to a list, lock,
  // visibility, send, set as, print, details); false for any other command.
  bool HandleFileCommandIV(UNSIGNED aCommand);
  // The details of the picture kept on the modem side, once it has sent the file's date
  // (aCreateTime, a packed FAT date and time).
  void IPCDirectImageDetail(std::time_t aCreateTime);
  // The delete or remove question; a locked file gets its warning instead.
  void OpenDialog(UNSIGNED aCommand);
  void DoDelete();
  void DoDeleteCPFile(UINT8 aMode);
  void DoRemove();
  static BOOL IsDefaultWallpaperImage(const std::u16string& aPath);

  // The animated GIF player, present only while an animated GIF is shown.
  void CloseAlbumAGIFDecode();
  void PauseAGIFDecode();
  void ResumeAGIFDecode() override;
  BOOL IsNowAGIFDecoding() const;
  // The screen is back from the modem side: the animation starts again on the same file.
  void ReStartAGIFDecodeByFlipIt();

  // Zoom, pan and turn.
  // The highest zoom step of a picture of the original size W x H (0: no zoom).
  static UINT8 ZoomStepFor(UINT32 aWidth, UINT32 aHeight);
  // The size at aStep of a picture fitted as aFitW x aFitH, whose original is aOrigW x aOrigH.
  static void ZoomSizeFor(INT32 aStep, UINT8 aMaxStep, UINT32 aFitW, UINT32 aFitH, UINT32 aOrigW, UINT32 aOrigH,
                          UINT32& aWidth, UINT32& aHeight);
  void CalulateZoomStep();
  void GetZoomSize(UINT32& aWidth, UINT32& aHeight);
  void Zoom(ZoomMode aZoomMode);
  void ProcessPanning(rsEvent* aEvent);
  void Pan(PanMode aPanMode);
  void DrawArrow(PanMode aPanMode);
  BOOL GetRotateEnable();
  void Rotate(RotateDirection aDirection);
  void SaveRotate();
  void SaveToDB(const std::u16string& aRootPath, const std::u16string& aFileName, INT aJpegSize);
  void AfterSaved();
  // Writes aData over aTarget without ever leaving it lost: the bytes go to a free name in the
  // same folder first and only a complete file is renamed over the target. 0 on success.
  static UINT32 WriteReplacing(CFileManager& aFiles, const std::u16string& aTarget, const void* aData,
                               UINT32 aSize);

  // The slide show.
  void SlideShow();
  void DoSlideShow();
  void ToggleSlideShow();
  void StopSlideShow();
  void RequestSlideShowCPImageCount();
  void ShowIndexText();

  // Overlays.
  void ShowIndicator();
  void ShowFileName();
  void HideFileName();

  // The modem side's answer to a browsing request (IPC_SUB_CMD_RESPONSE_BROWSING): flag, kind,
  // 32-bit size, the path in UTF-16 with its terminator, then eight bytes (locked, visible to
  // Bluetooth, five option flags, one spare). An answer without its fixed fields or without a
  // terminated path inside it is refused (false).
  static bool ParseBrowsingAnswer(const UINT8* aData, UINT aSize, TagDetail& aDetail);

  // Outside events.
  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  void TimerExpirationRoutineA(UNSIGNED aID) override;
  void HideTimeChanged() override;
  void SlideshowTimeChanged() override;
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void SoundOnKeyLeft() override;
  void SoundOnKeyRight() override;

  CControlGrafixWnd* mParentWnd = nullptr;
  CImageHandler* mImageHandler = nullptr;
  CFileManager* mFileManager = nullptr;
  CAlbumLibraryWnd* mAlbumLibrary = nullptr;
  CTRL* mImageControl = nullptr;
  UINT32 mImageControlID = 0;
  CAlbumAGIFDecode* mAlbumAGIFDecode = nullptr;
  // The zoom level bar, made on the first zoom.
  CSpinControl* mSpinControl = nullptr;
  bool mIsHidden = false;
  image* mImage = nullptr;
  std::u16string mImagePath;
  ViewMode mCurrentViewMode = ENormal;
  INT32 mSlideshowImageIndex = 0;
  INT32 mSlideshowTotalImageCount = 0;
  ImageAngle mCurrentAngle = EAngle0;
  INT32 mCurrentZoomStep = 0;
  SlideShowMode mCurrentSlideShowMode = ESlideShowPlay;
  CAlbumModel* mAlbumModel = nullptr;
  UINT32 mHideTime = 3000;
  UINT32 mSlideShowTime = 2000;
  std::u16string mNameBuf;
  CAppInterface* mAppInterface = nullptr;
  bool mDialogOn = false;
  UNSIGNED mCommand = 0;
  bool mRotateSave = false;
  INT16 mXOffset = 0;
  INT16 mYOffset = 0;
  CAlbumIndicator* mIndicator = nullptr;
  CTRL* mSavedTextControl = nullptr;
  UINT32 mSavedTextControlID = 0;
  // The slide-show counter "n/N" and its shadows.
  CTRL* mTotalIndexTEXT = nullptr;
  CTRL* mCurrentIndexTEXT = nullptr;
  CTRL* mTotalIndexBGTEXT = nullptr;
  CTRL* mCurrentIndexBGTEXT = nullptr;
  UNICHAR mCurrentIndexBuf[256] = {};
  UNICHAR mTotalIndexBuf[256] = {};
  UNICHAR mCurrentIndexBGBuf[256] = {};
  UNICHAR mTotalIndexBGBuf[256] = {};
  CTRL* mBackgroundTEXT = nullptr;
  UINT32 mBackgroundTEXTID = 0;
  CAlbumWnd* mAlbumWnd = nullptr;
  UINT32 mIPCFileSize = 0;
  CLabel* mTitleLabel = nullptr;
  CLabel* mTitileBGLabel = nullptr;
  UNICHAR mSavedBuf[1000] = {};
  MSEAgent* mSEAgent = nullptr;
  TagDetail mCPFileInfo;
  UINT8 mZoomStep = 0;
  bool mOnGoingPanning = false;
  BOOL mUsingPrintvia = FALSE;
  INT32 mRotateSavedDlgID = -1;
  BOOL mDefaultWallpaperImage = FALSE;
  BOOL mIsLockFile = FALSE;
  BOOL mRotateEnable = FALSE;
  // The format of the picture shown (the image service's FILE_FORMAT code).
  UINT16 mFileFormat = UNRECOGNIZED_FILE;
  // The text of the last message, kept while the dialog shows it.
  std::u16string mDlgText;
  // A delete or remove succeeded: its message's closing moves on to the next picture.
  bool mDeletedOn = false;
  std::u16string mNextImagePath;
  INT32 mFileQuestionID = -1;

 private:
  void Repaint();
  INT32 ShowMessage(DialogType aType, const std::u16string& aText);
  void LoadBrokenImage();
  UINT8 CurrentItemType();
  void SetGridFileType(UINT8 aType);
  void HideIndexText();
  // The zoom level bar at the current step (none for a picture without zoom steps).
  void ShowZoomLevelBar();
  void HideZoomLevelBar();
  // The number of pictures the show runs over.
  INT32 SlideShowCount();
};
