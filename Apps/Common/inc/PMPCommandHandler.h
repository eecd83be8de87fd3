// The commands a player receives from its keys, option window, library and the modem side:
// the dispatcher and the operations common to every player. The video, music and album-video
// handlers supply the engine operations (start, pause/resume, stop, search).

#pragma once

#include <vector>

#include "Apps/Common/inc/PMPDefs.h"
#include "UIFramework/inc/control_grafix_wnd.h"
#include "base/file_type.h"
#include "base/types.h"

class CPMPPlayer;
class ILibraryPMP;

// The link carries at most this many bytes of one message's payload.
inline constexpr UINT32 kPMPMessageBytes = 2048;
// A file of this size or more does not go by picture/clip message or e-mail.
inline constexpr UINT32 kMessageSizeLimit = 307200;

// The set-as request: category, sub, use, size, kind, 0, path length with terminator, path.
// The length of the message, or 0 when the path does not fit in kPMPMessageBytes.
UINT32 BuildSetAsMessage(std::vector<UINT8>& aOut, UINT8 aUse, UINT32 aSize, UINT8 aKind,
                         const UNICHAR* aPath);
// The send-via request: category, sub, channel, size, kind, path with terminator.
UINT32 BuildSendViaMessage(std::vector<UINT8>& aOut, UINT8 aChannel, UINT32 aSize, UINT8 aKind,
                           const UNICHAR* aPath);

class CPMPCommandHandler {
 public:
  explicit CPMPCommandHandler(CPMPPlayer* aPMP);
  virtual ~CPMPCommandHandler() = default;

  virtual void PlayMedia(UNICHAR* aFileName, UNSIGNED aCPFileSize, FILE_TYPE filetype) = 0;
  virtual KeyEventConsumed ProcessCommand(UNSIGNED aCmdID, void* aData);
  virtual void ON_ECMD_SETAS(UNSIGNED aCommand, void* aData);
  virtual void ON_ECMD_SEND_VIA(UNSIGNED aCommand, void* aData);
  virtual void ON_ECMD_SEND_VIA(UNSIGNED aCommand, UNICHAR* aFilePath, unsigned int aFileSize);
  virtual void ON_ECMD_PMP_ADD_OTHER_LIST_SELECTED(void* aData);
  virtual void ON_ECMD_PMP_DO_NOT_PLAY(void* aData);
  virtual void ON_ECMD_PMP_ADD_FAVORITES_SELECTED(void* aData);
  virtual void ON_ECMD_PMP_REMOVE_SELECTED(void* aData);
  virtual void ON_ECMD_PMP_SETTINGS(void* aData);
  virtual void ON_ECMD_PMP_OPEN_PLAYLIST(void* aData);
  virtual void ON_ECMD_PMP_NEXT(void* aData);
  virtual void ON_ECMD_PMP_PREVIOUS(void* aData);
  virtual void ON_ECMD_PMP_SEARCH_RESUME(void* aData) = 0;
  virtual void ON_ECMD_PMP_REW(void* aData) = 0;
  virtual void ON_ECMD_PMP_FF(void* aData) = 0;
  virtual void ON_ECMD_PMP_STOP(void* aData) = 0;
  virtual void ON_ECMD_PMP_PLAY_VIA_PHONE(void* aData, UNSIGNED aSize, FILE_TYPE aType) = 0;
  virtual INT16 ON_ECMD_PMP_PLAY(void* aData) = 0;
  virtual void ON_ECMD_PMP_LOCK_UNLOCK(void* aData);
  // The video handlers hide their caption viewer's lines; the others have none.
  virtual void HideCaption() {}

  // The link's send; the music and video handlers reach the modem side through the player's
  // agent. Tests look at what would go out here.
  virtual void SendToModem(const std::vector<UINT8>& aMessage);
  // The file system's size of a path; 0 when it cannot be read.
  virtual UINT32 FileSize(const UNICHAR* aPath);

  PMP_STATE_MACHINE mPreviousState = PMP_STATE_NONE;
  CPMPPlayer* mPMP;
  INT32 mSearchFlag = 0;
  UINT16 mSelectedFile[256] = {};
  UNICHAR mTitle[256] = {};
  INT32 mSelectedFileID = 0;
  INT32 mParentIndex = -1, mChildIndex = -1;
  INT32 mBTCmdPlayMode = 0;
  INT32 mDialogID = 0;
  BOOL mFFAvailable = TRUE;
  BOOL mUseVideoEngine = FALSE;

 protected:
  void PauseIfPlaying();
  // The start of every play request: the player's own option window may open, an earlier
  // refusal is forgotten, and the player stays locked until the engine answers.
  void BeginPlayRequest();
  // The clip a play-via-phone request plays, into aPath of kCommandClipChars: the request's
  // own, or the stack's current clip when the request names none. The stack may hand its own
  // clip back, so it is copied before the stack takes the request.
  void CopyRequestedClip(const UNICHAR* aClip, UNICHAR* aPath);
  // A file whose information cannot be read: the player is unlocked, says "Unsupported content
  // type" and shows its library again, so that a person has a named list to go on from. While
  // the end of a clip passes over such files, the file is only marked.
  void FileCannotBePlayed();

 private:
  // The next file after the end of the last: files that cannot be played are passed over, at
  // most once round the list.
  void PlayNextPassingOver(ILibraryPMP* aLibrary);
  void Stop(void* aData);
  void TransferPhoneOrBT();
  void PlayNow(UNSIGNED aCmd, void* aData);
  void SettingsPause(const char* aLog);
  bool IsModemClip();

  bool mPassingOver = false;
  bool mCannotPlay = false;
};
