// The object property descriptions as a PC reads them: the formats from GetDeviceInfo, each
// format's properties from GetObjectPropsSupported and each property's dataset from
// GetObjectPropDesc, taken off the wire and checked against MTP's rules (the data types it
// defines, the type of every standard property, the forms and what each carries, a dataset
// that ends where its form ends). A few values a PC shows the user are checked as such.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/port/addr.h"
#include "tests/usb/usb_fixture.h"
#include "usb/mtp_prop_desc.h"
#include "usb/mtp_prop_hndl.h"

namespace {

constexpr UINT32 kMtpMemory = 0x2280000;
constexpr UINT16 kOk = 0x2001;
constexpr UINT16 kString = 0xFFFF;

// What the device sent for one operation.
struct Answer {
  std::vector<UINT8> data;
  UINT16 code = 0;
};
Answer* g_answer = nullptr;

STATUS NoBus(VOID*, NU_EVENT_GROUP*, UNSIGNED) { return NU_SUCCESS; }
STATUS Nothing(VOID*) { return NU_SUCCESS; }
STATUS SendData(VOID*, const UINT8* p, UINT32 n, UINT64, UINT8) {
  g_answer->data.insert(g_answer->data.end(), p, p + n);
  return NU_SUCCESS;
}
STATUS NoData(VOID*, UINT8*, UINT32, UINT32* got, BOOLEAN* ended) {
  *got = 0;
  *ended = NU_TRUE;
  return NU_SUCCESS;
}
STATUS SendResponse(VOID*, UINT16 code, UINT32, const UINT32*, UINT8) {
  g_answer->code = code;
  return NU_SUCCESS;
}

// A little-endian reader over a dataset; a read past its end marks it short.
struct Reader {
  const std::vector<UINT8>& b;
  size_t at = 0;
  bool short_read = false;
  UINT64 le(size_t n) {
    if (at + n > b.size()) {
      short_read = true;
      at = b.size();
      return 0;
    }
    UINT64 v = 0;
    for (size_t i = 0; i < n && i < 8; ++i) v |= static_cast<UINT64>(b[at + i]) << (8 * i);
    at += n;
    return v;
  }
  UINT8 u8() { return static_cast<UINT8>(le(1)); }
  UINT16 u16() { return static_cast<UINT16>(le(2)); }
  UINT32 u32() { return static_cast<UINT32>(le(4)); }
  std::u16string str() {
    const UINT8 n = u8();
    std::u16string s;
    for (UINT8 i = 0; i < n; ++i) s.push_back(static_cast<char16_t>(u16()));
    if (!s.empty()) {
      EXPECT_EQ(s.back(), u'\0') << "a string ends in its terminator";
      s.pop_back();
    }
    return s;
  }
  std::vector<UINT16> codes() {
    std::vector<UINT16> out(u32());
    if (out.size() > b.size()) {
      short_read = true;
      return {};
    }
    for (UINT16& c : out) c = u16();
    return out;
  }
};

// MTP's data types: the integers by their width, their arrays (0x4000 + the integer type, a
// 32-bit count ahead) and the string.
size_t IntegerWidth(UINT16 type) {
  static const std::map<UINT16, size_t> kWidths = {{0x1, 1}, {0x2, 1}, {0x3, 2}, {0x4, 2}, {0x5, 4},
                                                   {0x6, 4}, {0x7, 8}, {0x8, 8}, {0x9, 16}, {0xA, 16}};
  const auto it = kWidths.find(type);
  return it == kWidths.end() ? 0 : it->second;
}
bool IsArray(UINT16 type) { return type > 0x4000 && IntegerWidth(type - 0x4000) != 0; }
bool IsDefinedType(UINT16 type) { return IntegerWidth(type) != 0 || IsArray(type) || type == kString; }

// One value of `type`: integers as their low 64 bits, strings and arrays read past.
UINT64 Value(Reader& r, UINT16 type, std::u16string* text = nullptr) {
  if (type == kString) {
    const std::u16string s = r.str();
    if (text) *text = s;
    return 0;
  }
  if (IsArray(type)) {
    const UINT32 n = r.u32();
    r.le(static_cast<size_t>(n) * IntegerWidth(type - 0x4000));
    return n;
  }
  const size_t w = IntegerWidth(type);
  const UINT64 v = r.le(w < 8 ? w : 8);
  if (w > 8) r.le(w - 8);
  return v;
}

// The types MTP gives its standard object properties.
const std::map<UINT16, UINT16> kStandardTypes = {
    {0xDC01, 0x6},      // StorageID
    {0xDC02, 0x4},      // ObjectFormat
    {0xDC03, 0x4},      // ProtectionStatus
    {0xDC04, 0x8},      // ObjectSize
    {0xDC05, 0x4},      // AssociationType
    {0xDC06, 0x6},      // AssociationDesc
    {0xDC07, kString},  // ObjectFileName
    {0xDC08, kString},  // DateCreated
    {0xDC09, kString},  // DateModified
    {0xDC0B, 0x6},      // ParentObject
    {0xDC41, 0xA},      // PersistentUniqueObjectIdentifier
    {0xDC44, kString},  // Name
    {0xDC46, kString},  // Artist
    {0xDC48, 0x4004},   // Description
    {0xDC4F, 0x2},      // NonConsumable
    {0xDC87, 0x6},      // Width
    {0xDC88, 0x6},      // Height
    {0xDC89, 0x6},      // Duration
    {0xDC8A, 0x4},      // Rating
    {0xDC8B, 0x4},      // Track
    {0xDC8C, kString},  // Genre
    {0xDC91, 0x6},      // UseCount
    {0xDC99, kString},  // OriginalReleaseDate
    {0xDC9A, kString},  // AlbumName
    {0xDC9B, kString},  // AlbumArtist
    {0xDE93, 0x6},      // SampleRate
    {0xDE94, 0x4},      // NumberOfChannels
    {0xDE99, 0x6},      // AudioWAVECodec
    {0xDE9A, 0x6},      // AudioBitRate
    {0xDE9B, 0x6},      // VideoFourCCCodec
    {0xDE9C, 0x6},      // VideoBitRate
    {0xDE9D, 0x6},      // FramesPerThousandSeconds
    {0xDE9E, 0x6},      // KeyFrameDistance
    {0xDEA1, kString},  // EncodingProfile
};

// A description as the PC decodes it.
struct Desc {
  UINT16 code = 0, type = 0;
  UINT8 get_set = 0, form = 0;
  UINT32 group = 0;
  UINT64 def = 0, min = 0, max = 0, step = 0;
  std::u16string def_text;
  std::vector<UINT64> enums;
  std::vector<std::u16string> enum_texts;
  UINT32 max_length = 0;
};

class MtpPropDescTest : public usb_test::UsbBoardTest {
 protected:
  void Open() {
    static NU_MTPF_TRANSPORT pc = {nullptr, NoBus, Nothing, SendData, NoData, SendResponse, nullptr, Nothing};
    ASSERT_EQ(NU_MTPF_Create(&d_, "NU_MTP", U32_TO_PTR(VOID*, kMtpMemory), nullptr, &pc), NU_SUCCESS);
    MTP_FUN_Register_Prop_Handlers(&d_);
    MTP_DEMO_INIT_OPropDesc_setup(&d_);
    d_.session_id = 1;
  }

  // One operation as the kit's task runs it.
  Answer Op(UINT16 code, std::vector<UINT32> params) {
    Answer a;
    g_answer = &a;
    d_.cmd.code = code;
    d_.cmd.transaction = ++tid_;
    d_.cmd.num_params = static_cast<UINT8>(params.size());
    for (size_t i = 0; i < 5; ++i) d_.cmd.params[i] = i < params.size() ? params[i] : 0;
    d_.data_taken = NU_FALSE;
    d_.responded = NU_FALSE;
    NU_MTPF_OP_HANDLER h = code >= NU_MTPF_MTP_FIRST ? d_.mtp_ops[code - NU_MTPF_MTP_FIRST]
                                                     : d_.ptp_ops[code - NU_MTPF_PTP_FIRST];
    EXPECT_NE(h, nullptr) << std::hex << code;
    if (h != nullptr) {
      NU_Obtain_Semaphore(&d_.lock, NU_SUSPEND);
      EXPECT_EQ(h(&d_), NU_SUCCESS) << std::hex << code;
      NU_Release_Semaphore(&d_.lock);
    }
    g_answer = nullptr;
    return a;
  }

  // The playback formats of DeviceInfo.
  std::vector<UINT16> Formats() {
    const Answer a = Op(0x1001, {});
    EXPECT_EQ(a.code, kOk);
    Reader r{a.data};
    r.u16();
    r.u32();
    r.u16();
    r.str();
    r.u16();
    r.codes();  // operations
    r.codes();  // events
    r.codes();  // device properties
    r.codes();  // capture formats
    std::vector<UINT16> formats = r.codes();
    EXPECT_FALSE(r.short_read);
    return formats;
  }

  std::vector<UINT16> Supported(UINT16 format) {
    const Answer a = Op(0x9801, {format});
    EXPECT_EQ(a.code, kOk) << std::hex << format;
    Reader r{a.data};
    std::vector<UINT16> codes = r.codes();
    EXPECT_FALSE(r.short_read);
    EXPECT_EQ(r.at, a.data.size()) << "the array is the whole dataset";
    return codes;
  }

  // GetObjectPropDesc, decoded and checked against MTP's rules for the dataset.
  Desc Describe(UINT16 code, UINT16 format) {
    const Answer a = Op(0x9802, {code, format});
    EXPECT_EQ(a.code, kOk);
    Reader r{a.data};
    const Desc d = Decode(r, code);
    EXPECT_EQ(r.at, a.data.size()) << "nothing follows the form";
    return d;
  }

  // One ObjectPropDesc dataset at the reader.
  static Desc Decode(Reader& r, UINT16 code) {
    Desc d;
    d.code = r.u16();
    d.type = r.u16();
    d.get_set = r.u8();
    EXPECT_EQ(d.code, code) << "the dataset names the property asked for";
    EXPECT_TRUE(IsDefinedType(d.type)) << std::hex << d.type;
    if (!IsDefinedType(d.type)) return d;
    EXPECT_LE(d.get_set, 1) << "Get or Get/Set";
    d.def = Value(r, d.type, &d.def_text);
    d.group = r.u32();
    d.form = r.u8();
    switch (d.form) {
      case 0x00:  // none
        break;
      case 0x01:  // range: minimum, maximum and step, each of the property's type
        EXPECT_NE(IntegerWidth(d.type), 0u) << "a range is of integers";
        d.min = Value(r, d.type);
        d.max = Value(r, d.type);
        d.step = Value(r, d.type);
        EXPECT_LE(d.min, d.max);
        // A step of 0 leaves only one value.
        if (d.step == 0) {
          EXPECT_EQ(d.min, d.max) << "a range of several values has a step";
        } else {
          EXPECT_EQ((d.max - d.min) % d.step, 0u) << "the maximum is a step of the minimum";
        }
        break;
      case 0x02: {  // enumeration: a 16-bit count, then the values
        const UINT16 n = r.u16();
        EXPECT_GT(n, 0) << "an enumeration offers values";
        for (UINT16 i = 0; i < n && !r.short_read; ++i) {
          std::u16string text;
          d.enums.push_back(Value(r, d.type, &text));
          d.enum_texts.push_back(text);
        }
        break;
      }
      case 0x03:  // date and time: the value is an ISO 8601 string
        EXPECT_EQ(d.type, kString);
        break;
      case 0x04:  // fixed-length array: its 16-bit length
        EXPECT_TRUE(IsArray(d.type));
        d.max_length = r.u16();
        break;
      case 0x05:  // regular expression: the pattern as a string, over a string property
        EXPECT_EQ(d.type, kString);
        r.str();
        break;
      case 0x06:  // byte array: a 32-bit maximum length
        EXPECT_EQ(d.type, 0x4002) << "a byte array is an array of UINT8";
        d.max_length = r.u32();
        break;
      case 0xFF:  // long string: a 32-bit maximum length
        EXPECT_TRUE(d.type == 0x4004 || d.type == kString) << "a long string is UCS-2";
        d.max_length = r.u32();
        break;
      default:
        ADD_FAILURE() << "form " << std::hex << int{d.form} << " is not MTP's";
    }
    EXPECT_FALSE(r.short_read) << "the dataset holds its form";
    return d;
  }

  NU_MTPF_DRVR d_{};
  UINT32 tid_ = 0;
};

TEST_F(MtpPropDescTest, EveryDescriptionReadsAsMtpDefinesIt) {
  RunSession([&] {
    Open();
    const std::vector<UINT16> formats = Formats();
    ASSERT_FALSE(formats.empty());
    for (UINT16 known : {0x3001, 0x3009, 0xB901, 0xB902, 0xB215, 0x3801, 0x300C, 0xB981}) {
      EXPECT_NE(std::find(formats.begin(), formats.end(), known), formats.end()) << std::hex << known;
    }
    std::map<std::pair<UINT16, UINT16>, Desc> all;
    for (UINT16 format : formats) {
      SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << format);
      const std::vector<UINT16> codes = Supported(format);
      // What MTP asks every object to carry.
      for (UINT16 required : {0xDC01, 0xDC02, 0xDC03, 0xDC04, 0xDC07, 0xDC0B, 0xDC41, 0xDC44}) {
        EXPECT_NE(std::find(codes.begin(), codes.end(), required), codes.end()) << std::hex << required;
      }
      for (UINT16 code : codes) {
        SCOPED_TRACE(testing::Message() << "property 0x" << std::hex << code);
        const Desc d = Describe(code, format);
        if (HasFatalFailure()) return;
        const auto standard = kStandardTypes.find(code);
        if (standard != kStandardTypes.end()) {
          EXPECT_EQ(d.type, standard->second) << "MTP's type";
        }
        all[std::make_pair(format, code)] = d;
      }
    }

    // What a PC shows from them: picture and clip sizes, rates, the codec and profile lists.
    const struct {
      const char* name;
      UINT16 format, code;
      UINT8 get_set, form;
      UINT64 min, max, step;
    } kRanges[] = {
        {"JPEG width", 0x3801, 0xDC87, 0, 0x01, 0, 1600, 1},
        {"BMP height", 0x3804, 0xDC88, 0, 0x01, 0, 1200, 1},
        {"WMV width", 0xB981, 0xDC87, 0, 0x01, 0, 320, 1},
        {"ASF height", 0x300C, 0xDC88, 0, 0x01, 0, 240, 1},
        {"MP3 sample rate", 0x3009, 0xDE93, 0, 0x01, 0, 48000, 50},
        {"WMA bit rate", 0xB901, 0xDE9A, 1, 0x01, 32000, 256000, 1000},
        {"WAV rating", 0x3008, 0xDC8A, 1, 0x01, 0, 100, 1},
    };
    for (const auto& c : kRanges) {
      SCOPED_TRACE(c.name);
      const auto it = all.find(std::make_pair(c.format, c.code));
      ASSERT_NE(it, all.end());
      EXPECT_EQ(it->second.get_set, c.get_set);
      EXPECT_EQ(it->second.form, c.form);
      EXPECT_EQ(it->second.min, c.min);
      EXPECT_EQ(it->second.max, c.max);
      EXPECT_EQ(it->second.step, c.step);
    }
    auto at = [&](UINT16 format, UINT16 code) -> const Desc& { return all[std::make_pair(format, code)]; };
    EXPECT_EQ(at(0x3009, 0xDC07).def_text, u"NoName");
    EXPECT_EQ(at(0x3807, 0xDC48).form, 0xFF);
    EXPECT_EQ(at(0x3009, 0xDE99).enums.size(), 17u);
    EXPECT_EQ(at(0x300C, 0xDEA1).enum_texts, (std::vector<std::u16string>{u"SP", u"MP"}));
    EXPECT_EQ(at(0x3001, 0xDC03).enums, (std::vector<UINT64>{0x0000, 0x0001, 0x8002, 0x8003}));

    // WMA's two configurations, each with NonConsumable as an enumeration (the dataset's
    // counts are 16-bit); other formats have none.
    Answer a = Op(0x9807, {0xB901});
    EXPECT_EQ(a.code, kOk);
    Reader r{a.data};
    ASSERT_EQ(r.u16(), 2);
    for (int config = 1; config <= 2; ++config) {
      SCOPED_TRACE(config);
      ASSERT_EQ(r.u16(), 1);
      const Desc d = Decode(r, 0xDC4F);
      EXPECT_EQ(d.form, 0x02);
      EXPECT_EQ(d.enums, (std::vector<UINT64>{0, 1}));
    }
    EXPECT_EQ(r.at, a.data.size());
    a = Op(0x9807, {0x3009});
    EXPECT_EQ(a.code, kOk);
    EXPECT_EQ(a.data, (std::vector<UINT8>{0, 0}));

    // A format the phone does not announce has no properties to ask for.
    EXPECT_EQ(std::find(formats.begin(), formats.end(), 0x3805), formats.end());
    EXPECT_NE(Op(0x9801, {0x3805}).code, kOk);
    EXPECT_NE(Op(0x9802, {0xDC07, 0x3805}).code, kOk);
    NU_MTPF_Delete(&d_);
  });
}

}  // namespace
