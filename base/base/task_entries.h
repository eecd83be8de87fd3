// Entry functions of the system tasks named in the start-up's task table (Startup/task_table.cpp),
// which the platform's task slots are filled from. Each belongs to the subsystem that runs the
// task; the table only needs their addresses.

#pragma once

#include "platform/nucleus/nucleus.h"

// USB connectivity
VOID UMSINT_task(UNSIGNED argc, VOID* argv);
VOID ums_mtp_demo(UNSIGNED argc, VOID* argv);
// Serial test shell
VOID SerialKeyServer_Task(UNSIGNED argc, VOID* argv);
// Multimedia engine
VOID videodecode_task(UNSIGNED argc, VOID* argv);
VOID LocalPlay_Task(UNSIGNED argc, VOID* argv);
VOID MOVCTRL_Task(UNSIGNED argc, VOID* argv);
VOID MOVEVHandler_Task(UNSIGNED argc, VOID* argv);
VOID MOVDisp_Task(UNSIGNED argc, VOID* argv);
VOID audiodecode_task(UNSIGNED argc, VOID* argv);
VOID MOVText_Task(UNSIGNED argc, VOID* argv);
VOID PcmPlayer_Task(UNSIGNED argc, VOID* argv);
// Camera and camcorder
VOID CMR_VD_Service(UNSIGNED argc, VOID* argv);
VOID Camera_Task(UNSIGNED argc, VOID* argv);
VOID Vclip_task(UNSIGNED argc, VOID* argv);
VOID Vclip_save(UNSIGNED argc, VOID* argv);
VOID IG_VideoEncodeTask(UNSIGNED argc, VOID* argv);
VOID IG_AudioEncodeTask(UNSIGNED argc, VOID* argv);
// Board drivers
VOID TouchKey_Task(UNSIGNED argc, VOID* argv);
VOID sleep_task(UNSIGNED argc, VOID* argv);
VOID watch_card_Task(UNSIGNED argc, VOID* argv);
VOID LCDC_Task(UNSIGNED argc, VOID* argv);
// Modem link and file service
VOID MsgRouter_Task(UNSIGNED argc, VOID* argv);
VOID EventManager_Task(UNSIGNED argc, VOID* argv);
VOID NotifyEvent_Task(UNSIGNED argc, VOID* argv);
VOID FileMgr_Task(UNSIGNED argc, VOID* argv);
VOID IPCFileTransferSync(UNSIGNED argc, VOID* argv);
VOID IPCFileTransfer(UNSIGNED argc, VOID* argv);
// Main menu
VOID Tat_Task(UNSIGNED argc, VOID* argv);
// Media library database
VOID FSDBMain(UNSIGNED argc, VOID* argv);
// Music player engine
VOID MPEFrameBufferingMgr(UNSIGNED argc, VOID* argv);
VOID MusicPlayerEngineTask(UNSIGNED argc, VOID* argv);
// Platform base: start-up, self tests, software watchdog
VOID Init_Task(UNSIGNED argc, VOID* argv);
VOID Policy_Task(UNSIGNED argc, VOID* argv);
VOID WDT_Task(UNSIGNED argc, VOID* argv);
