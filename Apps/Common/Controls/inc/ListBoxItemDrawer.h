// One visible row of a list box: turns a row's type bits into controls on the application
// window (first-line label, check and radio marks, icons, document icon, album art, second
// line, special-value box and swatch, sub list or sub grid, extra label). The list drawing owns
// one per page row, places each once and hands it the row that falls on it.

#pragma once

#include "Apps/Common/Controls/inc/ListBoxModel.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/label.h"
#include "Apps/Common/inc/picture_box.h"
#include "Apps/Common/inc/row_widgets.h"

// The row's fixed settings, filled by the list drawing.
struct CListBoxItemDrawerInfo {
  CControlGrafixWnd* mWnd;
  UINT32 mWidth;
  UINT32 mNarrowHeight;
  UINT16 mExpandedHeight;
  UINT16 aNonFocusedBgColor;
  UINT16 aNonFocusedFgColor;
  UINT16 aFocusedBgColor;
  UINT16 aFocusedFgColor;
  ListBoxDrawingType mDrawingType;
  SettingStyle mSettingStyle;
};

// Album art: one toolkit image record of a 20-byte header and at most 88 x 88 16-bit pixels.
inline constexpr UINT32 kAlbumArtBufferSize = 15508;
// Reads the album-art file at `aPath` into `aBuffer` (kAlbumArtBufferSize bytes) when it holds
// a picture record that fits the buffer and the bytes read; otherwise copies `aFallbackBytes`
// of the resource picture `aFallback`. True when the file's picture was taken.
bool ReadAlbumArt(const UNICHAR* aPath, UINT8* aBuffer, IMAGE_INDEX aFallback,
                  UINT32 aFallbackBytes);

class CListBoxItemDrawer {
 public:
  CListBoxItemDrawer(CControlGrafixWnd* aParentWnd, CAsyncTimerContainer* aTContainer);
  virtual ~CListBoxItemDrawer();
  CListBoxItemDrawer(const CListBoxItemDrawer&) = delete;
  CListBoxItemDrawer& operator=(const CListBoxItemDrawer&) = delete;

  void InitItemDrawer(UINT32 aX, UINT32 aY, const CListBoxItemDrawerInfo& aInfo);
  void SetData(CListBoxItem* aItem);
  void SetPosition(UINT32 aX, UINT32 aY, UINT32 aWidth);
  void SetItemRect(UINT32 aX, UINT32 aY, UINT32 aWidth, UINT32 aHeight);
  void GetPosition(UINT32& aX, UINT32& aY) const {
    aX = mXPos;
    aY = mYPos;
  }
  CListBoxItem* GetListBoxItem() const { return mListBoxItem; }
  void SetItemWidth(UINT32 aWidth);
  bool IsScrollable() const { return mListBoxItem != nullptr; }
  void CalcItemHighlightRect(UINT32& aX, UINT32& aY, UINT32& aHeight, UINT32& aWidth) const;

  void ShowItem();
  void HideItem();
  void SetFocus(bool aFocus);
  bool IsFocused() const { return mFocused; }

  void Show2ndListItem(bool aUpdateFlag);
  void Hide2ndListItem();
  void ShowSubListBox(bool aUpdateFlag, bool isGrayMode);
  void HideSubListBox();
  void Show2ndLineText();
  void Hide2ndLineText();
  void Show2ndLineSLV();
  void Hide2ndLineSLV();
  void ShowSubGrid();
  void HideSubGrid();
  void ExpandSubGrid();
  void NonExpandSubGrid();

  bool SubListBoxScrollDown();
  bool SubListBoxScrollUp();
  bool SubListBoxScrollEnd();
  bool SubListBoxScrollFirst();
  bool IsSubListBoxDownScrollable();
  bool IsSubListBoxUpScrollable();
  INT32 GetSubListBoxCurrentItemIndex();
  bool SubListBoxScrollUpForMoveTrack();
  bool SubListBoxScrollDownForMoveTrack();

  bool SubGridScrollDown();
  bool SubGridScrollUp();
  bool SubGridScrollEnd();
  bool SubGridScrollFirst();
  bool IsSubGridDownScrollable();
  bool IsSubGridUpScrollable();

  void SelectFront(bool aSelect);
  void SelectRear(bool /*aSelect*/) {}
  void ShowExtraItem(BOOL aListByAlbumSublistActive);
  void HideExtraItem();
  void SetGrayColor();
  void SetGraySubListBox(bool isGrayMode);
  void SetBGColorForMoveTrack();
  IMAGE_INDEX GetDocumentImageIndex(bool isFocusedImage) const;

  // Read by the tests and the list drawing.
  CLabel* FirstLine() const { return m1stLineText; }
  CTRL* AlbumArtControl() const { return mAlbumArt; }
  CPictureBoxBase* DocumentIcon() const { return mpDocument1stIcon; }
  bool IsItemShown() const { return mItemShown; }
  bool IsSubItemShown() const { return mSubItemShown; }

  CControlGrafixWnd* mParentWnd;
  CListBoxItemDrawerInfo mItemDrawerInfo{};
  CListBoxItem* mListBoxItem = nullptr;
  bool mFocused = false;
  UINT32 mXPos = 0;
  UINT32 mYPos = 0;

  CCheckMark* mCheckbox = nullptr;
  CRadioMark* mRadioBtn = nullptr;
  CSubArrow* mSubArrow = nullptr;
  CLockImage* mLockImage = nullptr;
  CBTVisibilityImage* mBTVImage = nullptr;
  CDoNotPlayImage* mDNPImage = nullptr;
  CRearMarkImage* mRearMarkImage = nullptr;
  CImageFolderImage* mImageFolderImage = nullptr;
  CSoundFolderImage* mSoundFolderImage = nullptr;
  CVideoFolderImage* mVideoFolderImage = nullptr;
  COtherFolderImage* mOtherFolderImage = nullptr;

  UINT32 mCheckBoxId = 0, mRadioBtnId = 0, mSubArrowId = 0, mLockImageId = 0, mBTVImageId = 0,
         mDNPImageId = 0, mRearMarkImageId = 0, mFolderImageId = 0, mImageFolderImageId = 0,
         mSoundFolderImageId = 0, mVideoFolderImageId = 0, mOtherFolderImageId = 0,
         mAlbumArtImageId = 0;

  CLabel* m1stLineText = nullptr;
  CTRL* m2ndLineText = nullptr;
  CLabel* m2ndLineTextLabel = nullptr;
  C2ndLineBgImage* m2ndLineBgImage = nullptr;
  UINT32 m2ndLineTextId = 0, m2ndLineBgImageId = 0;

  CPictureBoxBase* mFrontNumberImage = nullptr;
  UINT32 mFrontNumberImageId = 0;

  bool mItemShown = false;
  CTRL* m2ndLineSLV = nullptr;
  UINT32 m2ndLineSLVId = 0;
  CTRL* m2ndLineSLV2 = nullptr;
  UINT32 m2ndLineSLVId2 = 0;
  bool mSubItemShown = false;
  CAsyncTimerContainer* mTContainer;

  CLabel* mpExtraItem = nullptr;
  CPictureStruct mDoncument1stIconStruct{};
  CPictureStruct mAlbumArtStruct{};
  UINT32 mDocument1stIconId = 0;
  CPictureBoxBase* mpDocument1stIcon = nullptr;
  CTRL* mAlbumArt = nullptr;
  UINT8* mAlbumArtImage = nullptr;

 private:
  void PrepareControl();
  void PrepareAlbumArt(bool aLarge);
  void PrepareRightIcons(UINT32 X, UINT32 Y, UINT32 W, UINT32 H);
  void Prepare2ndLineText(UINT32 X, UINT32 Y, UINT32 W, UINT32 H);
  void Prepare2ndLineSLV(UINT32 X, UINT32 Y, UINT32 W, UINT32 H);
  void RecreateDocumentIcon(bool aFocused);
  void DeleteControl(CTRL*& aControl);
  void SetHidden(CTRL* aControl, bool aHidden);
  void DrawTk(CTRL* aControl);
  CListBox* SubList() const;
  CGrid* SubGridOf() const;
  INT32 NewId();
};
