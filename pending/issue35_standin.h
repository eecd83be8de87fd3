// STAND-IN for the pieces the small controls call while their own work is not merged:
// - the list box: replaced by the list box work ([List box]);
// - the application interface's low-battery test and command to the manager, and the memory
//   card's status word: replaced by the application manager work.
// Each keeps only what the controls call; delete each part when its real class merges.

#pragma once

#include <string>
#include <vector>

#include "Apps/Common/inc/async_timer.h"
#include "Apps/Common/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/picture_box.h"
#include "base/types.h"

// ---- List box ----
enum ListBoxEvent {
  EListBoxFocusChanged = 0,
  EListBoxItemSelected = 1,
  EListBoxItemSaved = 2,
  EListBoxHasNoSubItem = 3,
  EListBoxItemChecked = 4,
};
class MListBoxObserver {
 public:
  virtual void ListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                                 UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd,
                                 UINT32 aItemId) = 0;
  virtual ~MListBoxObserver() = default;
};
struct CListBoxInfo {
  CRect mRect;
  UINT32 mItemsPerPage;
};
// Rows of text with a front check each; the centre key selects the focused row, vertical
// sweeps move the focus.
class CListBox : public MControlProc {
 public:
  CListBox(CControlGrafixWnd* aWnd, MListBoxObserver* aObserver, CAsyncTimerContainer*)
      : mWnd(aWnd), mObserver(aObserver) {}
  void InitListBox(const CListBoxInfo& aInfo, INT32) { mInfo = aInfo; }
  UINT32 AddItem(const UNICHAR* aText, INT32 aCmd = 0, UINT32 aId = 0);
  KeyEventConsumed ControlProc(rsEvent* aEvent, INT32, INT32) override;
  CRect GetListBoxRect() const { return mInfo.mRect; }
  UINT32 GetNumberOfItemsPerPage() const { return mInfo.mItemsPerPage; }
  UINT32 GetListBoxItemCount() const { return static_cast<UINT32>(mRows.size()); }
  INT32 GetCurrentItemIndex() const { return mCurrent; }
  UNICHAR* GetCurrentItemText();
  bool IsItemChecked(UINT32 aIndex) const;
  void SelectItemFront(UINT32 aIndex, bool aSelect);
  BOOL ToggleCurrentItemSelectionFront();
  void SetFocus(UINT32 aIndex) { mCurrent = static_cast<INT32>(aIndex); }
  void DrawListBox(bool) { ++mDraws; }
  void RefreshListBox() {}
  void HideListBox() {}

  struct Row {
    std::u16string text;
    INT32 cmd;
    UINT32 id;
    bool checked;
  };
  CControlGrafixWnd* mWnd;
  MListBoxObserver* mObserver;
  CListBoxInfo mInfo{};
  std::vector<Row> mRows;
  INT32 mCurrent = 0;
  int mDraws = 0;
};

// ---- Application interface additions ----
namespace pending {
// The application commands posted to the manager: {sub, payload}.
struct AppCommand {
  UINT8 sub;
  std::vector<UINT8> data;
};
std::vector<AppCommand>& app_commands();
}  // namespace pending
// The battery is too low for an application to start.
BOOL StandIn_IsLowBattery();
void StandIn_SendAppCommand(UINT8 aSub, const UINT8* aData, UINT32 aSize);
