// The command bar: a layout table, the placement of its keys and the key-to-op-code step.

#include "Apps/Common/inc/command_bar.h"

#include <cstring>

#include "base/key_events.h"
#include "base/DBGUTL/debug.h"
#include "base/GLib/bmp_holder.h"

namespace {

// Every soft-key picture is 55 x 21.
constexpr UINT32 kKeyWidth = 55, kKeyHeight = 21;
// A text key's box.
constexpr UINT32 kTextWidth = 100, kTextHeight = 24;
constexpr INT32 kEdge = 8, kTextEdge = 25, kCentreGap = 4;

struct Key {
  IMAGE_INDEX picture;  // 0: no key
  CmdBarOpCode op;
};
struct Layout {
  Key left, middle, right;
};

constexpr Key kNone{static_cast<IMAGE_INDEX>(0), EIDNONE};

// By CmdBarType. The rotated layouts keep their own op codes: the select key of
// ECmdRotateSelectBack answers EIDYES, the set key of ECmdViewfinderSetBack EIDADD; the windows
// that use them act on those codes.
const Layout kLayouts[kCmdBarLayouts] = {
    {kNone, kNone, kNone},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_YES, EIDYES}, kNone,
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_NO_01, EIDNO}},
    {kNone, kNone, Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_CANCEL_01, EIDCANCEL}},
    {kNone, kNone, Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_STOP_01, EIDSTOP}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_ADD, EIDADD}, kNone,
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_CANCEL_01, EIDCANCEL}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_ADD, EIDADD},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_CHECKBOX, EIDCHECK},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_BACK, EIDBACK}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_ADD, EIDADD},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_CHECKBOX, EIDCHECK},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_CANCEL, EIDCANCEL}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_DELECT, EIDDELETE},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_CHECKBOX, EIDCHECK},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_BACK, EIDBACK}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_ROTATE_DELECT_L, EIDDELETE},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_CHECKBOX, EIDCHECK},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_ROTATE_BACK_R, EIDBACK}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_DELECT, EIDREMOVE},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_CHECKBOX, EIDCHECK},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_BACK, EIDBACK}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_SAVE, EIDSAVE}, kNone,
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_CANCEL_01, EIDCANCEL}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_SAVE, EIDSAVE},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_RADIO, EIDSELECT},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_CANCEL, EIDCANCEL}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_SELECT, EIDSELECT}, kNone,
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_CANCEL_01, EIDCANCEL}},
    {kNone, Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_OK_CENTER, EIDOK}, kNone},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_SELECT, EIDSELECT}, kNone,
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_BACK_01, EIDBACK}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_VIEWFINDER, EIDVIEWFINDER}, kNone,
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_DELECT_01, EIDDELETE}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_ROTATE_VIEWFINDER_L, EIDVIEWFINDER}, kNone,
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_ROTATE_DELECT_R_01, EIDDELETE}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_ROTATE_YES_L, EIDYES}, kNone,
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_ROTATE_NO_R_01, EIDNO}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_ROTATE_SELECT_L, EIDYES}, kNone,
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_ROTATE_BACK_R_01, EIDNO}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_DELECT, EIDADD},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_CHECKBOX, EIDCHECK},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_CANCEL, EIDCANCEL}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_SET, EIDADD},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_VIEWFINDER_CENTER, EIDCHECK},
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_BACK, EIDCANCEL}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_OK_LEFT, EIDOK}, kNone, kNone},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_ROTATE_OK_LEFT, EIDOK}, kNone, kNone},
    {kNone, kNone, Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_BACK_01, EIDBACK}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_OK_LEFT, EIDOK}, kNone,
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_SNOOZE_01, EIDSNOOZE}},
    {Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_ROTATE_OK_LEFT, EIDOK}, kNone,
     Key{BMP_IMG_01_WIDGET_WIDGET_SOFT_ROTATE_SNOOZE_01, EIDSNOOZE}},
};

constexpr UINT16 kWhite = 0xFFFF, kOSDBlack = 0x0020, kBlack = 0x0000;

}  // namespace

CCommandBar::CCommandBar() = default;

CCommandBar::CCommandBar(CControlGrafixWnd* aParent) : mWnd(aParent) {
  for (CCmdBarStruct& slot : mCmdBarData) slot.mText = new UNICHAR[kCmdBarTextUnits]();
  DBG_LINE(KGRAFIX, "[Command Bar] Cmd Bar construction, Chk Stack: %d",
           static_cast<int>(NU_Check_Stack()));
}

CCommandBar::~CCommandBar() {
  delete mIconLeft;
  delete mIconRight;
  delete mIconMiddle;
  TK_WINDOW w = mWnd != nullptr ? mWnd->GetWindowHandle() : nullptr;
  for (CTRL*& c : mTxtCtrl) {
    if (c != nullptr && w != nullptr) CTRL_Delete_Control(c, w);
    c = nullptr;
  }
  for (CCmdBarStruct& slot : mCmdBarData) delete[] slot.mText;
}

void CCommandBar::SetData(CmdBarType aType, CRect aRect, UINT aTextColor, bool aDrawBG) {
  SetCmdBarData(aType);
  mTextColor = aTextColor;
  mRect = aRect;
  // Kept with the bar; its labels always take the transparent background.
  mDrawBGFlag = aDrawBG;
}

void CCommandBar::SetCmdBarData(CmdBarType aType) {
  for (INT8 i = 0; i < 3; ++i) {
    SetCmdBarStruct(i, nullptr, static_cast<IMAGE_INDEX>(0), static_cast<IMAGE_INDEX>(0),
                    static_cast<IMAGE_INDEX>(0), ECmdBarAlignLeft, EIDNONE, ECmdBarText);
  }
  mCmdBarNumber = 0;
  if (aType >= kCmdBarLayouts) return;
  const Layout& layout = kLayouts[aType];
  // Slots are filled left, right, middle.
  const struct {
    const Key* key;
    CmdBarAlign align;
  } order[] = {{&layout.left, ECmdBarAlignLeft},
               {&layout.right, ECmdBarAlignRight},
               {&layout.middle, ECmdBarAlignMiddle}};
  for (const auto& o : order) {
    if (o.key->picture == 0) continue;
    SetCmdBarStruct(static_cast<INT8>(mCmdBarNumber), nullptr, o.key->picture,
                    static_cast<IMAGE_INDEX>(kKeyWidth), static_cast<IMAGE_INDEX>(kKeyHeight),
                    o.align, o.key->op, ECmdBarImage);
    ++mCmdBarNumber;
  }
}

void CCommandBar::SetCmdBarStruct(INT8 aIndex, const UNICHAR* pText, IMAGE_INDEX aImage,
                                  IMAGE_INDEX aWidth, IMAGE_INDEX aHeight, CmdBarAlign aAlign,
                                  CmdBarOpCode aOpCode, CmdBarDataType aDataType) {
  if (aIndex < 0 || aIndex > 2) return;
  CCmdBarStruct& slot = mCmdBarData[aIndex];
  if (slot.mText != nullptr) {
    std::memset(slot.mText, 0, kCmdBarTextUnits * sizeof(UNICHAR));
    // At most 63 units, so the buffer always ends in a terminator.
    for (INT32 i = 0; pText != nullptr && i < kCmdBarTextUnits - 1 && pText[i] != 0; ++i) {
      slot.mText[i] = pText[i];
    }
  }
  slot.mImageIndex = aImage;
  slot.mImageWidth = aWidth;
  slot.mImageHeight = aHeight;
  slot.mAlign = aAlign;
  slot.mCmdOpcode = aOpCode;
  slot.mDataType = aDataType;
}

CRect CCommandBar::GetPosition(UINT32 aWidth, UINT32 aHeight, INT32 aPart) const {
  const CCmdBarStruct& slot = *mCmdBarStruct;
  const INT32 x = mRect.mXPos, w = static_cast<INT32>(mRect.mWidth);
  const INT32 width = static_cast<INT32>(aWidth);
  const INT32 y = mRect.mYPos + static_cast<INT32>(mRect.mHeight / 2 - aHeight / 2);
  const INT32 half = static_cast<INT32>(mRect.mWidth / 2), halfKey = static_cast<INT32>(aWidth / 2);
  INT32 left = 0;
  switch (slot.mDataType) {
    case ECmdBarText:
    case ECmdBarImage:
      switch (slot.mAlign) {
        case ECmdBarAlignLeft:
          left = x + kEdge;
          break;
        case ECmdBarAlignMiddle:
          left = x + half - halfKey;
          break;
        case ECmdBarAlignRight:
          left = x + w - kEdge - width;
          break;
        default:
          DBG_LINE(KGRAFIX, "Command Bar, unrecognized align type!!!(CmdBar & CmdText)");
          return CRect();
      }
      break;
    case ECmdBarAll:
      switch (slot.mAlign) {
        case ECmdBarAlignLeft:
          left = x + (aPart == 1 ? kEdge : kTextEdge);
          break;
        case ECmdBarAlignMiddle:
          left = aPart == 1 ? x + half - kCentreGap - width : x + half + kCentreGap;
          break;
        case ECmdBarAlignRight:
          left = x + w - (aPart == 1 ? kEdge : kTextEdge) - width;
          break;
        default:
          DBG_LINE(KGRAFIX, "Command Bar, unrecognized align type!!!(CmdBarAll)");
          return CRect();
      }
      break;
    default:
      DBG_LINE(KGRAFIX, "Command Bar, unrecognized data type[%d]", slot.mDataType);
      return CRect();
  }
  return CRect(left, y, aWidth, aHeight);
}

void CCommandBar::PrepareControl() {
  for (UINT32 i = 0; i < mCmdBarNumber; ++i) {
    mCmdBarStruct = &mCmdBarData[i];
    const UINT32 pw = mCmdBarStruct->mImageWidth, ph = mCmdBarStruct->mImageHeight;
    switch (mCmdBarStruct->mDataType) {
      case ECmdBarImage:
        CreateIcon(GetPosition(pw, ph, 0));
        break;
      case ECmdBarText:
        CreateTextLabel(GetPosition(kTextWidth, kTextHeight, 0));
        break;
      case ECmdBarAll:
        CreateIcon(GetPosition(pw, ph, 1));
        CreateTextLabel(GetPosition(kTextWidth, kTextHeight, 0));
        break;
      default:
        DBG_LINE(KGRAFIX, "[Command Bar] Command data type not recognized. (#Cmd: %d)",
                 static_cast<int>(mCmdBarNumber));
        break;
    }
  }
}

void CCommandBar::CreateIcon(const CRect& aAt) {
  mIconData = CPictureStruct{mCmdBarStruct->mImageIndex, aAt.mXPos, aAt.mYPos,
                             static_cast<INT32>(aAt.mWidth), static_cast<INT32>(aAt.mHeight)};
  CPictureBoxBase** icon = nullptr;
  switch (mCmdBarStruct->mAlign) {
    case ECmdBarAlignLeft:
      icon = &mIconLeft;
      break;
    case ECmdBarAlignMiddle:
      icon = &mIconMiddle;
      break;
    case ECmdBarAlignRight:
      icon = &mIconRight;
      break;
    default:
      return;
  }
  if (*icon == nullptr) *icon = new CPictureBoxBase(mWnd);
  (*icon)->SetData(&mIconData);
  (*icon)->PrepareControl(mWnd->GetCTLID(TRUE));
}

void CCommandBar::CreateTextLabel(const CRect& aAt) {
  TK_WINDOW w = mWnd->GetWindowHandle();
  const INT32 id = mWnd->GetCTLID(TRUE);
  CTRL* c =
      TK_Create_Control(w, LTEXT, nullptr, aAt.mXPos, aAt.mYPos, static_cast<INT32>(aAt.mWidth),
                        static_cast<INT32>(aAt.mHeight), nullptr, inContent, id);
  TK_Prep_Control(w, mCmdBarStruct->mText, kCmdBarTextUnits, nullptr, nullptr, id);
  theCtrlSetUp.cBack = kTransparent565;
  theCtrlSetUp.cBackChangeFlag = 1;
  theCtrlSetUp.cFore = mTextColor == ETextWhite      ? kWhite
                       : mTextColor == ETextOSDBlack ? kOSDBlack
                                                     : kBlack;
  theCtrlSetUp.cForeChangeFlag = 1;
  theCtrlSetUp.addAttrib = CENTERED;
  theCtrlSetUp.font = SS_18b;
  theCtrlSetUp.HorizontalAlign = mCmdBarStruct->mAlign == ECmdBarAlignMiddle  ? alignCenter
                                 : mCmdBarStruct->mAlign == ECmdBarAlignRight ? alignRight
                                                                              : alignLeft;
  theCtrlSetUp.VerticalAlign = alignMiddle;
  if (mCmdBarStruct->mAlign <= ECmdBarAlignRight) mTxtCtrl[mCmdBarStruct->mAlign] = c;
  TK_Control_Setup(w, id);
}

void CCommandBar::DrawControl() {
  mWnd->SaveScrPort();
  CTRL_Paint_Controls(mWnd->GetWindowHandle());
  mWnd->ShowWindow(nullptr, TRUE);
  mWnd->RestoreScrPort();
}

void CCommandBar::HideControl() {
  for (CPictureBoxBase* icon : {mIconLeft, mIconMiddle, mIconRight}) {
    if (icon != nullptr) icon->HideControl();
  }
  for (CTRL* c : mTxtCtrl) {
    if (c == nullptr) continue;
    theCtrlSetUp.addAttrib = HIDEATTR;
    TK_Control_Setup(mWnd->GetWindowHandle(), c->id);
  }
}

void CCommandBar::UnHideControl() {
  for (CPictureBoxBase* icon : {mIconLeft, mIconMiddle, mIconRight}) {
    if (icon != nullptr) icon->ShowControl();
  }
  for (CTRL* c : mTxtCtrl) {
    if (c == nullptr) continue;
    theCtrlSetUp.removeAttrib = HIDEATTR;
    TK_Control_Setup(mWnd->GetWindowHandle(), c->id);
  }
}

KeyEventConsumed CCommandBar::ControlProc(rsEvent* pEvent, INT32, INT32 aResponse) {
  DBG_LINE(KGRAFIX, "[CommandBar] CCommandBar::ControlProc >>> eventButtons=[%d]",
           pEvent->eventButtons);
  CmdBarOpCode byAlign[3] = {EIDNONE, EIDNONE, EIDNONE};
  for (UINT32 i = 0; i < mCmdBarNumber && i < 3; ++i) {
    if (mCmdBarData[i].mAlign <= ECmdBarAlignRight) {
      byAlign[mCmdBarData[i].mAlign] = mCmdBarData[i].mCmdOpcode;
    }
  }
  if (pEvent->eventType != tkeyClick) return EKeyNotConsumed;
  CmdBarOpCode answer = EIDNONE;
  switch (pEvent->eventButtons) {
    case EKEYLEFT:
    case EKEYCP1:
      answer = byAlign[ECmdBarAlignLeft];
      break;
    case EKEYCENTER:
      answer = byAlign[ECmdBarAlignMiddle];
      break;
    case EKEYRIGHT:
    case EKEYCPSTAR:
      answer = byAlign[ECmdBarAlignRight];
      break;
    case EKEYCPHALLSENSINGON:
      answer = EIDHALLSEINGON;
      break;
    case EKEYCPHALLSENSINGOFF:
      answer = EIDHALLSEINGOFF;
      break;
    default:
      return EKeyNotConsumed;
  }
  // The window's control loop asks without a response word; only the answer is then lost.
  if (aResponse != 0) *U32_TO_PTR(INT32*, aResponse) = answer;
  return EKeyConsumed;
}
