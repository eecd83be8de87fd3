// STAND-IN: dialogs, the USB mode popup, document rows and album-art renewal. Delete this
// file when their own work has landed.

#include "pending/issue37_standin.h"

// ---- Application dialogs ----

#include <map>
#include <memory>

#include "Apps/Common/inc/async_timer.h"
#include "DBGUTL/debug.h"
#include "SysUtil/textconv.h"

namespace {

class StandInDialog : public CAsyncTimer {
 public:
  StandInDialog(INT32 id, MDialogWndObserver* observer) : CAsyncTimer(theTContainer), id_(id), observer_(observer) {}
  ~StandInDialog() override { DeleteTimer(); }
  void TimerExpirationRoutineA(UNSIGNED) override;
  INT32 id_;
  MDialogWndObserver* observer_;
  std::u16string text_;
  DialogType type_ = EDlgConfirmation;
};

std::map<INT32, std::unique_ptr<StandInDialog>>& Dialogs() {
  static std::map<INT32, std::unique_ptr<StandInDialog>> dialogs;
  return dialogs;
}
INT32 gNextDialogId = 0;
// Dialogs that closed themselves: their timer may still be on its way out of its expiry.
std::vector<std::unique_ptr<StandInDialog>> gClosed;

void StandInDialog::TimerExpirationRoutineA(UNSIGNED) {
  ResetTimer(1, 0, NU_DISABLE_TIMER);
  const INT32 id = id_;
  MDialogWndObserver* observer = observer_;
  auto it = Dialogs().find(id);
  if (it != Dialogs().end() && it->second.get() == this) {
    gClosed.push_back(std::move(it->second));
    Dialogs().erase(it);
    DBG_LINE(KGRAFIX, "[DIALOG] close %d", static_cast<int>(id));
  }
  if (observer != nullptr) observer->HandleDialogWndEvent(EDlgWndAutoClose, 0, id);
}

}  // namespace

INT32 RegisterAppDlg(MDialogWndObserver* aObserver, DialogType aDlgType, CmdBarType aCmdType, const UNICHAR* pDlgText,
                     INT32 aDisplayTime, INT32) {
  if (gClosed.size() > 8) gClosed.erase(gClosed.begin(), gClosed.end() - 4);
  do {
    gNextDialogId = gNextDialogId % 127 + 1;
  } while (Dialogs().count(gNextDialogId) != 0);
  const INT32 id = gNextDialogId;
  auto dialog = std::make_unique<StandInDialog>(id, aObserver);
  dialog->text_ = reinterpret_cast<const char16_t*>(pDlgText);
  dialog->type_ = aDlgType;
  char line[512];
  UCS2toUTF8(line, sizeof line, pDlgText);
  for (char* c = line; *c != 0; ++c) {
    if (*c == '\n') *c = ' ';
  }
  DBG_LINE(KGRAFIX, "[DIALOG] open %d: %s", static_cast<int>(id), line);
  if (aCmdType == ECmdNone && aDlgType != EDlgWaiting && theTContainer != nullptr) {
    const UNSIGNED ticks = aDisplayTime > 0 ? static_cast<UNSIGNED>(aDisplayTime) : 1;
    dialog->CreateTimer("StandInDlg", ticks, 0, NU_ENABLE_TIMER);
  }
  Dialogs()[id] = std::move(dialog);
  return id;
}

void RequestWaitingDlgDelete(INT32 aAppDlgId) {
  if (Dialogs().erase(aAppDlgId) != 0) DBG_LINE(KGRAFIX, "[DIALOG] close %d", static_cast<int>(aAppDlgId));
}

bool GetisOpendAppDlg(INT32 aAppDlgId) { return Dialogs().count(aAppDlgId) != 0; }

std::vector<pending::AppDialog> pending::OpenAppDialogs() {
  std::vector<AppDialog> out;
  for (const auto& [id, d] : Dialogs()) out.push_back({id, d->text_, d->type_});
  return out;
}

void pending::ForgetAppDialogs() {
  Dialogs().clear();
  gClosed.clear();
  gNextDialogId = 0;
}

// ---- Document rows (STAND-IN, replaced by the document rows of the data manager work) ----

#include "Apps/Common/inc/DataManager.h"
#include "Apps/DB/FileViewerDBMgr.h"

void CDataManager::AddFileInfoToDBFV(const std::u16string& aFileName, const std::u16string& aPath,
                                     const std::u16string& aFullPath, bool) {
  FileViewer_t row{};
  auto put = [](UNICHAR* field, const std::u16string& text) {
    size_t i = 0;
    for (; i < text.size() && i < 255; ++i) field[i] = text[i];
    field[i] = 0;
  };
  put(row.FileName, aFileName);
  put(row.Location, aPath);
  t_stat st{};
  if (qnv5_stat(reinterpret_cast<const t_char*>(aFullPath.c_str()), &st) != 0 && DBG_ON(KERROR)) {
    sprintln("getFileSize file error: %d \r\n", static_cast<int>(qnv5_get_errno()));
  }
  row.FileSize = st.st_size;
  row.FileType = GetFileType(aFileName);
  row.Locked = static_cast<UINT8>(st.st_mode & 1);
  row.CreatedDate = st.st_mtime;
  mFileViewerDBManager.AddFile(&row);
}

// ---- The USB mode popup ----

CPopupWnd::CPopupWnd(const UNICHAR* title) {
  char line[256];
  UCS2toUTF8(line, sizeof line, title);
  DBG_LINE(KGRAFIX, "[POPUP] open: %s", line);
}
CPopupWnd::~CPopupWnd() { DBG_LINE(KGRAFIX, "[POPUP] close"); }

// ---- Album art of the media-player folders ----

UINT16 MTPAlbumArtSave(CDataManager&, const t_char* folder) {
  t_DIR* dir = qnv5_opendir(folder);
  if (dir == nullptr) {
    const t_int32 error = qnv5_get_errno();
    return error == QNV5_EEJECT || error == QNV5_EIO ? 2 : 0;
  }
  qnv5_closedir(dir);
  return 0;
}
