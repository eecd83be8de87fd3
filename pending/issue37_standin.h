// STAND-IN, replaced by the dialog box and dialog manager, the popup window and the
// data manager's document rows and album-art renewal, as each lands (each part below names
// what replaces it). Delete issue37_standin.h and issue37_standin.cpp when all have landed.

#pragma once

#include <string>
#include <vector>

#include "Apps/Common/inc/file_type.h"
#include "QNV5/API/qnv5.h"
#include "base/types.h"
#include "pending/movie.h"
#include "pending/music.h"

// STAND-IN, replaced by the dialog box and dialog manager (the "Dialogs" work) and the
// application interface's dialog calls. The stand-in draws nothing: it keeps each
// application dialog, logs "[DIALOG] open N: TEXT" and "[DIALOG] close N", and reports the
// automatic close of a dialog that has one (no soft keys, not a waiting dialog) to its observer
// after its time, from the application timer container under the UI lock, as the dialog
// box's own timer does.
enum DialogType : int {
  EDlgWarning = 1,
  EDlgConfirmation = 2,
  EDlgQuestion = 3,
  EDlgQuestionTimelimit = 4,
  EDlgWaiting = 5,
};
enum CmdBarType : int { ECmdNone = 0, ECmdYesNo = 3 };
enum DialogWndEvent : int {
  EDlgWndOpen = 0,
  EDlgWndClose = 1,
  EDlgWndAutoClose = 2,
  EDlgWndReceivedKeyEvent = 3,
  EDlgWndUpdating = 4,
};
inline constexpr INT16 EIDYES = 3;
inline constexpr INT16 EIDNO = 4;

class MDialogWndObserver {
 public:
  virtual ~MDialogWndObserver() = default;
  virtual void HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aAppDlgId) = 0;
};

// The dialog's id (positive).
INT32 RegisterAppDlg(MDialogWndObserver* aObserver, DialogType aDlgType, CmdBarType aCmdType, const UNICHAR* pDlgText,
                     INT32 aDisplayTime, INT32 aState);
void RequestWaitingDlgDelete(INT32 aAppDlgId);
// Whether the dialog is still open.
bool GetisOpendAppDlg(INT32 aAppDlgId);

namespace pending {
struct AppDialog {
  INT32 id;
  std::u16string text;
  DialogType type;
};
// The application dialogs open now, oldest first.
std::vector<AppDialog> OpenAppDialogs();
void ForgetAppDialogs();
}  // namespace pending

// STAND-IN, replaced by the popup window (the "Popup" work). The application manager's USB
// mode popup: the stand-in shows nothing; it logs "[POPUP] open: TEXT" and "[POPUP] close",
// and the popup's answers come through the observer's HandlePopupWndEvent.
enum PopupWndEvent : int {
  EPopupWndClosed = 0,
  EPopupItemValueChanged = 1,
  EPopupContextSaved = 2,
  EPopupSavedAndClosed = 3,
  EPopupCancelAndClosed = 4,
};
class CPopupWnd {
 public:
  explicit CPopupWnd(const UNICHAR* title);
  ~CPopupWnd();
};

// STAND-IN, replaced by the album-art renewal of the data manager work: the album-art pictures
// of the songs of a media-player music folder. DB_NO_ACCESS when the drive went away.
class CDataManager;
UINT16 MTPAlbumArtSave(CDataManager& manager, const t_char* folder);
