// The soft-key bar at the bottom of dialogs, popups, grids, library lists and picture views. A
// window picks one of 26 fixed layouts; the bar places up to three keys (left, middle, right)
// in the rectangle the window gives and turns the key presses that reach it into an operation
// code for the window. The bar is a registered key-handling control of its window.

#pragma once

#include "base/types.h"
#include "platform/port/addr.h"
#include "image_index.h"
#include "Apps/Common/inc/picture_box.h"
#include "platform/grafix/grafix.h"

enum CmdBarType : UINT8 {
  ECmdNone = 0,
  ECmdYesNo = 1,
  ECmdCancelOnlyR = 2,
  ECmdStopOnlyR = 3,
  ECmdAddCancl = 4,
  ECmdAddBackCheck = 5,
  ECmdAddCancelCheck = 6,
  ECmdDeleteBackCheck = 7,
  ECmdRotateDeleteBackCheck = 8,
  ECmdRemoveBackCheck = 9,
  ECmdSaveCancel = 10,
  ECmdSaveCancelRadio = 11,
  ECmdSelectCancel = 12,
  ECmdOkOnlyC = 13,
  ECmdSelectBack = 14,
  ECmdViewfinderDelete = 15,
  ECmdRotateViewfinderDelete = 16,
  ECmdRotateYesNo = 17,
  ECmdRotateSelectBack = 18,
  ECmdClearCancelCheck = 19,
  ECmdViewfinderSetBack = 20,
  ECmdOkOnlyL = 21,
  ECmdRotateOkOnlyL = 22,
  ECmdBackOnlyR = 23,
  ECmdOkSnooze = 24,
  ECmdRotateOkSnooze = 25,
};
inline constexpr INT32 kCmdBarLayouts = 26;

enum CmdBarAlign : UINT8 { ECmdBarAlignLeft = 0, ECmdBarAlignMiddle = 1, ECmdBarAlignRight = 2 };

enum CmdBarOpCode : UINT8 {
  EIDNONE = 0,
  EIDOK = 1,
  EIDCANCEL = 2,
  EIDABORT = 3,
  EEIDRETRY = 4,
  EIDIGNORE = 5,
  EIDYES = 6,
  EIDNO = 7,
  EIDSTOP = 8,
  EIDCLOSE = 9,
  EIDHELP = 10,
  EIDADD = 11,
  EIDSELECT = 12,
  EIDVIEWFINDER = 13,
  EIDDELETE = 14,
  EIDREMOVE = 15,
  EIDSAVE = 16,
  EIDCHECK = 17,
  EIDBACK = 18,
  EIDSNOOZE = 19,
  EIDHALLSEINGON = 20,
  EIDHALLSEINGOFF = 21,
};

enum CmdBarDataType : UINT8 { ECmdBarText = 0, ECmdBarImage = 1, ECmdBarAll = 2 };

enum CmdBarTextColor : UINT32 { ETextWhite = 0, ETextBlack = 1, ETextOSDBlack = 2 };

// Text units of one soft key's buffer.
inline constexpr INT32 kCmdBarTextUnits = 64;

struct CCmdBarStruct {
  UNICHAR* mText;
  IMAGE_INDEX mImageIndex;
  IMAGE_INDEX mImageWidth;
  IMAGE_INDEX mImageHeight;
  CmdBarAlign mAlign;
  CmdBarOpCode mCmdOpcode;
  CmdBarDataType mDataType;
};
typedef CCmdBarStruct CmdBarStruct;

class CCommandBar : public CControlBase, public MControlProc {
 public:
  CCommandBar();
  explicit CCommandBar(CControlGrafixWnd* aParent);
  ~CCommandBar() override;
  CCommandBar(const CCommandBar&) = delete;
  CCommandBar& operator=(const CCommandBar&) = delete;

  // aResponse: the address of the window's INT32 response word (PTR_TO_U32), or 0.
  KeyEventConsumed ControlProc(rsEvent* pEvent, INT32 aCommand, INT32 aResponse) override;

  void SetData(CmdBarType aType, CRect aRect, UINT aTextColor, bool aDrawBG);
  void SetCmdBarData(CmdBarType aType);
  void SetCmdBarStruct(INT8 aIndex, const UNICHAR* pText, IMAGE_INDEX aImage, IMAGE_INDEX aWidth,
                       IMAGE_INDEX aHeight, CmdBarAlign aAlign, CmdBarOpCode aOpCode,
                       CmdBarDataType aDataType);
  void PrepareControl();
  void DrawControl();
  void HideControl();
  void UnHideControl();

  // Where a key of the given size sits for the slot being prepared: part 1 is the picture of a
  // key with picture and text, part 0 everything else.
  CRect GetPosition(UINT32 aWidth, UINT32 aHeight, INT32 aPart) const;

  CCmdBarStruct mCmdBarData[3]{};
  CCmdBarStruct* mCmdBarStruct = nullptr;
  UINT32 mCmdBarNumber = 0;
  UINT32 mTextColor = ETextWhite;
  CPictureStruct mIconData{};
  CPictureBoxBase* mIconLeft = nullptr;
  CPictureBoxBase* mIconRight = nullptr;
  CPictureBoxBase* mIconMiddle = nullptr;
  CRect mRect;
  CControlGrafixWnd* mWnd = nullptr;
  CTRL* mTxtCtrl[3]{};
  bool mDrawBGFlag = false;

 private:
  void CreateIcon(const CRect& aAt);
  void CreateTextLabel(const CRect& aAt);
};
