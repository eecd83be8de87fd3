// Stand-in for the modem link's send call, routed-message record, subscription client and the
// memory card's folder service (MsgRouter). The modem-link work replaces this header and
// msgrouter.cpp; until then nothing reaches the modem side and every message and subscription
// is recorded instead, so that tests can check what would have been sent and followed, and the
// modem side's messages come from tests or from phonesim (pending::modem_side_send).

#pragma once

#include <vector>

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

// One message to the modem side: main category (32-bit little-endian), sub category (one
// byte), payload. The link answers 0 when sent and -1 when it is down; the stand-in records
// the message and answers 0, or -1 for one shorter than its five-byte head.
int SendMessage(const void* message, UINT32 size);

// A routed message as a queue carries it: five 32-bit words.
class PublishMessage {
 public:
  PublishMessage() = default;
  void setMainEvent(UINT32 main) { mainEvent = main; }
  UINT32 getMainEvent() const { return mainEvent; }
  UINT8 getSubEvent() const { return subEvent; }
  UINT8* getData() const { return U32_TO_PTR(UINT8*, data); }
  void deleteData();

  UINT32 mainEvent = 0;
  UINT32 subEvent = 0;  // one byte on the link; a whole word in the queue record
  INT32 routingInfo = 0;
  UINT32 data = 0;      // the payload's address
  UINT32 size = 0;
};
static_assert(sizeof(PublishMessage) == 5 * sizeof(UINT32));

// A client of the link's publish/subscribe agent: a queue or an event group subscribed to
// (main, sub) categories. The stand-in keeps the subscriptions; deliveries come from tests and
// phonesim (pending::publish), as from the agent.
class SEAgent {
 public:
  SEAgent() = default;
  void registerApp(NU_QUEUE* queue);
  void registerApp(NU_EVENT_GROUP* group);
  void subscribe(UINT32 main, UINT8 sub);  // sub 0: every category whose bit is in main

  UINT32 handle = 0;  // 0 until registered
};

// The memory card's default folders, made after the card is mounted on /b/.
class ExternalFileMgr {
 public:
  // "/b/My photos" and "/b/My video clips"; a folder already there is kept as it is.
  void createDefaultFolder();
};

namespace pending {
// Hands a modem-side message of (main, sub) on as the link's handler task does: each client
// with a subscription that covers it gets its own copy, a queue client as a five-word record
// whose payload (allocated here, freed by deleteData) holds `payload`, or none when it is
// empty; an event-group client gets bit 0x80000000. A full queue loses its copy. Runs in the
// calling task, or in the controller while the machine is paused (nothing here suspends).
void publish(UINT32 main, UINT8 sub, const std::vector<UINT8>& payload = {});
void forget_subscriptions();

// A message from the modem side that comes from outside the machine (phonesim's card slot and
// its `modem send`): held until the link is up, then handed on by the router's task. Callable
// from a task or from the controller while the machine is paused.
void modem_side_send(UINT32 main, UINT8 sub, std::vector<UINT8> payload);
// The router's task: from now on a held message wakes it through `bit` of `group`.
void modem_link_up(NU_EVENT_GROUP* group, UNSIGNED bit);
struct SentMessage;
// The router's task: hands every held message on, oldest first. `before` runs first, as the
// link's agent handles the system's own events before delivery; then the subscribers get
// their copies; then `after`, for a service that has no task to receive them yet.
using ModemSideHook = void (*)(const SentMessage& message);
void route_modem_side_messages(ModemSideHook before = nullptr, ModemSideHook after = nullptr);
// A new board: nothing held, the link down.
void forget_modem_side();

// Every subscription in the order it was made, with its client (a queue or an event group).
struct Subscription {
  NU_QUEUE* queue;
  NU_EVENT_GROUP* group;
  UINT32 main;
  UINT8 sub;
};
const std::vector<Subscription>& subscriptions();

struct SentMessage {
  UINT32 main;
  UINT8 sub;
  std::vector<UINT8> payload;
};
std::vector<SentMessage>& sent_messages();
// While set, SendMessage answers -1 and records nothing, as when the link is down.
void SetLinkDown(bool down);
}  // namespace pending
