// Stand-in for the modem link's send call, routed-message record and subscription client
// (MsgRouter). The modem-link work replaces this header and msgrouter.cpp; until then nothing
// reaches the modem side and every message and subscription is recorded instead, so that
// tests can check what would have been sent and followed.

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
// (main, sub) categories. The stand-in keeps the subscriptions; deliveries come only from
// tests (pending::publish), and an event-group client gets bit 0x80000000, as from the agent.
class SEAgent {
 public:
  SEAgent() = default;
  void registerApp(NU_QUEUE* queue);
  void registerApp(NU_EVENT_GROUP* group);
  void subscribe(UINT32 main, UINT8 sub);  // sub 0: every category whose bit is in main

  UINT32 handle = 0;  // 0 until registered
};

namespace pending {
// Hands a modem-side message of (main, sub) to every subscribed event-group client.
void publish(UINT32 main, UINT8 sub);
void forget_subscriptions();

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
}  // namespace pending
