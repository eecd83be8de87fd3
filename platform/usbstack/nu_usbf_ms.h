// The function stack's mass-storage class: bulk-only transport (command block wrappers on
// bulk OUT, data, status wrappers on bulk IN, the class's Get Max LUN and reset requests), the
// SCSI user that holds the logical units in LUN order, and the SCSI media layer that answers
// the commands of one unit through its dispatch table, with block read and write hooks.
//
// A unit's owner creates it with _NU_USBF_SCSI_MEDIA_Create and a dispatch table whose slots
// are the layer's own handlers (_NU_USBF_SCSI_MEDIA_...) or its own hooks. Block hooks get up
// to NU_USBF_SCSI_BUFFER_BLOCKS blocks at a time in the layer's buffer.

#pragma once

#include "platform/usbstack/nu_usbf.h"

struct NU_USBF_SCSI_MEDIA;
struct NU_USBF_USER_SCSI;

inline constexpr UINT32 NU_USBF_SCSI_BLOCK = 512;
inline constexpr UINT32 NU_USBF_SCSI_BUFFER_BLOCKS = 128;
inline constexpr UINT8 NU_USBF_SCSI_MAX_LUNS = 2;

// A command's handler: the command bytes in, the data to send to the host out (none: length 0).
typedef STATUS (*NU_USBF_SCSI_CMD_HOOK)(NU_USBF_SCSI_MEDIA* media, NU_USBF_USER_SCSI* user,
                                        UINT8* command, UINT16 cmd_len, UINT8** data_out,
                                        UINT32* data_length);
typedef STATUS (*NU_USBF_SCSI_RW_HOOK)(NU_USBF_SCSI_MEDIA* media, UINT32 block, UINT8* buffer,
                                       UINT32 count);
typedef STATUS (*NU_USBF_SCSI_UNIT_HOOK)(NU_USBF_SCSI_MEDIA* media, NU_USBF_USER_SCSI* user);

struct NU_USBF_SCSI_MEDIA_DISPATCH {
  STATUS (*Delete)(VOID* cb);
  STATUS (*Get_Name)(VOID* cb, CHAR* name);
  STATUS (*Get_Object_Id)(VOID* cb, UINT32* id);
  NU_USBF_SCSI_UNIT_HOOK Connect;
  NU_USBF_SCSI_UNIT_HOOK Disconnect;
  NU_USBF_SCSI_UNIT_HOOK New_Transfer;
  NU_USBF_SCSI_UNIT_HOOK Tx_Done;
  NU_USBF_SCSI_CMD_HOOK Ready;            // TEST UNIT READY
  NU_USBF_SCSI_CMD_HOOK Sense;            // REQUEST SENSE
  NU_USBF_SCSI_CMD_HOOK Inquiry;
  NU_USBF_SCSI_CMD_HOOK Mode_Sense_6;
  NU_USBF_SCSI_CMD_HOOK Mode_Sense_10;
  NU_USBF_SCSI_CMD_HOOK Mode_Sel6;
  NU_USBF_SCSI_CMD_HOOK Mode_Sel_10;
  NU_USBF_SCSI_CMD_HOOK Snd_Diag;
  NU_USBF_SCSI_CMD_HOOK Format;
  NU_USBF_SCSI_CMD_HOOK Reserve_Unit;
  NU_USBF_SCSI_CMD_HOOK Release_Unit;
  NU_USBF_SCSI_CMD_HOOK Capacity;         // READ CAPACITY(10)
  NU_USBF_SCSI_CMD_HOOK Verify;
  NU_USBF_SCSI_CMD_HOOK Unknown_SCSI_Command;  // every other operation code
  NU_USBF_SCSI_UNIT_HOOK Reset_Device;
  NU_USBF_SCSI_RW_HOOK Read;
  NU_USBF_SCSI_RW_HOOK Write;
};

struct NU_USBF_SCSI_MEDIA {
  const NU_USBF_SCSI_MEDIA_DISPATCH* dispatch;
  const CHAR* name;
  UINT8 inquiry[36];
  UINT8 capacity[8];     // READ CAPACITY(10): last block, block length, big-endian
  UINT8 sense[18];       // fixed-format sense of the last command
  UINT8 last_command;
  UINT8 reply[64];       // the small answers the layer builds
  alignas(4) UINT8 buffer[NU_USBF_SCSI_BUFFER_BLOCKS * NU_USBF_SCSI_BLOCK];
};

STATUS _NU_USBF_SCSI_MEDIA_Create(NU_USBF_SCSI_MEDIA* cb, const CHAR* name, const UINT8* inquiry,
                                  const UINT8* capacity, const NU_USBF_SCSI_MEDIA_DISPATCH* dispatch);
// The last block the capacity data give, and the sense the layer reports.
UINT32 NU_USBF_SCSI_MEDIA_Last_Block(const NU_USBF_SCSI_MEDIA* cb);
VOID NU_USBF_SCSI_MEDIA_Set_Sense(NU_USBF_SCSI_MEDIA* cb, UINT8 key, UINT8 asc, UINT8 ascq);

// The layer's own handlers, for the slots a unit does not replace.
STATUS _NU_USBF_SCSI_MEDIA_Delete(VOID* cb);
STATUS _NU_USBF_SCSI_MEDIA_Get_Name(VOID* cb, CHAR* name);
STATUS _NU_USBF_SCSI_MEDIA_Get_Object_Id(VOID* cb, UINT32* id);
STATUS _NU_USBF_SCSI_MEDIA_Unit_Nothing(NU_USBF_SCSI_MEDIA* media, NU_USBF_USER_SCSI* user);
STATUS _NU_USBF_SCSI_MEDIA_Ready(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS _NU_USBF_SCSI_MEDIA_Sense(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS _NU_USBF_SCSI_MEDIA_Inquiry(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS _NU_USBF_SCSI_MEDIA_Mode_Sense_6(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS _NU_USBF_SCSI_MEDIA_Mode_Sense_10(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS _NU_USBF_SCSI_MEDIA_Capacity(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS _NU_USBF_SCSI_MEDIA_Verify(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS _NU_USBF_SCSI_MEDIA_Unknown_SCSI_Command(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
// MODE SELECT, SEND DIAGNOSTIC, FORMAT UNIT, RESERVE and RELEASE: refused as ILLEGAL REQUEST.
STATUS _NU_USBF_SCSI_MEDIA_Refuse(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);

// The SCSI user: the units of the device, LUN 0 first.
struct NU_USBF_USER_SCSI {
  NU_USB_USER user;
  NU_USBF_SCSI_MEDIA* media[NU_USBF_SCSI_MAX_LUNS];
  UINT8 num_media;
  UINT8 max_luns;
};
STATUS NU_USBF_USER_SCSI_Create(NU_USBF_USER_SCSI* cb, const CHAR* name, UINT8 max_luns);
// Units take LUNs in the order they are registered.
STATUS NU_USBF_USER_SCSI_Reg_Media(NU_USBF_USER_SCSI* cb, NU_USBF_SCSI_MEDIA* media);

// The bulk-only class driver of one interface; its SCSI user is its first registered user.
struct NU_USBF_MS {
  NU_USB_DRVR drvr;
  NU_USBF_STACK* stack;
  NU_USB_DEVICE* device;
  UINT8 state;
  alignas(4) UINT8 cbw[32];
  alignas(4) UINT8 csw[16];
  UINT32 tag;
  UINT32 host_length;      // dCBWDataTransferLength
  UINT32 residue;
  UINT8 csw_status;
  BOOLEAN host_in;         // the CBW's direction bit
  UINT8 lun;
  UINT32 block, blocks_left, moved;
  BOOLEAN csw_waits_for_clear;  // the IN endpoint is halted: the CSW follows its clearing
  NU_USB_IRP irp;
};
STATUS NU_USBF_MS_Create(NU_USBF_MS* cb, const CHAR* name, UINT8 interface_number);
