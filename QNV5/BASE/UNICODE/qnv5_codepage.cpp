// Loading code pages from the code-page area, and the raw table access every conversion and
// casing routine goes through.
//
// One buffer holds what is loaded: the common part (case maps and classes, read once) and
// behind it the tables of the current code page, sized for the largest page of the catalogue.
//
// The area lies behind the last sector the flash device offers to partitions, so it is read
// with the device control that reaches exactly that area, never with the device's ordinary
// sector read, which refuses sectors beyond the device's end.

#include "QNV5/BASE/UNICODE/qnv5_unicode.h"

#include <cstring>

#include "QNV5/BASE/qnv5_base.h"

t_cp_common cp_common;
t_cp_common* cptable = nullptr;

namespace {

alignas(4) t_uint8 gBuffer[QNV5_CP_BUFFER_BYTES];
bool gCommonLoaded = false;
const t_codepage_info* gCurrent = nullptr;  // catalogue record of cptable

constexpr t_uint32 kLowerOffset = QNV5_CP_LOWER_SECTOR * QNV5_CP_SECTOR_SIZE;
constexpr t_uint32 kUpperOffset = QNV5_CP_UPPER_SECTOR * QNV5_CP_SECTOR_SIZE;
constexpr t_uint32 kWctypeOffset = QNV5_CP_WCTYPE_SECTOR * QNV5_CP_SECTOR_SIZE;
constexpr t_uint32 kCaseEntries = (kUpperOffset - kLowerOffset) / 2;
constexpr t_uint32 kWctypeEntries = (QNV5_CP_COMMON_BYTES - kWctypeOffset) / 2;

t_uint32 round_to_sector(t_uint32 bytes) {
  return (bytes + QNV5_CP_SECTOR_SIZE - 1) / QNV5_CP_SECTOR_SIZE * QNV5_CP_SECTOR_SIZE;
}

const t_codepage_info* find_in_catalogue(t_uint32 dwCodePage) {
  for (t_uint32 i = QNV5_CODEPAGE_COUNT; i-- > 0;) {
    if (pCI[i].dwCodePage == dwCodePage) return &pCI[i];
  }
  return nullptr;
}

// Reads sectors of the area (relative to its start); the result is the device's count or code.
t_int32 read_area(t_physical_device_table_entry* pPDev, t_uint32 dwSector, t_uint8* pBuff,
                  t_uint32 dwCount) {
  if (pPDev->stOp.pfIoctl == nullptr) return QNV5_EIO;
  t_physical_device_ioctl request = {qnv5_unicode_page_nand_start + dwSector, pBuff, dwCount};
  return pPDev->stOp.pfIoctl(QNV5_IOCTL_PDEV_READ_CODEPAGE, &request, pPDev->stOp.pUser);
}

t_uint16 le16_at(const t_uint8* base, t_uint32 index) {
  return static_cast<t_uint16>(base[2 * index] | base[2 * index + 1] << 8);
}

void make_current(const t_codepage_info* info) {
  t_uint8* tables = gBuffer + QNV5_CP_COMMON_BYTES;
  cp_common.info.codepage = info->dwCodePage;
  cp_common.info.def_char = info->wDefChar;
  cp_common.info.def_unicode_char = info->wDefUnicodeChar;
  qnv5_itoa(static_cast<t_int32>(info->dwCodePage), cp_common.info.name);
  cp_common.cp2uni = reinterpret_cast<const t_uint16*>(tables);
  tables += round_to_sector(info->dwCp2UniSize);
  cp_common.uni2cp_low = tables;
  tables += round_to_sector(info->dwUni2CpLowSize);
  cp_common.uni2cp_high = reinterpret_cast<const t_uint16*>(tables);
  tables += round_to_sector(info->dwUni2CpHighSize);
  if (info->dwLeadByteSize != 0) {
    cp_common.cp2uni_leadbytes = tables;
    cp_common.info.char_size = 2;
  } else {
    cp_common.cp2uni_leadbytes = nullptr;
    cp_common.info.char_size = 1;
  }
  gCurrent = info;
  cptable = &cp_common;
}

t_int32 read_tables(t_physical_device_table_entry* pPDev, const t_codepage_info* info) {
  const t_int32 got = read_area(pPDev, info->dwCp2UniSector, gBuffer + QNV5_CP_COMMON_BYTES,
                                info->dwTotalSectors);
  return got == static_cast<t_int32>(info->dwTotalSectors) ? QNV5_OK : QNV5_EIO;
}

}  // namespace

t_uint32 qnv5_unicode_nand_get_total_sectors(void) { return QNV5_CP_AREA_SECTORS; }

t_int32 qnv5_codepage_setup(t_uint32 dwCodePage, t_physical_device_table_entry* pPDev) {
  if (pPDev == nullptr || pPDev->bActive != 1) return QNV5_ENODEV;
  if (cptable != nullptr && cptable->info.codepage == dwCodePage) return QNV5_OK;
  const t_codepage_info* info = find_in_catalogue(dwCodePage);
  if (info == nullptr) return QNV5_EINVALID;

  if (!gCommonLoaded) {
    if (read_area(pPDev, 0, gBuffer, QNV5_CP_COMMON_SECTORS) !=
        static_cast<t_int32>(QNV5_CP_COMMON_SECTORS)) {
      return QNV5_EIO;
    }
    if (std::memcmp(gBuffer, QNV5_CP_SIGNATURE, sizeof QNV5_CP_SIGNATURE) != 0) return QNV5_EIO;
    gCommonLoaded = true;
  }

  if (read_tables(pPDev, info) != QNV5_OK) {
    // The failed read may have overwritten part of the current page's tables: read them again,
    // and if even that fails, fall back to no code page rather than convert with broken tables.
    if (gCurrent != nullptr && read_tables(pPDev, gCurrent) != QNV5_OK) {
      cptable = nullptr;
      gCurrent = nullptr;
    }
    return QNV5_EIO;
  }
  make_current(info);
  return QNV5_OK;
}

void qnv5_codepage_reset(void) {
  cptable = nullptr;
  gCurrent = nullptr;
  gCommonLoaded = false;
}

// Raw entries of the loaded tables; an index outside a table reads as 0, so a damaged area
// can give wrong characters but never reach memory beyond the buffer.
t_uint16 get_table_unicode(t_uint32 dwIndex, t_table_unicode eKind) {
  switch (eKind) {
    case enum_get_table_casemap_lower:
      return gCommonLoaded && dwIndex < kCaseEntries ? le16_at(gBuffer + kLowerOffset, dwIndex) : 0;
    case enum_get_table_casemap_upper:
      return gCommonLoaded && dwIndex < kCaseEntries ? le16_at(gBuffer + kUpperOffset, dwIndex) : 0;
    case enum_get_table_wctype:
      return gCommonLoaded && dwIndex < kWctypeEntries ? le16_at(gBuffer + kWctypeOffset, dwIndex)
                                                       : 0;
    default:
      break;
  }
  if (cptable == nullptr) return 0;
  switch (eKind) {
    case enum_get_table_cp2uni:
      return dwIndex < gCurrent->dwCp2UniSize / 2 ? cptable->cp2uni[dwIndex] : 0;
    case enum_get_table_cp2uni_leadbytes:
      return cptable->cp2uni_leadbytes != nullptr && dwIndex < 256
                 ? cptable->cp2uni_leadbytes[dwIndex] : 0;
    case enum_get_table_uni2cp_low:
      if (cptable->info.char_size == 2) {
        return dwIndex < gCurrent->dwUni2CpLowSize / 2 ? le16_at(cptable->uni2cp_low, dwIndex) : 0;
      }
      return dwIndex < gCurrent->dwUni2CpLowSize ? cptable->uni2cp_low[dwIndex] : 0;
    case enum_get_table_uni2cp_high:
      return dwIndex < 256 ? cptable->uni2cp_high[dwIndex] : 0;
    default:
      return 0;
  }
}

t_uint8 get_table_cp2uni_leadbytes(t_uint8 bByte) {
  return static_cast<t_uint8>(get_table_unicode(bByte, enum_get_table_cp2uni_leadbytes));
}
