// The file system's start at boot and the phone's drive layout: three partitions of the
// embedded flash are the drives /a/ (the user's files), /c/ (system files) and /d/ (the third
// internal partition); the memory card's first partition is /b/ while a card is in.

#pragma once

#include "QNV5/API/qnv5_types.h"

// Start-up: the file system, the flash device, the code page and the internal drives. Every
// failure is printed and start-up goes on; a drive that cannot be had is simply absent.
void FileSystem_Init(void);
void FileSystem_Init_MMC(void);

// The memory card: registered and mounted on /b/ (not formatted when it will not mount);
// unregistered when pulled (which unmounts /b/ by force); formatted and mounted on request.
t_int32 FileSystem_Init_SD(void);
void FileSystem_Removed_SD(void);
t_int32 format_SD(void);

// The FAT variant (u"FAT12", u"FAT16", u"FAT32", into psFatType, room for 6 characters) and
// the sectors per cluster for a partition of that size: 0, or -6 for a missing output.
t_int32 getFormatInfo(t_pinfo stPInfo, t_char* psFatType, t_uint32* pdwSectorsPerCluster);
