// The data manager task "DB Insert": keeps the media library in step with changes to storage
// made outside the applications (start-up after the modem side's database is ready, a USB
// mass-storage or media-player connection, a memory card, a change of language, a damaged
// table). It takes two-word commands {main, sub} from the application manager on its queue
// "DataManagerQueue", runs the library work on its own data manager object, one command after
// the other, and answers the application manager with two-word commands.

#pragma once

#include "Apps/Common/inc/DataManager.h"
#include "UIFramework/inc/async_timer.h"
#include "UIFramework/inc/mse_agent.h"
#include "UIFramework/inc/task.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

extern NU_QUEUE QDataManager;

// The card's library update state and the presence of the card, kept by the application
// manager: T_FLASHUPdateStatus 0 none, 1 update pending, 2 running, 3 done.
extern INT T_FLASHUPdateStatus;

// Ticks between the last card insertion and the card's rebuild.
inline constexpr UNSIGNED kCardSettleTicks = 500;

class CDataManagerTask : public CTask, public CAsyncTimer {
 public:
  CDataManagerTask();
  ~CDataManagerTask() override;
  // The queue and the task; the kernel status (nonzero went to the system error).
  int Init();
  void TaskEntry(UNSIGNED argc, VOID* argv) override;
  void TimerExpirationRoutineA(UNSIGNED id) override;

  // The main loop: waits for the window system, then handles commands until a receive fails.
  int RunMessageProc();
  // One command, as the loop handles it.
  void Handle(UINT32 main, UINT32 sub);

  // The work steps: the library result (0, DB_NO_ACCESS, DB_UPDATE_STOP ...).
  UINT16 UMSUpdateToDB();
  UINT16 SDUpdateToDB();
  UINT16 DBUpdate();
  UINT16 MTPAlbumArtInitializing();

  // Replies to the application manager, {CMD_UMS_EVENT, sub}.
  void SendCompleteMsgToAppMsgTask();
  int SendDBReinitializeMsg();
  void SendReinitCompleteMsgToAppMsgTask();
  void SendReinitDefaultCompleteMsgToAppMsgTask();
  void SendDBUpdateEndMsgToAppMsgTask();
  void SendERRDBUpdateEndMsgToAppMsgTask();

  CDataManager manager;
  UINT8 umsStatus = 0;
  MSEAgent mSEAgent;

 private:
  void Reply(UINT32 main, UINT32 sub);
  void StartUp();
  void* mQueueBuffer = nullptr;
};

// Makes the task object and starts it (once, at the start of the user interface).
int Application_Initialize_DBInsert();
// The one task object (null before the start).
CDataManagerTask* TheDataManagerTask();
