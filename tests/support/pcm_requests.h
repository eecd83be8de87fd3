// What the short-sound player was asked for, in tests that run the callers without the
// player's task: its event group is made in the task slot and the requests are read off it as
// the task would take them (the event consumed, the sound from TheSuperPage.WaveFileNumber).
// Requests the task has not taken replace each other, so read after each action.

#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "VOZarod/PcmPlayer/pcm_player.h"
#include "base/platform.h"
#include "base/superpage.h"
#include "platform/nucleus/nucleus.h"

namespace testsupport {

class PcmRequests {
 public:
  // Once per machine, in the test task: the player's event group, nothing asked yet.
  static void Start() {
    NU_EVENT_GROUP* group = &GetSysInfoPtr(T_PCM_PLAYER)->evGrp;
    *group = NU_EVENT_GROUP{};
    ASSERT_EQ(NU_Create_Event_Group(group, const_cast<CHAR*>("T_PCM_PL")), NU_SUCCESS);
    Clear();
  }
  static void Clear() {
    Take(EV_PCM_PLAY | EV_PCM_STOP | EV_PCM_FINISH);
    played() = {};
    stops() = 0;
  }
  // Every sound asked for since the last Clear, oldest first.
  static const std::vector<IMAGE_INDEX>& Played() {
    if (Take(EV_PCM_PLAY) != 0) played().push_back(static_cast<IMAGE_INDEX>(TheSuperPage.WaveFileNumber));
    return played();
  }
  // How many stops were asked for since the last Clear.
  static int Stops() {
    if (Take(EV_PCM_STOP) != 0) ++stops();
    return stops();
  }

 private:
  static UNSIGNED Take(UNSIGNED events) {
    UNSIGNED got = 0;
    NU_Retrieve_Events(&GetSysInfoPtr(T_PCM_PLAYER)->evGrp, events, NU_OR_CONSUME, &got,
                       NU_NO_SUSPEND);
    return got;
  }
  static std::vector<IMAGE_INDEX>& played() {
    static std::vector<IMAGE_INDEX> v;
    return v;
  }
  static int& stops() {
    static int n = 0;
    return n;
  }
};

}  // namespace testsupport
