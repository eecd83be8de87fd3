// The modem link as the rest of the firmware uses it: SendMessage to the modem side, and the
// subscription agent through which a task receives the modem side's messages (and publishes
// its own application-defined ones) as five-word PublishMessage records on its queue.
//
// A message is one record: main category (u32, little-endian), sub category (one byte),
// payload; the categories are in ipc_categories.h.

#pragma once

#include "base/ipc_categories.h"
#include "base/publish_message.h"
#include "MsgRouter/src/CommMgr/se_agent.h"
#include "MsgRouter/src/IPCL/ipc_socket.h"
#include "base/critical_section.h"
#include "base/modem_port.h"
#include "base/smart_ptr.h"
#include "base/types.h"

// The shared window: this side's write pipe fills its first half, its read pipe the second.
inline constexpr UINT32 IPC_MEM_BASE = 0x3C00000;
inline constexpr UINT32 IPC_MEM_SIZE = 0x100000;
inline constexpr UINT32 IPC_BUF_BASE = 0x3C00000;
inline constexpr UINT32 IPC_PIPE_BLK = 0x4000;  // bursts in each pipe
// The largest message the modem side may send, its five header bytes included.
inline constexpr UINT32 IPC_MAX_MESSAGE = 2048;
inline constexpr UINT32 IPC_MESSAGE_HEADER = 5;

// Bit 0x8 of "EV_GRAFIX": the main menu's subscriptions are in; the router connects after it.
inline constexpr UNSIGNED EV_APP_IPC_INIT_END = 0x8;

// The link's socket: the router task connects it and is its only receiver.
extern EventHolder<CIPCSocket> Socket;
// "sendLOC": whole sends one after another, and the dump of a received message apart from them.
extern SmartPtr<CCriticalSection> flowControl;
extern int gIpcSocketSts;

// Sends one record; 0 when it went, -1 when the link is not connected (or not made yet), the
// modem side left the pipe full, or the record is shorter than its header. The caller keeps
// the buffer; nothing is queued or retried.
int SendMessage(const void* message, UINT32 size);
extern "C" int CSendMessage(const void* message, UINT32 size);

// The port through which the drivers below the link send and subscribe: SendMessage, and a
// subscription agent of their own for each queue or event group (ModemPort_Install takes it).
ModemPort MsgRouter_ModemPort();

// The phone's IMEI as the modem side's first identity message gave it: its digits as received
// (0-terminated here) and their count; 0 until one came.
extern UINT8 gIMEILength;
extern CHAR gIMEI[32];

// id 0 and id 1 each report one half of this side's start-up; once both have, every call sends
// the modem side {1, 15}.
void SendApInitCompleteReportToCp(int id);

// The router task's start-up steps, in their order (MsgRouter_Task runs them all): the link's
// lock, queues, semaphores and tasks; the socket's callbacks; the connection.
void MsgRouter_CreateServices();
void MsgRouter_SetCallbacks();
bool MsgRouter_ConnectOnce();
// Tries every 500 ticks; the 120th failure asserts.
void MsgRouter_Connect();
// Publishes one record the modem side sent, as the router does with every message it receives;
// a record shorter than its header is dropped with a log line.
void MsgRouter_Publish(const UINT8* bytes, UINT32 size);
