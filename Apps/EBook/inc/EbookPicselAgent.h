// The document-viewer kit's host: starts the kit on one document and shuts it down, owns the
// kit's one timer, its 8 MB arena and its frame buffers, passes keys and view changes to it and
// turns its notifications into calls on the documents window. The kit never calls the host
// directly: its platform callbacks (Apps/Picsel) reach it through `PicselAgent`.

#pragma once

#include <string>

#include "UIFramework/inc/async_timer.h"
#include "Apps/EBook/inc/EbookSettings.h"
#include "QNV5/API/qnv5.h"
#include "base/base/memory_map.h"
#include "base/types.h"
#include "platform/dockit/picsel.h"

class CControlGrafixWnd;
class CEbookWnd;

// Fixed RAM of the kit: its arena and the video window's frame buffers (three for the LCD, so
// that the next frame never lands in the one on screen, and one for the TV).
inline constexpr UINT32 PICSEL_HEAP_START_POSITION = 0x2400000;
inline constexpr UINT32 PICSEL_HEAP_SIZE_BYTES = 8 * 1024 * 1024;
inline constexpr UINT32 PICSEL_SCREEN_UPDATE_0 = 0x964000;
inline constexpr UINT32 PICSEL_SCREEN_UPDATE_1 = PICSEL_SCREEN_UPDATE_0 + 320 * 250 * 2;
inline constexpr UINT32 PICSEL_SCREEN_UPDATE_2 = PICSEL_SCREEN_UPDATE_1 + 320 * 250 * 2;
inline constexpr UINT32 PICSEL_SCREEN_UPDATE_FOR_TV = PICSEL_SCREEN_UPDATE_2 + 320 * 250 * 2;
inline constexpr UINT32 PICSEL_SCRATCH_POSITION = 0x2200000;
static_assert(PICSEL_SCRATCH_POSITION == kDocumentsScratch && PICSEL_HEAP_START_POSITION == kDocumentsArena &&
              PICSEL_HEAP_SIZE_BYTES == kDocumentsArenaSize);
// The screen capture's picture and its JPEG, just past the arena: the camera's and the image
// service's areas lie inside the arena, and the kit's own state sits at its start.
inline constexpr UINT32 PICSEL_CAPTURE_YUV = PICSEL_HEAP_START_POSITION + PICSEL_HEAP_SIZE_BYTES;
inline constexpr UINT32 PICSEL_CAPTURE_JPEG = PICSEL_CAPTURE_YUV + 0x40000;
inline constexpr int PICSEL_KEY_PRESS = 0;
inline constexpr int PICSEL_KEY_RELEASE = 1;

enum PicselAgentRotation : UINT32 {
  EPicselRotation0 = 65539,
  EPicselRotation90 = 65540,
  EPicselRotation180 = 65541,
  EPicselRotation270 = 65542,
  EPicselRotationClockwise = 0,
  EPicselRotationAntiClockwise = 1,
};

enum ActiveIndicatorType : UINT8 { ActiveGUI = 0, ActiveText = 1 };

enum EbookIndicatorEvent : UINT8 {
  EBOOKINDICATOR_ON = 0,
  EBOOKINDICATOR_OFF = 1,
  EBOOKINDICATOR_START = 2,
  EBOOKINDICATOR_SHUTDOWN = 3,
  EBOOKINDICATOR_PAGENUMUPDATE = 4,
  EBOOKINDICATOR_PARSERFILENAME = 5,
  EBOOKINDICATOR_HIDE_NAME_AND_PAGE = 6,
};

enum ScreenCaptureResult : UINT8 {
  CAPTURE_OK = 0,
  CAPTURE_REJECT = 1,
  CAPTURE_MEMORY_FULL = 2,
  CAPTURE_GENERATE_FILENAME_FAIL = 3,
  CAPTURE_JPEG_FAIL = 4,
  CAPTURE_SAVE_FAIL = 5,
};

// Below this many free bytes on /a/ a screen capture is not attempted.
inline constexpr UINT32 kCaptureMinFreeBytes = 71680;

enum EbookCurrentPage : UINT8 { FIRSTPAGE = 0, MIDDLEPAGE = 1, LASTPAGE = 2 };

class MIndicatorObserver {
 public:
  virtual ~MIndicatorObserver() = default;
  virtual void HandleIndicatorEvent(UINT8 aType, UINT32 aFirst, UINT32 aSecond) = 0;
};

// What the host needs of the documents window; the window implements it (and tests double it).
class MEbookHostWindow {
 public:
  virtual ~MEbookHostWindow() = default;
  virtual void SetEbookState(UINT16 aState) = 0;
  virtual UINT16 GetEbookState() = 0;
  virtual void SetCurrentPageType(UINT8 aType) = 0;
  virtual void SetRotateIndex(BOOL aClockwise) = 0;
  virtual void SetFileTypeforReflow(BOOL aCanReflow) = 0;
  virtual void DocumentInformationPopup(INT32 aCause) = 0;
  virtual void DeleteEbookWnd() = 0;
  virtual void ShowWelcome(BOOL aShow) = 0;
};

inline constexpr UINT16 EEbookPicselLaunched = 512;
inline constexpr UINT16 EEbookDelete = 1024;
inline constexpr UINT16 EEbookDeletebyRemotePlay = 2048;

class CEbookPicselAgent : public CAsyncTimer {
 public:
  CEbookPicselAgent(MEbookHostWindow* aEbookWnd, CEbookSettings* aEBookSettings,
                    MIndicatorObserver* aEbookIndicator, CAsyncTimerContainer* aTContainer = nullptr);
  ~CEbookPicselAgent() override;

  void LaunchPicsel(const std::u16string& aLastPath, UINT8 aLastType);
  void OpenDocuments(const std::u16string& aFullpath, UINT8 aType);
  void ShutdownPicsel();
  BOOL IsPicselActive() const;
  UINT8 GetAgentType() const { return mAgentType; }
  const std::u16string& GetFilePath() const { return mFilePathAgent; }
  UINT8 PicselKeyEvent(int aType, PicselKeyCode aKey);
  void PicselSuspend();
  void PicselResume();
  BOOL ToggleZoomMode();
  BOOL GetZoomMode() const { return mPicselZoomMode; }
  INT32 SetPicselRotation(UINT32 aDirection);
  PicselAgentRotation GetRotation() const { return mCurrentAngle; }
  void SetPicselReflow();
  void SetPicselPanning();
  void SetPicselMapOn();
  void SetController();
  // Saves the shown screen as a 320 x 240 JPEG in "/a/Images/Document Images", enters it in the
  // album's table and tells the modem side.
  UINT8 ShotScreenCapture();
  void AddImageFiletoDB(const std::u16string& aImagePath);

  // Called by the platform layer.
  void CreatePicselTimer(unsigned long aReference, unsigned long aMs);
  int CancelPicselTimer();
  void* PicselMemory_malloc(size_t* aSize);
  void PicselMemory_free(void* aMem);
  void PicselScreen_update(UINT32 aAddr, int aWidth, int aHeight, int aX, int aY);
  void UpdatePageNumber(int aCurrentPage, int aTotalPage);
  void CompleteDocumentLoad();
  void ActiveIndicator(ActiveIndicatorType aActiveType);
  void PicselErrorInformation(INT32 aErrorCause);
  const char* GetCharacterSet();
  void PicselTimer_getPlatformTime(int* sec, int* min, int* hour, int* mday, int* mon, int* year, int* wday,
                                   int* yday);
  int PicselFile_fstat(int aFd, void** aStatObj);
  int PicselFile_fstatFileSize(int aFd, void* aStatObj, PicselFileSize* aSize);
  void DeleteEbookTitle();
  BOOL IsSizeForTv() const { return isPicselSizeforTVout; }
  UINT32 NextLcdBuffer() const { return mScreenUpdateBuf[mScreenUpdateIndex]; }
  UINT32 TvBuffer() const { return mScreenUpdateforTV; }
  void SetSizeForTv(BOOL aTv) { isPicselSizeforTVout = aTv; }

  void TimerExpirationRoutineA(UNSIGNED aTimerBit) override;

  // How many times a shut-down is asked of a kit that does not answer before the host gives
  // the kit up (10 ticks apart: about a second).
  static constexpr int kShutdownTries = 100;

 private:
  MEbookHostWindow* mEbookWnd;
  CEbookSettings* mEbookSettings;
  MIndicatorObserver* mIndicatorObserver;
  std::u16string mFilePathAgent;
  t_stat mPstStat{};
  unsigned long mPicseltimerId = 0;
  BOOL mPicselSuspended = FALSE;
  BOOL mPicselZoomMode = FALSE;
  PicselAgentRotation mCurrentAngle = EPicselRotation0;
  UINT8 mAgentType = 0;
  char mCurrentCharacterSet[10] = {};
  BOOL isPicselSizeforTVout = FALSE;
  UINT8 mScreenUpdateIndex = 0;
  UINT32 mScreenUpdateBuf[3] = {PICSEL_SCREEN_UPDATE_0, PICSEL_SCREEN_UPDATE_1, PICSEL_SCREEN_UPDATE_2};
  UINT32 mScreenUpdateforTV = PICSEL_SCREEN_UPDATE_FOR_TV;
  BOOL mArenaOut = FALSE;
  BOOL mSettingTimerPending = FALSE;
};

extern CEbookPicselAgent* PicselAgent;
extern Picsel_Context* picselContext;
extern Alien_Context* alienContext;

// The kit's document type by the file's extension, case folded: 0 none, 1 txt, 2 ppt, 3 doc,
// 4 pdf, 5 htm, 6 html, 7 xls, 8 mht, 9 mhtml.
UINT8 EbookFileType(const std::u16string& aPath);
// Types the kit can reflow to the screen's width.
bool EbookTypeCanReflow(UINT8 aType);
