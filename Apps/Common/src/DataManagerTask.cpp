// The data manager task "DB Insert": the library's own worker for changes to storage that
// happen outside the applications. The application manager decides when each command comes
// (dialogs, card and USB state); this task does the library work and answers.
//
// The update flag (the settings' UMSUpdated) says the library may not match storage: it is set
// when a USB connection opens and cleared only once a rebuild has really gone through, so a
// failed rebuild is tried again at the next start.

#include "Apps/Common/inc/DataManagerTask.h"

#include <cstdlib>

#include "Apps/AppMgr/inc/app_msg_task.h"
#include "Apps/AppMgr/inc/app_usb_card.h"
#include "base/app_notices.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "DBGUTL/debug.h"
#include "base/ipc_categories.h"
#include "MsgRouter/src/FileMgr/drive_managers.h"
#include "base/panic.h"

NU_QUEUE QDataManager;

namespace {

constexpr UNSIGNED kQueueWords = 1024;
constexpr UNSIGNED kMaxMessageWords = 75;
constexpr UNSIGNED kStackBytes = 0x28000;
constexpr OPTION kPriority = 170;
constexpr UNSIGNED kTimeSlice = 10;

CDataManagerTask* gDataManagerTask = nullptr;

const char16_t* const kSoundsRoot = u"/a/Sounds/";
const char16_t* const kCardRoot = u"/b/";
const char16_t* const kMtpMusic[] = {u"/a/Media player/Music/", u"/b/Media player/Music/"};

const t_char* T(const char16_t* s) { return reinterpret_cast<const t_char*>(s); }

// The update flag as this task reads it: a failed read counts as clear.
UINT8 UpdateFlag() {
  UINT8 flag = 0;
  if (CDataManager::GetUpdateFlag(&flag) != 0) return 0;
  return flag;
}

// Whether the card's own update is pending (its rebuild is left to it).
bool CardPending() { return T_FLASHUPdateStatus == 1; }

}  // namespace

CDataManagerTask::CDataManagerTask() : CAsyncTimer(static_cast<CAsyncTimerContainer*>(nullptr)) {
  CreateTimer("DataManagerTask", kCardSettleTicks, 0, NU_DISABLE_TIMER);
}

CDataManagerTask::~CDataManagerTask() { std::free(mQueueBuffer); }

int CDataManagerTask::Init() {
  mQueueBuffer = std::malloc(kQueueWords * sizeof(UNSIGNED));
  STATUS status = mQueueBuffer == nullptr ? NU_NO_MEMORY
                                          : NU_Create_Queue(&QDataManager, const_cast<CHAR*>("DataManagerQueue"), mQueueBuffer, kQueueWords,
                                                            NU_VARIABLE_SIZE, kMaxMessageWords, NU_FIFO);
  if (status != NU_SUCCESS) ERC_System_Error(status);
  status = CreateTask("DB Insert", 0, nullptr, kStackBytes, kPriority, kTimeSlice, NU_PREEMPT, NU_START);
  if (status != NU_SUCCESS) ERC_System_Error(status);
  return status;
}

void CDataManagerTask::TaskEntry(UNSIGNED, VOID*) { RunMessageProc(); }

void CDataManagerTask::TimerExpirationRoutineA(UNSIGNED) {
  Reply(CMD_TFLASH_EVENT, SUB_CMD_TFLASH_DB_UPDATE_READY_COMPLETE);
}

int CDataManagerTask::RunMessageProc() {
  UNSIGNED got = 0;
  STATUS status = NU_Retrieve_Events(&evGrafixDefaultEvent, EV_GRAFIX_STARTED, NU_OR, &got, NU_SUSPEND);
  if (status != NU_SUCCESS) ERC_System_Error(status);
  for (;;) {
    UNSIGNED record[kMaxMessageWords] = {};
    UNSIGNED size = 0;
    status = NU_Receive_From_Queue(&QDataManager, record, kMaxMessageWords, &size, NU_SUSPEND);
    if (status != NU_SUCCESS || size == 0) break;
    DBG_LINE(KCOMMON, "<< CDataManagerTask >> main command: %d, sub command: %d", static_cast<int>(record[0]),
             static_cast<int>(record[1]));
    Handle(record[0], size > 1 ? record[1] : 0);
  }
  ASSERT(false);
  return static_cast<int>(status);
}

void CDataManagerTask::Handle(UINT32 main, UINT32 sub) {
  switch (main) {
    case CMD_UMS_EVENT:
      switch (sub) {
        case SUB_CMD_UMS_CONNECT: CDataManager::SetUpdateFlag(1); break;
        case SUB_CMD_UMS_DISCONNECT: {
          NandFileMgr().createDefaultFolder();
          if (UMSUpdateToDB() == DB_NO_ACCESS) {
            Reply(CMD_UMS_EVENT, SUB_CMD_UMS_DB_UPDATE_FAIL);
          } else {
            SendCompleteMsgToAppMsgTask();
            CDataManager::SetUpdateFlag(0);
          }
          break;
        }
        case SUB_CMD_DB_UPDATE_START:
          if (UpdateFlag() == 0) DBUpdate();
          gLangDBUpdateStop = 0;
          SendDBUpdateEndMsgToAppMsgTask();
          break;
        case SUB_CMD_ERRDB_UPDATE_START: {
          DBG_LINE(KGRAFIX, "<< CDataManagerTask >> SUB_CMD_ERRDB_UPDATE_START");
          CDataManager::SetUpdateFlag(1);
          const UINT16 result = UMSUpdateToDB();
          // The damaged tables were emptied before: a rebuild that failed leaves the flag
          // set, so the next start tries again.
          if (result != DB_NO_ACCESS) CDataManager::SetUpdateFlag(0);
          DBG_LINE(KGRAFIX, "<< CDataManagerTask >> SUB_CMD_ERRDB_UPDATE_START >> %s",
                   result == DB_NO_ACCESS ? "DB_NO_ACCESS" : "DB_SUCCESS");
          SendERRDBUpdateEndMsgToAppMsgTask();
          break;
        }
        default: break;
      }
      break;
    case CMD_MTP_EVENT:
      if (sub == SUB_CMD_MTP_CONNECT) {
        CDataManager::SetUpdateFlag(1);
      } else if (sub == SUB_CMD_MTP_DISCONNECT) {
        if (MTPAlbumArtInitializing() == DB_NO_ACCESS) {
          Reply(CMD_MTP_EVENT, SUB_CMD_MTP_DB_UPDATE_FAIL);
        } else {
          Reply(CMD_MTP_EVENT, SUB_CMD_MTP_DB_INIT_COMPLETE);
          CDataManager::SetUpdateFlag(0);
        }
      }
      break;
    case CMD_TFLASH_EVENT:
      switch (sub) {
        case SUB_CMD_TFLASH_CONNECT:
          Reply(CMD_TFLASH_EVENT,
                SDUpdateToDB() == DB_NO_ACCESS ? SUB_CMD_TFLASH_DB_UPDATE_FAIL : SUB_CMD_TFLASH_DB_INIT_COMPLETE);
          break;
        case SUB_CMD_TFLASH_DISCONNECT: ResetTimer(kCardSettleTicks, 0, NU_DISABLE_TIMER); break;
        case SUB_CMD_TFLASH_DB_UPDATE_READY: ResetTimer(kCardSettleTicks, 0, NU_ENABLE_TIMER); break;
        default: break;
      }
      break;
    case CMD_CP_EVENT:
      if (sub == SUB_CMD_DB_INIT_DONE) StartUp();
      break;
    default: break;
  }
}

// The modem side's database is ready: acknowledge, tidy up, and rebuild when the library may
// be behind storage (a connection or a rebuild that did not end well).
void CDataManagerTask::StartUp() {
  DBG_LINE(KCOMMON, "SUB_CMD_DB_INIT_DONE");
  mSEAgent.SendMessage(IPC_SEND_CMD_DB, IPC_SEND_SUB_CMD_DB_INIT_ACK, nullptr, 0);
  manager.DeleteCPTempFileForDocuments();
  manager.DefaultFile();
  if (CAppMsgTask::IsMMCUpdated() || UpdateFlag() == 0) {
    SendReinitDefaultCompleteMsgToAppMsgTask();
    return;
  }
  SendDBReinitializeMsg();
  const UINT16 result = UMSUpdateToDB();
  if (result == DB_NO_ACCESS) DBG_LINE(KCOMMON, "Err << CDataManagerTask >>> DB update failed!!");
  SendReinitCompleteMsgToAppMsgTask();
  // A rebuild that could not finish keeps the flag, and the next start tries again.
  if (result != DB_NO_ACCESS) CDataManager::SetUpdateFlag(0);
}

// ---- Work steps ----

UINT16 CDataManagerTask::UMSUpdateToDB() {
  UINT16 result = manager.InitializeToDB();
  if (result == DB_NO_ACCESS) return result;
  if (gTflashStatus != 0 && !CardPending()) result = manager.InitializeSDToDB();
  return result == DB_NO_ACCESS ? DB_NO_ACCESS : DB_SUCCESS;
}

UINT16 CDataManagerTask::SDUpdateToDB() {
  if (gTflashStatus == 0) return DB_SUCCESS;
  if (manager.InitializeSDToDB() == DB_NO_ACCESS) return DB_NO_ACCESS;
  UINT8 flag = 0;
  if (CDataManager::GetUpdateFlag(&flag) == 0 && flag == 1) {
    if (manager.InitializeToDB() == DB_NO_ACCESS) {
      // The flag stays, and the internal drive is rebuilt at the next start.
      DBG_LINE(KCOMMON, "Err << CDataManagerTask >>> DB update failed!!");
      return DB_NO_ACCESS;
    }
    CDataManager::SetUpdateFlag(0);
  }
  return DB_SUCCESS;
}

UINT16 CDataManagerTask::DBUpdate() {
  const UINT16 first = manager.UpdateMusicFilesToDB(T(kSoundsRoot));
  if (first == DB_UPDATE_STOP) return first;
  if (first == DB_SUCCESS && gTflashStatus != 0) return manager.UpdateMusicFilesToDB(T(kCardRoot));
  return first;
}

UINT16 CDataManagerTask::MTPAlbumArtInitializing() {
  if (manager.MTPAlbumArtSave(kMtpMusic[0]) == DB_NO_ACCESS) return DB_NO_ACCESS;
  if (gTflashStatus != 0 && !CardPending() && manager.MTPAlbumArtSave(kMtpMusic[1]) == DB_NO_ACCESS) {
    return DB_NO_ACCESS;
  }
  return DB_SUCCESS;
}

// ---- Replies ----

// Under the UI lock, waiting while the manager's queue is full.
void CDataManagerTask::Reply(UINT32 main, UINT32 sub) {
  MGrafixProc::ObtainUILock();
  if (theAppMsgTask != nullptr && theAppMsgTask->GetAppQueue() != nullptr) {
    theAppMsgTask->SetCommand(main, sub, nullptr, 0, CMODE_SUSPEND);
  } else {
    UNSIGNED record[2] = {main, sub};
    NU_Send_To_Queue(&AppComQueue, record, 2, NU_SUSPEND);
  }
  MGrafixProc::ReleaseUILock();
}

void CDataManagerTask::SendCompleteMsgToAppMsgTask() { Reply(CMD_UMS_EVENT, SUB_CMD_UMS_DB_INIT_COMPLETE); }
int CDataManagerTask::SendDBReinitializeMsg() {
  Reply(CMD_UMS_EVENT, SUB_CMD_UMS_DB_REINIT);
  return 0;
}
void CDataManagerTask::SendReinitCompleteMsgToAppMsgTask() { Reply(CMD_UMS_EVENT, SUB_CMD_UMS_DB_REINIT_COMPLETE); }
void CDataManagerTask::SendReinitDefaultCompleteMsgToAppMsgTask() {
  Reply(CMD_UMS_EVENT, SUB_CMD_UMS_DB_REINITDEFAULT_COMPLETE);
}
void CDataManagerTask::SendDBUpdateEndMsgToAppMsgTask() { Reply(CMD_UMS_EVENT, SUB_CMD_DB_UPDATE_END); }
void CDataManagerTask::SendERRDBUpdateEndMsgToAppMsgTask() { Reply(CMD_UMS_EVENT, SUB_CMD_ERRDB_UPDATE_END); }

// ---- Start ----

int Application_Initialize_DBInsert() {
  sprintln("[DB Insert] Application_Initialize_DBInsert");
  gDataManagerTask = new CDataManagerTask();
  return gDataManagerTask->Init();
}

CDataManagerTask* TheDataManagerTask() { return gDataManagerTask; }
