// The "Details" window every file browser opens over itself for one file: name, title, size,
// format, duration or resolution, creation date and time and location in a list of five
// visible rows, each visible row with its caption beside it. The picture styles (camera, album,
// document) move the list right and show a small picture of the file (or a document's icon)
// with its Bluetooth and lock icons at the left. The back keys hide the window; owners poll
// IsHidden.
//
// Calling order: construct once; SetWindow(0, 0, 320, 240); SetData; ShowDetailInfo. Another
// file on the same object: SetData, then UnHideWindow. The record given to SetData is not
// copied for showing and must stay valid while the window shows it.

#pragma once

#include <string>

#include "Apps/AppMgr/inc/app_modem_events.h"
#include "Apps/Common/Controls/inc/ListBox.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/label.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/scroll_bar.h"
#include "FSDB/MediaDB/MetaDBCommonDef.h"
#include "base/types.h"
#include "image_index.h"

class CImageHandler;

enum DetailWndStyle : INT32 {
  EDetailWndVideoStyle = 0,
  EDetailWndMusicStyle = 1,
  EDetailWndCameraStyle = 2,
  EDetailWndAlbumStyle = 3,
  EDetailWndDocumentStyle = 4,
};

enum DetailWndEvent : INT32 { EDetailWndOpened = 0, EDetailWndClosed = 1 };

class MDetailWndObserver {
 public:
  virtual void HandleDetailWndEvent(DetailWndEvent aEvent) = 0;
  virtual ~MDetailWndObserver() = default;
};

// Caption x of the picture styles and of the media styles.
inline constexpr INT32 kDetailPictureXPos = 98;
inline constexpr INT32 kDetailMediaXPos = 9;
inline constexpr INT32 kDetailRowsPerPage = 5;
inline constexpr INT32 kDetailValueUnits = 32;
// The thumbnail record: 65 x 64 RGB565 pixels behind the 20-byte header.
inline constexpr INT32 kDetailThumbWidth = 65;
inline constexpr INT32 kDetailThumbHeight = 64;
inline constexpr size_t kDetailThumbBytes = 8340;

// The layout shared by every detail window: the caption x (set by SetData), the caption widths
// (set by SetWindow) and the font SetWindow replaced. The dates and times follow the phone's
// formats, gDateFormat and gTimeFormat.
extern INT32 XPOS;
extern UINT8 gName, gTitle, gSize, gFormat, gResolution, gDuration, gCreated, gDate, gTime, gLocation;
extern fontRcd* gOriginalFont;

// The value texts of the list, as the window builds them.
// Kilobytes rounded up followed by "KB".
std::u16string DetailSizeText(UINT32 aBytes);
// A play time given as decimal milliseconds (up to the first non-digit) as hh:mm:ss; the hours
// are not limited to two digits.
std::u16string DetailDurationText(const UNICHAR* aMilliseconds, size_t aUnits);
// A packed FAT date and time in one of the four date formats and the 24-hour (0) or 12-hour
// (1) time format.
std::u16string DetailDateText(UINT32 aPacked, INT aDateFormat);
std::u16string DetailTimeText(UINT32 aPacked, INT aTimeFormat);
// The folder and name with the drive shown by its name ("PMP", "Memory card", "Phone...").
std::u16string DetailLocationText(const std::u16string& aLocation, const std::u16string& aFileName);
// Whether a file is visible to Bluetooth: the memory card's setting for a card file, else the
// record's own flag.
bool DetailBTVisible(const TagDetail& aDetail);
// The document icon for a format text.
IMAGE_INDEX DetailDocumentIcon(const UNICHAR* aFormat, size_t aUnits);

class CDetailWnd : public CControlGrafixWnd, public MListBoxObserver {
 public:
  CDetailWnd(CControlGrafixWnd* aParentWnd, MDetailWndObserver* aObserver);
  ~CDetailWnd() override;
  CDetailWnd(const CDetailWnd&) = delete;
  CDetailWnd& operator=(const CDetailWnd&) = delete;

  virtual void SetWindow(INT32 aX, INT32 aY, INT32 aWidth, INT32 aHeight);
  INT32 SetData(TagDetail* aTagDetail, DetailWndStyle aDetailWndStyle);
  void ShowDetailInfo();
  void UnHideWindow();
  void HideWindow();
  BOOL IsHidden() const { return mIsHidden; }

  INT32 GrafixWndProc(TK_WINDOW aWnd, rsEvent* pEvent, INT32 aCommand) override;
  virtual void ReMakeTxtControl();
  void ListBoxKeyClicked(ListBoxEvent, INT32, INT32, UNICHAR*, UNICHAR*, INT32, UINT32) override {}

  // The thumbnail and the icons at the left of the picture styles.
  void CheckEtcInfo();
  void MakeThumbnailImage();
  // The decoded thumbnail, fitted inside aWidth x aHeight, laid in the middle of that square.
  void CentreThumbnail(INT32 aWidth, INT32 aHeight);
  void PrepareImage();
  IMAGE_INDEX GetThumbNailImageIndex() const;

  // The row's caption text and width (the last row of each style has a blank caption).
  std::u16string RowCaption(UINT32 aRow) const;
  UINT32 RowCount() const;

  CControlGrafixWnd* mParentWnd;
  CScrollBarBio* mScrollbar = nullptr;
  TagDetail* mTagDetail = nullptr;
  TagDetail savedTagDetail;
  BOOL mIsHidden = TRUE;
  CPictureBoxBase* mDetailBgPicBox = nullptr;
  CPictureBoxBase* mTitleBgPicBox = nullptr;
  CPictureBoxBase* mBackPicBox = nullptr;
  CPictureBoxBase* mKeyLockPicBox = nullptr;
  CPictureBoxBase* mBTPicBox = nullptr;
  CPictureBoxBase* mNoImagePicBox = nullptr;
  CImageHandler* mImageHandler = nullptr;
  image* mThumbnailImage = nullptr;
  CTRL* mThumbnailCtrl = nullptr;
  UINT32 mThumbnailCtrlID = 0;
  DetailWndStyle mDetailWndStyle = EDetailWndVideoStyle;
  CLabel* mDetailTxt = nullptr;
  CLabel* mItemTxt[kDetailRowsPerPage] = {};
  UNICHAR mWFileSize[kDetailValueUnits] = {};
  UNICHAR mWDuration[kDetailValueUnits] = {};
  UNICHAR mWDate[kDetailValueUnits] = {};
  UNICHAR mWTime[kDetailValueUnits] = {};
  std::u16string mWLocation;
  bool needImageDecode = true;
  CListBox* mDetailListBox = nullptr;
  INT32 mDetailListBoxId = 0;
  MDetailWndObserver* mObserver;

 private:
  bool PictureStyle() const;
  void DeleteLabel(CLabel*& aLabel);
  void DeleteLabels();
  CLabel* MakeTxtControl(const std::u16string& aText, const CRect& aRect, INT32 aHAlign, INT32 aFore,
                         INT32 aFocusedFore);
  void MakeCaptions(UINT32 aTop);
  void DeleteThumbnailControl();
  void FreeThumbnail();
  void PlaceIcon(CPictureBoxBase*& aBox, IMAGE_INDEX aImage, INT32 aX);
};
