// The router task: creates the link service's queues, locks and tasks, waits for the main menu's
// subscriptions, connects the link and then hands every message from the modem side to the
// subscription agent. Also the one serialised send to the modem side.

#include <cstdio>
#include <cstring>

#include "DBGUTL/debug.h"
#include "MsgRouter/inc/msgrouter.h"
#include "MsgRouter/src/FileMgr/ipc_file_control.h"
#include "MsgRouter/src/FileMgr/ipc_file_pass.h"
#include "MsgRouter/src/aim.h"
#include "base/key.h"
#include "base/panic.h"
#include "base/platform.h"
#include "base/task_entries.h"
#include "drivers/power/power_manager.h"
#include "base/grafix_events.h"
#include "SysUtil/byte_stream.h"

EventHolder<CIPCSocket> Socket;
SmartPtr<CCriticalSection> flowControl;
int gIpcSocketSts = 0;

namespace {
constexpr UINT32 kConnectTries = 120;
constexpr UNSIGNED kConnectRetryTicks = 500;
constexpr UINT32 kDumpBytes = 52;

NU_SEMAPHORE gFileLoc;
NU_SEMAPHORE gIPCTran;
NU_SEMAPHORE gImageTransfer;
NU_SEMAPHORE gSEALock;
NU_SEMAPHORE gEHLock;
NU_SEMAPHORE gQueLock;

using bytes::Le32;

void DumpMsg(const UINT8* bytes, UINT32 length, bool received) {
  if (!DBG_ON(KMSGROUTER)) return;
  char head[128];
  std::snprintf(head, sizeof head, received ? "[IPC] Recv(%d) T:%d ==> " : "[IPC] Send(%d) T:%d ==> ",
                static_cast<int>(length), static_cast<int>(NU_Retrieve_Clock()));
  char body[kDumpBytes * 3 + 8] = {};
  UINT32 at = 0;
  for (UINT32 i = 0; i < length; ++i) {
    if (i == kDumpBytes) {
      std::memcpy(body + at, "... ", 5);
      break;
    }
    std::snprintf(body + at, sizeof body - at, "%.2X ", bytes[i]);
    at += 3;
  }
  sprintln("%s%s", head, body);
}

void CreateSemaphore(NU_SEMAPHORE* sema, const char* name) {
  std::memset(sema, 0, sizeof *sema);
  const STATUS status = NU_Create_Semaphore(sema, const_cast<CHAR*>(name), 1, NU_FIFO);
  ASSERT(status == NU_SUCCESS);
}

void PrintMagics() {
  const CPipeHeader* a = U32_TO_PTR(const CPipeHeader*, IPC_BUF_BASE);
  const CPipeHeader* b = U32_TO_PTR(const CPipeHeader*, IPC_BUF_BASE + IPC_BURST * IPC_PIPE_BLK);
  if (!DBG_ON(KERROR)) return;
  sprintln("[IPC] T:%d, magic_a1:%x, magic_a2:%x", static_cast<int>(NU_Retrieve_Clock()),
           a[0].Magic, a[1].Magic);
  sprintln("[IPC] T:%d, magic_b1:%x, magic_b2:%x", static_cast<int>(NU_Retrieve_Clock()),
           b[0].Magic, b[1].Magic);
}
}  // namespace

int SendMessage(const void* message, UINT32 size) {
  if (message == nullptr || size < IPC_MESSAGE_HEADER || flowControl.GetPtr() == nullptr) {
    return -1;
  }
  SmartLock<CCriticalSection> lock(flowControl.GetPtr());
  if (!Socket.Send(message, size)) return -1;
  DumpMsg(static_cast<const UINT8*>(message), size, false);
  return 0;
}

extern "C" int CSendMessage(const void* message, UINT32 size) { return SendMessage(message, size); }

namespace {
template <typename Receiver>
void Subscribe(Receiver* receiver, const ModemCategory* categories, UINT32 count) {
  SEAgent* agent = new SEAgent();  // the subscriber's own, for as long as its task runs
  agent->registerApp(receiver);
  for (UINT32 i = 0; i < count; ++i) agent->subscribe(categories[i].main, categories[i].sub);
}
}  // namespace

ModemPort MsgRouter_ModemPort() {
  return {&SendMessage, &Subscribe<NU_QUEUE>, &Subscribe<NU_EVENT_GROUP>};
}

void SendApInitCompleteReportToCp(int id) {
  if (id == 0) gIpcSocketSts |= 0x10;
  if (id == 1) gIpcSocketSts |= 0x1;
  DBG_LINE(KGRAFIX, "[App Manager] Check Ap IPC Init State : Sts[0x%x]", gIpcSocketSts);
  if (gIpcSocketSts != 0x11) return;
  const UINT8 report[IPC_MESSAGE_HEADER] = {IPC_SEND_CMD_SYS_CONTROL, 0, 0, 0,
                                            IPC_SEND_SUB_CMD_APP_INIT_COMPLETED};
  SendMessage(report, sizeof report);
}

void MsgRouter_CreateServices() {
  flowControl = new CCriticalSection("sendLOC", 0);
  SEAgent::agentQueue = &CreateQueue(Q_SEA)->queue;
  EventHandler::eventHandlerQueue = &CreateQueue(Q_EVHANDLER)->queue;
  CreateQueue(Q_SYNCQUEUE);
  CreateSemaphore(&gSEALock, "SEALock");
  CreateSemaphore(&gEHLock, "EHLOCK");
  CreateSemaphore(&gQueLock, "QueLOCK");
  CreateSemaphore(&gFileLoc, "FileLoc");
  CreateSemaphore(&gIPCTran, "IPCTran");
  CreateSemaphore(&gImageTransfer, "imageTransfer");
  SEAgent::agentSema = &gSEALock;
  EventHandler::eventHandlerSema = &gEHLock;
  SEAgent::queueSema = &gQueLock;
  IPCFileControl::fileControl = &gFileLoc;
  IPCFilePass::IPCFileCtrl = &gIPCTran;
  IPCFileWindow::Create();
  for (Tasks t : {T_SEAGENT, T_HANDLER, T_FILEMGR, T_IPCSYNC, T_IPCTRAN}) CreateTask(t, 1);
}

void MsgRouter_SetCallbacks() {
  Socket.m_CBWait = &AL_CBWaitForEvent;
  Socket.m_CBWaitInx = 0;
  Socket.m_CBSet = &AL_CBSetEvent;
  Socket.m_CBSetInx = 1;
}

bool MsgRouter_ConnectOnce() { return Socket.Connect(IPC_BUF_BASE, IPC_PIPE_BLK, IPC_PIPE_BLK) != 0; }

// A modem side that never listens stops the phone after about a minute, once the pipes' magics
// are on the console; without armed assertions the tries go on without the pause.
void MsgRouter_Connect() {
  for (UINT32 failures = 0; !MsgRouter_ConnectOnce();) {
    if (++failures < kConnectTries) {
      NU_Sleep(kConnectRetryTicks);
      continue;
    }
    PrintMagics();
    ASSERT(false);
  }
  DBG_LINE(KMSGROUTER, "[IPC] Connected T:%d", static_cast<int>(NU_Retrieve_Clock()));
}

void MsgRouter_Publish(const UINT8* bytes, UINT32 size) {
  if (size < IPC_MESSAGE_HEADER) {
    DBG_LINE(KERROR, "[IPC] Recv(%d): shorter than a message header, dropped", static_cast<int>(size));
    return;
  }
  PublishMessage message(Le32(bytes), bytes[4], size - IPC_MESSAGE_HEADER,
                         bytes + IPC_MESSAGE_HEADER);
  SEAgent router;  // never registered: it only publishes
  router.publish(message);
}

VOID MsgRouter_Task(UNSIGNED, VOID*) {
  InitAIM();
  MsgRouter_CreateServices();
  MsgRouter_SetCallbacks();
  TheKey.SetDWORDValue("DATA_LOCK_KEY", 0);
  TheKey.SetDWORDValue("DATA_AP_ACTIVE", 0);

  UNSIGNED events = 0;
  const STATUS status = NU_Retrieve_Events(&evGrafixDefaultEvent, EV_APP_IPC_INIT_END, NU_OR,
                                           &events, NU_SUSPEND);
  if (status != NU_SUCCESS) {
    sprintln("[IPC] Grafix Init Error ");
    ERC_System_Error(status);
  } else {
    DBG_LINE(KMSGROUTER, "[IPC] Grafix Init Success T:%d", static_cast<int>(NU_Retrieve_Clock()));
  }

  MsgRouter_Connect();
  CPowerManager::getInstance()->setPowerModeState(POWER_Idle, true);

  static UINT8 buffer[IPC_MAX_MESSAGE];
  for (;;) {
    UINT32 size = 0;
    if (!Socket.Recv(buffer, sizeof buffer, &size)) continue;
    {
      SmartLock<CCriticalSection> lock(flowControl.GetPtr());
      DumpMsg(buffer, size, true);
    }
    MsgRouter_Publish(buffer, size);
  }
}
