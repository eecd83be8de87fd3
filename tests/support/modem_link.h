// The modem link in a firmware test: the firmware's link service (the agent and handler tasks,
// their queues and locks, the send lock) and the modem side's end of the wire listening on the
// simulated window, with the firmware's socket connected to it. Code under test sends and
// subscribes through the real link; the test reads what reached the modem side and hands the
// firmware the modem side's messages as the router does.
//
// The agent and handler run above the test task here, so a request or a published message is
// carried out before the call that made it returns, as in the tests before the link existed.
//
//   testsupport::ModemLink link;   // a member of the fixture
//   link.Start();                  // inside the machine, before the code under test runs
//   ... SendMessage(...) ...
//   EXPECT_EQ(link.Sent().size(), 1u);

#pragma once

#include <cstdint>
#include <vector>

#include "platform/modem/link_peer.h"
#include "platform/nucleus/nucleus.h"

namespace testsupport {

class ModemLink {
 public:
  // Inside the machine. connect false leaves the link down: sends answer -1.
  void Start(bool connect = true);

  // Every message the firmware sent the modem side since Start or Clear, oldest first.
  const std::vector<modem::Message>& Sent();
  void Clear();
  // The modem side opens the window again, for another socket of the firmware to connect
  // (the link left down by Start(false)).
  static void Listen();
  // The firmware's socket as if the link dropped (sends fail) or came back.
  void SetLinkDown(bool down);

  // A message from the modem side, handed to the subscription agent as the router hands one
  // on: the system's own handling first, then each subscriber's copy.
  static void Publish(uint32_t main, uint8_t sub, const std::vector<uint8_t>& payload = {});

  // Every subscription the agent holds, one per category key: (bit, 0) for a whole family.
  struct Subscription {
    NU_QUEUE* queue;
    NU_EVENT_GROUP* group;
    uint32_t main;
    uint8_t sub;
    bool operator<(const Subscription& o) const;
  };
  static std::vector<Subscription> Subscriptions();

 private:
  static void Connect(bool connect);
  std::vector<modem::Message> sent_;
};

// The one link of the test program.
ModemLink& TheModemLink();

}  // namespace testsupport
