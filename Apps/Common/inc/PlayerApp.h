// A player application with a task, queue and full-screen window of its own (music, video, and
// the video player's uses inside the album and the camcorder): the part both applications run
// alike on top of the players' common base. Each application keeps its own rules (background
// music, captions, the TV output) and calls these steps in its own order.

#pragma once

#include <span>
#include <vector>

#include "Apps/Common/inc/PMPPlayer.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "base/base/types.h"
#include "base/base/ui_state.h"
#include "drivers/audio/audio_manager.h"

class MSettingPageObserver;
class CListBox;
class ILibraryPMP;

class CPlayerApp : public CPMPPlayer {
 public:
  // aLogName names the player in the command loop's log.
  CPlayerApp(CControlGrafixWnd* aContainerWnd, BOOL aShowLoadingWnd, const char* aLogName)
      : CPMPPlayer(aContainerWnd, aShowLoadingWnd), mLogName(aLogName) {}

  // Sets the application up, then takes its queue's commands until it ends.
  INT32 ApplicationEntry(AppCmd, void*) override;
  // Everything the entry does before it takes the queue's commands.
  virtual void SetUpApplication() = 0;
  // The player's own command procedure under the UI lock.
  void CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  // The engine's reports (none once the player is on its way out): the end of a clip and an
  // error to their own steps, any other to OnEngineReport.
  void MUIEventHandler(UNSIGNED aSubCmd, void* aData, UINT aSize) override;
  // The hidden library keeps the toolkit's focus: the player takes the keys back before the
  // library's event (a picked clip starts, for one) is handled.
  void HandleLibraryEvent(LibraryEvent aEvent, INT32 aParentIndex, INT32 aChildIndex, UNICHAR* aItemText,
                          UNICHAR* aAdditionalText, INT32 aMainCmd, INT32 aSubCmd) override;

  // The warning of the last engine error while it shows, else 0.
  INT32 mSetErrorDlgWnd = 0;

 protected:
  virtual void _CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) = 0;
  virtual void OnDecodeDone() = 0;
  virtual void OnError(UINT8 aCode) = 0;
  // A report with its first word; TRUE when a command that waited for it is to be taken up.
  virtual bool OnEngineReport(UNSIGNED aSubCmd, UINT32 aWord) = 0;
  // Takes up the command that waited for the engine, if any.
  virtual void StackedCommandCheck() = 0;
  // A back that waited for the engine's stop, which an error ended instead: the close goes on
  // at once (the state is no longer a playing one).
  void CloseAfterBack();
  // The warning that the clip could not be decoded.
  void ShowDecodeFailed();

  // The set-up's start: the toolkit, the queue, the agent with the messages every player takes
  // and then aOwn, and the UI lock taken for the rest of the set-up.
  void OpenPlayer(AppId aApp, NU_QUEUE* aQueue, const char* aQueueName, std::span<const PMPSubscription> aOwn);
  // The set-up's end: the launch reads complete and the UI lock is let go.
  static void SetUpDone();
  // The agent's subscriptions (as OpenPlayer made them) undone and the agent deleted.
  void ReleasePlayerAgent(std::span<const PMPSubscription> aOwn);
  // The volume the player leaves with, to its settings table.
  template <class TTable>
  static void KeepVolume(TTable* aTable, AUDIO_CONTENT aContent) {
    if (aTable != nullptr && CAudioManager::pSelf != nullptr) {
      aTable->SetVolume(static_cast<UINT8>(CAudioManager::pSelf->GetVolume(aContent)));
    }
  }
  // What a back command came to: the switch-screens question asked and the play stopped (a
  // clip opened from elsewhere), the back kept for when the engine answers, or the close due.
  enum class BackStep { kStopped, kStacked, kClose };

  // Whether a player with aLaunchEvents runs; while the events read neither way, asks again
  // every 100 ticks. aGot takes the events found.
  static bool PlayerTaskRuns(UNSIGNED aLaunchEvents, UNSIGNED* aGot);
  // The start of the player's task: its label, launch event and UI state, and the key lock's
  // log-out.
  static void BeginPlayerTask(const char* aLabel, UNSIGNED aLaunchEvent, UI_STATE aState);
  // Runs the player until it ends, then deletes it under the UI lock, aPlayer cleared with it.
  template <class TPlayer>
  static void RunAndDelete(TPlayer*& aPlayer) {
    aPlayer->ApplicationEntry(EAppNoCmd, nullptr);
    MGrafixProc::ObtainUILock();
    delete aPlayer;
    aPlayer = nullptr;
    MGrafixProc::ReleaseUILock();
  }
  // The timers' expiries and the engine's reports; TRUE when aMainCmd was one of them.
  BOOL HandleTimerOrEngine(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize);
  // The back keys (aSubCmd ECMD_PMP_BACK or ECMD_KEY_BACK) and the system's back
  // (ECMD_SYS_BACK). The end status is set for a stop and a close; a close is locked.
  BackStep HandleBack(UNSIGNED aSubCmd);
  // TRUE while the engine has a clip going (playing, paused, resumed, winding).
  bool EngineHasClip() const;
  // The settings page over aSettings, made for aApp the first time, shown again after.
  void OpenSettingPage(MSettingPageObserver* aSettings, AppId aApp);
  // The stored volume for aContent: to the audio manager and, as 0 while Bluetooth carries the
  // sound, to the panel's volume control.
  void ApplyVolume(UINT8 aVolume, AUDIO_CONTENT aContent);
  // The clip the option list is for: how it was opened, whether from the library, the library,
  // and whether the clip is locked (its own details for a clip handed over).
  struct OptionClip {
    FilePlayMode mode;
    bool libraryFile;
    ILibraryPMP* library;
    bool locked;
  };
  OptionClip CurrentOptionClip();
  // Whether the library has no current file.
  static bool NoCurrentFile(ILibraryPMP* aLibrary);
  // The option list's "Send via" group.
  static void AddSendViaGroup(CListBox* aList);

 private:
  // The subscriptions of the messages every player takes, then aOwn.
  static std::vector<PMPSubscription> Subscriptions(std::span<const PMPSubscription> aOwn);

  const char* mLogName;
};
