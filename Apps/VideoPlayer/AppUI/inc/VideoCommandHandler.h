// The command handler that drives the movie engine for a player window: it reads a clip's
// description, starts it with its captions (and a loading window for long clips), and carries
// out play/pause, stop and the fast moves through the video engine interface. The album's
// clip player uses it as it is; the music player hands it the files the music engine does not
// play.

#pragma once

#include "Apps/Common/inc/PMPCommandHandler.h"
#include "Apps/Common/inc/app_interface.h"
#include "VOZarod/src/vei.h"
#include "platform/nucleus/nucleus.h"

class CSmiViewer;

// The description of the last clip read, for every handler.
extern MOV_File_INFO_t mVideoFileInfo;
// Set while a clip was started by a handler and not yet ended.
extern BOOL mPMPStart;
// The task whose priority a loading window raised, and the priority it had.
extern NU_TASK* ui_ptask;
extern OPTION old_ui_priority;

// A clip longer than this gets a loading window while it starts.
inline constexpr UINT32 kLoadingWndClipMs = 30000;
// The priority of the task that shows the loading window.
inline constexpr OPTION kLoadingPriority = 80;

// Gives the task a loading window raised its priority back, if one did.
void RestoreLoadingPriority();

class CVideoCommandHandler : public CPMPCommandHandler {
 public:
  explicit CVideoCommandHandler(CPMPPlayer* aPMP);
  ~CVideoCommandHandler() override;
  CVideoCommandHandler(const CVideoCommandHandler&) = delete;
  CVideoCommandHandler& operator=(const CVideoCommandHandler&) = delete;

  void PlayMedia(UNICHAR* aFileName, UNSIGNED aCPFileSize, FILE_TYPE aFileType) override;
  // The movie engine's result: 0, or the error of its file information (the stacked clip is
  // read; the path argument is not used).
  INT32 GetFileInfo(const UNICHAR* aFileName, UNSIGNED aCPFileSize, FILE_TYPE aFileType);
  INT16 ON_ECMD_PMP_PLAY(void* aData) override;
  void ON_ECMD_PMP_PLAY_VIA_PHONE(void* aData, UNSIGNED aSize, FILE_TYPE aType) override;
  void ON_ECMD_PMP_STOP(void* aData) override;
  void ON_ECMD_PMP_FF(void* aData) override;
  void ON_ECMD_PMP_REW(void* aData) override;
  void ON_ECMD_PMP_SEARCH_RESUME(void* aData) override;
  void HideCaption() override;

  CSmiViewer* mSmiViewer = nullptr;

 protected:
  // Where the backlight exception and the caption viewer belong: the video player's own.
  bool IsMusicPlayer() const;

 private:
  // The movie engine's fast forward (aForward) or rewind from a playing state; the state
  // before it comes back on the search's resume.
  void BeginVideoSearch(bool aForward);
};

// The album's clip player: the same handler under its own name.
class CAlbumVideoCommandHandler : public CVideoCommandHandler {
 public:
  using CVideoCommandHandler::CVideoCommandHandler;
};

// The players' handler maker: the video player's and the album's. Others get none.
CPMPCommandHandler* MakeVideoCommandHandler(CPMPPlayer* aPlayer, AppId aApp);
