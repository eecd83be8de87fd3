// The local play task "T_LOCALPLAY": one per play. It opens the movie file, recognises its
// container and runs that container's play manager, which pumps access units from the file
// into the receive buffers on the ticks of its pump timers. What the play managers share lives
// here: the pump timers, the event loop's skeleton, the power-mode routines, the I-frame table
// and the stream tasks' error ends.

#pragma once

#include "VOZarod/src/movie_engine.h"
#include "drivers/power/power_manager.h"

// The pump timers, created disabled at each task start.
extern NU_TIMER nu_tid_apumping, nu_tid_vpumping, nu_tid_tpumping, nu_tid_pumping;
void nu_tid_apumping_timer(UNSIGNED id);
void nu_tid_vpumping_timer(UNSIGNED id);
void nu_tid_tpumping_timer(UNSIGNED id);
void nu_tid_pumping_timer(UNSIGNED id);
// Whether the pump timers exist (the task kill deletes what exists).
bool PumpTimersExist();
void DeletePumpTimers();

// Starts a pump timer at `ticks` (initial and reschedule) and raises its event once, so the
// first tick comes at once; stops one.
void PumpTimerStart(NU_TIMER* timer, UNSIGNED ticks, UNSIGNED event);
// A running pump timer's new interval (initial and reschedule), without an event.
void PumpTimerReset(NU_TIMER* timer, UNSIGNED ticks);
void PumpTimerStop(NU_TIMER* timer);

// A container's part in the shared event loop.
struct PlayManagerLoop {
  const char* tag;          // "<<LOC_MP4>>", "<<LOC_ASF>>", "<<LOC_AVI>>"
  const char* offWord;      // "off" ("OFF" for AVI)
  UNSIGNED pumpEvents;      // the pump bits the container uses
  void (*stopTimers)();
  void (*startTimers)();    // at their start intervals, raising the pump events (MP4, AVI)
  void (*seek)();           // EV_FwdStepSeeking
  void (*pump)(UNSIGNED events);  // the pump ticks present, then the interval adaptation
};
// Runs the loop until the engine is switched off; then stops the timers, shows the first frame
// again when asked and records a self end.
void LocalPlay_EventLoop(const PlayManagerLoop& loop);
// The play managers' error exit: no streams, no codecs, an error end requested.
void LocalPlay_ErrorExit();

// Creates the stream tasks of the streams in streamMode: video, audio, text.
void createPlayTask();

// The one power mode the engine holds (POWER_Idle: none).
extern APP_MODE MovPowerMode;
int MOVCreatePower(APP_MODE power);
int MOVReleasePower();
int MOVChangePower(APP_MODE power);

// The I-frame table: entry 0 unused; Mov.Iframe_TotalCount real entries follow.
typedef struct {
  UINT32 FrameNum;
  UINT32 Addr;
  UINT32 Size;
  UINT32 DTStime;
} Iframe_info_t;
extern Iframe_info_t* Iframe_Info;
void Free_Iframe_info();

// Fatal errors of the decode tasks: an error end, the decoder stopped, the task suspended.
void MOV_VidTask_errEnd();
void MOV_AudTask_errEnd();

// Big-endian readers: the value of `length` bytes (the last four count; 0 for a null buffer),
// and of four.
int readFromBuffer(const UINT8* HBuffer, int length);
UINT32 CHARtoLONG(const UINT8* ptr);

// How long the task waits for the DSP before it gives the play up.
inline constexpr UNSIGNED kLocalPlayDspWait = 5000;
