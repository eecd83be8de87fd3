// The application manager's command queue "AppQueue" and the USB, card and media-library
// notices posted on it: two words {main, sub} (from the USB mode manager, the card-watch task,
// the file service and the data manager; the data manager's "DataManagerQueue" takes the same
// words). The queue lives here, below the manager, so that the services that post to it need
// nothing of the manager; the manager's task creates it and reads it.

#pragma once

#include "base/types.h"
#include "platform/nucleus/nucleus.h"

extern NU_QUEUE AppComQueue;

// 1 while the modem side's alarm is shown (the application manager sets and clears it): its
// dismissal keys pass the key lock.
extern INT32 gAlarmstatus;
// The modem side's reports the application manager keeps (Apps/AppMgr/src/app_modem_events.cpp)
// and the key sounds' policy reads (UIFramework/src/Window/sound_proc.cpp): 1 during a call,
// the lock report's state (1 active, 0 inactive) and the sound profile (0 to 5, 1 silent).
extern INT32 gCallStatus;
extern INT32 gLockStatus;
extern INT32 gProfileSet;

inline constexpr UINT32 CMD_UMS_EVENT = 0x1001F004;
inline constexpr UINT32 SUB_CMD_UMS_CONNECT = 1;
inline constexpr UINT32 SUB_CMD_UMS_DISCONNECT = 2;
inline constexpr UINT32 SUB_CMD_UMS_DB_INIT_COMPLETE = 3;
inline constexpr UINT32 SUB_CMD_UMS_DB_REINIT = 4;
inline constexpr UINT32 SUB_CMD_UMS_DB_UPDATE_FAIL = 5;
inline constexpr UINT32 SUB_CMD_UMS_DB_REINIT_COMPLETE = 6;
inline constexpr UINT32 SUB_CMD_UMS_DB_REINITDEFAULT_COMPLETE = 7;
inline constexpr UINT32 SUB_CMD_DB_UPDATE_INIT = 8;
inline constexpr UINT32 SUB_CMD_DB_UPDATE_START = 9;
inline constexpr UINT32 SUB_CMD_DB_UPDATE_END = 10;
inline constexpr UINT32 SUB_CMD_ERRDB_UPDATE_START = 11;
inline constexpr UINT32 SUB_CMD_ERRDB_UPDATE_END = 12;

inline constexpr UINT32 CMD_MTP_EVENT = 0x1001F005;
inline constexpr UINT32 SUB_CMD_MTP_CONNECT = 1;
inline constexpr UINT32 SUB_CMD_MTP_INIT_COMPLETE = 2;
inline constexpr UINT32 SUB_CMD_MTP_DISCONNECT = 3;
inline constexpr UINT32 SUB_CMD_MTP_DB_INIT_COMPLETE = 4;
inline constexpr UINT32 SUB_CMD_MTP_DB_REINIT = 5;
inline constexpr UINT32 SUB_CMD_MTP_DB_UPDATE_FAIL = 6;

inline constexpr UINT32 CMD_LINKDESK_EVENT = 0x1001F006;
inline constexpr UINT32 SUB_CMD_LINKDESK_CONNECT = 1;
inline constexpr UINT32 SUB_CMD_LINKDESK_DISCONNECT = 2;
inline constexpr UINT32 SUB_CMD_LINKDESK_DB_INIT_COMPLETE = 3;
inline constexpr UINT32 SUB_CMD_LINKDESK_DB_REINIT = 4;
inline constexpr UINT32 SUB_CMD_LINKDESK_START = 5;
inline constexpr UINT32 SUB_CMD_LINKDESK_END = 6;

inline constexpr UINT32 CMD_TFLASH_EVENT = 0x1001F007;
inline constexpr UINT32 SUB_CMD_TFLASH_CONNECT = 1;
inline constexpr UINT32 SUB_CMD_TFLASH_DISCONNECT = 2;
inline constexpr UINT32 SUB_CMD_TFLASH_DB_UPDATE_READY = 3;
inline constexpr UINT32 SUB_CMD_TFLASH_DB_UPDATE_READY_COMPLETE = 4;
inline constexpr UINT32 SUB_CMD_TFLASH_DB_INIT_COMPLETE = 5;
inline constexpr UINT32 SUB_CMD_TFLASH_DB_REINIT = 6;
inline constexpr UINT32 SUB_CMD_TFLASH_DB_UPDATE_FAIL = 7;
inline constexpr UINT32 SUB_CMD_TFLASH_UNRECOGNIZED = 8;
inline constexpr UINT32 SUB_CMD_TFLASH_NEED_FORMAT = 9;

inline constexpr UINT32 CMD_CP_EVENT = 0x1001F008;
inline constexpr UINT32 SUB_CMD_DB_INIT_DONE = 1;
inline constexpr UINT32 SUB_CMD_BT_SPP_END = 2;
