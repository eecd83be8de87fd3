// Tuning files: text files in "/b/R4M2TQLX/" that replace the sensor's register tables without
// a new build. Each power-on reads the fixed list below; every file becomes (register, value)
// pairs in its card copy of the device-state record, with the count of pairs found.
//
// The files come from a card anyone may write: every read is bounded by the work area, every
// store by the copy's capacity, and an entry cut off by the end of the data is dropped.

#include <cstdio>

#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "QNV5/API/qnv5.h"
#include "base/DBGUTL/debug.h"
#include "base/base/superpage.h"
#include "platform/nucleus/nucleus.h"

BOOL g_bUsingTFlashSettingFile = FALSE;

namespace {

// The work area the files are read into; nothing else uses it while the sensor powers on.
UCHAR s_fileArea[CMR_SETTING_FILE_AREA];

struct SettingFile {
  const char* name;
  UINT8* pairs;
  UINT32 capacity;  // pairs
  UINT32* count;
};

#define FILE_ENTRY(file, name)                                                        \
  SettingFile {                                                                       \
    file, &TheSuperPage.Camera.R4M2TQLX_tflash_value_##name[0][0],                   \
        sizeof(TheSuperPage.Camera.R4M2TQLX_tflash_value_##name) / 2,                 \
        &TheSuperPage.Camera.R4M2TQLX_tflash_size_##name                             \
  }

}  // namespace

UINT8 char2int(UINT8 aChar) {
  if (aChar >= '0' && aChar <= '9') return static_cast<UINT8>(aChar - '0');
  if (aChar >= 'A' && aChar <= 'F') return static_cast<UINT8>(aChar - 'A' + 10);
  if (aChar >= 'a' && aChar <= 'f') return static_cast<UINT8>(aChar - 'a' + 10);
  return 0;
}

UINT32 parsing_camera_setting_file(const UCHAR* pFile_data, UINT32 aFile_size,
                                   unsigned char* set_data, UINT32 capacity) {
  if (aFile_size == 0) return 0;
  UINT32 pairs = 0;
  UINT32 i = 0;
  bool skipping = false;
  while (i < aFile_size) {
    if (skipping) {
      if (pFile_data[i] == '\n') skipping = false;
      ++i;
      continue;
    }
    while (i < aFile_size && pFile_data[i] == ' ') ++i;
    if (i >= aFile_size) break;
    if (pFile_data[i] == '\n') {
      ++i;
      continue;
    }
    if (pFile_data[i] != '{') {
      skipping = true;
      ++i;
      continue;
    }
    const UINT32 brace = i;
    if (brace + 5 > aFile_size) break;  // the register's digits cut off
    UINT32 zero = brace + 5;
    while (zero < aFile_size && pFile_data[zero] != '0') ++zero;
    if (zero + 4 > aFile_size) break;  // no value, or its digits cut off
    const UINT8 reg = static_cast<UINT8>(char2int(pFile_data[brace + 3]) << 4 |
                                         char2int(pFile_data[brace + 4]));
    const UINT8 value = static_cast<UINT8>(char2int(pFile_data[zero + 2]) << 4 |
                                           char2int(pFile_data[zero + 3]));
    // Entries past the copy's capacity are read over but not kept.
    if (pairs < capacity) {
      set_data[2 * pairs] = reg;
      set_data[2 * pairs + 1] = value;
      ++pairs;
    }
    i = zero + 4;
  }
  if (pairs > 0) ++TheSuperPage.Camera.R4M2TQLX_tflash_isReadFileNum;
  else DBG_LINE(KCOMMON, "[CAM] parsing err [item = 0] !!! ");
  return pairs;
}

UINT32 read_setting_file(const char* fileName, UCHAR* buffer, UINT32 capacity) {
  char path[256];
  std::snprintf(path, sizeof path, "/b/R4M2TQLX/%s", fileName);
  t_char wide[256];
  size_t n = 0;
  for (; path[n] && n + 1 < sizeof wide / sizeof wide[0]; ++n)
    wide[n] = static_cast<t_char>(static_cast<unsigned char>(path[n]));
  wide[n] = 0;

  const t_int32 fd = qnv5_open(wide, 0);
  if (fd < 0) return 0;
  qnv5_lseek(fd, 0, 2);
  const t_int64 size = qnv5_ftell(fd);
  qnv5_lseek(fd, 0, 0);
  // A file larger than the work area is read as far as the area goes.
  const UINT32 want = size <= 0 ? 0 : size > capacity ? capacity : static_cast<UINT32>(size);
  const t_int32 got = want ? qnv5_read(fd, buffer, want) : 0;
  qnv5_close(fd);
  if (got < 5) {
    DBG_LINE(KCOMMON, "[CAM] file read err [file:%s, size:%d] !!! ", path,
             static_cast<int>(got < 0 ? 0 : got));
    return 0;
  }
  return static_cast<UINT32>(got);
}

BOOL read_CMR_VELMAR_Initialize_Setting_File() {
  const UNSIGNED start = NU_Retrieve_Clock();
  TheSuperPage.Camera.R4M2TQLX_tflash_isReadFileNum = 0;
  if (!g_status.camera_power) return FALSE;

  const SettingFile files[] = {
      FILE_ENTRY("setting_jpeg1.txt", jpeg1),
      FILE_ENTRY("setting_mpeg1.txt", mpeg1),
      FILE_ENTRY("setting_vtcall.txt", vtpreview1),
      FILE_ENTRY("setting_mega.txt", mega),
      FILE_ENTRY("setting_lowmega.txt", lowmega),
      FILE_ENTRY("setting_lowmega_for_nightmode.txt", lowmega_for_nightmode),
      FILE_ENTRY("setting_vga.txt", vga),
      FILE_ENTRY("setting_wb_auto.txt", wb_auto),
      FILE_ENTRY("setting_wb_incandescent.txt", wb_incandscent),
      FILE_ENTRY("setting_wb_fluorescent.txt", wb_fluorescent),
      FILE_ENTRY("setting_wb_daylight.txt", wb_daylight),
      FILE_ENTRY("setting_wb_cloudy.txt", wb_cloudy),
      FILE_ENTRY("setting_br_m4.txt", bright_m4),
      FILE_ENTRY("setting_br_m3.txt", bright_m3),
      FILE_ENTRY("setting_br_m2.txt", bright_m2),
      FILE_ENTRY("setting_br_m1.txt", bright_m1),
      FILE_ENTRY("setting_br_default.txt", bright_default),
      FILE_ENTRY("setting_br_p1.txt", bright_p1),
      FILE_ENTRY("setting_br_p2.txt", bright_p2),
      FILE_ENTRY("setting_br_p3.txt", bright_p3),
      FILE_ENTRY("setting_br_p4.txt", bright_p4),
      FILE_ENTRY("setting_iso_auto.txt", iso_auto),
      FILE_ENTRY("setting_iso_100.txt", iso_100),
      FILE_ENTRY("setting_iso_200.txt", iso_200),
      FILE_ENTRY("setting_iso_400.txt", iso_400),
      FILE_ENTRY("setting_night_off.txt", night_off),
      FILE_ENTRY("setting_night_on.txt", night_on),
  };
  for (const SettingFile& f : files) {
    const UINT32 size = read_setting_file(f.name, s_fileArea, sizeof s_fileArea);
    *f.count = size ? parsing_camera_setting_file(s_fileArea, size, f.pairs, f.capacity) : 0;
  }
  const Arg_Camera& c = TheSuperPage.Camera;
  g_bUsingTFlashSettingFile = c.R4M2TQLX_tflash_size_jpeg1 != 0;
  if (g_bUsingTFlashSettingFile) {
    const struct { const char* name; UINT32 count; } counts[] = {
        {"jpeg1", c.R4M2TQLX_tflash_size_jpeg1},
        {"mpeg1", c.R4M2TQLX_tflash_size_mpeg1},
        {"vtcall", c.R4M2TQLX_tflash_size_vtpreview1},
        {"vga", c.R4M2TQLX_tflash_size_vga},
        {"mega", c.R4M2TQLX_tflash_size_mega},
        {"lowmega", c.R4M2TQLX_tflash_size_lowmega},
        {"lowmega_for_nightmode", c.R4M2TQLX_tflash_size_lowmega_for_nightmode},
        {"wb_auto", c.R4M2TQLX_tflash_size_wb_auto},
        {"wb_cloudy", c.R4M2TQLX_tflash_size_wb_cloudy},
        {"wb_daylight", c.R4M2TQLX_tflash_size_wb_daylight},
        {"wb_fluorescent", c.R4M2TQLX_tflash_size_wb_fluorescent},
        {"wb_incandscent", c.R4M2TQLX_tflash_size_wb_incandscent},
        {"iso_auto", c.R4M2TQLX_tflash_size_iso_auto},
        {"iso_100", c.R4M2TQLX_tflash_size_iso_100},
        {"iso_200", c.R4M2TQLX_tflash_size_iso_200},
        {"iso_400", c.R4M2TQLX_tflash_size_iso_400},
        {"night_on", c.R4M2TQLX_tflash_size_night_on},
        {"night_off", c.R4M2TQLX_tflash_size_night_off},
        {"bright_m4", c.R4M2TQLX_tflash_size_bright_m4},
        {"bright_m3", c.R4M2TQLX_tflash_size_bright_m3},
        {"bright_m2", c.R4M2TQLX_tflash_size_bright_m2},
        {"bright_m1", c.R4M2TQLX_tflash_size_bright_m1},
        {"bright_default", c.R4M2TQLX_tflash_size_bright_default},
        {"bright_p1", c.R4M2TQLX_tflash_size_bright_p1},
        {"bright_p2", c.R4M2TQLX_tflash_size_bright_p2},
        {"bright_p3", c.R4M2TQLX_tflash_size_bright_p3},
        {"bright_p4", c.R4M2TQLX_tflash_size_bright_p4},
    };
    for (const auto& k : counts)
      DBG_LINE(KCAM, "[CAM] R4M2TQLX_tflash_size_%s : %d", k.name, static_cast<int>(k.count));
  }
  DBG_LINE(KCAM, "[CAM] read_CMR_VELMAR_Initialize_Setting_File()-- [T:%dms, setting file num:%d files]",
           static_cast<int>(NU_Retrieve_Clock() - start),
           static_cast<int>(TheSuperPage.Camera.R4M2TQLX_tflash_isReadFileNum));
  return TRUE;
}
