// A window's handle on the modem-link router: its command queue registered with the router,
// subscribed to the application-defined events and to the file service's memory confirmation,
// and known to the application table under its application id.

#pragma once

#include <utility>
#include <vector>

#include "base/types.h"

class SEAgent;
class CQueue;
class MCommandProcA;

class MSEAgent {
 public:
  MSEAgent() = default;
  virtual ~MSEAgent();
  MSEAgent(const MSEAgent&) = delete;
  MSEAgent& operator=(const MSEAgent&) = delete;

  // An object without a queue is only reported: it receives no routed messages.
  void ActivateSea(INT32 aAppID, MCommandProcA* aCPA);
  void DeActivateSea();
  // (main, 0) covers every sub category whose bit is set in main.
  void Subscribe(UNSIGNED aMain, unsigned char aSub);
  void UnSubscribe(UNSIGNED aMain, unsigned char aSub);
  // To this side's subscribers, with a copy of the data.
  void Publish(UNSIGNED aMain, unsigned char aSub, const void* aData, UINT aSize);
  // To the modem side: main, sub and at most 1019 bytes; the router's result.
  INT32 SendMessage(UNSIGNED aMain, unsigned char aSub, const void* aData, UINT aSize);

  SEAgent* mSea = nullptr;
  CQueue* mAppQ = nullptr;

 private:
  // What this agent has subscribed and not yet given up: a second unsubscription of the same
  // pair (a window's own and then the deactivation's) does not reach the router.
  bool Holds(UNSIGNED aMain, unsigned char aSub) const;
  void Drop(UNSIGNED aMain, unsigned char aSub);
  std::vector<std::pair<UNSIGNED, unsigned char>> mHeld;
};
