// The system's task table: every task the firmware can run, with its entry, stack size and
// priority. The platform base keeps the slots and creates the tasks by index; only the start-up
// may name every task's entry, so the table lives here and the platform is handed it before the
// kernel starts. A file of its own, so that a test machine fills the slots as the phone does.

#include "Startup/startup.h"

#include "base/platform.h"
#include "base/task_entries.h"
#include "base/task_table.h"

namespace {

// A task not listed has an empty slot.
constexpr TaskRow kTasks[] = {
    {T_UMSINT, "T_UMSINT", UMSINT_task, 32768, 5},
    {T_UMS_MTP, "T_UMS_MTP", ums_mtp_demo, 32768, 5},
    {T_SRL_KEY_SRV, "T_SRL_KEY_SRV", SerialKeyServer_Task, 40960, 100},
    {T_VID, "T_VID", videodecode_task, 16384, 85},
    {T_LOCALPLAY, "T_LOCALPLAY", LocalPlay_Task, 16384, 100},
    {T_MOVCTRL, "T_MOVCTRL", MOVCTRL_Task, 16384, 100},
    {T_MOVEVHandler, "T_MOVEVHandler", MOVEVHandler_Task, 16384, 100},
    {T_MOVDISP, "T_MOVDISP", MOVDisp_Task, 16384, 100},
    {T_AUD, "T_AUD", audiodecode_task, 16384, 95},
    {T_VDSVC, "T_VDSVC", CMR_VD_Service, 16384, 99},
    {T_TOUCHKEY, "T_TOUCHKEY", TouchKey_Task, 16384, 5},
    {T_CAMERA, "T_CAMERA", Camera_Task, 16384, 100},
    {T_MSG_ROUTER, "T_MSG_ROUTER", MsgRouter_Task, 16384, 10},
    {T_INIT, "T_INIT", Init_Task, 16384, 0},
    {T_TAT, "T_TAT", Tat_Task, 16384, 150},
    {T_SEAGENT, "T_SEAGENT", EventManager_Task, 16384, 20},
    {T_HANDLER, "T_HANDLER", NotifyEvent_Task, 16384, 20},
    {T_SLEEP, "T_SLEEP", sleep_task, 16384, 100},
    {T_PM_TEST, "T_PM_TEST", nullptr, 16384, 100},
    {T_FILEMGR, "T_FILEMGR", FileMgr_Task, 16384, 100},
    {T_VCLIPTASK, "T_VCLIPTASK", Vclip_task, 16384, 99},
    {T_VCLIPSAVE, "T_VCLIPSAVE", Vclip_save, 16384, 99},
    {T_VIDENC, "T_VIDENC", IG_VideoEncodeTask, 16384, 99},
    {T_AUDENC, "T_AUDENC", IG_AudioEncodeTask, 16384, 99},
    {T_WATCH_CARD, "T_WATCH_CARD", watch_card_Task, 16384, 15},
    {T_LCDC, "T_LCDC", LCDC_Task, 32768, 100},
    {T_IPCSYNC, "T_IPCSYNC", IPCFileTransferSync, 16384, 110},
    {T_FSDB, "T_FSDB", FSDBMain, 16384, 120},
    {T_MPEBUFFER, "T_MPEBUFFER", MPEFrameBufferingMgr, 16384, 100},
    {T_MUSICENGINE, "T_MUSICENGINE", MusicPlayerEngineTask, 16384, 95},
    {T_PCM_PLAYER, "T_PCM_PLAYER", PcmPlayer_Task, 8192, 98},
    {T_IPCTRAN, "T_IPCTRAN", IPCFileTransfer, 16384, 100},
    // T_WRG, T_WRG_DISPATCHER and T_WRG_CASTER are not filled: all zero.
    {T_POLICY, "T_POLICY", Policy_Task, 16384, 200},
    {T_WDT, "T_WDT", WDT_Task, 16384, 10},
    // The movie engine's text stream: below the decode tasks, beside the control tasks.
    {T_TXT, "T_TXT", MOVText_Task, 8192, 100},
};

}  // namespace

void InstallTaskTable() { Platform_InstallTasks(kTasks, sizeof kTasks / sizeof kTasks[0]); }
