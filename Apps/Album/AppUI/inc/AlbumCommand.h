// The album's commands on files and favourite folders: the requests to the modem side (send
// via, print via, set as), the default folder the add commands make when there is none, and
// the file detail window.

#pragma once

#include <string>
#include <vector>

#include "Apps/Album/AppUI/inc/AlbumModel.h"
#include "Apps/Album/AppUI/inc/album_command.h"
#include "Apps/Common/inc/DetailWnd.h"
#include "Apps/Common/inc/PMPDefs.h"
#include "Apps/Common/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/dialog_box.h"
#include "base/types.h"

// The link carries messages of at most this many bytes.
inline constexpr size_t kAlbumLinkMessageMax = 2048;
// The default folder takes the first free name among this many.
inline constexpr INT32 kAlbumDefaultFolderNames = 256;

// The set-as kinds.
enum AlbumSetAsKind : UINT8 { ESetAsWallpaper = 0, ESetAsCallerImage = 1, ESetAsAnimatedWallpaper = 100 };

class CAlbumCommand : public MDialogWndObserver {
 public:
  CAlbumCommand(CControlGrafixWnd* aParentWnd, CAlbumModel* aAlbumModel);
  ~CAlbumCommand() override;
  CAlbumCommand(const CAlbumCommand&) = delete;
  CAlbumCommand& operator=(const CAlbumCommand&) = delete;

  // Yes to the deletion question deletes the file it asked about.
  void HandleDialogWndEvent(DialogWndEvent aEvent, INT16 aOpCode, INT32 aAppDlgId) override;

  // The messages, whole (category, sub category and body); empty when the message would not
  // fit the link.
  static std::vector<UINT8> SendViaMessage(UNSIGNED aCmd, UINT32 aSize, const std::u16string& aPath);
  static std::vector<UINT8> PrintViaMessage(UNSIGNED aCmd, UINT32 aSize, const std::u16string& aPath);
  static std::vector<UINT8> SetAsMessage(UINT8 aKind, UINT32 aSize, const std::u16string& aTempPath,
                                         const std::u16string& aPath);

  // Each sends its request; false when nothing was sent (too long for the link, or the link
  // refused it).
  bool SendVia(UNSIGNED aCmd, const std::u16string& aPath);
  bool PrintVia(UNSIGNED aCmd, const std::u16string& aPath, UINT32 aSize);
  bool SendSetAs(UINT8 aKind, UINT32 aSize, const std::u16string& aTempPath, const std::u16string& aPath);

  // Locks or unlocks a file everywhere it is kept: the read-only bit on storage, its row, and
  // the modem side; then "File lock" or "File unlock".
  void SetLock(const std::u16string& aPath, bool aLocked);
  // The file's stored lock (any value but 0 counts as locked) turned over; returns the old
  // state.
  bool ToggleLock(const std::u16string& aPath);

  // Deleting one file: a locked file (any stored lock but 0) is refused with a warning;
  // otherwise the question, which names the wallpaper when the file is the current one. Yes
  // deletes it (DoDelete).
  void Delete(const std::u16string& aPath);
  // Deletes the file from storage, then its row, tells the modem side and shows "Deleted", or
  // "Fail" when storage kept it.
  bool DoDelete();

  // The next free "User category" name, or empty when all the names are taken.
  std::u16string DefaultFolderName();
  // Makes the default folder and shows "Created", or "Fail" when the name could not be made.
  bool CreateDefaultFolder();

  // The detail window of an album file: a clip in the video style, anything else in the
  // camera's.
  void Detail(const std::u16string& aPath, UINT8 aFileType);

  CControlGrafixWnd* mParentWnd;
  CDetailWnd* mDetailWnd = nullptr;
  TagDetail tagDetail;
  CAlbumModel* mAlbumModel;
  bool mCreateDlgOpened = true;
  UNSIGNED mCommand = 0;
  std::u16string mDeletePath;
  INT32 mDeleteQuestionID = 0;

 private:
  void Dialog(const std::u16string& aText);
  static bool Send(const std::vector<UINT8>& aMessage);
};
