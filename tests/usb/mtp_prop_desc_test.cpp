// The object property descriptions as the kit holds them after set-up: each format's property
// list in order, ranges and defaults per format, the long-string form, enumerations, the
// interdependent descriptions, and no description for a format the phone does not show.

#include <vector>

#include <gtest/gtest.h>

#include "platform/port/addr.h"
#include "tests/usb/usb_fixture.h"
#include "usb/mtp_prop_desc.h"

namespace {

constexpr UINT32 kMtpMemory = 0x2280000;

STATUS NoBus(VOID*, NU_EVENT_GROUP*, UNSIGNED) { return NU_USBF_MTP_NOT_READY; }
STATUS Nothing(VOID*) { return NU_SUCCESS; }
STATUS NoData(VOID*, UINT8*, UINT32, UINT32*, BOOLEAN*) { return NU_USBF_MTP_NOT_READY; }
STATUS NoResponse(VOID*, UINT16, UINT32, const UINT32*, UINT8) { return NU_SUCCESS; }

std::vector<UINT16> Codes(NU_MTPF_DRVR* d, UINT16 format) {
  std::vector<UINT16> out;
  for (NU_MTPF_PROP_DESC* p = d->obj_props; p; p = p->next) {
    if (p->format == format) out.push_back(p->prop_code);
  }
  return out;
}

class MtpPropDescTest : public usb_test::UsbBoardTest {};

TEST_F(MtpPropDescTest, EveryFormatHasItsDescriptions) {
  RunSession([&] {
    static NU_MTPF_TRANSPORT none = {nullptr, NoBus, Nothing, nullptr, NoData, NoResponse, nullptr, Nothing};
    static NU_MTPF_DRVR d;
    ASSERT_EQ(NU_MTPF_Create(&d, "NU_MTP", U32_TO_PTR(VOID*, kMtpMemory), nullptr, &none), NU_SUCCESS);
    MTP_DEMO_INIT_OPropDesc_setup(&d);

    EXPECT_EQ(Codes(&d, 0x3009), (std::vector<UINT16>{0xDC44, 0xDC04, 0xDC08, 0xDC09, 0xDC89, 0xDC4F,
                                                      0xDC8A, 0xDC8C, 0xDC07, 0xDC02, 0xDC0B, 0xDC01,
                                                      0xDC41, 0xDC03, 0xDC8B, 0xDE9A, 0xDC9A, 0xDC9B,
                                                      0xDC46, 0xDC91, 0xDE93, 0xDE94, 0xDE99}));
    EXPECT_EQ(Codes(&d, 0xB802).size(), 16u);
    EXPECT_EQ(Codes(&d, 0xB802).front(), 0xDC44);
    EXPECT_EQ(Codes(&d, 0xB981).size(), 30u);
    EXPECT_EQ(Codes(&d, 0xBA05).size(), 29u);
    EXPECT_TRUE(Codes(&d, 0x3805).empty());
    EXPECT_EQ(NU_MTPF_PROP_Find_Obj_Desc(&d, 0x3805, 0xDC07), nullptr);

    struct Case {
      const char* name;
      UINT16 format, code;
      UINT16 type;
      UINT8 get_set;
      UINT32 group;
      UINT8 form;
      UINT64 min, max, step, def;
    };
    const Case kCases[] = {
        {"Width of WMV", 0xB981, 0xDC87, MTP_TYPE_UINT32, 0, 0x100, MTP_FORM_RANGE, 0, 320, 1, 0},
        {"Height of ASF", 0x300C, 0xDC88, MTP_TYPE_UINT32, 0, 0x100, MTP_FORM_RANGE, 0, 240, 1, 0},
        {"Width of JPEG", 0x3801, 0xDC87, MTP_TYPE_UINT32, 0, 0x100, MTP_FORM_RANGE, 0, 1600, 1, 40},
        {"Height of BMP", 0x3804, 0xDC88, MTP_TYPE_UINT32, 0, 0x100, MTP_FORM_RANGE, 0, 1200, 1, 40},
        {"SampleRate of MP3", 0x3009, 0xDE93, MTP_TYPE_UINT32, 0, 0, MTP_FORM_RANGE, 0, 48000, 50, 0},
        {"AudioBitRate of WMA", 0xB901, 0xDE9A, MTP_TYPE_UINT32, 1, 0, MTP_FORM_RANGE, 32000, 256000, 1000, 0},
        {"ObjectFormat", 0x3000, 0xDC02, MTP_TYPE_UINT16, 0, 0x3, MTP_FORM_NONE, 0, 0, 0, 0x3000},
        {"Rating", 0x3008, 0xDC8A, MTP_TYPE_UINT16, 1, 0, MTP_FORM_RANGE, 0, 100, 1, 0},
    };
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      NU_MTPF_PROP_DESC* p = NU_MTPF_PROP_Find_Obj_Desc(&d, c.format, c.code);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->data_type, c.type);
      EXPECT_EQ(p->get_set, c.get_set);
      EXPECT_EQ(p->group, c.group);
      EXPECT_EQ(p->form_flag, c.form);
      EXPECT_EQ(p->min, c.min);
      EXPECT_EQ(p->max, c.max);
      EXPECT_EQ(p->step, c.step);
      EXPECT_EQ(p->def.lo, c.def);
    }

    NU_MTPF_PROP_DESC* desc = NU_MTPF_PROP_Find_Obj_Desc(&d, 0x3807, 0xDC48);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->form_flag, MTP_FORM_LONG_STRING);
    EXPECT_EQ(desc->long_str_max, 18u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(desc->long_str), 8), u"gif desc");
    EXPECT_EQ(std::u16string(NU_MTPF_PROP_Find_Obj_Desc(&d, 0x3005, 0xDC44)->def.str.str), u"File name.html");
    EXPECT_EQ(NU_MTPF_PROP_Find_Obj_Desc(&d, 0x3004, 0xDC44)->def.str.num_chars, 0);
    EXPECT_EQ(std::u16string(NU_MTPF_PROP_Find_Obj_Desc(&d, 0x3009, 0xDC07)->def.str.str), u"NoName");

    NU_MTPF_PROP_DESC* codec = NU_MTPF_PROP_Find_Obj_Desc(&d, 0x3009, 0xDE99);
    ASSERT_EQ(codec->num_enums, 17);
    EXPECT_EQ(codec->enums[16].lo, 41222u);
    NU_MTPF_PROP_DESC* fourcc = NU_MTPF_PROP_Find_Obj_Desc(&d, 0xB981, 0xDE9B);
    ASSERT_EQ(fourcc->num_enums, 7);
    EXPECT_EQ(fourcc->enums[2].lo, 0x39263248u);
    NU_MTPF_PROP_DESC* profile = NU_MTPF_PROP_Find_Obj_Desc(&d, 0x300C, 0xDEA1);
    ASSERT_EQ(profile->num_enums, 2);
    EXPECT_EQ(std::u16string(profile->enums[1].str.str), u"MP");
    NU_MTPF_PROP_DESC* protection = NU_MTPF_PROP_Find_Obj_Desc(&d, 0x3001, 0xDC03);
    ASSERT_EQ(protection->num_enums, 4);
    EXPECT_EQ(protection->enums[3].lo, 0x8003u);

    int interdependent = 0;
    for (NU_MTPF_PROP_DESC* p = d.intrd_props; p; p = p->next) {
      EXPECT_EQ(p->format, 0xB901);
      EXPECT_EQ(p->prop_code, 0xDC4F);
      EXPECT_EQ(p->num_enums, 2);
      ++interdependent;
    }
    EXPECT_EQ(interdependent, 2);
    // Codes outside the accepted ranges are refused.
    EXPECT_EQ(NU_MTPF_PROP_Obj_Add_New(&d, 0x3009, 0xDC40), NU_MTPF_INVALID_PROP);
    EXPECT_EQ(NU_MTPF_PROP_Obj_Add_New(&d, 0x3009, 0xDE96), NU_MTPF_INVALID_PROP);
    EXPECT_EQ(NU_MTPF_PROP_Obj_Add_New(&d, 0x3009, 0xDCD1), NU_SUCCESS);
    NU_MTPF_Delete(&d);
  });
}

}  // namespace
