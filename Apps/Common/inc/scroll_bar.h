// The scroll indicator: two small arrows, one above and one below the content of a list,
// grid, dialog or detail window, each a two-state picture box. The owner switches both arrows
// between their foreground and background pictures to show whether more lies above or below.

#pragma once

#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/picture_box.h"
#include "base/types.h"

typedef struct _ScrollBarStruct_Bio {
  INT32 mUpArrowXPox;
  INT32 mUpArrowYPox;
  INT32 mDownArrowXPox;
  INT32 mDownArrowYPox;
} CScrollStructBio;

enum ScrollState : UINT8 { ForeGround = 0, BackGround = 1 };

class CScrollBarBio {
 public:
  explicit CScrollBarBio(CControlGrafixWnd* aParentWnd) : mParentWnd(aParentWnd) {}
  virtual ~CScrollBarBio();
  CScrollBarBio(const CScrollBarBio&) = delete;
  CScrollBarBio& operator=(const CScrollBarBio&) = delete;

  // New places: the arrows go and are made again by the next PrepareControl.
  void SetData(const CScrollStructBio& aScrollStruct);
  // Both arrows under two new control ids of the window, in their foreground state.
  void PrepareControl();
  void DrawControl();
  void ShowScrollBar();
  void HideScrollBar();
  void ChangeState(ScrollState aState);

  CControlGrafixWnd* mParentWnd;
  CScrollStructBio mScrollStruct{};
  CToggleStruct mUpArrowPicStruct{};
  CToggleStruct mDownArrowPicStruct{};
  CPictureBoxToggle* mUpArrow = nullptr;
  CPictureBoxToggle* mDownArrow = nullptr;
  UINT32 mUpArrowPicId = 0;
  UINT32 mDownArrowPicId = 0;

 private:
  void DeleteArrows();
};
