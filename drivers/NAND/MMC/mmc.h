// The two cards on the one SD bus: the embedded flash (card 1, always there) and the micro-SD
// card (card 2, there when the card-watch task says so).
//
// Identification brings a card from power-up to standby and captures what the system needs of
// its CSD and CID; selection moves the bus to one card at a time (a switch is always a
// deselect of the old card and a select of the new); the sector calls read and write the
// selected card for the file system's devices, with retries and a bounce buffer for callers
// whose buffer is not word-aligned. Both cards run byte-addressed on a 4-bit bus with 512-byte
// blocks; high-capacity SD cards are not supported and fail identification.
//
// Nothing here takes a lock: every caller holds the file system's lock (qnv5_sm_lock) around
// a selection and the transfers after it, which current_card and pAlignBuffer rely on.

#pragma once

#include "base/types.h"

// ---- State ----

#define HOST_RCA 2  // the address the host gives the embedded flash

typedef struct {
  UINT16 mmc_rca;
  UINT16 sd_rca;
} t_sdif_rca;

extern UINT32 current_card;  // 0 none, 1 embedded flash, 2 micro-SD card
extern t_sdif_rca sdif_rca;
extern UINT32 SD_Inserted;   // card 2 is present and usable; the card-watch task writes it

// The CSD's fields at their bit positions, re-based per word: word 0 holds CSD bits 31..0,
// word 1 bits 61..32, word 2 bits 83..62, word 3 bits 111..84, word 4 bits 127..112.
typedef struct {
  // CSD 31..0
  UINT32 fNotUsed : 1;
  UINT32 bCRC : 7;
  UINT32 bECC : 2;
  UINT32 bFileFormat : 2;
  UINT32 fTempWP : 1;
  UINT32 fPermWP : 1;
  UINT32 fCopy : 1;
  UINT32 fFileFormatGroup : 1;
  UINT32 bReserved1 : 5;
  UINT32 fWriteBlockPartial : 1;
  UINT32 bWriteBlockLength : 4;
  UINT32 bR2WFactor : 3;
  UINT32 bDefaultECC : 2;
  UINT32 fWPGroupEnable : 1;
  // CSD 61..32
  UINT32 bWPGroupSize : 5;
  UINT32 bEraseGroupMult : 5;
  UINT32 bEraseGroupSize : 5;
  UINT32 bDevSizeMult : 3;
  UINT32 bVDDWCurrMax : 3;
  UINT32 bVDDWCurrMin : 3;
  UINT32 bVDDRCurrMax : 3;
  UINT32 bVDDRCurrMin : 3;
  UINT32 : 0;
  // CSD 83..62
  UINT32 bC_Size : 12;
  UINT32 bReserved2 : 2;
  UINT32 fDSRImp : 1;
  UINT32 fReadBlockMisalign : 1;
  UINT32 fWriteBlockMisalign : 1;
  UINT32 fReadBlockPartial : 1;
  UINT32 bReadBlockLength : 4;
  UINT32 : 0;
  // CSD 111..84
  UINT32 bCCC : 12;
  UINT32 bTran_Speed : 8;
  UINT32 bNSAC : 8;
  UINT32 : 0;
  // CSD 127..112
  UINT32 bTAAC : 8;
  UINT32 bReserved3 : 2;
  UINT32 bSpecVer : 4;
  UINT32 bCSDStructure : 2;
} t_csd_data;
static_assert(sizeof(t_csd_data) == 20);

typedef struct {
  UINT8 bCRC7;
  UINT8 bManufactDate;
  UINT8 bProductSN[4];
  UINT8 bProductRev;
  char chProductName[6];
  UINT8 bOemID[2];
  UINT8 bManufactID;
} t_cid_data;
static_assert(sizeof(t_cid_data) == 16);

extern t_csd_data gstCSDData, sdCSDData;
extern t_cid_data gstCIDData, sdCIDData;

// The bytes the embedded flash offers to the file system, whatever its CSD says: 839,680
// sectors from flash sector 0x1E000, ending where the panic slots' region begins.
#define MMC_FS_AREA_BYTES 0x19A00000u
extern UINT32 guiDevSize;
extern UINT32 sdDevSize;  // from the card's CSD; cut to the last whole sector below 4 GB

#define MMC_SECTOR_SIZE 512
#define MMC_ALIGN_BUFFER_COUNT 128
extern UINT8* pAlignBuffer;  // MMC_ALIGN_BUFFER_COUNT sectors, word-aligned

// ---- Results ----

typedef enum : UINT8 {
  MMC_ERROR_SUCCESS = 0,
  MMC_ERROR_PARAM = 1,
  MMC_ERROR_COMMAND = 2,
  MMC_ERROR_DATA = 3,
  MMC_ERROR_OUT_OF_RANGE = 4,
  MMC_ERROR_ADDRESS_ERROR = 5,
  MMC_ERROR_BLOCK_LEN_ERROR = 6,
  MMC_ERROR_ERASE_SEQ_ERROR = 7,
  MMC_ERROR_ERASE_PARAM = 8,
  MMC_ERROR_WP_VIOLATION = 9,
  MMC_ERROR_CARD_IS_LOCKED = 10,
  MMC_ERROR_LOCK_UNLOCK_FAIL = 11,
  MMC_ERROR_COM_CRC_ERROR = 12,
  MMC_ERROR_ILLEGAL_COMMAND = 13,
  MMC_ERROR_CARD_ECC_FAILED = 14,
  MMC_ERROR_CC_ERROR = 15,
  MMC_ERROR_ERROR = 16,
  MMC_ERROR_UNDERRUN = 17,
  MMC_ERROR_OVERRUN = 18,
  MMC_ERROR_CID_CSD_OVERWRITE = 19,
  MMC_ERROR_WP_ERASE_SKIP = 20,
  MMC_ERROR_ERASE_RESET = 21,
  MMC_ERROR_CURRENT_STATE = 22,
  MMC_ERROR_NOT_SUPPORTED = 23,
  MMC_ERROR_CRC = 24,
  MMC_ERROR_MAXCOUNT = 25,
  MMC_ERROR_NEED_RESET = 26,
} MMC_ERROR;

// What the file system's device layer learns of a card.
typedef struct {
  UINT32 uiDevSize;  // bytes
  UINT32 uiSectorSize;
  UINT32 uiNumSectors;
  UINT8 bSectorsPerTrack;
  UINT8 bTracks;  // heads
  UINT16 wCylinders;
  UINT32 uiWPGroupSize;
  UINT32 uiWPStatus;
  UINT32 uiProductSN;
  UINT16 wOemID;
  UINT8 bManID;
  UINT8 bProductRev;
  char chProductName[6];
  UINT8 bManDate;
  UINT8 bReserved;
} t_mmc_info;

// ---- Identification ----

// Registers the interrupt routine and identifies the embedded flash: the kernel's status when
// the registration fails, else 0 or the step code of the identification.
INT32 mmc_init_driver(const char* device_name);
INT32 MMCIF_Init();
INT32 SDIF_Init();
INT32 sdif_multicard_init(UINT32 card);
// Identifies one card and leaves it deselected: 0, or the failing step: card 1 power-up 1,
// card 2 power-up 3, CID 6, address 7 (card 1) or 8 (card 2), CSD 9, CID 10, select 11,
// block length 12, high-speed switch 13, bus-width switch 14, SD bus width 15, deselect 16.
INT32 sdif_bus_share(UINT32 card);
// Whether the embedded flash has come through identification since the last initialisation:
// before that its address and bus settings are unknown and no transfer can reach it.
BOOL mmc_identified();
extern BOOL g_flash_identified;  // what mmc_identified() answers

// ---- Selection ----

// mode 0 selects, mode 1 deselects. Select: 100 not a card, -1 another card is selected,
// 1 select command, 2 status command, 22 never ready. Deselect: 3 to 8 for the step that
// failed (see the algorithm).
INT32 card_select(UINT32 card, UINT32 mode);

// ---- Sectors of the selected card ----

MMC_ERROR mmc_read(UINT8* buffer, UINT32 first_sector, UINT32 count);
MMC_ERROR mmc_write(const UINT8* buffer, UINT32 first_sector, UINT32 count);
MMC_ERROR mmc_erase();
INT32 mmc_get_stat(t_mmc_info* info);
INT32 sd_get_stat(t_mmc_info* info);
INT32 mmc_is_ready();
INT32 sd_is_ready();
