#include "support/modem_link.h"

#include <cstring>
#include <new>
#include <tuple>

#include "Apps/Common/inc/DataManager.h"
#include "MsgRouter/inc/msgrouter.h"
#include "MsgRouter/src/FileMgr/drive_managers.h"
#include "MsgRouter/src/FileMgr/file_manager.h"
#include "MsgRouter/src/FileMgr/ipc_file_control.h"
#include "VOZarod/ImageService/Image_Interface.h"
#include "VOZarod/MusicEngine/MusicEngineInterface.h"
#include "VOZarod/src/vei.h"
#include "base/gc_engine.h"
#include "base/panic.h"
#include "base/task_entries.h"
#include "platform/nucleus/testing/after_each_machine.h"
#include "platform/port/sdram.h"

namespace testsupport {
namespace {
constexpr OPTION kAboveTheTest = 5;
constexpr UNSIGNED kStackBytes = 16384;

NU_QUEUE agent_queue, handler_queue;
UNSIGNED agent_words[2048], handler_words[1024];
NU_SEMAPHORE agent_lock, handler_lock, registry_lock;
NU_TASK agent_task, handler_task;
UINT8 agent_stack[kStackBytes], handler_stack[kStackBytes];

void Semaphore(NU_SEMAPHORE* s, const char* name) {
  std::memset(s, 0, sizeof *s);
  NU_Create_Semaphore(s, const_cast<CHAR*>(name), 1, NU_FIFO);
}

void Task(NU_TASK* t, const char* name, VOID (*entry)(UNSIGNED, VOID*), UINT8* stack) {
  std::memset(t, 0, sizeof *t);
  NU_Create_Task(t, const_cast<CHAR*>(name), entry, 0, nullptr, stack, kStackBytes, kAboveTheTest,
                 0, NU_PREEMPT, NU_START);
}

// Whether this machine has the agent already (a case started the link before this one).
bool Running() {
  NU_TASK* tasks[256];
  const UNSIGNED n = NU_Task_Pointers(tasks, 256);
  for (UNSIGNED i = 0; i < n; ++i) {
    if (tasks[i] == &agent_task) return true;
  }
  return false;
}

modem::LinkPeer& Peer() {
  static modem::LinkPeer peer(dm340::sdram_ptr(IPC_BUF_BASE, IPC_MEM_SIZE));
  return peer;
}

// The link as before the router's start: a socket left connected holds a semaphore of the
// machine that connected it, and the next machine's first send (the main menu's, before its
// router connects) would wait on it. The send lock's semaphore went with its kernel too: the
// lock is dropped without its release, which would take the old collector's lock.
void ForgetLink() {
  Socket.~EventHolder<CIPCSocket>();
  new (&Socket) EventHolder<CIPCSocket>();
  new (&flowControl) SmartPtr<CCriticalSection>();
  gIpcSocketSts = 0;
  // The collector the link's start made when none was there: its lock went with the kernel
  // (dropped, not deleted, as the send lock), and the next machine's link would register its
  // send lock under it.
  TheGCEngine.m_pCS = nullptr;
  TheGCEngine.m_bCreated = false;
  TheGCEngine.m_rcnt.clear();
}
const bool kForgetsLink = [] {
  nucleus::testing::AfterEachMachine(&ForgetLink);
  return true;
}();
}  // namespace

ModemLink& TheModemLink() {
  static ModemLink link;
  return link;
}

void ModemLink::Start(bool connect) {
  dm340::sdram_map();
  std::memset(dm340::sdram_ptr(IPC_BUF_BASE, IPC_MEM_SIZE), 0, IPC_MEM_SIZE);
  sent_.clear();

  AppManager::Instance()->clear();
  SubscriberRepository::clear();
  // The drivers send and subscribe through the link, as the start-up wires them.
  ModemPort_Install(MsgRouter_ModemPort());
  // The file server reaches the library and the engines' file details as start-up wires them.
  IPCFileControl_InstallLibrary(CDataManager::ForFileServer());
  DriveManagers_InstallBluetoothMarks(CDataManager::ForDriveManagers());
  FileManager_InstallDetailReaders({&FileDetailsOfImage, &FileDetailsOfVideo, &FileDetailsOfMusic});
  if (Running()) {
    // The same machine: its tasks, queues and locks stay; the link is made again.
    Socket.m_bConnect = false;
    Connect(connect);
    return;
  }
  std::memset(&agent_queue, 0, sizeof agent_queue);
  std::memset(&handler_queue, 0, sizeof handler_queue);
  NU_Create_Queue(&agent_queue, const_cast<CHAR*>("Q_SEA"), agent_words, 2048, NU_VARIABLE_SIZE,
                  75, NU_FIFO);
  NU_Create_Queue(&handler_queue, const_cast<CHAR*>("Q_EVHAND"), handler_words, 1024,
                  NU_VARIABLE_SIZE, 75, NU_FIFO);
  Semaphore(&agent_lock, "SEALock");
  Semaphore(&handler_lock, "EHLOCK");
  Semaphore(&registry_lock, "QueLOCK");
  SEAgent::agentQueue = &agent_queue;
  SEAgent::agentSema = &agent_lock;
  SEAgent::queueSema = &registry_lock;
  EventHandler::eventHandlerQueue = &handler_queue;
  EventHandler::eventHandlerSema = &handler_lock;
  Task(&agent_task, "T_SEAGEN", &EventManager_Task, agent_stack);
  Task(&handler_task, "T_HANDLE", &NotifyEvent_Task, handler_stack);

  // The send lock is registered with the object collector, which start-up creates first.
  if (!TheGCEngine.m_bCreated) TheGCEngine.Create();
  flowControl = new CCriticalSection("sendLOC", 0);
  Socket.~EventHolder<CIPCSocket>();
  new (&Socket) EventHolder<CIPCSocket>();
  Connect(connect);
}

void ModemLink::Connect(bool connect) {
  if (!connect) return;
  Peer().listen();
  const bool connected = MsgRouter_ConnectOnce();
  ASSERT(connected);
}

const std::vector<modem::Message>& ModemLink::Sent() {
  for (const std::vector<uint8_t>& record : Peer().receive()) {
    modem::Message m;
    if (modem::message_of(record, &m)) sent_.push_back(std::move(m));
  }
  return sent_;
}

void ModemLink::Clear() {
  Sent();
  sent_.clear();
}

void ModemLink::Listen() { Peer().listen(); }

void ModemLink::SetLinkDown(bool down) { Socket.m_bConnect = !down; }

void ModemLink::Publish(uint32_t main, uint8_t sub, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> record = modem::record_of({main, sub, payload});
  MsgRouter_Publish(record.data(), static_cast<UINT32>(record.size()));
}

bool ModemLink::Subscription::operator<(const Subscription& o) const {
  return std::tie(main, sub, queue, group) < std::tie(o.main, o.sub, o.queue, o.group);
}

std::vector<ModemLink::Subscription> ModemLink::Subscriptions() {
  std::vector<Subscription> all;
  AppManager* apps = AppManager::Instance();
  auto add = [&](UINT32 handle, UINT32 main, UINT8 sub) {
    const UINT32 index = apps->findAppIndex(handle);
    if (index == AppManager::kNoIndex) return;
    const ArrQueueInfo& e = apps->arrQueueMap[static_cast<int>(index)];
    all.push_back({e.appAccessType == 0 ? e.appAccessPoint.appQueue : nullptr,
                   e.appAccessType != 0 ? e.appAccessPoint.appEvent : nullptr, main, sub});
  };
  for (const auto& [key, handles] : SubscriberRepository::mainMap) {
    for (UINT32 h : handles) add(h, key, 0);
  }
  for (const auto& [key, handles] : SubscriberRepository::subMap) {
    for (UINT32 h : handles) add(h, key.first, key.second);
  }
  return all;
}

}  // namespace testsupport
