// The USB mode manager, task T_UMS_MTP: it builds and tears down the mass-storage and MTP
// sessions the modem side chooses, hands /a/ and /b/ to the PC and back, restarts MTP when the
// card changes under a connected host, and ends a session on a cable pull, a video call or an
// end request. Other tasks reach it only through the posting operations below; it tells the
// modem side and the application manager what happened, and the application manager holds it
// while the media library is rescanned.

#pragma once

#include "MsgRouter/inc/library_notices.h"  // the library-update notices
#include "base/types.h"
#include "platform/nucleus/nucleus.h"
#include "usb/Event.h"
#include "usb/usb_mode.h"

// The three queues of one-word events; the task is their only reader.
extern NU_QUEUE UMS_MTP_Queue;       // "UMSMTP_QUEUE"
extern NU_QUEUE UMS_MTP_SUB_Queue;   // "UMS_MTP_SUB_Queue": the popups' answers
extern NU_QUEUE UMS_MTP_SUB2_Queue;  // "UMS_MTP_SUB2_Queue": the end of a rescan
extern NU_MEMORY_POOL UMS_MemPool;   // "UMS_MemPool", for the whole run

inline constexpr UINT32 UMS_MEM_POOL = 0x3900000;
inline constexpr UNSIGNED UMS_MEM_POOL_SIZE = 0x80000;

// 5 idle, 1 a mass-storage session runs, 3 counted as running (never set here).
extern UINT8 umsStatus;
// 5 idle, 1 selected, 2 started, 3 host connected, 6 a second connection, 7 restart pending.
extern UINT8 mtpStatus;
extern volatile UINT32 gTflashInserted;  // a card is present; the card unit reads it
extern UINT32 USB_CABLE_CONNECTED;       // from the mode choice or first bus reset to the pull
extern UINT8 gIsBtSppConnected;          // the router's Bluetooth serial-port state

// Posting operations, from other tasks.
void SelectUMS();
void SelectMTP();
void sendInitPopupSuccessMsgToMtp();
void sendConnectedPopupSuccessMsgToUsb();
void sendDbUpdateStartToUsb();
void sendDbUpdateCompleteToUsb();
void sendVtCallStartToUsb();
void sendEndUsbMsgToUsb();  // only while a session runs
// A memory card came or went (the card-watch task's notice): one event, not waiting; a full
// queue loses it.
void sendCardChangeToUsb(bool inserted);

// Notices to the modem side: {1, sub, payload}.
void notifySelectedUsbMode();
void notifyCableDisconn();
void notifyMtpInitCompleted();
void askCpToCloseBtSpp(int data);

// Notices to the application manager: {command, sub} on AppComQueue, not waiting.
void sendUmsConMsgToApp();
void sendUmsDisconMsgToApp();
void sendDBInitMsgToApp();
void sendChangeLanguageMsgToApp();
void sendMtpConMsgToApp();
void sendMtpInitCompltMsgToApp();
void sendMtpDisconMsgToApp();
void sendLinkDeskConMsgToApp();
void sendLinkDeskStartMsgToApp();
void sendLinkDeskEndMsgToApp();
void sendBtSppEndMsgToApp();

// The modem side's USB messages, as the system message processor hands them on: the mode the
// user chose for the connected cable (a cancelled or unanswered question changes nothing
// more; the PC companion's modes tell the application manager; the others start the USB
// session), the setting's change, the cable's end (the sleep exception goes; the session
// itself ends on the cable's own line, GIO 7), the PC companion's start (1) or end (0), and
// the Bluetooth serial port's connection (1) or close (0, told to the application manager).
void UsbModeChosen(UINT8 mode);
void UsbSettingChanged(UINT8 mode);
void UsbCableOut();
void UsbPcCompanion(UINT8 state);
void UsbBtSerialPort(UINT8 state);

// The task.
VOID ums_mtp_demo(UNSIGNED argc, VOID* argv);
// Its start-up steps, each once per run: the pool and the two units; the three queues.
bool Init_UMS();
bool CreateUmsMtpQueues();
// One event of the main queue, as the task's loop handles it.
void HandleUmsMtpEvent(UINT32 event);
