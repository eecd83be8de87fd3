// Byte-addressed access to whole sectors of the two cards, outside the file system: the panic
// record, the paged memory window, the card-watch task's format request, the USB mass-storage
// media layer and the serial test shell read and write the cards through these.
//
// Each call takes the file system's lock, moves the bus to its card and runs one multi-block
// transfer, so it never interleaves with the file system's own use of the bus. Addresses are
// byte offsets from the start of the card; a call moves at most 65,536 sectors.
//
// Results: 0, one of the codes below, or the transfer's own step code (sdif_sd_multiple_read /
// sdif_sd_multiple_write) unchanged.

#pragma once

#include "base/types.h"

inline constexpr INT32 kNandNoCard = -5;        // no micro-SD card
inline constexpr INT32 kNandNotAligned = -22;   // address or length not a multiple of 512, or 0
// Flash_Read_Data of nothing, a flash that was never identified, a failed card selection, or
// no memory to read an unaligned range through.
inline constexpr INT32 kNandNotSelected = -51;
inline constexpr INT32 kNandLockFailed = -21;    // the file system's lock could not be taken
inline constexpr INT32 kNandUnlockFailed = -38;  // it could not be released

// Any address and any length above 0.
INT32 Flash_Read_Data(UINT8* buffer, UINT32 address, UINT32 length);
// Address and length multiples of 512.
INT32 Flash_Write_Data(const UINT8* buffer, UINT32 address, UINT32 length);
INT32 MicroSD_Read_Data(UINT8* buffer, UINT32 address, UINT32 length);
INT32 MicroSD_Write_Data(const UINT8* buffer, UINT32 address, UINT32 length);
UINT32 Is_SD_Inserted();
