// The list control of every list screen: a model (the rows) and a drawer (the page) set up
// from a CListBoxInfo, filled row by row, registered with its window as a key-handling control
// and drawn. What the user does on the list reaches the window through its observer. A row may
// carry its own list box (a sub list) or a grid, owned by the row once attached.

#pragma once

#include <vector>

#include "Apps/Common/Controls/inc/ListBoxDrawer.h"
#include "Apps/Common/Controls/inc/ListBoxModel.h"

enum ListBoxEvent : int {
  EListBoxFocusChanged = 0,
  EListBoxItemSelected = 1,
  EListBoxItemSaved = 2,
  EListBoxHasNoSubItem = 3,
  EListBoxItemChecked = 4,
};

// The list options whose centre click on a check-box row only reports.
inline constexpr INT32 ECMD_PMP_BT_VISIBILITY_MULTIPLE = 32;
inline constexpr INT32 ECMD_FILEVIEWER_BT_VISIBILITY_MULTIPE = 58;

class MListBoxObserver {
 public:
  virtual void ListBoxKeyClicked(ListBoxEvent aListBoxEvent, INT32 aParentIndex,
                                 INT32 aChildIndex, UNICHAR* aItemText,
                                 UNICHAR* aAdditionalText, INT32 aCmd, UINT32 aItemId) = 0;
  virtual ~MListBoxObserver() = default;
};

// Set to 1 by the players' library when select mode starts and after it deleted a row; the
// list's next left step down reads and clears it.
extern UINT8 mDelete;

// The numbered texts are built in buffers of this many wide characters, terminator included.
inline constexpr INT32 kNumberedTextSize = 100;

class CListBox : public MControlProc {
 public:
  CListBox(CControlGrafixWnd* aParentWnd, MListBoxObserver* aObserver,
           CAsyncTimerContainer* aTContainer);
  ~CListBox() override;
  CListBox(const CListBox&) = delete;
  CListBox& operator=(const CListBox&) = delete;

  KeyEventConsumed ControlProc(rsEvent* aEvent, INT32 aCommand, INT32 aResult) override;

  // ---- Set-up ----
  void InitListBox(const CListBoxInfo& aListBoxInfo, INT32 aParentIndex);
  void ResetListBox(CListBoxInfo* aListBoxInfo);
  void ChangeListBoxInfo(CListBoxInfo* aListBoxInfo);
  void SetListBoxRect(CRect aRect) { mListBoxOriginalRect = aRect; }
  CRect GetListBoxRect() const { return mListBoxInfo.mListBoxRect; }
  void SetYPosition(UINT32 aYPos);

  // ---- Filling ----
  UINT32 AddItem(const UNICHAR* aItemText, UINT32 aItemType, const UNICHAR* aAdditionalText,
                 INT32 aCmd, UINT32 aItemId, bool aExistFrontImage = false,
                 UINT32 aFrontImageId = 0, UINT32 aExpandRatio = 0, UINT32 aTextOffSet = 0);
  UINT32 AddItem(INT32 aNIndex, const UNICHAR* aItemText, UINT32 aItemType,
                 const UNICHAR* aAdditionalText, INT32 aCmd, UINT32 aItemId,
                 bool aExistFrontImage, UINT32 aFrontImageId, BOOL aIsDot,
                 UINT32 aExpandRatio = 0);
  void AddSubListBoxItem(UINT32 aIndex, const UNICHAR* aItemText, UINT32 aItemType,
                         const UNICHAR* aAdditionalText, INT32 aCmd, UINT32 aItemId);
  void AddSubListBoxItem(UINT32 aIndex, UINT32 aNSubIndex, const UNICHAR* aItemText,
                         UINT32 aItemType, const UNICHAR* aAdditionalText, INT32 aCmd,
                         UINT32 aItemId, BOOL aIsDot);
  void AddSubListBox(UINT32 aIndex, CListBox* aSubListBox);
  void AddSubGrid(UINT32 aIndex, CGrid* aSubGrid);
  void Add2ndLineText(UINT32 aIndex, const UNICHAR* aText);
  void AddSoundSettingListBox(UINT32 aListIndex, IMAGE_INDEX aSoundIndex);
  void AddSpecialListVal(UINT32 aIndex, CListBoxSpecialListVal aValue);
  void AddSubSpecialListVal(UINT32 aIndex, CListBoxSpecialListVal aValue);

  // ---- Changing rows ----
  void ChangeItemData(UINT32 aIndex, const UNICHAR* aText, INT32 aCmd);
  void ChangeItemSubData(const UNICHAR* aSubText);
  void ChangeCurrentListBoxItemType(UINT32 aType);

  // ---- Reading ----
  UINT32 GetListBoxItemCount() const { return Model()->GetNumberOfItems(); }
  UINT32 GetCurrentItemIndex() const { return Model()->GetCurrentItemIndex(); }
  UINT32 GetFocusedIndex() const { return Drawer()->GetFocusedIndex(); }
  UINT32 GetTopIndex() const { return Drawer()->GetTopIndex(); }
  UINT32 GetNumberOfItemsPerPage() const { return mListBoxInfo.mNumberOfItemsPerPage; }
  CListBoxItem* GetListBoxItem(UINT32 aIndex) { return Model()->GetListBoxItem(aIndex); }
  CListBoxItemVector* GetListBoxItems() { return Model()->GetListBoxItems(); }
  UNICHAR* GetItemText(UINT32 aIndex) { return Model()->GetItemText(aIndex); }
  UNICHAR* GetItemSubText(UINT32 aIndex) { return Model()->GetItemSubText(aIndex); }
  CListBoxSpecialListVal* GetItemSLV(UINT32 aIndex) { return Model()->GetItemSLV(aIndex); }
  CListBoxSpecialListVal* GetItemSubSLV(UINT32 aIndex) { return Model()->GetItemSubSLV(aIndex); }
  UNICHAR* GetCurrentItemText() { return Model()->GetCurrentItemText(); }
  UNICHAR* GetCurrentItemSubText() { return Model()->GetCurrentItemSubText(); }
  CListBoxSpecialListVal* GetCurrentItemSLV() { return Model()->GetCurrentItemSLV(); }
  CListBoxSpecialListVal* GetCurrentItemSubSLV() { return Model()->GetCurrentItemSubSLV(); }
  void GetCurrentItemData(UNICHAR*& aText, UNICHAR*& aAdditionalText, INT32& aCmd,
                          UINT32& aItemId) {
    Model()->GetCurrentItemData(aText, aAdditionalText, aCmd, aItemId);
  }
  void GetSubListboxCurrentItemData(UNICHAR*& aText, UNICHAR*& aAdditionalText, INT32& aCmd,
                                    UINT32& aItemId) {
    Model()->GetSubListboxCurrentItemData(aText, aAdditionalText, aCmd, aItemId);
  }
  UINT32 GetSubListBoxItemCount();
  INT32 GetSubListBoxCurrentItemIndex();
  UNICHAR* GetSubListBoxCurrentItemText();
  CGridModel* GetSubGridModel();
  UINT32 GetSubGridCurrentIndex();
  UINT32 GetSubGridItemCount();
  CGrid* GetCurrentSubGrid();
  void SetSubGridFocus(UINT32 aIndex);
  bool IsItemExpanded() const { return Drawer()->IsItemExpanded(); }
  bool IsSubGridShown() const { return Drawer()->IsSubGridShown(); }
  bool IsItemChecked(UINT32 aIndex);
  bool IsUpScrollable() const { return Drawer()->IsUpScrollable(); }
  bool IsDownScrollable() const { return Drawer()->IsDownScrollable(); }
  UINT32 GetFrontSelectedItemCount() const { return Model()->GetFrontSelectedItemCount(); }
  std::vector<UINT32> GetFrontSelectedItemIndexVector() const {
    return Model()->GetFrontSelectedItemIndexVector();
  }
  CListBoxItemVector GetFrontSelectedItemVector() const {
    return Model()->GetFrontSelectedItemVector();
  }

  // ---- Selection ----
  void SelectItemFront(UINT32 aIndex, bool aSelect);
  void SelectCurrentItemFront(bool aSelect);
  void SelectItemRear(UINT32 aIndex, bool aSelect);
  void SelectCurrentItemRear(bool aSelect);
  void SelectAllItemsFront(bool aSelect) { Drawer()->SelectAllItemsFront(aSelect); }
  BOOL ToggleCurrentItemSelectionFront() { return Drawer()->ToggleCurrentItemSelectionFront(); }
  void ToggleItemSelectionFrontMMC(BOOL aSelect) { Drawer()->SelectItemFrontMMC(aSelect); }
  void ChangeSubGridItemMMCBTCheckBox(bool aSelect);

  // ---- Drawing and moving ----
  void DrawListBox(bool aUpdateFlag);
  void RefreshListBox() { Drawer()->RefreshListBox(); }
  void HideListBox() { Drawer()->HideListBoxItems(); }
  void SetFocus(UINT32 aIndex);
  void ScrollFirst() { Drawer()->ScrollFirst(); }
  void ScrollEnd() { Drawer()->ScrollEnd(); }
  void LeftScrollDown() { Drawer()->LeftScrollDown(true); }
  void LeftScrollUp() { Drawer()->LeftScrollUp(true); }
  void RightScrollDown() { Drawer()->RightScrollDown(true); }
  void RightScrollUp() { Drawer()->RightScrollUp(true); }
  void SetGrayList(INT32 aLine) { Drawer()->SetGrayList(aLine); }

  // ---- Modes and saved state ----
  void SetSelectMode(bool b, INT32 aListOption) { Drawer()->SetSelectMode(b, aListOption); }
  bool isSelectMode() const { return Drawer()->GetSelectMode(); }
  void SetMoveTrackMode(bool b) { Drawer()->SetMoveTrackMode(b); }
  void SetSublistState(bool b) { Drawer()->SetSublistState(b); }
  bool GetSublistState() const { return Drawer()->GetSublistState(); }
  void SetListBoxDrawerItemExpaned(bool b) { Drawer()->SetListBoxDrawerItemExpaned(b); }
  void SetExpandedType(bool aValue) { mProtectedSubItemExpanded = aValue; }
  void SetProtectPrevStatus();
  void SetSubProtectPrevStatus(UINT32 aTopIndex, UINT32 aFocusedIndex);

  CListBoxDrawer* GetDrawer() const { return mListBoxDrawer; }
  CListBoxModel* GetModel() const { return mListBoxModel; }
  const CListBoxInfo& GetListBoxInfo() const { return mListBoxInfo; }

  CControlGrafixWnd* mParentWnd;
  CListBoxDrawer* mListBoxDrawer = nullptr;
  CListBoxModel* mListBoxModel = nullptr;
  CListBoxInfo mListBoxOriginalInfo;
  CListBoxInfo mListBoxInfo;
  INT32 mParentIndex = 0;
  MListBoxObserver* mObserver;
  CRect mListBoxOriginalRect;
  CAsyncTimerContainer* mTContainer;
  bool mSelfTContainer = false;
  bool mProtectPrevStatus = false;
  UINT32 mProtectedParentTopIndex = 0;
  UINT32 mProtectedParentFocusedIndex = 0;
  bool mProtectedSubItemExpanded = false;
  UINT32 mProtectedSubTopIndex = 0;
  UINT32 mProtectedSubFocusedIndex = 0;

 private:
  CListBoxModel* Model() const;
  CListBoxDrawer* Drawer() const;
  CListBoxItem* RowWith(UINT32 aIndex, UINT32 aBit);  // the row when it carries the bit
  CListBox* CurrentSubList() const;
  UINT32 TextOffsetFor(UINT32 aItemType, const UNICHAR* aText) const;
  void Redraw();
};

// The numbered text "<n>. <text>" or "<n> <text>" within kNumberedTextSize units; a text too
// long for the buffer is cut and ended with "...".
void ListBoxNumberedText(UNICHAR* aBuffer, INT32 aNIndex, const UNICHAR* aText, BOOL aIsDot);
