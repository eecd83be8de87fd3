// The text stream's task "T_TXT": the reader of "Q_SYS2TXT". Captions are drawn by the players
// from the file themselves, so this task only keeps the text stream moving: it takes every
// command off its queue (a queue nobody read would fill after a few pauses and then block the
// control and event tasks, which send to it waiting while it is full) and drops the text units
// of the receive buffer as they fall due, so the pump never finds that buffer full.

#include "VOZarod/src/movie_engine.h"
#include "VOZarod/src/rx_buffers.h"

namespace {

constexpr UNSIGNED kDueCheck = 100;  // ticks between looks at the units that fell due

// Drops the text units whose time has come.
void DropDueUnits() {
  while (readIndexT < writeIndexT && TextAu(readIndexT).DTS <= Mov.play_laptime) ++readIndexT;
}

}  // namespace

VOID MOVText_Task(UNSIGNED, VOID*) {
  QUEINFO* q = GetQueueInfoPtr(Q_SYS2TXT);
  bool running = false;
  MovSts.textmgrTask = MOVIE_TASK_RUN;
  for (;;) {
    UNSIGNED got = 0;
    NU_Retrieve_Events(MovTaskEvents(T_TXT), EV_STREAM_MESSAGE, NU_OR_CONSUME, &got, kDueCheck);
    UNSIGNED message[4], size = 0;
    while (NU_Receive_From_Queue(&q->queue, message, 4, &size, NU_NO_SUSPEND) == NU_SUCCESS) {
      if (size != 4 || message[0] != Sys_Message_Available) continue;
      switch (message[1]) {
        case Sys_Text_Start:
        case Sys_Text_Restart:
        case Sys_Text_FastMove:
          running = true;
          MovSts.activeTextStream = 1;
          break;
        case Sys_Text_Pause:
          running = false;
          break;
        case Sys_Text_Stop:
        case Sys_Text_Quit:
          MovSts.activeTextStream = 0;
          MovSts.textmgrTask = MOVIE_TASK_END;
          for (;;) NU_Suspend_Task(NU_Current_Task_Pointer());
        default:
          break;
      }
    }
    if (running && MovPtr.TRxBufMgrTbl != nullptr) DropDueUnits();
  }
}
