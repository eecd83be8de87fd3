// STAND-IN: the USB mode popup, document rows and album-art renewal. Delete this file when
// their own work has landed.

#include "pending/issue37_standin.h"

#include "DBGUTL/debug.h"
#include "SysUtil/textconv.h"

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
