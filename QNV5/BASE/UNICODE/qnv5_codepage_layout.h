// The code-page area's layout: where the case maps, the character classes and the tables of
// each code page lie, in sectors from the area's first sector. The area is written into the
// embedded flash at the factory (the build's code-page generator writes the same layout), and
// the firmware only ever reads it, so this table is the one contract between the two.

#pragma once

#include "QNV5/API/qnv5_types.h"

inline constexpr t_uint32 QNV5_CP_SECTOR_SIZE = 512;
inline constexpr t_uint32 QNV5_CP_AREA_SECTORS = 1200;     // qnv5_unicode_nand_get_total_sectors
inline constexpr t_uint32 QNV5_CP_AREA_START = 0xCDB00;     // device sector of "/dev/mmc"

// The common part: two case maps and the class table for the whole first plane of Unicode.
inline constexpr t_uint32 QNV5_CP_LOWER_SECTOR = 0;
inline constexpr t_uint32 QNV5_CP_UPPER_SECTOR = 12;
inline constexpr t_uint32 QNV5_CP_WCTYPE_SECTOR = 24;
inline constexpr t_uint32 QNV5_CP_COMMON_SECTORS = 81;
inline constexpr t_uint32 QNV5_CP_COMMON_BYTES = QNV5_CP_COMMON_SECTORS * QNV5_CP_SECTOR_SIZE;

// The loaded tables live in one buffer: the common part, then the largest code page (949).
inline constexpr t_uint32 QNV5_CP_BUFFER_SECTORS = 356;
inline constexpr t_uint32 QNV5_CP_BUFFER_BYTES = QNV5_CP_BUFFER_SECTORS * QNV5_CP_SECTOR_SIZE;

// The lower-case map's first four index words; a sector 0 without them is no code-page area.
inline constexpr t_uint8 QNV5_CP_SIGNATURE[8] = {0xBF, 0x01, 0xBF, 0x02, 0xBF, 0x03, 0x39, 0x04};

// Class bits of the character-class table.
enum {
  QNV5_CT_UPPER = 0x1,
  QNV5_CT_LOWER = 0x2,
  QNV5_CT_DIGIT = 0x4,
  QNV5_CT_SPACE = 0x8,
};

// One code page of the catalogue. Sizes are in bytes, sectors count from the area's start; a
// single-byte page has no lead-byte table (size and sector 0).
typedef struct {
  t_uint32 dwCodePage;
  t_uint32 dwCp2UniSize;
  t_uint32 dwUni2CpLowSize;
  t_uint32 dwUni2CpHighSize;
  t_uint32 dwCp2UniSector;
  t_uint32 dwUni2CpLowSector;
  t_uint32 dwUni2CpHighSector;
  t_uint32 dwTotalSectors;
  t_uint32 dwLeadByteSize;
  t_uint32 dwLeadByteSector;
  t_uint16 wDefChar;
  t_uint16 wDefUnicodeChar;
} t_codepage_info;

inline constexpr t_uint32 QNV5_CODEPAGE_COUNT = 34;

inline constexpr t_codepage_info pCI[QNV5_CODEPAGE_COUNT] = {
    {1250, 512, 4352, 512, 81, 82, 91, 11, 0, 0, 63, 63},
    {1251, 512, 2816, 512, 92, 93, 99, 8, 0, 0, 63, 63},
    {1252, 512, 4352, 512, 100, 101, 110, 11, 0, 0, 63, 63},
    {1253, 512, 2816, 512, 111, 112, 118, 8, 0, 0, 63, 63},
    {1254, 512, 4352, 512, 119, 120, 129, 11, 0, 0, 63, 63},
    {1255, 512, 2048, 512, 130, 131, 135, 6, 0, 0, 63, 63},
    {1256, 512, 2560, 512, 136, 137, 142, 7, 0, 0, 63, 63},
    {1257, 512, 1792, 512, 143, 144, 148, 6, 0, 0, 63, 63},
    {1258, 512, 2048, 512, 149, 150, 154, 6, 0, 0, 63, 63},
    {28591, 512, 2048, 512, 155, 156, 160, 6, 0, 0, 63, 63},
    {28592, 512, 2048, 512, 161, 162, 166, 6, 0, 0, 63, 63},
    {28593, 512, 4608, 512, 167, 168, 177, 11, 0, 0, 63, 63},
    {28594, 512, 2048, 512, 178, 179, 183, 6, 0, 0, 63, 63},
    {28595, 512, 2304, 512, 184, 185, 190, 7, 0, 0, 63, 63},
    {28596, 512, 4864, 512, 191, 192, 202, 12, 0, 0, 63, 63},
    {28597, 512, 2048, 512, 203, 204, 208, 6, 0, 0, 63, 63},
    {28598, 512, 4864, 512, 209, 210, 220, 12, 0, 0, 63, 63},
    {28599, 512, 2048, 512, 221, 222, 226, 6, 0, 0, 63, 63},
    {28605, 512, 2048, 512, 227, 228, 232, 6, 0, 0, 63, 63},
    {437, 512, 4352, 512, 233, 234, 243, 11, 0, 0, 63, 63},
    {852, 512, 4352, 512, 244, 245, 254, 11, 0, 0, 63, 63},
    {855, 512, 2560, 512, 255, 256, 261, 7, 0, 0, 63, 63},
    {857, 512, 4352, 512, 262, 263, 272, 11, 0, 0, 63, 63},
    {858, 512, 4352, 512, 273, 274, 283, 11, 0, 0, 63, 63},
    {862, 512, 4864, 512, 284, 285, 295, 12, 0, 0, 63, 63},
    {866, 512, 2816, 512, 296, 297, 303, 8, 0, 0, 63, 63},
    {874, 512, 2560, 512, 304, 305, 310, 7, 0, 0, 63, 63},
    {737, 512, 4608, 512, 311, 312, 321, 11, 0, 0, 63, 63},
    {775, 512, 4608, 512, 322, 323, 332, 11, 0, 0, 63, 63},
    {850, 512, 4352, 512, 333, 334, 343, 11, 0, 0, 63, 63},
    {932, 24064, 50688, 512, 344, 391, 490, 148, 256, 491, 63, 63},
    {936, 65024, 52736, 512, 492, 619, 722, 232, 256, 723, 63, 63},
    {949, 64512, 75264, 512, 724, 850, 997, 275, 256, 998, 63, 63},
    {950, 45568, 52736, 512, 999, 1088, 1191, 194, 256, 1192, 63, 63},
};
