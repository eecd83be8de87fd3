// The tables of the descriptions. The kit gives each code its data type, access and group;
// this file attaches the forms. Integer values are handed to the kit in the width of the
// description's data type.

#include "usb/mtp_prop_desc.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "base/panic.h"

namespace {

const UINT16 kAbstractPlaylist[] = {MTP_PROP_NAME, MTP_PROP_OBJECT_SIZE, MTP_PROP_DATE_CREATED,
    MTP_PROP_DESCRIPTION, MTP_PROP_URL_REFERENCE, MTP_PROP_NON_CONSUMABLE,
    MTP_PROP_ASSOCIATION_TYPE, MTP_PROP_ASSOCIATION_DESC, MTP_PROP_DATE_MODIFIED, MTP_PROP_KEYWORDS,
    MTP_PROP_OBJECT_FILE_NAME, MTP_PROP_OBJECT_FORMAT, MTP_PROP_PARENT_OBJECT, MTP_PROP_STORAGE_ID,
    MTP_PROP_PERSISTENT_UID, MTP_PROP_PROTECTION_STATUS, MTP_PROP_SAMPLE_DATA,
    MTP_PROP_SAMPLE_FORMAT, MTP_PROP_SAMPLE_SIZE, MTP_PROP_DURATION, MTP_PROP_RATING,
    MTP_PROP_TRACK, MTP_PROP_TOTAL_BIT_RATE, MTP_PROP_ARTIST, MTP_PROP_COMPOSER,
    MTP_PROP_ALBUM_ARTIST, MTP_PROP_ALBUM_NAME, MTP_PROP_GENRE, MTP_PROP_LAST_ACCESSED};
const UINT16 kGeneric[] = {MTP_PROP_NAME, MTP_PROP_OBJECT_SIZE, MTP_PROP_DATE_CREATED,
    MTP_PROP_DESCRIPTION, MTP_PROP_URL_REFERENCE, MTP_PROP_NON_CONSUMABLE,
    MTP_PROP_ASSOCIATION_TYPE, MTP_PROP_ASSOCIATION_DESC, MTP_PROP_DATE_MODIFIED, MTP_PROP_KEYWORDS,
    MTP_PROP_OBJECT_FILE_NAME, MTP_PROP_OBJECT_FORMAT, MTP_PROP_PARENT_OBJECT, MTP_PROP_STORAGE_ID,
    MTP_PROP_PERSISTENT_UID, MTP_PROP_PROTECTION_STATUS};
const UINT16 kAlbum[] = {MTP_PROP_SAMPLE_DATA, MTP_PROP_SAMPLE_WIDTH, MTP_PROP_SAMPLE_FORMAT,
    MTP_PROP_SAMPLE_SIZE, MTP_PROP_SAMPLE_HEIGHT, MTP_PROP_RATING, MTP_PROP_ARTIST, MTP_PROP_GENRE,
    MTP_PROP_ALBUM_NAME, MTP_PROP_ALBUM_ARTIST, MTP_PROP_NAME, MTP_PROP_OBJECT_SIZE,
    MTP_PROP_DATE_CREATED, MTP_PROP_DATE_MODIFIED, MTP_PROP_DESCRIPTION, MTP_PROP_URL_REFERENCE,
    MTP_PROP_NON_CONSUMABLE, MTP_PROP_KEYWORDS, MTP_PROP_OBJECT_FILE_NAME, MTP_PROP_OBJECT_FORMAT,
    MTP_PROP_PARENT_OBJECT, MTP_PROP_STORAGE_ID, MTP_PROP_PERSISTENT_UID,
    MTP_PROP_PROTECTION_STATUS};
const UINT16 kImage[] = {MTP_PROP_NAME, MTP_PROP_OBJECT_SIZE, MTP_PROP_DATE_CREATED,
    MTP_PROP_DATE_MODIFIED, MTP_PROP_DESCRIPTION, MTP_PROP_URL_REFERENCE, MTP_PROP_NON_CONSUMABLE,
    MTP_PROP_KEYWORDS, MTP_PROP_OBJECT_FILE_NAME, MTP_PROP_OBJECT_FORMAT, MTP_PROP_PARENT_OBJECT,
    MTP_PROP_STORAGE_ID, MTP_PROP_PERSISTENT_UID, MTP_PROP_PROTECTION_STATUS, MTP_PROP_HEIGHT,
    MTP_PROP_WIDTH};
const UINT16 kVideo[] = {MTP_PROP_NAME, MTP_PROP_OBJECT_SIZE, MTP_PROP_DATE_CREATED,
    MTP_PROP_DATE_MODIFIED, MTP_PROP_DESCRIPTION, MTP_PROP_DURATION, MTP_PROP_NON_CONSUMABLE,
    MTP_PROP_RATING, MTP_PROP_OBJECT_FILE_NAME, MTP_PROP_OBJECT_FORMAT, MTP_PROP_PARENT_OBJECT,
    MTP_PROP_PARENTAL_RATING, MTP_PROP_STORAGE_ID, MTP_PROP_PERSISTENT_UID,
    MTP_PROP_PROTECTION_STATUS, MTP_PROP_GENRE, MTP_PROP_USE_COUNT, MTP_PROP_AUDIO_BIT_RATE,
    MTP_PROP_SAMPLE_RATE, MTP_PROP_NUMBER_OF_CHANNELS, MTP_PROP_AUDIO_WAVE_CODEC, MTP_PROP_HEIGHT,
    MTP_PROP_WIDTH, MTP_PROP_FRAMES_PER_KSEC, MTP_PROP_KEY_FRAME_DISTANCE,
    MTP_PROP_ENCODING_QUALITY, MTP_PROP_ENCODING_PROFILE, MTP_PROP_SCAN_TYPE,
    MTP_PROP_VIDEO_FOURCC_CODEC, MTP_PROP_VIDEO_BIT_RATE};
const UINT16 kAudio[] = {MTP_PROP_NAME, MTP_PROP_OBJECT_SIZE, MTP_PROP_DATE_CREATED,
    MTP_PROP_DATE_MODIFIED, MTP_PROP_DURATION, MTP_PROP_NON_CONSUMABLE, MTP_PROP_RATING,
    MTP_PROP_GENRE, MTP_PROP_OBJECT_FILE_NAME, MTP_PROP_OBJECT_FORMAT, MTP_PROP_PARENT_OBJECT,
    MTP_PROP_STORAGE_ID, MTP_PROP_PERSISTENT_UID, MTP_PROP_PROTECTION_STATUS, MTP_PROP_TRACK,
    MTP_PROP_AUDIO_BIT_RATE, MTP_PROP_ALBUM_NAME, MTP_PROP_ALBUM_ARTIST, MTP_PROP_ARTIST,
    MTP_PROP_USE_COUNT, MTP_PROP_SAMPLE_RATE, MTP_PROP_NUMBER_OF_CHANNELS,
    MTP_PROP_AUDIO_WAVE_CODEC};

struct FormatList {
  UINT16 format;
  const UINT16* codes;
  UINT32 count;
};
#define LIST(f, a) {f, a, sizeof a / sizeof a[0]}
// In the order the formats are visited.
const FormatList kFormats[] = {
    LIST(MTP_FMT_HTML, kGeneric), LIST(MTP_FMT_BMP, kImage), LIST(MTP_FMT_EXIF_JPEG, kImage),
    LIST(MTP_FMT_GIF, kImage), LIST(MTP_FMT_WMA, kAudio), LIST(MTP_FMT_WAV, kAudio),
    LIST(MTP_FMT_ASF, kVideo), LIST(MTP_FMT_WMV, kVideo), LIST(MTP_FMT_MP3, kAudio),
    LIST(MTP_FMT_OGG, kAudio), LIST(MTP_FMT_M4A, kAudio), LIST(MTP_FMT_TEXT, kGeneric),
    LIST(MTP_FMT_ASSOCIATION, kGeneric), LIST(MTP_FMT_UNDEFINED, kGeneric),
    LIST(MTP_FMT_UNDEFINED_FIRMWARE, kGeneric),
    LIST(MTP_FMT_ABSTRACT_AV_PLAYLIST, kAbstractPlaylist),
    LIST(MTP_FMT_ABSTRACT_AUDIO_ALBUM, kAlbum), LIST(MTP_FMT_ABSTRACT_VIDEO_ALBUM, kAlbum),
};
#undef LIST

struct Range {
  UINT16 code;
  UINT64 min, max, step;
};
const Range kRanges[] = {
    {MTP_PROP_SAMPLE_SIZE, 0, 18432, 1},
    {MTP_PROP_SAMPLE_HEIGHT, 0, 1000000, 1},
    {MTP_PROP_SAMPLE_WIDTH, 0, 1000000, 1},
    {MTP_PROP_DURATION, 0, 0xFFFFFFFF, 1},
    {MTP_PROP_RATING, 0, 100, 1},
    {MTP_PROP_TOTAL_BIT_RATE, 13000, 384000, 1},
    {MTP_PROP_SAMPLE_RATE, 0, 48000, 50},
    {MTP_PROP_AUDIO_BIT_RATE, 32000, 256000, 1000},
    {MTP_PROP_VIDEO_BIT_RATE, 96000, 1000000, 1},
    {MTP_PROP_FRAMES_PER_KSEC, 5000, 35000, 1},
    {MTP_PROP_KEY_FRAME_DISTANCE, 0, 15000, 1},
    {MTP_PROP_ENCODING_QUALITY, 0, 0, 0},
};

struct Enumeration {
  UINT16 code;
  UINT32 values[17];
  UINT8 count;
};
const Enumeration kEnums[] = {
    {MTP_PROP_PROTECTION_STATUS, {0x0000, 0x0001, 0x8002, 0x8003}, 4},
    {MTP_PROP_ASSOCIATION_TYPE, {0, 1}, 2},
    {MTP_PROP_NON_CONSUMABLE, {0, 1}, 2},
    {MTP_PROP_SAMPLE_FORMAT, {MTP_FMT_EXIF_JPEG}, 1},
    {MTP_PROP_NUMBER_OF_CHANNELS, {0, 1, 2}, 3},
    {MTP_PROP_SCAN_TYPE, {0, 1, 2, 3, 6, 7}, 6},
    {MTP_PROP_AUDIO_WAVE_CODEC,
     {0, 1, 2, 3, 8, 9, 11, 49, 50, 80, 85, 352, 353, 354, 355, 356, 41222},
     17},
    // H263, H2&9 (as the phone has always listed it), MPEG, WMV1 to WMV3.
    {MTP_PROP_VIDEO_FOURCC_CODEC,
     {0, 0x33363248, 0x39263248, 0x4745504D, 0x31564D57, 0x32564D57, 0x33564D57},
     7},
};

const UNICHAR kMakerAddress[] = u"http://www.talvora.com";

// An integer in the width of the description's data type.
union Value {
  UINT8 u8;
  UINT16 u16;
  UINT32 u32;
  UINT64 u64;
};
Value as_type(UINT16 code, UINT64 v) {
  UINT16 type = MTP_TYPE_UINT32;
  UINT8 get_set, form;
  UINT32 group;
  NU_MTPF_PROP_Code_Info(code, &type, &get_set, &group, &form);
  Value out;
  std::memset(&out, 0, sizeof out);
  switch (type) {
    case MTP_TYPE_UINT8: out.u8 = static_cast<UINT8>(v); break;
    case MTP_TYPE_UINT16: out.u16 = static_cast<UINT16>(v); break;
    case MTP_TYPE_UINT32: out.u32 = static_cast<UINT32>(v); break;
    default: out.u64 = v; break;
  }
  return out;
}

VOID range(NU_MTPF_DRVR* d, UINT16 format, UINT16 code, UINT64 min, UINT64 max, UINT64 step) {
  const Value a = as_type(code, min), b = as_type(code, max), c = as_type(code, step);
  NU_MTPF_PROP_Set_Range_Int(d, format, code, &a, &b, &c);
}

VOID default_int(NU_MTPF_DRVR* d, UINT16 format, UINT16 code, UINT64 v) {
  const Value value = as_type(code, v);
  const STATUS st = NU_MTPF_PROP_Set_Def_Int(d, format, code, &value);
  if (st != NU_SUCCESS) {
    DBG_LINE(KERROR, "[MTP] NU_MTPF_PROP_Set_Def_Int failed.");
    DBG_LINE(KERROR, "Status = %d \r\n", static_cast<int>(st));
  }
}

VOID default_string(NU_MTPF_DRVR* d, UINT16 format, UINT16 code, const UNICHAR* text) {
  if (NU_MTPF_PROP_Set_Def_String(d, format, code, text) != NU_SUCCESS) {
    DBG_LINE(KMTP, "[MTP] NU_MTPF_PROP_Set_Def_String failed.");
    ASSERT(0);
  }
}

VOID date_time(NU_MTPF_DRVR* d, UINT16 format, UINT16 code) {
  if (NU_MTPF_PROP_Obj_Set_Date_Time(d, format, code, u"") != NU_SUCCESS) {
    DBG_LINE(KMTP, "[MTP] NU_MTPF_PROP_Obj_Set_Date_Time failed.");
    ASSERT(0);
  }
}

// The long-string form: the text's UTF-16 bytes with their terminator, `max_bytes` of them.
VOID long_string(NU_MTPF_DRVR* d, UINT16 format, const UNICHAR* text, UINT32 max_bytes) {
  UNICHAR buffer[32] = {};
  for (UINT32 i = 0; text[i] && i < 31; ++i) buffer[i] = text[i];
  NU_MTPF_PROP_Obj_Set_Long_Str(d, format, MTP_PROP_DESCRIPTION, buffer, max_bytes);
}

VOID setup_common(NU_MTPF_DRVR* d, UINT16 format, const UNICHAR* text, UINT32 max_bytes,
                  const UNICHAR* name, const UNICHAR* address) {
  default_int(d, format, MTP_PROP_OBJECT_SIZE, 0);
  date_time(d, format, MTP_PROP_DATE_CREATED);
  date_time(d, format, MTP_PROP_DATE_MODIFIED);
  long_string(d, format, text, max_bytes);
  if (name) default_string(d, format, MTP_PROP_NAME, name);
  if (address) NU_MTPF_PROP_Obj_Set_Reg_Exp(d, format, MTP_PROP_URL_REFERENCE, address);
}

VOID setup_image(NU_MTPF_DRVR* d, UINT16 format, const UNICHAR* text, UINT32 max_bytes) {
  range(d, format, MTP_PROP_WIDTH, 0, 1600, 1);
  default_int(d, format, MTP_PROP_WIDTH, 40);
  range(d, format, MTP_PROP_HEIGHT, 0, 1200, 1);
  default_int(d, format, MTP_PROP_HEIGHT, 40);
  setup_common(d, format, text, max_bytes, text, kMakerAddress);
}

}  // namespace

VOID MTP_DEMO_INIT_Add_Obj_Props_Desc(NU_MTPF_DRVR* d, UINT16 code, UINT16 format) {
  if (format == 0) format = MTP_FMT_ALL;
  const STATUS st = NU_MTPF_PROP_Obj_Add_New(d, format, code);
  if (st != NU_SUCCESS) {
    DBG_LINE(KERROR, "[MTP] NU_MTPF_OBJ_OPROP_Add_New failed.");
    ASSERT(0);
    return;
  }
  for (const Range& r : kRanges) {
    if (r.code == code) range(d, format, code, r.min, r.max, r.step);
  }
  for (const Enumeration& e : kEnums) {
    if (e.code != code) continue;
    for (UINT8 i = 0; i < e.count; ++i) {
      const Value v = as_type(code, e.values[i]);
      NU_MTPF_PROP_Add_Supp_Value_Int(d, format, code, &v, static_cast<UINT16>(i + 1));
    }
  }
  const bool video = format == MTP_FMT_ASF || format == MTP_FMT_WMV;
  switch (code) {
    case MTP_PROP_OBJECT_FORMAT: default_int(d, format, code, MTP_FMT_UNDEFINED); break;
    case MTP_PROP_OBJECT_SIZE: default_int(d, format, code, 0); break;
    case MTP_PROP_OBJECT_FILE_NAME: default_string(d, format, code, u"NoName"); break;
    case MTP_PROP_WIDTH: range(d, format, code, 0, video ? 320 : 1600, 1); break;
    case MTP_PROP_HEIGHT: range(d, format, code, 0, video ? 240 : 1200, 1); break;
    case MTP_PROP_ENCODING_PROFILE:
      NU_MTPF_PROP_Add_Supp_Value_Str(d, format, code, u"SP", 1);
      NU_MTPF_PROP_Add_Supp_Value_Str(d, format, code, u"MP", 2);
      break;
    default: break;
  }
}

VOID MTP_DEMO_INIT_OPropDesc_fill(NU_MTPF_DRVR* d) {
  setup_image(d, MTP_FMT_EXIF_JPEG, u"jpg desc", 18);
  setup_image(d, MTP_FMT_GIF, u"gif desc", 18);
  setup_image(d, MTP_FMT_BMP, u"bmp desc", 18);
  setup_common(d, MTP_FMT_TEXT, u"text desc", 20, nullptr, nullptr);
  setup_common(d, MTP_FMT_HTML, u"html desc", 20, u"File name.html", kMakerAddress);
}

VOID MTP_DEMO_INIT_INTERDEP_SetUP(NU_MTPF_DRVR* d, UINT32 config) {
  if (NU_MTPF_INTRD_Add_New(d, MTP_FMT_WMA, config, MTP_PROP_NON_CONSUMABLE) != NU_SUCCESS) {
    DBG_LINE(KMTP, "[MTP] NU_MTPF_INTRD_Add_New failed.");
    ASSERT(0);
    return;
  }
  const UINT8 no = 0, yes = 1;
  NU_MTPF_INTRD_Add_Sup_Value_Int(d, MTP_FMT_WMA, config, MTP_PROP_NON_CONSUMABLE, &no, 1);
  NU_MTPF_INTRD_Add_Sup_Value_Int(d, MTP_FMT_WMA, config, MTP_PROP_NON_CONSUMABLE, &yes, 2);
}

VOID MTP_DEMO_INIT_OPropDesc_setup(NU_MTPF_DRVR* d) {
  for (const FormatList& f : kFormats) {
    for (UINT32 i = 0; i < f.count; ++i) MTP_DEMO_INIT_Add_Obj_Props_Desc(d, f.codes[i], f.format);
  }
  MTP_DEMO_INIT_OPropDesc_fill(d);
  MTP_DEMO_INIT_INTERDEP_SetUP(d, 1);
  MTP_DEMO_INIT_INTERDEP_SetUP(d, 2);
}
