// Command queues: the queue wrapper, the receive loop and the sends.

#include "UIFramework/inc/command_proc.h"

#include <cstring>
#include <string>

#include "UIFramework/inc/app_ids.h"
#include "UIFramework/inc/app_table_calls.h"
#include "UIFramework/inc/async_timer.h"
#include "base/publish_message.h"
#include "base/DBGUTL/debug.h"
#include "base/panic.h"
#include "base/system_memory.h"

namespace {

constexpr UNSIGNED kRoutedWords = sizeof(PublishMessage) / sizeof(UNSIGNED);
constexpr UNSIGNED kAfterMessageTicks = 1;

bool IsCommand(UNSIGNED word0) { return (word0 & kCommandBits) != 0; }

void DumpPayload(const UINT8* data, UINT32 size) {
  if (!DBG_ON(KGRAFIX)) return;
  sprint("[IPC - CommandProcA] IPC Message Dump(#%d bytes) ==> ", size);
  for (UINT32 i = 0; i < size && data != nullptr; ++i) sprint("%.2X ", data[i]);
  sprint("\r\n");
}

AppTableCalls g_app_table{};

}  // namespace

void WindowFramework_InstallAppTable(const AppTableCalls& calls) { g_app_table = calls; }

const AppTableCalls& WindowFramework_AppTable() { return g_app_table; }

// ---- CQueue ----

CQueue::~CQueue() {
  if (mAttachMode == EQCREATED) Delete();
}

STATUS CQueue::Create(NU_QUEUE* aQueue, const char* aName, UNSIGNED aQSize, OPTION aType,
                      UNSIGNED aMSize, OPTION aSuspendType) {
  if (aQueue->qu_id == QU_QUEUE_ID) return NU_INVALID_QUEUE;
  VOID* storage = nullptr;
  const STATUS allocated =
      NU_Allocate_Memory(&gSYS_MemoryPool, &storage, aQSize * sizeof(UNSIGNED), NU_NO_SUSPEND);
  if (allocated != NU_SUCCESS) {
    ERC_System_Error(allocated);
    mAttachMode = EQNONE;
    return allocated;
  }
  const STATUS status = NU_Create_Queue(aQueue, const_cast<CHAR*>(aName), storage, aQSize, aType,
                                        aMSize, aSuspendType);
  if (status != NU_SUCCESS) {
    NU_Deallocate_Memory(storage);
    mAttachMode = EQNONE;
    return status;
  }
  mQueue = aQueue;
  mStackAddress = storage;
  mAttachMode = EQCREATED;
  return status;
}

STATUS CQueue::Attach(NU_QUEUE* aQueue) {
  if (aQueue == nullptr || aQueue->qu_id != QU_QUEUE_ID) return NU_INVALID_QUEUE;
  mQueue = aQueue;
  mAttachMode = EQATTACHED;
  return NU_SUCCESS;
}

STATUS CQueue::Delete() {
  if (mAttachMode == EQCREATED && mQueue != nullptr) {
    NU_Delete_Queue(mQueue);
    mQueue = nullptr;
    NU_Deallocate_Memory(mStackAddress);
    mStackAddress = nullptr;
    mAttachMode = EQNONE;
  }
  return NU_SUCCESS;
}

STATUS CQueue::Send(VOID* aMsg, UNSIGNED aSize, UNSIGNED aSuspend) {
  return mQueue != nullptr ? NU_Send_To_Queue(mQueue, aMsg, aSize, aSuspend) : NU_UNAVAILABLE;
}

STATUS CQueue::FSend(VOID* aMsg, UNSIGNED aSize, UNSIGNED aSuspend) {
  return mQueue != nullptr ? NU_Send_To_Front_Of_Queue(mQueue, aMsg, aSize, aSuspend)
                           : NU_UNAVAILABLE;
}

STATUS CQueue::Receive(VOID* aMsg, UNSIGNED aSize, UNSIGNED* aActualSize, UNSIGNED aSuspend) {
  return mQueue != nullptr ? NU_Receive_From_Queue(mQueue, aMsg, aSize, aActualSize, aSuspend)
                           : NU_UNAVAILABLE;
}

STATUS CQueue::Broadcast(VOID* aMsg, UNSIGNED aSize, UNSIGNED aSuspend) {
  return mQueue != nullptr ? NU_Broadcast_To_Queue(mQueue, aMsg, aSize, aSuspend) : NU_UNAVAILABLE;
}

STATUS CQueue::ResetQueue() { return mQueue != nullptr ? NU_Reset_Queue(mQueue) : NU_UNAVAILABLE; }

UNSIGNED CQueue::EstablishedQueues() { return mQueue != nullptr ? NU_Established_Queues() : 0; }

UNSIGNED CQueue::QueuePointers(NU_QUEUE** aList, UNSIGNED aMaximum) {
  return mQueue != nullptr ? NU_Queue_Pointers(aList, aMaximum) : 0;
}

STATUS CQueue::QueueInformation(CQueueInfo& aInfo) {
  if (mQueue == nullptr) return NU_UNAVAILABLE;
  return NU_Queue_Information(mQueue, aInfo.name, aInfo.start_address, aInfo.queue_size,
                              aInfo.available, aInfo.messages, aInfo.message_type,
                              aInfo.message_size, aInfo.suspend_type, aInfo.tasks_waiting,
                              aInfo.first_task);
}

// ---- MCommandProc ----

void MCommandProc::CommandProc(UNSIGNED, UNSIGNED, void*, UINT) {}

// ---- CCommandStack ----

CCommandStack::CCommandStack() { mData.PlayMode = AP_FILE_DEFAULT_AP_PLAY; }

void CCommandStack::ResetStack(BOOL aInitStack) {
  DBG_LINE(KGRAFIX, "[Command Stack] Command stack reset(%d)", aInitStack);
  if (aInitStack) {
    mMCmd = 0;
    mSCmd = 0;
    mData.Clip[0] = 0;
    mData.Size = 0;
    mData.FileType = GENERAL;
  }
  mCommandStacked = FALSE;
  mCurrentStackSetted = FALSE;
  mCmdState = 0;
}

void CCommandStack::SetSub(UNSIGNED aSub) {
  mSCmd = aSub;
  DBG_LINE(KGRAFIX, "[Command Stack] Command stack, sub command set(%d)", aSub);
  mCommandStacked = TRUE;
}

void CCommandStack::SetData(const UNICHAR* aClip, UNSIGNED aSize, FILE_TYPE aFileType) {
  const std::u16string_view clip = aClip != nullptr ? aClip : u"";
  // Paths longer than the stack holds are cut: the stack keeps its own terminated copy.
  const size_t kept = std::min(clip.size(), static_cast<size_t>(kCommandClipChars - 1));
  if (clip.substr(0, kept) != std::u16string_view(mData.Clip)) mCurrentStackSetted = FALSE;
  std::memcpy(mData.Clip, clip.data(), kept * sizeof(UNICHAR));
  mData.Clip[kept] = 0;
  mData.Size = aSize;
  mData.FileType = aFileType;
}

// ---- MCommandProcA ----

MCommandProcA::~MCommandProcA() { DeleteCommandProc(); }

void MCommandProcA::CreateCommandProc(NU_QUEUE* aAppQueue, const char* aQName) {
  ASSERT(mQueue == nullptr);
  auto* queue = new CQueue();
  std::memset(aAppQueue, 0, sizeof *aAppQueue);
  const STATUS status = queue->Create(aAppQueue, aQName, kCommandQueueWords, NU_VARIABLE_SIZE,
                                      kCommandMessageWords, NU_FIFO);
  if (status != NU_SUCCESS) {
    DBG_LINE(KGRAFIX, "[Command Procedure] Cmd proc queue creation fail[%d]", status);
    delete queue;
    ERC_System_Error(status);
    return;
  }
  mQueue = queue;
}

// The receiver may be waiting in the queue: it sees the queue gone when the kernel wakes it.
void MCommandProcA::DeleteCommandProc() {
  CQueue* queue = mQueue;
  if (queue == nullptr) return;
  if (g_app_table.setCurrentApp != nullptr) g_app_table.setCurrentApp(EMainMenu);
  const STATUS status = queue->ResetQueue();
  ASSERT(status == NU_SUCCESS);
  mQueue = nullptr;
  delete queue;
  if (mAppID >= 0 && mAppID <= 5) {
    DBG_LINE(KGRAFIX, "[MCommandProcA] App Msg Queue Clear : AppID = %d", mAppID);
    if (g_app_table.setAppMsgQueue != nullptr) {
      g_app_table.setAppMsgQueue(static_cast<UINT8>(mAppID), nullptr);
    }
  }
}

void MCommandProcA::ResetCommand() {
  const STATUS status = mQueue != nullptr ? mQueue->ResetQueue() : NU_UNAVAILABLE;
  ASSERT(status == NU_SUCCESS);
}

void MCommandProcA::CommandProc(UNSIGNED aMainCmd, UNSIGNED aSubCmd, void* aData, UINT aSize) {
  if (aMainCmd != ECMD_MAIN_TIMER_EVENT || aData == nullptr || aSize < sizeof(UNSIGNED)) return;
  UNSIGNED id = 0;
  std::memcpy(&id, aData, sizeof id);
  CAsyncTimer* timer = CAsyncTimer::GetTimerInstance(static_cast<INT32>(id));
  if (timer != nullptr) timer->TimerEventHandler(aSubCmd);
}

// Timer events come from the kernel's timer routines, which may neither wait nor print: they
// are sent without waiting and dropped quietly when the queue is gone.
void MCommandProcA::SetCommand(CQueue* aQueue, UNSIGNED aMainCmd, UNSIGNED aSubCmd,
                               const void* aData, UINT aSize, INT32 aCMode) {
  const bool timerEvent = aMainCmd == ECMD_MAIN_TIMER_EVENT;
  if (aQueue == nullptr) {
    if (!timerEvent && DBG_ON(KGRAFIX)) {
      sprintln("[ComandProcA] Queue object was deleted already: MCmd(%#x), SCmd(%d)", aMainCmd,
               aSubCmd);
    }
    return;
  }
  if (aData != nullptr && aSize == 0) {
    if (timerEvent) {
      ReportPanic(0);
    } else {
      DBG_LINE(KGRAFIX, "[Comand Proc/A] Data size must be defined: MCmd(%d), SCmd(%d)", aMainCmd,
               aSubCmd);
      ASSERT(FALSE);
    }
  }

  STATUS status;
  if (IsCommand(aMainCmd)) {
    const UNSIGNED payloadWords = (aSize + 3) / 4;
    // One more word than a message may have, so an oversized payload still reaches the kernel
    // whole enough to be refused there.
    if (payloadWords + 2 > kCommandMessageWords) {
      status = NU_INVALID_SIZE;
    } else {
      UNSIGNED message[kCommandMessageWords] = {};  // no stack bytes travel past the payload
      message[0] = aMainCmd;
      message[1] = aSubCmd;
      if (aData != nullptr && payloadWords > 0) std::memcpy(&message[2], aData, aSize);
      const UNSIGNED suspend =
          timerEvent || (aCMode & CMODE_NO_SUSPEND) != 0 ? NU_NO_SUSPEND : NU_SUSPEND;
      if ((aCMode & CMODE_PRIORITY_URGENT) != 0) {
        status = aQueue->FSend(message, 2 + payloadWords, suspend);
      } else {
        status = aQueue->Send(message, 2 + payloadWords, suspend);
      }
    }
  } else {
    PublishMessage routed;
    routed.setMainEvent(aMainCmd);
    routed.setSubEvent(static_cast<UINT8>(aSubCmd & 0xFF));
    if (aData != nullptr && static_cast<INT32>(aSize) > 0) {
      routed.setData(static_cast<const UINT8*>(aData), aSize);
    }
    status = aQueue->Send(&routed, kRoutedWords, NU_SUSPEND);
    if (status != NU_SUCCESS) routed.deleteData();
  }
  ASSERT(status == NU_SUCCESS);
}

BOOL MCommandProcA::ReceiveCommandProc() {
  STATUS status = NU_SUCCESS;
  for (;;) {
    // From the check of the queue until the receive is under way nothing else runs, so a
    // deletion happens either before the check or while this task waits in the kernel.
    const OPTION preempt = NU_Change_Preemption(NU_NO_PREEMPT);
    CQueue* queue = mQueue;
    if (queue == nullptr) {
      NU_Change_Preemption(preempt);
      break;
    }
    UNSIGNED message[kCommandMessageWords];
    UNSIGNED words = 0;
    status = queue->Receive(message, kCommandMessageWords, &words, NU_SUSPEND);
    NU_Change_Preemption(preempt);
    if (mQueue == nullptr) break;
    if (status == NU_SUCCESS) {
      if (words < kRoutedWords && (words < 2 || !IsCommand(message[0]))) {
        // A bare record (main and sub only, as the file service puts one at the front of a
        // queue) carries no payload to free.
        CommandProc(message[0], words > 1 ? message[1] : 0, nullptr, 0);
      } else if (IsCommand(message[0])) {
        CommandProc(message[0], message[1], words > 2 ? &message[2] : nullptr, (words - 2) * 4);
      } else {
        PublishMessage routed;
        std::memcpy(&routed, message, sizeof routed);
        DBG_LINE(KGRAFIX, "[IPC - CommandProcA] Command procedure received from SEAgent queue[%#x, %#x]",
                 routed.getMainEvent(), routed.getSubEvent());
        DumpPayload(routed.getData(), routed.getSize());
        CommandProc(routed.getMainEvent(), routed.getSubEvent(), routed.getData(),
                    routed.getSize());
        routed.deleteData();
      }
    }
    NU_Sleep(kAfterMessageTicks);
  }
  DBG_LINE(KGRAFIX, "[Command Procedure] ReceiveCommandProc stops command listening[S:%d, Q:%#x].", status,
           PTR_TO_U32(mQueue));
  return FALSE;
}
