// The MTP kit's USB transport: a class driver for a still-image interface (class 6, subclass
// 1, protocol 1) with bulk OUT 0x01, bulk IN 0x82 and interrupt IN 0x83. It moves containers
// in both directions for the function driver's task, which blocks in the table's calls while
// the IRPs run, and answers the class's control requests (Cancel, Get Extended Event, Device
// Reset, Get Device Status) and the vendor request that reports the "MTP" compatible ID.
//
// The function driver hands its event group to Init; the transport signals its completions and
// the bus's news there (the bits below), next to the driver's own bits.

#pragma once

#include "platform/usbstack/nu_usbf.h"

// Bits the transport sets in the function driver's event group.
inline constexpr UNSIGNED NU_USBF_MTP_EV_OUT_DONE = 0x100;
inline constexpr UNSIGNED NU_USBF_MTP_EV_IN_DONE = 0x200;
inline constexpr UNSIGNED NU_USBF_MTP_EV_INTR_DONE = 0x400;
inline constexpr UNSIGNED NU_USBF_MTP_EV_CONFIGURED = 0x800;  // the host chose a configuration
inline constexpr UNSIGNED NU_USBF_MTP_EV_GONE = 0x1000;       // configuration lost, or unplugged
inline constexpr UNSIGNED NU_USBF_MTP_EV_CANCEL = 0x2000;     // the host's Cancel request
inline constexpr UNSIGNED NU_USBF_MTP_EV_RESET = 0x4000;      // the host's Device Reset request
inline constexpr UNSIGNED NU_USBF_MTP_EV_DETACHED = 0x8000;   // the cable went

// Transfer results besides NU_SUCCESS.
inline constexpr STATUS NU_USBF_MTP_CANCELLED = -3840;  // ended by Cancel or Device Reset
inline constexpr STATUS NU_USBF_MTP_NOT_READY = -3841;  // no configuration: the host is away
inline constexpr STATUS NU_USBF_MTP_ABORTED = -3842;    // the function driver asked to stop

// Staging for both bulk directions: whole packets of either speed.
inline constexpr UINT32 NU_USBF_MTP_STAGE = 0x10000;

struct NU_USBF_MTP {
  NU_USB_DRVR drvr;
  NU_USBF_STACK* stack;
  NU_USB_DEVICE* device;
  NU_MEMORY_POOL* pool;
  NU_EVENT_GROUP* events;   // the function driver's, from Init
  UNSIGNED abort_bits;      // its bits that end a blocked transfer
  BOOLEAN configured;

  // Bulk OUT: the current container as the host sends it.
  NU_USB_IRP out_irp;
  UINT8* rx_stage;
  UINT32 rx_have, rx_at;
  BOOLEAN rx_ended;         // the transfer in the stage ended with a short packet
  BOOLEAN rx_busy;          // an IRP is out

  // Bulk IN: a data container built across Send_Data calls, whole packets at a time.
  NU_USB_IRP in_irp;
  UINT8* tx_stage;
  UINT32 tx_fill;
  UINT64 tx_left;           // container bytes still to come, header included
  BOOLEAN tx_open;
  BOOLEAN tx_busy;
  UINT16 code;              // the operation the next data or response container answers
  UINT32 transaction;

  NU_USB_IRP intr_irp;
  UINT8 event_buf[24];
  BOOLEAN intr_busy;
  UINT8 response[32];

  // Control requests.
  NU_USB_IRP ctrl_irp;
  UINT8 ctrl_data[8];
  UINT16 device_status;     // 0x2001, or 0x2019 while a cancel or reset is being handled
  UINT32 cancelled_transaction;
};

// The table the function driver calls through (port = the transport).
STATUS NU_USBF_MTP_Create(NU_USBF_MTP* cb, const CHAR* name, NU_USBF_STACK* stack,
                          NU_MEMORY_POOL* pool);
STATUS _NU_USBF_MTP_Delete(NU_USBF_MTP* cb);

STATUS NU_USBF_MTP_Init(VOID* port, NU_EVENT_GROUP* events, UNSIGNED abort_bits);
STATUS NU_USBF_MTP_Deinit(VOID* port);
// One chunk of a data container from the device: the first chunk of a phase opens it with a
// header for `total` payload bytes; type 2 ends it (a zero-length packet follows a multiple of
// the packet size). `total` above 0xFFFFFFFF - 12 gives the length field 0xFFFFFFFF.
STATUS NU_USBF_MTP_Send_Data(VOID* port, const UINT8* chunk, UINT32 length, UINT64 total,
                             UINT8 type);
// The next bytes of the container the host is sending, header included, at most `length`;
// `*ended` tells that the container's transfer ended with them. A new container starts with
// the first call after one ended; a command container sets the operation and transaction of
// the data and response containers that follow, and Get Device Status answers OK again.
STATUS NU_USBF_MTP_Get_Data(VOID* port, UINT8* buffer, UINT32 length, UINT32* actual,
                            BOOLEAN* ended);
STATUS NU_USBF_MTP_Send_Response(VOID* port, UINT16 code, UINT32 transaction,
                                 const UINT32* params, UINT8 num_params);
STATUS NU_USBF_MTP_Send_Event(VOID* port, UINT16 code, UINT32 transaction,
                              const UINT32* params, UINT8 num_params);
// Ends what the transport is moving and drops what the host sent of the current container.
STATUS NU_USBF_MTP_Cancel_Xfer(VOID* port);
