// The subscription agent: the client object through which a task registers its queue or event
// group, subscribes and publishes, and the agent task "T_SEAGENT" that carries out every
// request in one place, in the order they were sent. A published message that is one of the
// system's common events goes through the system message processor first, then on to the
// event handler for delivery.

#pragma once

#include <map>

#include "base/publish_message.h"
#include "MsgRouter/src/CommMgr/repository.h"
#include "base/types.h"
#include "platform/nucleus/nucleus.h"

enum AGENT_REQUEST : UINT8 {
  REGISTRATION = 0,
  SUBSCRIPTION = 1,
  UNSUBSCRIPTION = 2,
  PUBLISH = 3,
  UPDATE = 4,
  UNREGISTRATION = 5,
  ETC = 6,
};

class SEAgent {
 public:
  // One request: four words on the agent's queue.
  class QueueMsg {
   public:
    QueueMsg() : request(ETC), handle(0), param1(0), param2(0) {}
    QueueMsg(AGENT_REQUEST r, UINT32 h, void* data, UINT8 accessType)
        : request(r), handle(h), param1(PTR_TO_U32(data)), param2(accessType) {}
    QueueMsg(AGENT_REQUEST r, UINT32 h, UINT32 main, UINT8 sub)
        : request(r), handle(h), param1(main), param2(sub) {}
    AGENT_REQUEST getRequest() const { return static_cast<AGENT_REQUEST>(request & 0xFF); }
    UINT32 getHandle() const { return handle; }
    void* getData() const { return U32_TO_PTR(void*, param1); }
    UINT8 getAppAccessType() const { return static_cast<UINT8>(param2); }
    UINT32 getMainEvent() const { return param1; }
    UINT8 getSubEvent() const { return static_cast<UINT8>(param2); }

    UINT32 request;
    UINT32 handle;
    UINT32 param1;
    UINT32 param2;
  };
  static_assert(sizeof(QueueMsg) == 4 * sizeof(UINT32));

  SEAgent() = default;

  void registerApp(NU_QUEUE& queue) { registerApp(&queue); }
  void registerApp(NU_QUEUE* queue);
  void registerApp(NU_EVENT_GROUP& group) { registerApp(&group); }
  void registerApp(NU_EVENT_GROUP* group);
  void unRegisterApp(NU_QUEUE& queue) { unRegisterApp(&queue); }
  void unRegisterApp(NU_QUEUE* queue);
  void unRegisterApp(NU_EVENT_GROUP& group) { unRegisterApp(&group); }
  void unRegisterApp(NU_EVENT_GROUP* group);
  void updateAppInfo(NU_QUEUE& queue) { updateAppInfo(&queue); }
  void updateAppInfo(NU_QUEUE* queue);
  void updateAppInfo(NU_EVENT_GROUP& group) { updateAppInfo(&group); }
  void updateAppInfo(NU_EVENT_GROUP* group);
  void subscribe(UINT32 main, UINT8 sub);  // sub 0: every category whose bit is set in main
  void unSubscribe(UINT32 main, UINT8 sub);
  // The record is copied; its payload passes to the agent with it.
  void publish(const PublishMessage& message);

  void applicationStart();
  void applicationStop();
  void registerCommonEvent(UINT32 main, UINT8 sub);
  void unRegisterCommonEvent(UINT32 main, UINT8 sub);
  static bool isCommonEvent(UINT32 main, UINT8 sub);
  static INT32 parseEvent(UINT32 main, UINT8 sub, const PublishMessage& message);
  static void registerAllCommonEvents();
  static UINT32 createHandle();

  // The agent task's loop; returns only when its queue fails.
  void eventManager();

  INT32 SEAHandle = 0;

  static AppManager* appMgr;
  static UINT32 appHandle;
  static NU_SEMAPHORE* agentSema;  // "SEALock"
  static NU_SEMAPHORE* queueSema;  // "QueLOCK"
  static NU_QUEUE* agentQueue;     // Q_SEA
  static std::multimap<UINT32, UINT8> commonEvents;

 private:
  bool send(const QueueMsg& request);
};

class EventHandler {
 public:
  static void eventHandler();
  static void notifyAll(PublishMessage& message);

  static NU_SEMAPHORE* eventHandlerSema;  // "EHLOCK"
  static NU_QUEUE* eventHandlerQueue;     // Q_EVHANDLER
};

// Event bit an event-group subscriber receives for each message.
inline constexpr UNSIGNED EV_PUBLISHED_MESSAGE = 0x80000000;
