// The album's clip player: the players' video window embedded in the album window, with what
// the album adds: previous and next step through the album's items (a picture goes back to the
// album's viewer, a clip plays in place), repeat-all moves on to the next clip, the shown clip
// is deleted or taken out of its favourites list after a question, the option list is the
// album's, and leaving hands the screen back to the album's library. Playing, stopping, the
// control panel and the engine calls stay with the video player.

#pragma once

#include "Apps/VideoPlayer/AppUI/inc/VideoPlayerMain.h"

class CAlbumWnd;
class CAlbumLibraryWnd;
class CAlbumModel;

// Album item types as the library gives them.
inline constexpr UINT8 kAlbumItemClip = 0;
inline constexpr UINT8 kAlbumItemBrokenPicture = 2;
// Steps the player keeps waiting in its command stack until the engine has stopped.
inline constexpr UNSIGNED ECMD_ALBUM_NEXT_VIEW = 143;
inline constexpr UNSIGNED ECMD_ALBUM_VIDEO_DELETE = 258;
inline constexpr UNSIGNED ECMD_ALBUM_VIDEO_REMOVE = 259;

class CAlbumVideoPlayer : public CVideoPlayerMain {
 public:
  enum OpenDirection { EPrevious = 0, ENext = 1 };

  CAlbumVideoPlayer(CAlbumWnd* aParent, BOOL aShowLoadingWnd, CAlbumLibraryWnd* aLibrary, MSEAgent* aAgent,
                    CAlbumModel* aModel);
  ~CAlbumVideoPlayer() override;
  CAlbumVideoPlayer(const CAlbumVideoPlayer&) = delete;
  CAlbumVideoPlayer& operator=(const CAlbumVideoPlayer&) = delete;

  // Called once after construction with EAppEmbeded and the clip's path.
  INT32 ApplicationEntry(AppCmd aAppCmd, void* aData) override;
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  void MUIEventHandler(UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  void HandleDialogWndEvent(DialogWndEvent aDlgEvent, INT16 aOpCode, INT32 aAppDlgId) override;
  void RefreshOptionItems(PMP_STATE_MACHINE aPMPState) override;
  // Asks before a delete (77) or a remove (191); a locked clip gets the lock notice instead.
  void OpenDialog(UNSIGNED aCommand) override;

  // The next clip after the current item, pictures skipped, into the command stack.
  void NextVideoBrowse();
  void OpenNextFile();
  void Browse(OpenDirection aDirection);
  void Remove();
  void Delete();
  void SetILibrary(CAlbumLibraryWnd* aLibrary);
  void ChangeItemIndex(INT32 aIndex) { mCurrentItemIndex = aIndex; }

  CAlbumWnd* mAlbumWnd;
  INT32 mCurrentItemIndex = -1;
  CAlbumModel* mAlbumModel;
  // The question last asked; 0 until then, so that no dialog event is taken for one.
  UNSIGNED mCommand = 0;
  bool mDeletedOn = false;
  UINT32 mNextIndex = 0;
  UINT32 mProcessing = 0;

 private:
  CAlbumLibraryWnd* Library() const;
  std::u16string ItemPath(UINT32 aIndex) const;
  bool Playing() const;
  // The album takes the screen back: the video window off and the album's brightness again.
  void LeaveToAlbum();
  INT32 Notice(const std::u16string& aText, DialogType aType, CmdBarType aBar);
};
