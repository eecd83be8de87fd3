// The two logical units of a mass-storage session: the phone's own storage (/a/ on the
// embedded flash) and the memory card (/b/). Each is a disk whose block 0 is a boot record
// made up in RAM with one partition from block 1 over exactly the volume's partition; every
// other block is the partition's sector one lower, read and written behind the file system's
// back (the volume is unmounted while the PC has it).

#pragma once

#include "base/types.h"
#include "platform/usbstack/nu_usbf_ms.h"

typedef struct _scsi_ram {
  NU_USBF_SCSI_MEDIA parent;
  UINT8* media;         // not used
  UINT32 num_blocks;    // sectors of the volume's partition; the unit has one block more
  UINT8 inquiry[36];
  UINT8 capacity[8];
} SCSI_RAM;

extern UINT8 Nand_MBR[512];
extern UINT8 TFlash_MBR[512];
extern UINT32 relative_start[2];  // first block of the internal partition, first block past it
extern UINT8 sense_data[18];      // the card unit's sense
extern SCSI_RAM* scsi_nand_disk;
extern SCSI_RAM* scsi_tflash_disk;
extern const NU_USBF_SCSI_MEDIA_DISPATCH scsi_nand_dispatch;
extern const NU_USBF_SCSI_MEDIA_DISPATCH scsi_ram_dispatch;

// Prepare a unit from its volume's partition (read while the volume is still mounted) and
// create it as a SCSI medium.
STATUS scsi_nand_init(SCSI_RAM* cb);
STATUS scsi_tflash_init(SCSI_RAM* cb);

// Block hooks: first block, the media layer's buffer, up to 128 blocks.
STATUS scsi_USBNand_read(NU_USBF_SCSI_MEDIA* cb, UINT32 block, UINT8* buffer, UINT32 count);
STATUS scsi_USBNand_write(NU_USBF_SCSI_MEDIA* cb, UINT32 block, UINT8* buffer, UINT32 count);
STATUS scsi_USBTFlash_read(NU_USBF_SCSI_MEDIA* cb, UINT32 block, UINT8* buffer, UINT32 count);
STATUS scsi_USBTFlash_write(NU_USBF_SCSI_MEDIA* cb, UINT32 block, UINT8* buffer, UINT32 count);

VOID Set_Sense_Data(UINT8 response, UINT8 key, UINT8 asc, UINT8 ascq);

// The card unit's command hooks: the media layer's own answer while a card is in, NOT READY /
// MEDIUM NOT PRESENT without one.
STATUS scsi_card_ready(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS scsi_card_sense(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS scsi_card_mode_sense_6(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS scsi_card_mode_sel_6(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS scsi_card_snd_diag(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS scsi_card_format(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS scsi_card_reserve(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS scsi_card_release(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS scsi_card_capacity(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS scsi_card_verify(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS scsi_card_command_23(NU_USBF_SCSI_MEDIA*, NU_USBF_USER_SCSI*, UINT8*, UINT16, UINT8**, UINT32*);
STATUS scsi_ram_connect(NU_USBF_SCSI_MEDIA* cb, NU_USBF_USER_SCSI* user);
// The internal unit's connect hook: tells the mode manager, which ignores it.
STATUS _NU_USBF_SCSI_MEDIA_Connect(NU_USBF_SCSI_MEDIA* cb, NU_USBF_USER_SCSI* user);
