// The tables of the descriptions. The kit gives each code its data type, access and group;
// this file attaches the forms. Integer values are handed to the kit in the width of the
// description's data type.

#include "usb/mtp_prop_desc.h"

#include <cstring>

#include "DBGUTL/debug.h"
#include "base/panic.h"

namespace {

const UINT16 kAbstractPlaylist[] = {0xDC44, 0xDC04, 0xDC08, 0xDC48, 0xDC49, 0xDC4F, 0xDC05, 0xDC06,
                                    0xDC09, 0xDC0A, 0xDC07, 0xDC02, 0xDC0B, 0xDC01, 0xDC41, 0xDC03,
                                    0xDC86, 0xDC81, 0xDC82, 0xDC89, 0xDC8A, 0xDC8B, 0xDE91, 0xDC46,
                                    0xDC96, 0xDC9B, 0xDC9A, 0xDC8C, 0xDC93};
const UINT16 kGeneric[] = {0xDC44, 0xDC04, 0xDC08, 0xDC48, 0xDC49, 0xDC4F, 0xDC05, 0xDC06,
                           0xDC09, 0xDC0A, 0xDC07, 0xDC02, 0xDC0B, 0xDC01, 0xDC41, 0xDC03};
const UINT16 kAlbum[] = {0xDC86, 0xDC84, 0xDC81, 0xDC82, 0xDC83, 0xDC8A, 0xDC46, 0xDC8C,
                         0xDC9A, 0xDC9B, 0xDC44, 0xDC04, 0xDC08, 0xDC09, 0xDC48, 0xDC49,
                         0xDC4F, 0xDC0A, 0xDC07, 0xDC02, 0xDC0B, 0xDC01, 0xDC41, 0xDC03};
const UINT16 kImage[] = {0xDC44, 0xDC04, 0xDC08, 0xDC09, 0xDC48, 0xDC49, 0xDC4F, 0xDC0A,
                         0xDC07, 0xDC02, 0xDC0B, 0xDC01, 0xDC41, 0xDC03, 0xDC88, 0xDC87};
const UINT16 kVideo[] = {0xDC44, 0xDC04, 0xDC08, 0xDC09, 0xDC48, 0xDC89, 0xDC4F, 0xDC8A,
                         0xDC07, 0xDC02, 0xDC0B, 0xDC94, 0xDC01, 0xDC41, 0xDC03, 0xDC8C,
                         0xDC91, 0xDE9A, 0xDE93, 0xDE94, 0xDE99, 0xDC88, 0xDC87, 0xDE9D,
                         0xDE9E, 0xDEA0, 0xDEA1, 0xDE97, 0xDE9B, 0xDE9C};
const UINT16 kAudio[] = {0xDC44, 0xDC04, 0xDC08, 0xDC09, 0xDC89, 0xDC4F, 0xDC8A, 0xDC8C,
                         0xDC07, 0xDC02, 0xDC0B, 0xDC01, 0xDC41, 0xDC03, 0xDC8B, 0xDE9A,
                         0xDC9A, 0xDC9B, 0xDC46, 0xDC91, 0xDE93, 0xDE94, 0xDE99};

struct FormatList {
  UINT16 format;
  const UINT16* codes;
  UINT32 count;
};
#define LIST(f, a) {f, a, sizeof a / sizeof a[0]}
// In the order the formats are visited.
const FormatList kFormats[] = {
    LIST(0x3005, kGeneric), LIST(0x3804, kImage), LIST(0x3801, kImage), LIST(0x3807, kImage),
    LIST(0xB901, kAudio),   LIST(0x3008, kAudio), LIST(0x300C, kVideo), LIST(0xB981, kVideo),
    LIST(0x3009, kAudio),   LIST(0xB902, kAudio),   LIST(0xB215, kAudio),   LIST(0x3004, kGeneric), LIST(0x3001, kGeneric), LIST(0x3000, kGeneric),
    LIST(0xB802, kGeneric), LIST(0xBA05, kAbstractPlaylist), LIST(0xBA03, kAlbum),
    LIST(0xBA04, kAlbum),
};
#undef LIST

struct Range {
  UINT16 code;
  UINT64 min, max, step;
};
const Range kRanges[] = {
    {0xDC82, 0, 18432, 1},        {0xDC83, 0, 1000000, 1},    {0xDC84, 0, 1000000, 1},
    {0xDC89, 0, 0xFFFFFFFF, 1},   {0xDC8A, 0, 100, 1},        {0xDE91, 13000, 384000, 1},
    {0xDE93, 0, 48000, 50},       {0xDE9A, 32000, 256000, 1000}, {0xDE9C, 96000, 1000000, 1},
    {0xDE9D, 5000, 35000, 1},     {0xDE9E, 0, 15000, 1},      {0xDEA0, 0, 0, 0},
};

struct Enumeration {
  UINT16 code;
  UINT32 values[17];
  UINT8 count;
};
const Enumeration kEnums[] = {
    {0xDC03, {0x0000, 0x0001, 0x8002, 0x8003}, 4},
    {0xDC05, {0, 1}, 2},
    {0xDC4F, {0, 1}, 2},
    {0xDC81, {0x3801}, 1},
    {0xDE94, {0, 1, 2}, 3},
    {0xDE97, {0, 1, 2, 3, 6, 7}, 6},
    {0xDE99, {0, 1, 2, 3, 8, 9, 11, 49, 50, 80, 85, 352, 353, 354, 355, 356, 41222}, 17},
    // H263, H2&9 (as the phone has always listed it), MPEG, WMV1 to WMV3.
    {0xDE9B, {0, 0x33363248, 0x39263248, 0x4745504D, 0x31564D57, 0x32564D57, 0x33564D57}, 7},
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
  NU_MTPF_PROP_Obj_Set_Long_Str(d, format, 0xDC48, buffer, max_bytes);
}

VOID setup_common(NU_MTPF_DRVR* d, UINT16 format, const UNICHAR* text, UINT32 max_bytes,
                  const UNICHAR* name, const UNICHAR* address) {
  default_int(d, format, 0xDC04, 0);
  date_time(d, format, 0xDC08);
  date_time(d, format, 0xDC09);
  long_string(d, format, text, max_bytes);
  if (name) default_string(d, format, 0xDC44, name);
  if (address) NU_MTPF_PROP_Obj_Set_Reg_Exp(d, format, 0xDC49, address);
}

VOID setup_image(NU_MTPF_DRVR* d, UINT16 format, const UNICHAR* text, UINT32 max_bytes) {
  range(d, format, 0xDC87, 0, 1600, 1);
  default_int(d, format, 0xDC87, 40);
  range(d, format, 0xDC88, 0, 1200, 1);
  default_int(d, format, 0xDC88, 40);
  setup_common(d, format, text, max_bytes, text, kMakerAddress);
}

}  // namespace

VOID MTP_DEMO_INIT_Add_Obj_Props_Desc(NU_MTPF_DRVR* d, UINT16 code, UINT16 format) {
  if (format == 0) format = 0xFFFF;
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
  const bool video = format == 0x300C || format == 0xB981;
  switch (code) {
    case 0xDC02: default_int(d, format, code, 0x3000); break;
    case 0xDC04: default_int(d, format, code, 0); break;
    case 0xDC07: default_string(d, format, code, u"NoName"); break;
    case 0xDC87: range(d, format, code, 0, video ? 320 : 1600, 1); break;
    case 0xDC88: range(d, format, code, 0, video ? 240 : 1200, 1); break;
    case 0xDEA1:
      NU_MTPF_PROP_Add_Supp_Value_Str(d, format, code, u"SP", 1);
      NU_MTPF_PROP_Add_Supp_Value_Str(d, format, code, u"MP", 2);
      break;
    default: break;
  }
}

VOID MTP_DEMO_INIT_OPropDesc_fill(NU_MTPF_DRVR* d) {
  setup_image(d, 0x3801, u"jpg desc", 18);
  setup_image(d, 0x3807, u"gif desc", 18);
  setup_image(d, 0x3804, u"bmp desc", 18);
  setup_common(d, 0x3004, u"text desc", 20, nullptr, nullptr);
  setup_common(d, 0x3005, u"html desc", 20, u"File name.html", kMakerAddress);
}

VOID MTP_DEMO_INIT_INTERDEP_SetUP(NU_MTPF_DRVR* d, UINT32 config) {
  if (NU_MTPF_INTRD_Add_New(d, 0xB901, config, 0xDC4F) != NU_SUCCESS) {
    DBG_LINE(KMTP, "[MTP] NU_MTPF_INTRD_Add_New failed.");
    ASSERT(0);
    return;
  }
  const UINT8 no = 0, yes = 1;
  NU_MTPF_INTRD_Add_Sup_Value_Int(d, 0xB901, config, 0xDC4F, &no, 1);
  NU_MTPF_INTRD_Add_Sup_Value_Int(d, 0xB901, config, 0xDC4F, &yes, 2);
}

VOID MTP_DEMO_INIT_OPropDesc_setup(NU_MTPF_DRVR* d) {
  for (const FormatList& f : kFormats) {
    for (UINT32 i = 0; i < f.count; ++i) MTP_DEMO_INIT_Add_Obj_Props_Desc(d, f.codes[i], f.format);
  }
  MTP_DEMO_INIT_OPropDesc_fill(d);
  MTP_DEMO_INIT_INTERDEP_SetUP(d, 1);
  MTP_DEMO_INIT_INTERDEP_SetUP(d, 2);
}
