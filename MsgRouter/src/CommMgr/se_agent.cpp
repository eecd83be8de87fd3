#include "MsgRouter/src/CommMgr/se_agent.h"

#include "DBGUTL/debug.h"
#include "base/panic.h"
#include "base/platform.h"
#include "base/task_entries.h"
#include "MsgRouter/src/CommMgr/msg_processor.h"

#include "base/ipc_categories.h"

AppManager* SEAgent::appMgr = AppManager::Instance();
UINT32 SEAgent::appHandle = 0;
NU_SEMAPHORE* SEAgent::agentSema = nullptr;
NU_SEMAPHORE* SEAgent::queueSema = nullptr;
NU_QUEUE* SEAgent::agentQueue = nullptr;
std::multimap<UINT32, UINT8> SEAgent::commonEvents;

namespace {
constexpr UINT32 kHandleLimit = 2000000000;
constexpr UINT32 kHandleRestart = 50;
constexpr UNSIGNED kRequestWords = sizeof(SEAgent::QueueMsg) / sizeof(UNSIGNED);
constexpr UNSIGNED kMaxMessageWords = 75;
constexpr UINT8 kQueue = 0, kEventGroup = 1;

// The categories the system acts on itself before any subscriber sees them.
constexpr struct {
  UINT32 main;
  UINT8 sub;
} kCommonEvents[] = {
    {IPC_CMD_SETTING, IPC_SUB_CMD_LOCK_KEY},
    {IPC_CMD_SETTING, IPC_SUB_CMD_HALL_SENSING},
    {IPC_CMD_SETTING, IPC_SUB_CMD_LANGUAGE},
    {IPC_CMD_SETTING, IPC_SUB_CMD_DEBUG_LEVEL},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_USB_SEL},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_USB_SETTINGS_CHANGE},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_USB_DISCONNECTED},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_LINKDESK_CON},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_BT_SPP_EVENT},
    {IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_REQUEST_AP_VER},
    {IPC_CMD_INFO, IPC_SUB_CMD_TIME},
    {IPC_CMD_INFO, IPC_SUB_CMD_IMEI},
    {IPC_CMD_POWER, IPC_SUB_CMD_SLEEP_CONTROL},
    {IPC_CMD_POWER, IPC_SUB_CMD_SLEEP_RESPONSE},
    {IPC_CMD_AUDIO, IPC_SUB_CMD_CP_USE_AMP},
    {IPC_CMD_AUDIO, IPC_SUB_CMD_REQ_AMP_POWER_OFF},
    {IPC_CMD_AUDIO, IPC_SUB_CMD_AUDIO_PATH},
    {IPC_CMD_AUDIO, IPC_SUB_CMD_CHANGE_MIDI_VOL},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_START_CP_LCD},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_END_CP_LCD},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_AP_LCD},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_STREAM_SLEEP_START},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_STREAM_SLEEP_END},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_STREAM_TOUCH_LED_OFF},
    {IPC_CMD_CP_STREAM, IPC_SUB_CMD_STREAM_TOUCH_LED_ON},
    {IPC_CMD_AP_CONTROL, IPC_SUB_CMD_PANIC},
    {IPC_CMD_AP_CONTROL, IPC_SUB_CMD_SLEEP},
    {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_BT_STATUS},
    {IPC_CMD_BLUETOOTH, IPC_SUB_CMD_NOTIFY_EVENT},
    {IPC_CMD_TOUCH_KEY, IPC_SUB_CMD_CLICK},
    {IPC_CMD_TOUCH_KEY, IPC_SUB_CMD_SWEEP},
};

class SemaLock {
 public:
  explicit SemaLock(NU_SEMAPHORE* sema) : sema_(sema) {
    if (sema_ != nullptr) NU_Obtain_Semaphore(sema_, NU_SUSPEND);
  }
  ~SemaLock() {
    if (sema_ != nullptr) NU_Release_Semaphore(sema_);
  }
  SemaLock(const SemaLock&) = delete;
  SemaLock& operator=(const SemaLock&) = delete;

 private:
  NU_SEMAPHORE* sema_;
};
}  // namespace

UINT32 SEAgent::createHandle() {
  if (appHandle > kHandleLimit) appHandle = kHandleRestart;
  return ++appHandle;
}

// Requests wait in the queue until the agent task runs; one that comes before the router made
// the queue has nowhere to go and is said so.
bool SEAgent::send(const QueueMsg& request) {
  if (agentQueue == nullptr) {
    DBG_LINE(KERROR, "----SE Agent request %u before the agent exists", request.request);
    return false;
  }
  SemaLock lock(agentSema);
  QueueMsg copy = request;
  const STATUS status = NU_Send_To_Queue(agentQueue, &copy, kRequestWords, NU_SUSPEND);
  ASSERT(status == NU_SUCCESS);
  return status == NU_SUCCESS;
}

void SEAgent::registerApp(NU_QUEUE* queue) {
  SEAHandle = static_cast<INT32>(createHandle());
  send(QueueMsg(REGISTRATION, SEAHandle, queue, kQueue));
}

void SEAgent::registerApp(NU_EVENT_GROUP* group) {
  SEAHandle = static_cast<INT32>(createHandle());
  send(QueueMsg(REGISTRATION, SEAHandle, group, kEventGroup));
}

void SEAgent::unRegisterApp(NU_QUEUE* queue) {
  send(QueueMsg(UNREGISTRATION, SEAHandle, queue, kQueue));
}
void SEAgent::unRegisterApp(NU_EVENT_GROUP* group) {
  send(QueueMsg(UNREGISTRATION, SEAHandle, group, kEventGroup));
}
void SEAgent::updateAppInfo(NU_QUEUE* queue) { send(QueueMsg(UPDATE, SEAHandle, queue, kQueue)); }
void SEAgent::updateAppInfo(NU_EVENT_GROUP* group) {
  send(QueueMsg(UPDATE, SEAHandle, group, kEventGroup));
}
void SEAgent::subscribe(UINT32 main, UINT8 sub) {
  send(QueueMsg(SUBSCRIPTION, SEAHandle, main, sub));
}
void SEAgent::unSubscribe(UINT32 main, UINT8 sub) {
  send(QueueMsg(UNSUBSCRIPTION, SEAHandle, main, sub));
}

void SEAgent::publish(const PublishMessage& message) {
  PublishMessage* copy = new PublishMessage(message);
  if (!send(QueueMsg(PUBLISH, SEAHandle, copy, 0))) {  // nobody takes the payload over
    copy->deleteData();
    delete copy;
  }
}

void SEAgent::applicationStart() { appMgr->setCurrentApp(static_cast<UINT32>(SEAHandle)); }
void SEAgent::applicationStop() { appMgr->setPreviousApp(static_cast<UINT32>(SEAHandle)); }

void SEAgent::registerCommonEvent(UINT32 main, UINT8 sub) {
  {
    SemaLock lock(agentSema);
    commonEvents.emplace(main, sub);
  }
  subscribe(main, sub);
}

void SEAgent::unRegisterCommonEvent(UINT32 main, UINT8 sub) {
  auto range = commonEvents.equal_range(main);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second != sub) continue;
    {
      SemaLock lock(agentSema);
      commonEvents.erase(it);
    }
    unSubscribe(main, sub);
    return;
  }
}

bool SEAgent::isCommonEvent(UINT32 main, UINT8 sub) {
  auto range = commonEvents.equal_range(main);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == sub) return true;
  }
  return false;
}

INT32 SEAgent::parseEvent(UINT32 main, UINT8 sub, const PublishMessage& message) {
  if (isCommonEvent(main, sub)) {
    MsgProcessor::Instance()->handleEvent(main, sub, message.getData(), message.getSize());
  }
  return -1;
}

void SEAgent::registerAllCommonEvents() {
  commonEvents.clear();
  for (const auto& e : kCommonEvents) commonEvents.emplace(e.main, e.sub);
}

void SEAgent::eventManager() {
  registerAllCommonEvents();
  SubscriberRepository* repository = SubscriberRepository::Instance();
  DBG_LINE(KCOMMON, "----SE Agent Task Start");
  for (;;) {
    UINT32 words[kMaxMessageWords] = {};
    UNSIGNED size = 0;
    const STATUS status =
        NU_Receive_From_Queue(agentQueue, words, kMaxMessageWords, &size, NU_SUSPEND);
    if (status != NU_SUCCESS) {
      DBG_LINE(KCOMMON, "Queue receive was error!!\n\r Error number::%d", status);
      return;
    }
    QueueMsg request;
    request.request = words[0];
    request.handle = words[1];
    request.param1 = words[2];
    request.param2 = words[3];
    switch (request.getRequest()) {
      case REGISTRATION: {
        SemaLock lock(queueSema);
        DBG_LINE(KCOMMON, "----REGISTRATION request::%d  access point::%d",
                 static_cast<int>(request.getHandle()), static_cast<int>(request.param1));
        if (!appMgr->isAppExist(request.getData(), request.getAppAccessType())) {
          appMgr->insert(request.getHandle(), request.getData(), request.getAppAccessType());
        }
        break;
      }
      case SUBSCRIPTION: {
        SemaLock lock(queueSema);
        repository->subscribeApp(request.getHandle(), request.getMainEvent(), request.getSubEvent());
        break;
      }
      case UNSUBSCRIPTION: {
        SemaLock lock(queueSema);
        repository->unSubscribeApp(request.getHandle(), request.getMainEvent(),
                                   request.getSubEvent());
        break;
      }
      case PUBLISH: {
        SemaLock lock(EventHandler::eventHandlerSema);
        PublishMessage* message = static_cast<PublishMessage*>(request.getData());
        message->setRoutingInfo(
            parseEvent(message->getMainEvent(), message->getSubEvent(), *message));
        const STATUS sent = NU_Send_To_Queue(EventHandler::eventHandlerQueue, message,
                                             sizeof *message / sizeof(UNSIGNED), NU_SUSPEND);
        ASSERT(sent == NU_SUCCESS);
        delete message;
        break;
      }
      case UPDATE: {
        SemaLock lock(queueSema);
        DBG_LINE(KCOMMON, "----UPDATE request::%d", static_cast<int>(request.getHandle()));
        appMgr->update(request.getHandle(), request.getData(), request.getAppAccessType());
        break;
      }
      case UNREGISTRATION: {
        SemaLock lock(queueSema);
        DBG_LINE(KCOMMON, "----UN-REGISTRATION request::%d  access point::%d",
                 static_cast<int>(request.getHandle()), static_cast<int>(request.param1));
        if (appMgr->isAppExist(request.getData(), request.getAppAccessType())) {
          appMgr->remove(request.getHandle());
        }
        break;
      }
      default:
        DBG_LINE(KCOMMON, "----Queue input Format error!!!");
        break;
    }
  }
}

VOID EventManager_Task(UNSIGNED, VOID*) {
  SEAgent agent;
  agent.eventManager();
}

// ---- EventHandler ----

NU_SEMAPHORE* EventHandler::eventHandlerSema = nullptr;
NU_QUEUE* EventHandler::eventHandlerQueue = nullptr;

namespace {
struct Receiver {
  UINT8 type;
  void* point;
};
}  // namespace

// Who receives it is read under the registry's lock; the copies go out after, so a full queue
// never holds the agent out of the registry.
void EventHandler::notifyAll(PublishMessage& message) {
  std::vector<Receiver> receivers;
  {
    SemaLock lock(SEAgent::queueSema);
    AppManager* apps = AppManager::Instance();
    for (UINT32 handle :
         SubscriberRepository::Instance()->getSubscribers(message.getMainEvent(),
                                                          message.getSubEvent())) {
      const UINT32 index = apps->findAppIndex(handle);
      if (index == AppManager::kNoIndex) continue;
      const ArrQueueInfo& e = apps->arrQueueMap[static_cast<int>(index)];
      receivers.push_back({e.appAccessType, static_cast<void*>(e.appAccessPoint.appQueue)});
    }
  }
  for (const Receiver& r : receivers) {
    if (r.type == 0) {
      PublishMessage copy;
      copy.mainEvent = message.mainEvent;
      copy.subEvent = message.subEvent;
      copy.routingInfo = message.routingInfo;
      copy.setData(message.getData(), message.getSize());
      const STATUS sent = NU_Send_To_Queue(static_cast<NU_QUEUE*>(r.point), &copy,
                                           sizeof copy / sizeof(UNSIGNED), NU_SUSPEND);
      if (sent != NU_SUCCESS) copy.deleteData();
    } else {
      NU_Set_Events(static_cast<NU_EVENT_GROUP*>(r.point), EV_PUBLISHED_MESSAGE, NU_OR);
    }
  }
  message.deleteData();
}

void EventHandler::eventHandler() {
  DBG_LINE(KCOMMON, "----Event Handler Task Start");
  for (;;) {
    UINT32 words[kMaxMessageWords] = {};
    UNSIGNED size = 0;
    const STATUS status =
        NU_Receive_From_Queue(eventHandlerQueue, words, kMaxMessageWords, &size, NU_SUSPEND);
    if (status != NU_SUCCESS) {
      DBG_LINE(KCOMMON, "Queue Receive was error!!\n\r Error number::%d", status);
      return;
    }
    PublishMessage message;
    static_assert(sizeof message <= sizeof words);
    __builtin_memcpy(&message, words, sizeof message);
    SemaLock lock(eventHandlerSema);
    notifyAll(message);
  }
}

VOID NotifyEvent_Task(UNSIGNED, VOID*) { EventHandler::eventHandler(); }
