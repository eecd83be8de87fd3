// STAND-IN: see library_window.h.

#include "pending/library_window.h"

#include "Apps/Common/inc/key_events.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/DB/FileViewerDBMgr.h"
#include "platform/grafix/grafix.h"

namespace {
std::u16string Cell(FSDB_ResultSet* aResult, FSDB_UINT16 aColumn) {
  char* cell = nullptr;
  FSDB_GetStr(aResult, aColumn, &cell);
  UNICHAR* wide = UTF8toUCS2_String(cell != nullptr ? cell : "");
  std::u16string out = wide != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(wide)) : u"";
  delete[] wide;
  return out;
}
}  // namespace

void CLibraryWndEbook::RefreshLibrary(BOOL aResetFocus) {
  mRows.clear();
  FileViewerDB db;
  FSDB_ResultSet* result = nullptr;
  if (db.GetFileListAll(&result, 0) == 0 && result != nullptr) {
    while (FSDB_Next(result) == FSDB_ROW) {
      Row row;
      FSDB_UINT32 id = 0;
      FSDB_UINT8 type = 0;
      FSDB_GetUInt32(result, 0, &id);
      FSDB_GetUInt8(result, 3, &type);
      row.id = id;
      row.type = type;
      row.name = Cell(result, 1);
      row.path = Cell(result, 2) + row.name;
      mRows.push_back(row);
    }
  }
  if (result != nullptr) FSDB_CloseResultSet(&result);
  if (aResetFocus || mFocus >= mRows.size()) mFocus = 0;
}

void CLibraryWndEbook::UnHideWindow() {
  RefreshLibrary(FALSE);
  mHidden = false;
  if (mObserver != nullptr) mObserver->HandleLibraryEvent(ELibraryWndOpend, 0, 0, nullptr, nullptr, 0, 0);
}

INT32 CLibraryWndEbook::GrafixWndProc(_rsEvent* pEvent) {
  if (mHidden || pEvent == nullptr || pEvent->eventType != tkeyClick) return 0;
  switch (pEvent->eventButtons) {
    case EKEYUP:
      if (mFocus > 0) --mFocus;
      break;
    case EKEYDOWN:
      if (mFocus + 1 < mRows.size()) ++mFocus;
      break;
    case EKEYCENTER: Select(mFocus); break;
    case EKEYLEFT: Close(); break;
    default: break;
  }
  return 0;
}

void CLibraryWndEbook::Select(size_t aRow) {
  if (aRow >= mRows.size() || mObserver == nullptr) return;
  // The observer may refresh the list: it gets copies.
  const Row row = mRows[aRow];
  std::u16string name = row.name, path = row.path;
  mObserver->HandleLibraryEvent(ELibraryWndItemSelected, static_cast<INT32>(aRow), -1,
                                reinterpret_cast<UNICHAR*>(name.data()), reinterpret_cast<UNICHAR*>(path.data()),
                                row.type, static_cast<INT32>(row.id));
}

void CLibraryWndEbook::Close() {
  if (mHidden) return;
  mHidden = true;
  if (mObserver != nullptr) mObserver->HandleLibraryEvent(ELibraryWndClosed, 0, 0, nullptr, nullptr, 0, 0);
}

UINT32 CLibraryWndEbook::Option(UNSIGNED aCmd, size_t aRow) {
  if (aRow >= mRows.size() || mHost == nullptr) return 0;
  const Row row = mRows[aRow];
  std::u16string path = row.path;
  UINT32 result = 0;
  mHost->ProcessLibraryOptionCommand(aCmd, path.data(), row.type, row.id, &result);
  RefreshLibrary(FALSE);
  return result;
}
