// The players' library: its life, the play queue (building it, recording a play, the current
// entry), next and previous by the repeat mode and the skip marks, and shuffle.

#include "Apps/Common/inc/LibraryWndPMP.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "Apps/Common/inc/LibraryListWndPMP.h"
#include "Apps/Common/inc/PMPPlayer.h"
#include "base/DBGUTL/debug.h"
#include "base/base/panic.h"
#include "image_index.h"

UINT8 mMusicRepeat = 0;
UINT8 mMovieRepeat = 0;
UINT8 removeall_flag = 0;
UINT8 mDelete = 0;

// Holds no tables of its own: every call goes to the library's tables.
CDataManager& PlayerDataManager() {
  static CDataManager* manager = new CDataManager();
  return *manager;
}

namespace {
CDataManager& Data() { return PlayerDataManager(); }
UNICHAR gNoFile[1] = {0};

bool StartsWith(const UNICHAR* aText, const std::u16string& aPrefix) {
  if (aText == nullptr) return false;
  for (size_t i = 0; i < aPrefix.size(); ++i) {
    if (aText[i] != aPrefix[i]) return false;
  }
  return true;
}
}  // namespace

CLibraryWndPMP::CLibraryWndPMP(CPMPPlayer* aPlayer, MLibraryObserver* aObserver,
                               CAsyncTimerContainer* aTContainer)
    : CLibraryWnd(aPlayer, aObserver, aTContainer), mPMPPlayer(aPlayer) {}

CLibraryWndPMP::~CLibraryWndPMP() {
  if (!mIsHidden) HideWindow();
  // The list window lies over the player too: it goes before the player closes.
  delete mLibraryListWndPMP;
  mLibraryListWndPMP = nullptr;
  FreeQueue();
  delete[] mShuffleNumbers;
  mShuffleNumbers = nullptr;
  delete mDetailWnd;
  mDetailWnd = nullptr;
  delete mCmdBar;
  mCmdBar = nullptr;
  delete mSubLTitle;
  mSubLTitle = nullptr;
  delete[] mCurrentPlaylist;
  mCurrentPlaylist = nullptr;
}

void CLibraryWndPMP::FreeQueue() {
  for (CPlayFileInfo& e : mPlaylistVector) {
    delete[] e.mFilePath;
    delete[] e.mPlaylistName;
    delete[] e.mAlbumName;
  }
  mPlaylistVector.clear();
}

// ---- Positions ----

INT32& CLibraryWndPMP::Position() { return mShuffleFlag ? mShuffleCurrentIndex : mCurrentPlaylistIndex; }

// The queue entry at a position of the walk (the shuffle order when shuffle is on); -1 when the
// position or the order does not reach into the queue.
INT32 CLibraryWndPMP::QueueIndexAt(INT32 aPosition) const {
  const INT32 size = static_cast<INT32>(mPlaylistVector.size());
  INT32 index = aPosition;
  if (mShuffleFlag) {
    if (mShuffleNumbers == nullptr || aPosition < 0 || aPosition >= mShuffleCount) return -1;
    index = mShuffleNumbers[aPosition];
  }
  return index >= 0 && index < size ? index : -1;
}

bool CLibraryWndPMP::Skipped(INT32 aQueueIndex) const {
  if (aQueueIndex < 0) return true;
  const CPlayFileInfo& e = mPlaylistVector[static_cast<size_t>(aQueueIndex)];
  if (e.mDoNotPlay || removeall_flag == 1) return true;
  return gTflashStatus == 0 && IsCardPath(e.mFilePath);
}

UINT16 CLibraryWndPMP::GetCurrentFilePosition() {
  const INT32 index = mShuffleFlag ? QueueIndexAt(mShuffleCurrentIndex) : mCurrentPlaylistIndex;
  return static_cast<UINT16>(index);
}

UINT32 CLibraryWndPMP::GetCurrentFileID() {
  CListBox* list = CurrentListBox();
  if (list == nullptr) return 0;
  UNICHAR* text = nullptr;
  UNICHAR* path = nullptr;
  INT32 cmd = 0;
  UINT32 id = 0;
  const LibraryStatus status = GetLibraryStatus();
  const bool main = ItemsOnMainList(status);
  CurrentRow(main, text, path, cmd, id);
  return id;
}

const CPlayFileInfo* CLibraryWndPMP::GetFileInfo() {
  if (mCurrentPlaylistIndex < 0) return nullptr;
  const INT32 index = QueueIndexAt(Position());
  return index >= 0 ? &mPlaylistVector[static_cast<size_t>(index)] : nullptr;
}

UNICHAR* CLibraryWndPMP::GetCurrentFile() {
  PMPOption_flag = TRUE;
  if (mCurrentPlaylistIndex < 0 ||
      mCurrentPlaylistIndex >= static_cast<INT32>(mPlaylistVector.size())) {
    return gNoFile;
  }
  const CPlayFileInfo& e = mPlaylistVector[static_cast<size_t>(mCurrentPlaylistIndex)];
  // The song playing or paused stays the current one until it ends, skip-marked or not: the
  // file commands act on it, and the next song follows it.
  if (e.mDoNotPlay && !(PlayerActive() && PendingClip() == reinterpret_cast<const char16_t*>(e.mFilePath))) {
    return GetNextFile(-1, TRUE);
  }
  return e.mFilePath;
}

UNICHAR* CLibraryWndPMP::GetCheckCurrentFile() {
  PMPOption_flag = TRUE;
  return GetCurrentFileforLockandDonotplay();
}

UNICHAR* CLibraryWndPMP::GetCurrentFileforLockandDonotplay() {
  if (mCurrentPlaylistIndex < 0 ||
      mCurrentPlaylistIndex >= static_cast<INT32>(mPlaylistVector.size())) {
    return gNoFile;
  }
  return mPlaylistVector[static_cast<size_t>(mCurrentPlaylistIndex)].mFilePath;
}

UNICHAR* CLibraryWndPMP::GetCurrentPlaylistName() {
  if (mCurrentPlaylistIndex < 0) return gNoFile;
  const INT32 index = QueueIndexAt(Position());
  return index >= 0 ? mPlaylistVector[static_cast<size_t>(index)].mPlaylistName : gNoFile;
}

UINT32 CLibraryWndPMP::CurrentLibraryStatus() {
  if (mCurrentPlaylistIndex < 0) {
    mCurrentPlaylistIndex = 0;
    removeall_flag = 1;
    return 0;
  }
  if (mCurrentPlaylistIndex >= static_cast<INT32>(mPlaylistVector.size())) return 0;
  const CPlayFileInfo& e = mPlaylistVector[static_cast<size_t>(mCurrentPlaylistIndex)];
  return StartsWith(e.mPlaylistName, PmpText(LPMP_ALL)) ? 0 : 1;
}

// ---- Building the queue ----

void CLibraryWndPMP::GetInitialPlaylist(bool callbyMain) {
  // The position's file, so that a rebuild keeps to it.
  UINT32 keptId = 0;
  std::u16string keptPath;
  if (const INT32 index = QueueIndexAt(Position()); index >= 0) {
    keptId = mPlaylistVector[static_cast<size_t>(index)].mFileId;
    keptPath = reinterpret_cast<const char16_t*>(mPlaylistVector[static_cast<size_t>(index)].mFilePath);
  }
  FreeQueue();
  // A new queue is one the user chose: what the last one refused no longer holds.
  removeall_flag = 0;
  std::u16string name;
  UINT32 fileId = 0;
  if (!callbyMain) {
    CListBox* list = CurrentListBox();
    const LibraryStatus status = GetLibraryStatus();
    if (list != nullptr) {
      UNICHAR* text = nullptr;
      UNICHAR* path = nullptr;
      INT32 cmd = 0;
      const bool main = FilesOnMainList(status);
      CurrentRow(main, text, path, cmd, fileId);
      if (mCurrentTab == 1 && status >= ETabFavouritesDefaultCategory &&
          status <= ETabFavouritesUserCategoryFile) {
        UNICHAR* category = list->GetCurrentItemText();
        if (category != nullptr) name = reinterpret_cast<const char16_t*>(category);
      }
    }
    if (mCurrentTab == 0) {
      name = PmpText(LPMP_ALL);
    } else if (mCurrentTab == 1 && status == ENoTabPlayListOpened) {
      ASSERT(mSubTitleText != nullptr);
      if (mSubTitleText != nullptr) name = reinterpret_cast<const char16_t*>(mSubTitleText);
    }
  }
  const bool handedOver = mPMPPlayer != nullptr &&
                          mPMPPlayer->mCommandStack.PlayMode() == AP_FILE_IPC_TO_AP_PLAY;
  if (handedOver) {
    name = PmpText(LPMP_ALL);
    mCurrentTab = 0;
    callbyMain = false;
  }
  Data().GetInitialPlaylist(Music(), reinterpret_cast<const UNICHAR*>(name.c_str()), &fileId,
                            mPlaylistVector, callbyMain);
  bool placed = false;
  if (fileId != 0) {
    for (size_t i = 0; i < mPlaylistVector.size(); ++i) {
      if (mPlaylistVector[i].mFileId == fileId) {
        mCurrentPlaylistIndex = static_cast<INT32>(i);
        placed = true;
        break;
      }
    }
  }
  if (handedOver && mPMPPlayer->mCommandStack.Clip() != nullptr) {
    const std::u16string clip = reinterpret_cast<const char16_t*>(mPMPPlayer->mCommandStack.Clip());
    for (size_t i = 0; i < mPlaylistVector.size(); ++i) {
      if (clip == reinterpret_cast<const char16_t*>(mPlaylistVector[i].mFilePath)) {
        mCurrentPlaylistIndex = static_cast<INT32>(i);
        placed = true;
        break;
      }
    }
  }
  if (!placed) {
    KeepPosition(keptId, keptPath);
  } else {
    SyncShufflePosition();
  }
  if (mPlaylistVector.empty() && !(mPMPPlayer != nullptr &&
                                   mPMPPlayer->mCommandStack.PlayMode() == CP_FILE_IPC_TO_AP_PLAY)) {
    if (mPMPPlayer != nullptr) mPMPPlayer->mCommandStack.ResetStack(FALSE);
    mCurrentPlaylistIndex = -1;
  }
  if (mShuffleFlag && (mIsChangedCategory || mShuffleCount != static_cast<INT32>(mPlaylistVector.size()))) {
    SetShuffle(true);
    mIsChangedCategory = FALSE;
    SyncShufflePosition();
  }
}

// A queue built again may no longer hold the file the position named, or hold it elsewhere:
// the position goes to the same file, or to none.
void CLibraryWndPMP::KeepPosition(UINT32 aFileId, const std::u16string& aPath) {
  INT32 found = -1;
  for (size_t i = 0; i < mPlaylistVector.size() && (aFileId != 0 || !aPath.empty()); ++i) {
    const CPlayFileInfo& e = mPlaylistVector[i];
    if (e.mFileId == aFileId && aPath == reinterpret_cast<const char16_t*>(e.mFilePath)) {
      found = static_cast<INT32>(i);
      break;
    }
  }
  mCurrentPlaylistIndex = found;
  SyncShufflePosition();
}

void CLibraryWndPMP::SyncShufflePosition() {
  if (!mShuffleFlag) return;
  mShuffleCurrentIndex = -1;
  for (INT32 p = 0; mCurrentPlaylistIndex >= 0 && p < mShuffleCount; ++p) {
    if (mShuffleNumbers[p] == mCurrentPlaylistIndex) mShuffleCurrentIndex = p;
  }
}

// ---- Recording a play ----

void CLibraryWndPMP::SetLastPlayedFile(UINT32 aFileID, UNICHAR* pCategory) {
  INT32 kind = 1;
  if (StartsWith(pCategory, PmpText(LPMP_ALL))) {
    kind = 0;
  } else if (StartsWith(pCategory, PmpText(LPMP_RECENTLY_PLAYED))) {
    kind = PLAYLIST_RECENTLY_PLAYED;
  } else if (StartsWith(pCategory, PmpText(LPMP_MOST_PLAYED))) {
    kind = PLAYLIST_MOST_PLAYED;
  }
  // No earlier category is kept, so every play counts as a change of list.
  mIsChangedCategory = TRUE;
  if (Music()) {
    Data().UpdatePlayInfo(aFileID, kind, pCategory);
  } else {
    Data().UpdatePlayInfoV(aFileID, kind, pCategory);
  }
}

void CLibraryWndPMP::SetLastPlayedFileInfo() {
  INT32 index = mCurrentPlaylistIndex;
  if (mShuffleFlag || mCurrentPlaylistIndex == -1) {
    if (mShuffleCurrentIndex == -1) return;
    const bool inOrder = mShuffleNumbers != nullptr && mShuffleCurrentIndex >= 0 &&
                         mShuffleCurrentIndex < mShuffleCount;
    index = inOrder ? mShuffleNumbers[mShuffleCurrentIndex] : -1;
  }
  if (index < 0 || index >= static_cast<INT32>(mPlaylistVector.size())) return;
  CPlayFileInfo& e = mPlaylistVector[static_cast<size_t>(index)];
  SetLastPlayedFile(e.mFileId, e.mPlaylistName);
}

// ---- Next and previous ----

UNICHAR* CLibraryWndPMP::GetNextFile(INT32 aRIndex, BOOL) {
  const INT32 n = static_cast<INT32>(mPlaylistVector.size());
  if (mPMPPlayer != nullptr) mPMPPlayer->mLastPlay = FALSE;
  if (n == 0) mCurrentPlaylistIndex = -1;
  INT32 i = aRIndex;
  INT32 skipped = 0;
  const INT32 start = Position();
  // Each entry is looked at once at most: the walk stops where it began, or after a round.
  for (INT32 steps = 0;; ++steps) {
    if (mCurrentPlaylistIndex < 0 || start < 0 || steps > n) {
      if (mPMPPlayer != nullptr) mPMPPlayer->mAllSearch = FALSE;
      return gNoFile;
    }
    i = i == -1 ? start + 1 : i + 1;
    if (i >= n) {
      i = 0;
      if (mPMPPlayer != nullptr) mPMPPlayer->mLastPlay = TRUE;
    }
    // Back where the walk began: no other entry can be played.
    if (i == start) {
      if (mPMPPlayer != nullptr && !mPMPPlayer->mPMPInit) mPMPPlayer->mAllSearch = TRUE;
      return gNoFile;
    }
    const INT32 index = QueueIndexAt(i);
    if (Skipped(index)) {
      ++skipped;
      if (i + 1 == n && mPMPPlayer != nullptr) mPMPPlayer->mLastPlay = TRUE;
      continue;
    }
    const UINT8 repeat = Music() ? mMusicRepeat : mMovieRepeat;
    const bool lastPlay = mPMPPlayer != nullptr && mPMPPlayer->mLastPlay;
    const bool keyClick = mPMPPlayer != nullptr && mPMPPlayer->mKeyClick;
    if (repeat != 0 || !lastPlay || keyClick) {
      Position() = i;
      return mPlaylistVector[static_cast<size_t>(index)].mFilePath;
    }
    // The list ended with the track, repeat off: the track that ended stays current.
    const INT32 last = n - 1 - skipped;
    Position() = last >= 0 ? last : start;
    return gNoFile;
  }
}

UNICHAR* CLibraryWndPMP::GetPreviousFile(INT32 aRIndex) {
  const INT32 n = static_cast<INT32>(mPlaylistVector.size());
  if (n == 0) mCurrentPlaylistIndex = -1;
  INT32 i = aRIndex;
  const INT32 start = Position();
  for (INT32 steps = 0;; ++steps) {
    if (mCurrentPlaylistIndex < 0 || start < 0 || steps > n) return gNoFile;
    i = i == -1 ? start - 1 : i - 1;
    if (i < 0) i = n - 1;
    if (i == start) {
      if (mPMPPlayer != nullptr) mPMPPlayer->mAllSearch = TRUE;
      return gNoFile;
    }
    const INT32 index = QueueIndexAt(i);
    if (Skipped(index)) continue;
    Position() = i;
    return mPlaylistVector[static_cast<size_t>(index)].mFilePath;
  }
}

// ---- Shuffle ----

void CLibraryWndPMP::SetShuffle(bool aShuffle) {
  mShuffleFlag = aShuffle;
  if (!aShuffle || mPlaylistVector.empty()) return;
  MakeShuffleListNumbers(static_cast<INT32>(mPlaylistVector.size()));
  mShuffleCurrentIndex = 0;
  ShuffleListSwap();
}

void CLibraryWndPMP::MakeShuffleListNumbers(INT32 aSize) {
  delete[] mShuffleNumbers;
  mShuffleNumbers = new INT32[static_cast<size_t>(aSize)];
  mShuffleCount = aSize;
  if (mIsFirstShuffleSetting) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    mIsFirstShuffleSetting = FALSE;
  }
  for (INT32 i = 0; i < aSize; ++i) {
    INT32 r = std::rand() % aSize;
    while (IsShuffleNumberExist(mShuffleNumbers, r, i)) r = std::rand() % aSize;
    mShuffleNumbers[i] = r;
  }
}

BOOL CLibraryWndPMP::IsShuffleNumberExist(INT32* aNumbers, INT32 aNum, INT32 aCount) {
  for (INT32 i = 0; i < aCount; ++i) {
    if (aNumbers[i] == aNum) return TRUE;
  }
  return FALSE;
}

void CLibraryWndPMP::ShuffleListSwap() {
  for (INT32 j = 0; mShuffleNumbers != nullptr && j < mShuffleCount; ++j) {
    if (mShuffleNumbers[j] == mCurrentPlaylistIndex) {
      std::swap(mShuffleNumbers[0], mShuffleNumbers[j]);
      return;
    }
  }
}
