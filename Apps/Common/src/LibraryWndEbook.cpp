// The documents library: its list of documents, the option menu of the focused document, the
// questions and popups its commands raise, and the operations over several documents.
//
// The operations over several documents hold the UI lock and give it away for a moment at every
// document, so that the dispatcher can deliver the Stop key of their waiting dialog. The modem
// side hears of every document that changed, each with its own state, and the end message says
// what was done.

#include "Apps/Common/inc/LibraryWndEbook.h"

#include <algorithm>
#include <cstdio>

#include "Apps/AppMgr/inc/app_requests.h"
#include "Apps/Common/inc/CommonFileManager.h"
#include "Apps/Common/inc/DataManager.h"
#include "Apps/Common/inc/LibraryWndPMP.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/inc/window_lists.h"
#include "FSDB/MediaDB/FileViewerDBMgr.h"
#include "Apps/EBook/inc/EbookWnd.h"
#include "base/DBGUTL/debug.h"
#include "base/Settings/setting_manager.h"
#include "base/SysUtil/textconv.h"
#include "base/base/panic.h"

namespace {
constexpr INT32 kOpen = 170;
constexpr INT32 kSendMms = 48, kSendEmail = 49, kSendBt = 50;
constexpr INT32 kDeleteSelected = 52, kDeleteMultiple = 53, kDeleteAll = 173;
constexpr INT32 kBtSelected = 57, kBtMultiple = 58;
constexpr INT32 kDetails = 61, kLock = 76;
constexpr UINT8 kDocument = 3;  // EDocument
// Messages carry documents below 300 KiB.
constexpr UINT32 kMessageSizeLimit = 307199;
constexpr UNSIGNED kDialogMs = 3000;
constexpr UINT32 kRow = EListText | EFrontNumber;
constexpr UINT32 kGroupRow = EListText | ESubListBox | EFrontNumber;

const UNICHAR* U(const std::u16string& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }
std::u16string S(const UNICHAR* t) {
  return t == nullptr ? std::u16string() : std::u16string(reinterpret_cast<const char16_t*>(t));
}

template <typename Id>
std::u16string Text(Id aId) {
  UNICHAR buffer[256];
  UTF8toUCS2(buffer, 256, get_text(aId, static_cast<UINT16>(TheSetting.GetData(DATA_LANGUAGE))));
  return S(buffer);
}

std::u16string Cell(FSDB_ResultSet* aResult, FSDB_UINT16 aColumn) {
  char* cell = nullptr;
  FSDB_GetStr(aResult, aColumn, &cell);
  UNICHAR* wide = UTF8toUCS2_String(cell != nullptr ? cell : "");
  std::u16string out = S(wide);
  delete[] wide;
  return out;
}

UINT32 Number(FSDB_ResultSet* aResult, FSDB_UINT16 aColumn) {
  FSDB_UINT32 value = 0;
  FSDB_GetUInt32(aResult, aColumn, &value);
  return value;
}

bool OnCard(const std::u16string& aPath) { return aPath.size() > 1 && aPath[1] == u'b'; }

bool IsEmpty(const UNICHAR* aText) { return aText != nullptr && IsEmptyRow(aText); }

CDataManager& Data() { return PlayerDataManager(); }
}  // namespace

CLibraryWndEbook::CLibraryWndEbook(CControlGrafixWnd* aParentWnd, MLibraryObserver* aObserver, CEbookWnd* aEbookWnd,
                                   CAsyncTimerContainer* aTContainer)
    : CLibraryWnd(aParentWnd, aObserver, aTContainer),
      mFileViewerDB(new FileViewerDB()),
      mEbookWnd(aEbookWnd),
      mFileManager(new CFileManager()) {
  mLibraryStatus1 = ETabAllAfterListByCategory;
}

CLibraryWndEbook::~CLibraryWndEbook() {
  StopLibTimer();
  if (!mIsHidden) HideWindow();
  delete mFileViewerDB;
  delete mCmdBar;
  delete mFileManager;
}

// ---- The list ----

void CLibraryWndEbook::DoCreateListBoxWnd(UNICHAR*, INT32, bool aUpdateFlag) {
  CListBox* list = CurrentListBox();
  if (list == nullptr) return;
  list->ResetListBox(nullptr);
  if (GetListBy() != -1) return;
  if (mCurrentTab == 0) {
    const bool cardVisible = mEbookWnd != nullptr && mEbookWnd->GetBTVisibiltiyForMMC() != 0;
    const std::u16string kb = Text(LSETTING_MEMORY_STATUS_KB);
    FSDB_ResultSet* rs = nullptr;
    const bool read = mFileViewerDB->GetFileListAll(&rs, gTflashStatus == 0 ? 1 : 0) == 0 && rs != nullptr;
    UINT32 listed = 0;
    while (read) {
      MGrafixProc::UpdateUILock();
      if (FSDB_Next(rs) != FSDB_ROW) break;
      // FileID, FileName, Location, FileType, BTVisible, Locked, CreatedDate, FileSize
      const UINT32 type = Number(rs, 3);
      if (type == 0) continue;
      const UINT32 id = Number(rs, 0);
      const std::u16string name = Cell(rs, 1);
      const std::u16string path = Cell(rs, 2) + name;
      const bool visible = OnCard(path) ? cardVisible : Number(rs, 4) != 0;
      UINT32 itemType = EListText | E2ndLineText;
      if (visible) itemType |= EListBTVisibility;
      if (Number(rs, 5) != 0) itemType |= EListLockImage;
      const UINT32 at = list->AddItem(U(name), itemType, U(path), static_cast<INT32>(type), id);
      const UINT32 bytes = Number(rs, 7);
      char size[32];
      std::snprintf(size, sizeof size, "[%u", static_cast<unsigned>(bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0)));
      std::u16string line;
      for (const char* c = size; *c != 0; ++c) line += static_cast<char16_t>(*c);
      line += kb + u"]";
      list->Add2ndLineText(at, U(line));
      if (mFocusFileIDforTVout != 0 && mFocusFileIDforTVout == id) {
        mFocusIndexforTVout = at;
        mFocusFileIDforTVout = 0;
      }
      ++listed;
    }
    if (read) {
      mListBoxEmpty = listed == 0;
      if (mListBoxEmpty) list->AddItem(U(Text(LPMP_EMPTY)), EListText, nullptr, -1, 0);
    }
    if (rs != nullptr) FSDB_CloseResultSet(&rs);
    DBG_LINE(KGRAFIX, "[Documents] Library: %d documents", static_cast<int>(listed));
  }
  if (mFocusIndexforTVout != 0) {
    // The named document's row is focused on its page, whatever focus the list kept.
    const UINT32 perPage = std::max<UINT32>(1, list->GetNumberOfItemsPerPage());
    list->SetSubProtectPrevStatus(mFocusIndexforTVout / perPage * perPage, mFocusIndexforTVout);
    mFocusIndexforTVout = 0;
  }
  list->DrawListBox(aUpdateFlag);
}

void CLibraryWndEbook::RefreshLibrary(BOOL aIsUpdateFlag) {
  CListBox* list = CurrentListBox();
  ASSERT(list != nullptr);
  if (list == nullptr) return;
  list->SetProtectPrevStatus();
  LibraryStatus status = GetLibraryStatus();
  DoCreateListBoxWnd(nullptr, -1, aIsUpdateFlag != FALSE);
  if (status == ENoTabPlayListOpened) {
    SetLibraryStatus(GetPrevLibraryStatus());
    SetLibraryStatus(ENoTabPlayListOpened);
    return;
  }
  if (list->GetSublistState()) {
    list->SetSublistState(false);
    if (status > 0) status = static_cast<LibraryStatus>(status - 1);
  }
  SetLibraryStatus(status);
}

bool CLibraryWndEbook::FocusedRow(std::u16string* aName, std::u16string* aPath, INT32* aType, UINT32* aId) {
  CListBox* list = CurrentListBox();
  if (list == nullptr || list->GetListBoxItemCount() == 0) return false;
  UNICHAR* text = nullptr;
  UNICHAR* path = nullptr;
  INT32 cmd = 0;
  UINT32 id = 0;
  list->GetCurrentItemData(text, path, cmd, id);
  if (aName != nullptr) *aName = S(text);
  if (aPath != nullptr) *aPath = S(path);
  if (aType != nullptr) *aType = cmd;
  if (aId != nullptr) *aId = id;
  return id != 0;
}

std::u16string CLibraryWndEbook::GetLibraryFocusFile() {
  std::u16string path;
  FocusedRow(nullptr, &path, nullptr, nullptr);
  return path;
}

void CLibraryWndEbook::DoListBoxKeyClicked(ListBoxEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                                          UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd, INT32 aItemId) {
  switch (aEvent) {
    case EListBoxFocusChanged: {
      mCurrentIndex = static_cast<UINT32>(aParentIndex);
      const LibraryStatus status = GetLibraryStatus();
      const bool child = aChildIndex != -1;
      LibraryStatus next = status;
      if (status == ETabAllAfterListByCategory || status == ETabAllAfterListByFile) {
        next = child ? ETabAllAfterListByFile : ETabAllAfterListByCategory;
      } else if (status == ETabBookmarkCategory || status == ETabBookmarkFile) {
        next = child ? ETabBookmarkFile : ETabBookmarkCategory;
      } else if (status == ETabScrabCategory || status == ETabScrabFile) {
        next = child ? ETabScrabFile : ETabScrabCategory;
      }
      if (next != status) SetLibraryStatus(next);
      break;
    }
    case EListBoxItemSelected:
      OpenSelectedFile(static_cast<UINT32>(aItemId), aCmd, aItemText, aAdditionalText);
      break;
    case EListBoxItemChecked: {
      if (mSelectListBox == nullptr) break;
      CListBoxItem* row = mSelectListBox->GetListBoxItem(mSelectListBox->GetCurrentItemIndex());
      const std::u16string all = Text(LPMP_ALL);
      const bool allRow = aItemText != nullptr && S(aItemText).compare(0, all.size(), all) == 0;
      const bool checked = row != nullptr && row->mFrontChecked;
      if ((allRow && mIsExistMMCFile) || (!allRow && OnCard(S(aAdditionalText)))) {
        if (allRow) mIsCheckedItemAll = true;
        if (checked) {
          mBTDisableConfirmMultiple = true;
          Question(Text(LDLG_MMC_BT_VISIBILITY_DISABLE));
        } else {
          mBTEnableConfirmMultiple = true;
          Question(Text(LDLG_MMC_BT_VISIBILITY_ENABLE));
        }
      } else {
        mSelectListBox->ToggleCurrentItemSelectionFront();
      }
      break;
    }
    default:
      break;
  }
}

void CLibraryWndEbook::OpenSelectedFile(UINT32 aItemId, INT32 aType, const UNICHAR* aName, const UNICHAR* aPath) {
  if (aItemId == 0) return;  // the "Empty" row
  if (aType == 0) {
    Message(Text(LDOC_UNSUPPORTED_TYPE), ECmdOkOnlyL);
    return;
  }
  // The observer hides the library, which may rebuild its rows: it gets copies.
  std::u16string name = S(aName), path = S(aPath);
  if (mObserver != nullptr) {
    mObserver->HandleLibraryEvent(ELibraryWndItemSelected, -1, -1, reinterpret_cast<UNICHAR*>(name.data()),
                                  reinterpret_cast<UNICHAR*>(path.data()), aType, static_cast<INT32>(aItemId));
  }
}

// ---- The option menu ----

void CLibraryWndEbook::DoOpenOptionWnd() {
  if (mSelectMode) return;
  if (mListBox != nullptr) mListBox->ResetListBox(nullptr);
  delete mListBox;
  mListBox = nullptr;
  delete mOptionWnd;
  mOptionWnd = nullptr;
  const bool withList = !mListBoxEmpty;
  mOptionWnd = new COptionWnd(withList ? TRUE : FALSE, TRUE, nullptr);
  mOptionWnd->CreateWindow(false, mParentWnd, static_cast<UINT16>(mAppId), this);
  if (withList) {
    mListBox = CreateOptionList(mOptionWnd, mTContainer);
    MakeOptionListBox();
  }
  mOptionWnd->InitOptionWnd(mListBox);
}

void CLibraryWndEbook::MakeOptionListBox() {
  if (mListBox == nullptr) return;
  auto row = [&](const std::u16string& aText, INT32 aCmd) { mListBox->AddItem(U(aText), kRow, nullptr, aCmd, 0); };
  auto group = [&](const std::u16string& aText, std::initializer_list<std::pair<std::u16string, INT32>> aRows) {
    const UINT32 at = mListBox->AddItem(U(aText), kGroupRow, nullptr, -1, 0, false, 0,
                                        static_cast<UINT32>(aRows.size()));
    for (const auto& r : aRows) mListBox->AddSubListBoxItem(at, U(r.first), EListText, nullptr, r.second, 0);
  };
  auto deletes = [&] {
    group(Text(LOPT_DELETE_S), {{Text(LOPT_SELECTED), kDeleteSelected},
                                {Text(LOPT_MULTIPLE), kDeleteMultiple},
                                {Text(LOPT_ALL), kDeleteAll}});
  };
  switch (GetLibraryStatus()) {
    case ETabAllAfterListByCategory:
    case ETabBookmarkCategory:
    case ETabScrabCategory: {
      INT32 type = 0;
      UINT32 id = 0;
      FocusedRow(nullptr, nullptr, &type, &id);
      if (type >= 1 && type <= 9) row(Text(LDOC_OPEN), kOpen);
      group(Text(LOPT_SEND_VIA_S), {{Text(LOPT_MMS), kSendMms}, {Text(LOPT_EMAIL), kSendEmail}, {Text(LOPT_BT), kSendBt}});
      deletes();
      group(Text(LOPT_BT_VISIBILITY_S), {{Text(LOPT_SELECTED), kBtSelected}, {Text(LOPT_MULTIPLE), kBtMultiple}});
      char locked = 0;
      mFileViewerDB->GetFileLock(id, &locked);
      row(Text(locked != 0 ? LOPT_UNLOCK : LOPT_LOCK), kLock);
      row(Text(LDOC_DETAILS), kDetails);
      break;
    }
    case ETabAllBeforeListBy:
    case ETabAllAfterListByFile:
    case ETabAllAfterListByNativeFile:
    case ETabBookmarkFile:
    case ETabScrabFile:
      deletes();
      break;
    default:
      break;
  }
}

void CLibraryWndEbook::DoHandleOptionWndEvent(OptionWndEvent aEvent, INT32 aParentIndex, INT32 aChildIndex,
                                              UNICHAR* aItemText, UNICHAR* aAdditionalText, INT32 aCmd) {
  if (aEvent != EOptionItemSelected) return;
  if (aCmd == kOpen || aCmd == kSendMms || aCmd == kSendEmail || aCmd == kSendBt) {
    std::u16string path;
    INT32 type = 0;
    UINT32 id = 0;
    if (!FocusedRow(nullptr, &path, &type, &id)) return;
    if (aCmd == kOpen && type == 0) {
      Message(Text(LDOC_UNSUPPORTED_TYPE), ECmdOkOnlyL);
      return;
    }
    if ((aCmd == kSendMms || aCmd == kSendEmail) && mFileManager->GetFileSize(path) > kMessageSizeLimit) {
      CAppInterface::RegisterAppDlg(nullptr, EDlgWarning, ECmdNone, U(Text(LPMP_FILESIZE_LIMIT)), kDialogMs, 0);
      return;
    }
    if (mEbookWnd != nullptr) {
      mEbookWnd->ProcessLibraryOptionCommand(static_cast<UNSIGNED>(aCmd), path.data(), type, id, nullptr);
    }
    return;
  }
  ProcessCmd(aParentIndex, aChildIndex, aItemText, aAdditionalText, aCmd);
}

void CLibraryWndEbook::ProcessCmd(INT32, INT32, UNICHAR*, UNICHAR*, INT32 aCmd) {
  switch (aCmd) {
    case kDeleteSelected:
    case kDeleteMultiple:
    case kDeleteAll: {
      CListBox* list = CurrentListBox();
      if (GetLibraryStatus() == ETabAllAfterListByCategory && list != nullptr && list->GetListBoxItemCount() > 0 &&
          IsEmpty(list->GetCurrentItemText())) {
        Warning(Text(LDOC_NO_ITEM));
        return;
      }
      DeleteCommand(aCmd);
      break;
    }
    case kBtSelected:
    case kBtMultiple: ToggleBTVisibility(aCmd); break;
    case kDetails: PopDetailWnd(); break;
    case kLock: ToggleLock(); break;
    default: break;
  }
}

// ---- One document ----

void CLibraryWndEbook::DeleteCommand(INT32 aCmd) {
  if (aCmd == kDeleteMultiple) {
    OpenMultipleList(kDeleteMultiple);
    return;
  }
  if (aCmd == kDeleteAll) {
    OpenDeletePopupWnd(kDeleteAll);
    return;
  }
  UINT32 id = 0;
  if (!FocusedRow(nullptr, nullptr, nullptr, &id)) return;
  if (Data().IsLockDocumentItem(id)) {
    Message(Text(LDLG_LOCKED_ITEM_CANNOT_DELETE));
    return;
  }
  mDeleteConfirmDlgOpened = true;
  Question(Text(LDLG_IS_DELETE));
}

void CLibraryWndEbook::ToggleBTVisibility(INT32 aCmd) {
  if (aCmd == kBtMultiple) {
    OpenMultipleList(kBtMultiple);
    return;
  }
  std::u16string path;
  INT32 type = 0;
  UINT32 id = 0;
  if (!FocusedRow(nullptr, &path, &type, &id) || mEbookWnd == nullptr) return;
  if (OnCard(path)) {
    if (mEbookWnd->GetBTVisibiltiyForMMC() != 0) {
      mBTDisableConfirmDlgOpened = true;
      Question(Text(LDLG_MMC_BT_VISIBILITY_DISABLE));
    } else {
      mBTEnableConfirmDlgOpened = true;
      Question(Text(LDLG_MMC_BT_VISIBILITY_ENABLE));
    }
    return;
  }
  UINT32 now = 0;
  mEbookWnd->ProcessLibraryOptionCommand(kBtSelected, path.data(), type, id, &now);
  Message(Text(now != 0 ? LDLG_BT_VISIBILITY_ENABLED : LDLG_BT_VISIBILITY_DISABLED));
  RequestChangeBTVisibility(kDocument, now != 0, U(path));
  RefreshLibrary(TRUE);
}

void CLibraryWndEbook::ToggleLock() {
  std::u16string path;
  INT32 type = 0;
  UINT32 id = 0;
  if (!FocusedRow(nullptr, &path, &type, &id) || mEbookWnd == nullptr) return;
  UINT32 now = 0;
  mEbookWnd->ProcessLibraryOptionCommand(kLock, path.data(), type, id, &now);
  Message(Text(now != 0 ? LDLG_LOCKED : LDLG_UNLOCKED));
  RequestChangeProtectionCPFile(kDocument, now != 0, U(path));
  RefreshLibrary(TRUE);
}

// The documents window's detail window shows the record; keys reach it before the library.
void CLibraryWndEbook::PopDetailWnd() {
  std::u16string path;
  if (!FocusedRow(nullptr, &path, nullptr, nullptr) || mEbookWnd == nullptr ||
      mEbookWnd->mEbookOptionCommand == nullptr) {
    return;
  }
  mTagDetail = mEbookWnd->mEbookOptionCommand->GetDetailInfo(path);
  mEbookWnd->mEbookOptionCommand->Detail(mTagDetail);
}

// ---- Popups, questions and messages ----

INT32 CLibraryWndEbook::Message(const std::u16string& aText, CmdBarType aBar) {
  return CAppInterface::RegisterAppDlg(this, EDlgConfirmation, aBar, U(aText), kDialogMs, 0);
}

INT32 CLibraryWndEbook::Question(const std::u16string& aText) {
  return CAppInterface::RegisterAppDlg(this, EDlgConfirmation, ECmdYesNo, U(aText), kDialogMs, 0);
}

void CLibraryWndEbook::Warning(const std::u16string& aText) {
  CAppInterface::RegisterAppDlg(this, EDlgWarning, ECmdNone, U(aText), kDialogMs, 0);
}

void CLibraryWndEbook::OpenDeletePopupWnd(INT32 aCmd) {
  delete mPopupListBox;
  mPopupListBox = nullptr;
  delete mPopupWnd;
  mPopupWnd = nullptr;
  const std::u16string title = aCmd == kDeleteAll ? Text(LPOPUP_DELETE_ALL) : Text(LALBUM_POPUP_DEL_MUL);
  mPopupWnd = new CPopupWnd(mParentWnd, this);
  mPopupWnd->CreatePopupWnd(true, U(title), ECmdSelectBack);
  mPopupListBox = CreatePopupList(mPopupWnd, mTContainer, 2);
  mPopupListBox->AddItem(U(Text(LPOPUP_LOCKED_ITEMS)), EListText | EListCheckBox, nullptr, -1, 0);
  mPopupListBox->SelectItemFront(0, true);
  mPopupWnd->InitPopupWnd(mPopupListBox, nullptr, true);
  (aCmd == kDeleteAll ? mDeleteAllConfirmPopupOpened : mDeleteMultipleConfirmPopupOpened) = true;
}

void CLibraryWndEbook::OpenDeleteDialog() { OpenDeletePopupWnd(kDeleteMultiple); }

void CLibraryWndEbook::SetBluetoothVisibility() { PostMultipleOperation(kBtMultiple); }

void CLibraryWndEbook::DoHandlePopupWndEvent(PopupWndEvent aEvent, INT32, void* aData) {
  if (aEvent == EPopupSavedAndClosed && (mDeleteAllConfirmPopupOpened || mDeleteMultipleConfirmPopupOpened)) {
    const bool all = mDeleteAllConfirmPopupOpened;
    mDeleteAllConfirmPopupOpened = mDeleteMultipleConfirmPopupOpened = false;
    const UINT32 checks = aData != nullptr ? *static_cast<const UINT32*>(aData) : 0;
    mDeleteLockItem = (checks & 1) != 0;
    (all ? mDeleteAllConfirmDlgOpened : mDeleteMultipleConfirmDlgOpened) = true;
    Question(Text(all ? LDLG_IS_DELETE_ALL : LDLG_IS_DELETE));
  }
  if (aEvent == EPopupWndClosed || aEvent == EPopupSavedAndClosed || aEvent == EPopupCancelAndClosed) {
    mDeleteAllConfirmPopupOpened = mDeleteMultipleConfirmPopupOpened = false;
    if (mObserver != nullptr) mObserver->HandleLibraryEvent(ELibraryWndOpFinished, -1, -1, nullptr, nullptr, -1, -1);
  }
}

void CLibraryWndEbook::DoHandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32) {
  if (aDlgEvent != EDlgWndClose) return;
  const bool yes = aOpCode == EIDYES;
  if (mDeleteConfirmDlgOpened) {
    mDeleteConfirmDlgOpened = false;
    if (!yes) return;
    std::u16string path;
    INT32 type = 0;
    UINT32 id = 0;
    if (!FocusedRow(nullptr, &path, &type, &id) || mEbookWnd == nullptr) return;
    UINT32 done = 0;
    mEbookWnd->ProcessLibraryOptionCommand(kDeleteSelected, path.data(), type, id, &done);
    if (done != 0) {
      Message(Text(LDLG_DELETED));
      RequestDeleteCPFile(kDocument, U(path));
    } else {
      Message(Text(LALBUM_DLG_FAIL));
    }
    RefreshLibrary(TRUE);
  } else if (mDeleteAllConfirmDlgOpened) {
    mDeleteAllConfirmDlgOpened = false;
    if (yes) PostMultipleOperation(static_cast<UINT8>(kDeleteAll));
  } else if (mDeleteMultipleConfirmDlgOpened) {
    mDeleteMultipleConfirmDlgOpened = false;
    if (yes) PostMultipleOperation(kDeleteMultiple);
  } else if (mBTDisableConfirmDlgOpened || mBTEnableConfirmDlgOpened) {
    const bool on = mBTEnableConfirmDlgOpened;
    mBTDisableConfirmDlgOpened = mBTEnableConfirmDlgOpened = false;
    if (!yes || mEbookWnd == nullptr) return;
    mEbookWnd->SetBTVisibilityForMMC(on ? 1 : 0);
    Message(Text(on ? LDLG_BT_VISIBILITY_ENABLED : LDLG_BT_VISIBILITY_DISABLED));
    RequestChangeBTVisibility(kDocument, on, reinterpret_cast<const UNICHAR*>(u"/b/"));
    RefreshLibrary(TRUE);
  } else if (mBTDisableConfirmMultiple || mBTEnableConfirmMultiple) {
    ASSERT(mSelectListBox != nullptr);
    const bool on = mBTEnableConfirmMultiple;
    mBTDisableConfirmMultiple = mBTEnableConfirmMultiple = false;
    if (!yes || mSelectListBox == nullptr) {
      mIsCheckedItemAll = false;
      return;
    }
    if (mIsCheckedItemAll) {
      mIsCheckedItemAll = false;
      mSelectListBox->ToggleCurrentItemSelectionFront();
    } else {
      if (!on && mSelectListBox->IsItemChecked(0)) mSelectListBox->SelectItemFront(0, false);
      mSelectListBox->ToggleItemSelectionFrontMMC(on ? TRUE : FALSE);
    }
  } else if (mMultipleListOperationDlgOpened && aOpCode == EIDSTOP) {
    // The Stop key closed the waiting dialog; the running operation ends at its next document.
    mMultipleListOperationDlgOpened = false;
    mMultipleListOperationStop = true;
  }
}

// ---- Several documents ----

void CLibraryWndEbook::OpenMultipleList(INT32 aOption) {
  CListBox* list = CurrentListBox();
  ASSERT(list != nullptr);
  if (list == nullptr) return;
  if (list->GetListBoxItemCount() == 0 || (list->GetListBoxItemCount() == 1 && IsEmpty(list->GetItemText(0)))) {
    Warning(Text(LDOC_NO_ITEM));
    return;
  }
  const std::u16string focused = S(list->GetCurrentItemText());
  delete[] mSubTitleText;
  mSubTitleText = new UNICHAR[focused.size() + 1];
  std::copy(focused.begin(), focused.end(), mSubTitleText);
  mSubTitleText[focused.size()] = 0;
  mListOption = aOption;
  mSelectMode = true;
  if (mCmdBar == nullptr) {
    mCmdBar = new CCommandBar(this);
    mCmdBar->SetData(aOption == kBtMultiple ? ECmdAddBackCheck : ECmdDeleteBackCheck, CRect(0, 210, 320, 30),
                     ETextWhite, true);
    mCmdBar->PrepareControl();
  }
  CListBoxInfo info = SelectListInfo();
  list->ResetListBox(&info);
  mIsExistMMCFile = Data().OpenSelectListDocument(list, EListText | EListCheckBox, aOption) != FALSE;
  list->DrawListBox(true);
  list->SetSelectMode(true, mListOption);
  mSelectListBox = list;
  StopLibTimer();
}

void CLibraryWndEbook::ReleaseSelectMode() {
  if (!EndSelectMode(mCmdBar, mIsExistMMCFile)) return;
  if (CListBox* list = CurrentListBox()) list->SetSelectMode(false, 0);
  mSelectListBox = nullptr;
  DoCreateListBoxWnd(nullptr, -1, true);
  StartLibTimer();
}

void CLibraryWndEbook::PostMultipleOperation(UINT8 aOperation) {
  CQueue* queue = mEbookWnd != nullptr ? mEbookWnd->GetAppQueue() : GetAppQueue();
  SetCommand(queue, ECMD_MAIN_EBOOK_UIEVENT, ECMD_MULTIPLE_OPERATION, &aOperation, 1, CMODE_SUSPEND);
}

void CLibraryWndEbook::OpenWaiting(const std::u16string& aText) {
  // A waiting dialog stays until the operation removes it or its Stop key is pressed.
  mWaitingDlgID = CAppInterface::RegisterAppDlg(this, EDlgWaiting, ECmdStopOnlyR, U(aText), kDialogMs, 0);
  mMultipleListOperationDlgOpened = true;
}

void CLibraryWndEbook::EndMultiple(bool aStopped, const std::u16string& aDoneText) {
  if (aStopped && mAppExiting) {
    if (mMultipleListOperationDlgOpened) CAppInterface::RequestWaitingDlgDelete(mWaitingDlgID);
  } else if (aStopped) {
    if (mMultipleListOperationDlgOpened) CAppInterface::RequestWaitingDlgDelete(mWaitingDlgID);
    Message(Text(LCMDBAR_CANCEL));
  } else {
    if (mMultipleListOperationDlgOpened) CAppInterface::RequestWaitingDlgDelete(mWaitingDlgID);
    Message(aDoneText);
  }
  mMultipleListOperationStop = false;
}

void CLibraryWndEbook::DoBTVisibility() {
  OpenWaiting(Text(LDLG_WAITING));
  bool stopped = false;
  bool cardSet = false;
  const UINT32 n = mSelectListBox != nullptr ? mSelectListBox->GetListBoxItemCount() : 0;
  for (UINT32 i = 0; i < n; ++i) {
    const CListBoxItem* row = mSelectListBox->GetListBoxItem(i);
    if (row == nullptr || row->mListBoxItemID == 0) continue;  // the "All" row
    const bool on = row->mFrontChecked;
    const std::u16string path = S(row->mListBoxAdditionalText);
    if (OnCard(path)) {
      // One setting stands for every memory-card document: the first card row sets it.
      if (!cardSet && mEbookWnd != nullptr) {
        cardSet = true;
        const bool was = mEbookWnd->GetBTVisibiltiyForMMC() != 0;
        mEbookWnd->SetBTVisibilityForMMC(on ? 1 : 0);
        if (was != on) RequestChangeBTVisibility(kDocument, on, reinterpret_cast<const UNICHAR*>(u"/b/"));
      }
    } else {
      INT8 was = 0;
      Data().GetFileBTVisibleDocument(row->mListBoxItemID, &was);
      if (Data().SetFileBTVisibleDocument(row->mListBoxItemID, on ? 1 : 0) == 0 && (was != 0) != on) {
        RequestChangeBTVisibility(kDocument, on, U(path));
      }
    }
    MGrafixProc::UpdateUILock();
    if (mMultipleListOperationStop) {
      stopped = true;
      break;
    }
  }
  EndMultiple(stopped, Text(LDLG_DONE));
  if (!mAppExiting) ReleaseSelectMode();
  mMultipleListOperationDlgOpened = false;
}

namespace {
// The documents of the rows an operation deletes: FileID and full path.
struct Doomed {
  UINT32 id;
  std::u16string path;
};
}  // namespace

static void DeleteRows(CLibraryWndEbook& aLib, const std::vector<Doomed>& aRows, bool aYieldFirst, bool* aStopped,
                       UINT32* aDeleted) {
  // The document the viewer shows is closed before its file goes.
  UINT32 shownId = 0;
  if (aLib.mEbookWnd != nullptr) {
    const std::u16string shown = aLib.mEbookWnd->GetFilePath();
    const size_t slash = shown.rfind(u'/');
    if (slash != std::u16string::npos) {
      aLib.mFileViewerDB->GetFileIDByName(shown.substr(slash + 1), shown.substr(0, slash + 1), &shownId);
    }
  }
  CDataManager::SetUpdateFlag(1);
  for (const Doomed& row : aRows) {
    if (aYieldFirst) {
      MGrafixProc::UpdateUILock();
      if (aLib.mMultipleListOperationStop) {
        *aStopped = true;
        break;
      }
    }
    if (aLib.mDeleteLockItem || !Data().IsLockDocumentItem(row.id)) {
      if (shownId != 0 && row.id == shownId && aLib.mEbookWnd != nullptr) aLib.mEbookWnd->ShutdownCurrentOpenedFile();
      Data().DeleteDocumentFile(row.id, reinterpret_cast<const t_char*>(row.path.c_str()));
      t_stat st{};
      if (qnv5_stat(reinterpret_cast<const t_char*>(row.path.c_str()), &st) != 0) {
        ++*aDeleted;
        RequestDeleteCPFile(kDocument, U(row.path));
      }
    }
    if (!aYieldFirst) {
      MGrafixProc::UpdateUILock();
      if (aLib.mMultipleListOperationStop) {
        *aStopped = true;
        break;
      }
    }
  }
  CDataManager::SetUpdateFlag(0);
}

void CLibraryWndEbook::DoDeleteAll() {
  OpenWaiting(Text(LDLG_DELETING));
  std::vector<Doomed> rows;
  if (CListBox* list = CurrentListBox()) {
    for (UINT32 i = 0; i < list->GetListBoxItemCount(); ++i) {
      const CListBoxItem* row = list->GetListBoxItem(i);
      if (row != nullptr && row->mListBoxItemID != 0) rows.push_back({row->mListBoxItemID, S(row->mListBoxAdditionalText)});
    }
  }
  bool stopped = false;
  UINT32 deleted = 0;
  DeleteRows(*this, rows, true, &stopped, &deleted);
  DBG_LINE(KGRAFIX, "[Documents] Library: %u of %u documents deleted", static_cast<unsigned>(deleted),
           static_cast<unsigned>(rows.size()));
  EndMultiple(stopped, deleted != 0 || rows.empty() ? Text(LDLG_DELETED) : Text(LALBUM_DLG_FAIL));
  if (!mAppExiting) RefreshLibrary(TRUE);
  mMultipleListOperationDlgOpened = false;
}

void CLibraryWndEbook::DoDeleteMultiple() {
  OpenWaiting(Text(LDLG_DELETING));
  std::vector<Doomed> rows;
  if (mSelectListBox != nullptr) {
    for (CListBoxItem* row : mSelectListBox->GetFrontSelectedItemVector()) {
      if (row != nullptr && row->mListBoxItemID != 0) rows.push_back({row->mListBoxItemID, S(row->mListBoxAdditionalText)});
    }
  }
  bool stopped = false;
  UINT32 deleted = 0;
  DeleteRows(*this, rows, false, &stopped, &deleted);
  DBG_LINE(KGRAFIX, "[Documents] Library: %u of %u documents deleted", static_cast<unsigned>(deleted),
           static_cast<unsigned>(rows.size()));
  EndMultiple(stopped, deleted != 0 || rows.empty() ? Text(LDLG_DELETED) : Text(LALBUM_DLG_FAIL));
  if (!mAppExiting) ReleaseSelectMode();
  mMultipleListOperationDlgOpened = false;
}
