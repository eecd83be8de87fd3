// The movie control task's command handlers and its status table.

#pragma once

#include "VOZarod/src/movie_engine.h"

// What a command meets in an engine status: carried out, made to wait, discarded with
// VEI_ERR_CMD_DISCARD to the player, dropped quietly, or a case its handler settles itself
// (a stop during a self end, a pause while fast moving, a self end while a stop runs).
enum MovCtrlOutcomeKind : UINT8 {
  MOVCTRL_CARRY,
  MOVCTRL_WAIT,
  MOVCTRL_DISCARD_ERR,
  MOVCTRL_DISCARD_SILENT,
  MOVCTRL_SPECIAL,
};
MovCtrlOutcomeKind MovCtrlOutcome(UINT8 command, e_MOVStatusFlag status);

// Each handler takes the message buffer and the dispatch loop's receive flag and wait count.
void Ctrl_Dec_Start(UINT8* buf, BOOL& receive_queue, UINT32& err_count);
void Ctrl_Dec_Stop(UINT8* buf, BOOL& receive_queue, UINT32& err_count);
void Ctrl_Dec_Pause(UINT8* buf, BOOL& receive_queue, UINT32& err_count);
void Ctrl_Dec_Resume(UINT8* buf, BOOL& receive_queue, UINT32& err_count);
void Ctrl_Rew_Start(UINT8* buf, BOOL& receive_queue, UINT32& err_count);
void Ctrl_FF_Start(UINT8* buf, BOOL& receive_queue, UINT32& err_count);
void Ctrl_Rew_Resume(UINT8* buf, BOOL& receive_queue, UINT32& err_count);
void Ctrl_FF_Resume(UINT8* buf, BOOL& receive_queue, UINT32& err_count);
void Ctrl_Get_First_frame(UINT8* buf, BOOL& receive_queue, UINT32& err_count, UINT32 size);
void Ctrl_Dec_First_frame(UINT8* buf, BOOL& receive_queue, UINT32& err_count, UINT32 size);
void Ctrl_Dec_Selfend(UINT8* buf, BOOL& receive_queue, UINT32& err_count);
void Ctrl_Dec_Errend(UINT8* buf, BOOL& receive_queue, UINT32& err_count);
