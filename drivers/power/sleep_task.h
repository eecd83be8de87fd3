// The sleep task "T_SLEEP": every 5000 ticks it checks whether the phone may sleep and, when
// nothing keeps it awake, asks the modem side for permission; with the modem side's consent
// it powers the chip down until the next wake-up.
//
// Other code steers it through the bits of its event group (the task table's "T_SLEEP").

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

inline constexpr UNSIGNED EV_SLEEP_TIMER = 0x1;     // the check timer expired
inline constexpr UNSIGNED EV_SLEEP_RESPONSE = 0x2;  // the modem side agreed to a sleep request
inline constexpr UNSIGNED EV_SLEEP_TEST = 0x4;      // request a sleep at once (test)
inline constexpr UNSIGNED EV_SLEEP_RECHECK = 0x8;   // check again in 500 ticks

inline constexpr UNSIGNED SLEEP_CHECK_TICKS = 5000;
inline constexpr UNSIGNED SLEEP_RECHECK_TICKS = 500;
inline constexpr UNSIGNED SLEEP_RESPONSE_TICKS = 1000;

VOID sleep_task(UNSIGNED argc, VOID* argv);
void Init_Sleep_Task();
void reset_sleep_timer(VOID (*expiration_routine)(UNSIGNED), UNSIGNED ticks);
VOID nu_tmr_Sleep_Req(UNSIGNED id);
void Send_Sleep_Req();

// The camera's part in the handshake, which the start-up installs from the camera application
// and its drivers: non-zero while the sensor is powered, the mark that the phone slept with the
// sensor powered (the camera's windows power it again before the next use), and the sensor's
// power-off after the sleep (it lost its state). Left null, the sensor counts as unpowered.
struct SleepCameraHooks {
  int (*sensor_powered)();
  void (*slept_powered)(unsigned char status);
  void (*power_off)();
};
void SleepTask_InstallCameraHooks(const SleepCameraHooks& hooks);

// "key_check_tmr", the check timer.
extern NU_TIMER gSleepTimer;
