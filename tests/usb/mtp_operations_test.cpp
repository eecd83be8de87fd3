// The MTP operations on a card's "Media player" folder made by mkfs.fat and mtools, the handlers
// called as the kit's task calls them with a transport that records what goes to the PC and
// plays what the PC sends: listing by store and parent, file data in chunks, deletion that
// keeps what the drive keeps, references, property lists and values read within what arrived,
// names that would leave the folder, moves and copies that take the file along, and uploads
// that leave a whole file or nothing, and a format that keeps only the top "WMPInfo.xml".

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api_fixture.h"
#include "tests/support/mutate.h"
#include "usb/mtp_config.h"
#include "usb/mtp_obj_hndl.h"
#include "usb/mtp_paths.h"
#include "usb/mtp_prop_hndl.h"
#include "usb/mtp_start.h"
#include "usb/mtp_upload.h"

namespace {

struct Chunk {
  UINT32 length;
  UINT64 total;
  UINT8 type;
};

// What went to the PC for one operation, and what the PC sends in its data phase.
struct Wire {
  std::vector<Chunk> chunks;
  std::vector<UINT8> data;
  UINT16 code = 0;
  std::vector<UINT32> params;
  std::vector<UINT8> host;  // the data container, header included
  size_t host_at = 0;
  size_t piece = 0x10000;   // the transport hands it over in pieces of this size
  size_t fail_at = 0;       // a receive that starts at or past this fails (0: none does)
};
Wire* g_wire = nullptr;

STATUS NoBus(VOID*, NU_EVENT_GROUP*, UNSIGNED) { return NU_SUCCESS; }
STATUS Nothing(VOID*) { return NU_SUCCESS; }
STATUS SendData(VOID*, const UINT8* p, UINT32 n, UINT64 total, UINT8 type) {
  g_wire->chunks.push_back({n, total, type});
  g_wire->data.insert(g_wire->data.end(), p, p + n);
  return NU_SUCCESS;
}
STATUS GetData(VOID*, UINT8* into, UINT32 room, UINT32* got, BOOLEAN* ended) {
  Wire& w = *g_wire;
  *got = 0;
  if (w.fail_at && w.host_at >= w.fail_at) return NU_USBF_MTP_NOT_READY;
  const size_t n = std::min({size_t{room}, w.piece, w.host.size() - w.host_at});
  std::copy_n(w.host.begin() + static_cast<long>(w.host_at), n, into);
  w.host_at += n;
  *got = static_cast<UINT32>(n);
  *ended = w.host_at == w.host.size();
  return NU_SUCCESS;
}
STATUS SendResponse(VOID*, UINT16 code, UINT32, const UINT32* params, UINT8 n) {
  g_wire->code = code;
  g_wire->params.assign(params, params + n);
  return NU_SUCCESS;
}

void Put16(std::vector<UINT8>* b, UINT16 v) {
  b->push_back(static_cast<UINT8>(v));
  b->push_back(static_cast<UINT8>(v >> 8));
}
void Put32(std::vector<UINT8>* b, UINT32 v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<UINT8>(v >> (8 * i)));
}
std::vector<UINT8> Str(const std::u16string& t) {
  std::vector<UINT8> b{static_cast<UINT8>(t.size() + 1)};
  for (char16_t c : t + u'\0') Put16(&b, c);
  return b;
}
UINT32 Get32(const std::vector<UINT8>& b, size_t at) {
  return UINT32{b[at]} | UINT32{b[at + 1]} << 8 | UINT32{b[at + 2]} << 16 | UINT32{b[at + 3]} << 24;
}

class MtpOperationsTest : public qnv5test::ApiTest {
 protected:
  // The card's media folder as the session configures it, with the handlers in the tables.
  void Configure() {
    static std::vector<UINT8> memory(NU_MTPF_MEM_SIZE);
    static NU_MTPF_TRANSPORT tsp = {nullptr, NoBus, Nothing, SendData, GetData, SendResponse, nullptr, Nothing};
    ASSERT_EQ(NU_MTPF_Create(&d_, "NU_MTP", memory.data(), &NU_USB_MTP_App_Callback_Table, &tsp), NU_SUCCESS);
    NU_USB_MTP_Driver = &d_;
    MTP_FUN_Register_Obj_Handlers(&d_);
    MTP_FUN_Register_Prop_Handlers(&d_);
    MTP_FUN_Register_Upload_Handlers(&d_);
    MTP_DEMO_INIT_Reset_Counters();
    NU_USB_Store1_Cap = 0;
    NU_USB_Store2_Cap = MTP_Get_VolumeSize(u"/b/");
    MTP_DEMO_INIT_Config_dev(&d_, "350000000000017");
    MTP_DEMO_INIT_Wrap_Config_Store(&d_, "350000000000017", NU_TRUE);
    MTP_DEMO_INIT_Config_Object(&d_, NU_TRUE);
    d_.session_id = 1;
  }
  void TearDownDriver() {
    NU_MTPF_Delete(&d_);
    NU_USB_MTP_Driver = nullptr;
  }

  // One operation through its handler, as the task runs it; `host` is the PC's data payload.
  Wire Op(UINT16 code, std::vector<UINT32> params, const std::vector<UINT8>* host = nullptr, size_t fail_at = 0) {
    Wire w;
    w.fail_at = fail_at;
    if (host) {
      Put32(&w.host, static_cast<UINT32>(12 + host->size()));
      Put16(&w.host, 2);
      Put16(&w.host, code);
      Put32(&w.host, tid_ + 1);
      w.host.insert(w.host.end(), host->begin(), host->end());
    }
    g_wire = &w;
    d_.cmd.code = code;
    d_.cmd.transaction = ++tid_;
    d_.cmd.num_params = static_cast<UINT8>(params.size());
    for (int i = 0; i < 5; ++i) d_.cmd.params[i] = i < static_cast<int>(params.size()) ? params[i] : 0;
    d_.data_taken = NU_FALSE;
    d_.responded = NU_FALSE;
    NU_MTPF_OP_HANDLER h = code >= NU_MTPF_MTP_FIRST   ? d_.mtp_ops[code - NU_MTPF_MTP_FIRST]
                           : code >= NU_MTPF_EXT_FIRST ? d_.ext_ops[code - NU_MTPF_EXT_FIRST]
                                                       : d_.ptp_ops[code - NU_MTPF_PTP_FIRST];
    EXPECT_NE(h, nullptr) << std::hex << code;
    NU_Obtain_Semaphore(&d_.lock, NU_SUSPEND);
    status_ = h(&d_);
    if (!fail_at) {
      EXPECT_EQ(status_, NU_SUCCESS) << std::hex << code;
    }
    NU_Release_Semaphore(&d_.lock);
    g_wire = nullptr;
    return w;
  }
  UINT32 Handle(const std::u16string& name) {
    NU_MTPF_OBJ* o = MTP_FUN_OBJ_Find_Global_byFileName(&d_, name.c_str());
    EXPECT_NE(o, nullptr) << std::string(name.begin(), name.end());
    return o ? o->handle : 0;
  }
  static bool Exists(const std::u16string& path) {
    t_stat st;
    return qnv5_stat(path.c_str(), &st) == 0;
  }
  static std::vector<UINT32> Array(const Wire& w) {
    std::vector<UINT32> out;
    for (size_t i = 0; w.data.size() >= 4 && i < Get32(w.data, 0) && 4 + 4 * i + 4 <= w.data.size(); ++i) {
      out.push_back(Get32(w.data, 4 + 4 * i));
    }
    return out;
  }

  // An ObjectInfo dataset as a PC announces a file.
  static std::vector<UINT8> Info(UINT16 format, UINT32 size, const std::u16string& name) {
    std::vector<UINT8> b;
    Put32(&b, kStore);
    Put16(&b, format);
    Put16(&b, 0);
    Put32(&b, size);
    Put16(&b, 0);
    for (int i = 0; i < 7; ++i) Put32(&b, 0);
    Put16(&b, format == 0x3001 ? 1 : 0);
    Put32(&b, 0);
    Put32(&b, 0);
    const std::vector<UINT8> n = Str(name);
    b.insert(b.end(), n.begin(), n.end());
    b.insert(b.end(), {0, 0, 0});
    return b;
  }

  static constexpr UINT32 kStore = NU_USB_Store2_ID;
  NU_MTPF_DRVR d_{};
  UINT32 tid_ = 0;
  STATUS status_ = NU_SUCCESS;
};

constexpr UINT32 kCard = NU_USB_Store2_ID, kAll = 0xFFFFFFFF;

TEST_F(MtpOperationsTest, ListingCountingAndReading) {
  const std::string mib = HostFile("mib", qnv5test::Pattern(1 << 20, 7));
  const std::string empty = HostFile("empty", "");
  MakeCard(65536, "-F 16", {"mmd '::Media player' '::Media player/Music'"});
  Mtools("mcopy '" + mib + "' '::Media player/big.mp3'");
  Mtools("mcopy '" + empty + "' '::Media player/Music/empty.mp3'");
  Mtools("mcopy '" + empty + "' '::Media player/Music/pic.jpg'");
  Run([&] {
    Mount();
    Configure();
    const UINT32 music = Handle(u"Music"), big = Handle(u"big.mp3"), none = Handle(u"empty.mp3"),
                 pic = Handle(u"pic.jpg");
    // Store and parent select what is counted and listed, in the tree's order.
    const struct {
      UINT32 store, format, parent;
      UINT16 code;
      std::vector<UINT32> handles;
    } kLists[] = {
        {kAll, 0, 0, MTP_RESP_OK, {music, none, pic, big}},
        {kAll, 0, kAll, MTP_RESP_OK, {music, big}},
        {kCard, 0, music, MTP_RESP_OK, {none, pic}},
        {kAll, 0x3801, 0, MTP_RESP_OK, {pic}},
        {kCard, 0, big + 100, 0x201A, {}},
        {0, 0, 0, MTP_RESP_INVALID_STORAGE, {}},
        {0x00030001, 0, 0, MTP_RESP_INVALID_STORAGE, {}},
    };
    for (const auto& c : kLists) {
      const Wire n = Op(0x1006, {c.store, c.format, c.parent});
      EXPECT_EQ(n.code, c.code) << c.store << " " << c.parent;
      if (c.code == MTP_RESP_OK) {
        EXPECT_EQ(n.params, std::vector<UINT32>{static_cast<UINT32>(c.handles.size())});
      }
      const Wire l = Op(0x1007, {c.store, c.format, c.parent});
      EXPECT_EQ(l.code, c.code);
      EXPECT_EQ(Array(l), c.handles) << c.store << " " << c.parent;
    }

    // Files come in 512 KiB chunks, the last one marked; an empty file is an empty data phase.
    Wire got = Op(0x1009, {big});
    EXPECT_EQ(got.code, MTP_RESP_OK);
    ASSERT_EQ(got.chunks.size(), 2u);
    EXPECT_EQ(got.chunks[0].length, 0x80000u);
    EXPECT_EQ(got.chunks[0].type, 1);
    EXPECT_EQ(got.chunks[1].type, 2);
    EXPECT_EQ(got.chunks[1].total, 1u << 20);
    EXPECT_EQ(std::string(got.data.begin(), got.data.end()), qnv5test::Pattern(1 << 20, 7));
    got = Op(0x1009, {none});
    EXPECT_EQ(got.code, MTP_RESP_OK);
    EXPECT_TRUE(got.data.empty());
    EXPECT_EQ(Op(0x1009, {music}).code, MTP_RESP_INVALID_HANDLE);
    EXPECT_EQ(Op(0x1009, {0}).code, MTP_RESP_INVALID_HANDLE);

    // A part running past the end brings what is there, and says how much.
    got = Op(0x101B, {big, (1u << 20) - 10, 100});
    EXPECT_EQ(got.code, MTP_RESP_OK);
    EXPECT_EQ(got.params, std::vector<UINT32>{10});
    EXPECT_EQ(std::string(got.data.begin(), got.data.end()), qnv5test::Pattern(1 << 20, 7).substr((1 << 20) - 10));
    EXPECT_EQ(Op(0x101B, {big, 2u << 20, 100}).params, std::vector<UINT32>{0});

    EXPECT_EQ(Op(0x100A, {pic}).code, 0x2010);
    EXPECT_EQ(Op(0x100A, {big + 100}).code, MTP_RESP_INVALID_HANDLE);
    EXPECT_EQ(Op(0x9201, {}).code, MTP_RESP_NOT_SUPPORTED);
    TearDownDriver();
  });
}

// Files copied onto the card by a card reader keep names of up to 255 characters: each is read
// whole, also in a long-named folder. A file gone from the drive, or one whose reading fails
// half-way, is answered with a response code, never passed off as a whole (or empty) copy.
TEST_F(MtpOperationsTest, LongNamesReadWholeAndFailuresAnswered) {
  const std::string folder(79, 'f');
  struct File {
    std::string path;  // below "Media player"
    size_t size;
  };
  const std::vector<File> kFiles = {
      {std::string(66, 'a') + ".mp3", 3000},                      // 70 characters: kept whole by any rule
      {std::string(73, 'b') + ".mp3", 70001},                     // 77
      {std::string(96, 'c') + ".txt", 0x80000 + 5},               // 100, two chunks
      {std::string(196, 'd') + ".pdf", 4097},                     // 200
      {folder + "/" + std::string(87, 'e') + ".mp3", 20000},      // 91 in a folder of 79
      {std::string(90, 'g') + ".mp3", 100},                       // removed behind the PC's back
  };
  MakeCard(65536, "-F 16", {"mmd '::Media player' '::Media player/" + folder + "'"});
  for (size_t i = 0; i < kFiles.size(); ++i) {
    const std::string src = HostFile("f" + std::to_string(i), qnv5test::Pattern(kFiles[i].size, unsigned(i)));
    Mtools("mcopy '" + src + "' '::Media player/" + kFiles[i].path + "'");
  }
  // The last file copied lies at the card's used end: reads from its second chunk on fail.
  const std::string broken = HostFile("broken", qnv5test::Pattern(0xC0000, 99));
  Mtools("mcopy '" + broken + "' '::Media player/broken.mp3'");
  const std::string chain = Mtools("mshowfat '::Media player/broken.mp3'");
  const size_t lt = chain.find('<');
  ASSERT_NE(lt, std::string::npos) << chain;
  const UINT32 first_cluster = static_cast<UINT32>(std::stoul(chain.substr(lt + 1)));
  std::vector<UINT8> boot(512);
  {
    FILE* f = std::fopen(card_path_.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fread(boot.data(), 1, boot.size(), f), boot.size());
    std::fclose(f);
  }
  const UINT32 per_cluster = boot[13], reserved = boot[14] | boot[15] << 8, fats = boot[16],
               root_entries = boot[17] | boot[18] << 8, fat_sectors = boot[22] | boot[23] << 8;
  const UINT32 data_start = reserved + fats * fat_sectors + root_entries * 32 / 512;
  const UINT32 fail_sector = data_start + (first_cluster - 2) * per_cluster + 0x90000 / 512;

  Run([&] {
    Mount();
    Configure();
    auto name_of = [](const std::string& path) {
      const std::string n = path.substr(path.rfind('/') + 1);
      return std::u16string(n.begin(), n.end());
    };
    for (size_t i = 0; i + 1 < kFiles.size(); ++i) {
      SCOPED_TRACE(kFiles[i].path.size());
      const std::string want = qnv5test::Pattern(kFiles[i].size, unsigned(i));
      const UINT32 h = Handle(name_of(kFiles[i].path));
      const Wire got = Op(0x1009, {h});
      EXPECT_EQ(got.code, MTP_RESP_OK);
      EXPECT_TRUE(std::string(got.data.begin(), got.data.end()) == want) << got.data.size() << " bytes";
      const Wire part = Op(0x101B, {h, 1000, 64});
      EXPECT_EQ(part.code, MTP_RESP_OK);
      EXPECT_EQ(part.params, std::vector<UINT32>{64});
      EXPECT_TRUE(std::string(part.data.begin(), part.data.end()) == want.substr(1000, 64));
    }

    // Gone from the drive: no such object any more, and nothing sent.
    const std::u16string gone = name_of(kFiles.back().path);
    const UINT32 h = Handle(gone);
    ASSERT_EQ(qnv5_unlink((u"/b/Media player/" + gone).c_str()), 0);
    for (const Wire& w : {Op(0x1009, {h}), Op(0x101B, {h, 0, 10})}) {
      EXPECT_EQ(w.code, MTP_RESP_INVALID_HANDLE);
      EXPECT_TRUE(w.data.empty());
    }

    // A read that fails once the data phase has begun: the phase is completed with filler
    // and the answer is Incomplete_Transfer.
    card_->fail_from(fail_sector);
    const Wire cut = Op(0x1009, {Handle(u"broken.mp3")});
    card_->fail_from(UINT32_MAX);
    EXPECT_EQ(cut.code, 0x2007);
    ASSERT_EQ(cut.data.size(), 0xC0000u);
    EXPECT_EQ(cut.chunks.back().type, 2);
    EXPECT_TRUE(std::string(cut.data.begin(), cut.data.begin() + 0x80000) ==
                qnv5test::Pattern(0xC0000, 99).substr(0, 0x80000));
    TearDownDriver();
  });
}

TEST_F(MtpOperationsTest, DeletingKeepsWhatTheDriveKeeps) {
  const std::string song = HostFile("song", "sound");
  MakeCard(65536, "-F 16", {"mmd '::Media player' '::Media player/Kept' '::Media player/Gone'"});
  for (const char* to : {"Kept/locked.mp3", "Kept/free.mp3", "Gone/a.mp3", "top.mp3"}) {
    Mtools("mcopy '" + song + "' '::Media player/" + to + "'");
  }
  Mtools("mattrib +r '::Media player/Kept/locked.mp3'");
  Run([&] {
    Mount();
    Configure();
    const UINT32 kept = Handle(u"Kept"), locked = Handle(u"locked.mp3"), gone = Handle(u"Gone");
    NU_MTPF_STORE* card = NU_MTPF_Store_Find(&d_, kCard);
    const UINT32 free_before = card->free_objects;
    // The read-only file stays, so does its folder; its neighbour goes.
    EXPECT_EQ(Op(0x100B, {kept, 0}).code, 0x2012);
    EXPECT_TRUE(Exists(u"/b/Media player/Kept/locked.mp3"));
    EXPECT_FALSE(Exists(u"/b/Media player/Kept/free.mp3"));
    EXPECT_NE(NU_MTPF_Obj_Find_Global(&d_, kept), nullptr);
    EXPECT_EQ(Op(0x100B, {locked, 0}).code, 0x200D);
    // A protected object is kept before the drive is asked.
    EXPECT_EQ(Op(0x1012, {locked, 0x0001}).code, MTP_RESP_OK);
    EXPECT_EQ(Op(0x100B, {locked, 0}).code, 0x200D);
    EXPECT_EQ(Op(0x100B, {gone, 0}).code, MTP_RESP_OK);
    EXPECT_FALSE(Exists(u"/b/Media player/Gone"));
    EXPECT_EQ(NU_MTPF_Obj_Find_Global(&d_, gone), nullptr);
    EXPECT_EQ(card->free_objects, free_before + 3);
    EXPECT_EQ(Op(0x100B, {0, 0}).code, MTP_RESP_INVALID_HANDLE);
    TearDownDriver();
  });
}

TEST_F(MtpOperationsTest, ReferencesAndPropertiesReadOnlyWhatArrived) {
  const std::string song = HostFile("song", "sound");
  MakeCard(65536, "-F 16", {"mmd '::Media player'"});
  for (const char* to : {"a.mp3", "b.mp3"}) Mtools("mcopy '" + song + "' '::Media player/" + to + "'");
  Run([&] {
    Mount();
    Configure();
    const UINT32 a = Handle(u"a.mp3"), b = Handle(u"b.mp3");
    std::vector<UINT8> refs;
    Put32(&refs, 2);
    Put32(&refs, a);
    Put32(&refs, b + 50);
    EXPECT_EQ(Op(0x9811, {a}, &refs).code, 0xA804);
    EXPECT_TRUE(Array(Op(0x9810, {a})).empty());
    std::vector<UINT8> claims;  // says three, carries one
    Put32(&claims, 3);
    Put32(&claims, b);
    EXPECT_EQ(Op(0x9811, {a}, &claims).code, MTP_RESP_INVALID_PARAMETER);
    EXPECT_TRUE(Array(Op(0x9810, {a})).empty());
    std::vector<UINT8> one;
    Put32(&one, 1);
    Put32(&one, b);
    EXPECT_EQ(Op(0x9811, {a}, &one).code, MTP_RESP_OK);
    EXPECT_EQ(Array(Op(0x9810, {a})), std::vector<UINT32>{b});

    // The list's selection and its refusals.
    EXPECT_EQ(Op(0x9805, {a, 0, kAll, 0, 2}).code, 0xA808);
    EXPECT_EQ(Op(0x9805, {a, 0x3009, kAll, 0, 0}).code, 0x2014);
    EXPECT_EQ(Op(0x9805, {b + 50, 0, kAll, 0, 0}).code, MTP_RESP_INVALID_HANDLE);
    Wire list = Op(0x9805, {a, 0, 0xDC07, 0, 0});
    EXPECT_EQ(list.code, MTP_RESP_OK);
    EXPECT_EQ(Get32(list.data, 0), 1u);
    // Values before a list's first failure stay set; a name leaving the folder is refused.
    std::vector<UINT8> set;
    Put32(&set, 3);
    for (auto [h, name] : {std::pair{a, u"first.mp3"}, {b, u"../out.mp3"}, {a, u"third.mp3"}}) {
      Put32(&set, h);
      Put16(&set, 0xDC07);
      Put16(&set, MTP_TYPE_STR);
      const std::vector<UINT8> s = Str(name);
      set.insert(set.end(), s.begin(), s.end());
    }
    Op(0x9805, {b, 0, kAll, 0, 0});  // b's values built, as a PC lists before it sets
    EXPECT_EQ(Op(0x9806, {}, &set).code, 0xA803);
    EXPECT_TRUE(Exists(u"/b/Media player/first.mp3"));
    EXPECT_TRUE(Exists(u"/b/Media player/b.mp3"));
    EXPECT_FALSE(Exists(u"/b/Media player/third.mp3"));
    EXPECT_FALSE(Exists(u"/b/out.mp3"));
    // Single values: a string whose count says more than came is refused, not padded.
    for (const std::u16string& bad : {std::u16string(u".."), std::u16string(u"a\\b"), std::u16string(u"x/y")}) {
      const std::vector<UINT8> v = Str(bad);
      EXPECT_EQ(Op(0x9804, {b, 0xDC07}, &v).code, 0xA803);
    }
    // A name the folder already has, in any letter case, is refused and renames nothing.
    for (const std::u16string& taken : {std::u16string(u"first.mp3"), std::u16string(u"FIRST.MP3")}) {
      const std::vector<UINT8> v = Str(taken);
      EXPECT_EQ(Op(0x9804, {b, 0xDC07}, &v).code, 0xA803);
      EXPECT_EQ(Handle(u"b.mp3"), b);
    }
    std::vector<UINT8> cut = Str(u"long-name.mp3");
    cut.resize(9);
    EXPECT_EQ(Op(0x9804, {b, 0xDC07}, &cut).code, 0xA803);
    EXPECT_TRUE(Exists(u"/b/Media player/b.mp3"));

    // Device properties: the battery is read-only, a cut name changes nothing.
    const std::vector<UINT8> level{50};
    EXPECT_EQ(Op(0x1016, {0x5001}, &level).code, 0x200F);
    EXPECT_EQ(Op(0x1016, {0}, &level).code, 0x201B);
    EXPECT_EQ(Op(0x1016, {0xD40F}, &level).code, 0x200A);
    std::vector<UINT8> name = Str(u"Pocket7");
    name.resize(6);
    EXPECT_EQ(Op(0x1016, {0xD402}, &name).code, 0x201C);
    const Wire now = Op(0x1015, {0xD402});
    EXPECT_EQ(now.data, Str(u"TKX-K410"));
    TearDownDriver();
  });
}

TEST_F(MtpOperationsTest, MovesAndCopiesTakeTheirFiles) {
  const std::string song = HostFile("song", qnv5test::Pattern(3000, 3));
  MakeCard(65536, "-F 16", {"mmd '::Media player' '::Media player/In' '::Media player/Other'"});
  Mtools("mcopy '" + song + "' '::Media player/s.mp3'");
  Run([&] {
    Mount();
    Configure();
    const UINT32 s = Handle(u"s.mp3"), in = Handle(u"In"), other = Handle(u"Other");
    EXPECT_EQ(Op(0x1019, {s, kCard, in}).code, MTP_RESP_OK);
    EXPECT_TRUE(Exists(u"/b/Media player/In/s.mp3"));
    EXPECT_FALSE(Exists(u"/b/Media player/s.mp3"));
    EXPECT_EQ(NU_MTPF_Obj_Find_Global(&d_, s)->parent_handle, in);
    // A folder cannot go below itself; the target must be a folder of that store.
    EXPECT_EQ(Op(0x1019, {in, kCard, in}).code, 0x201A);
    EXPECT_EQ(Op(0x1019, {s, kCard, s}).code, 0x201A);
    EXPECT_EQ(Op(0x1019, {s, 0, in}).code, MTP_RESP_INVALID_STORAGE);

    const Wire copy = Op(0x101A, {s, kCard, other});
    EXPECT_EQ(copy.code, MTP_RESP_OK);
    ASSERT_EQ(copy.params.size(), 1u);
    EXPECT_EQ(ReadAll(u"/b/Media player/Other/s.mp3"), qnv5test::Pattern(3000, 3));
    EXPECT_TRUE(Exists(u"/b/Media player/In/s.mp3"));
    // Deleting the copy leaves the original's file.
    EXPECT_EQ(Op(0x100B, {copy.params[0], 0}).code, MTP_RESP_OK);
    EXPECT_FALSE(Exists(u"/b/Media player/Other/s.mp3"));
    EXPECT_EQ(ReadAll(u"/b/Media player/In/s.mp3"), qnv5test::Pattern(3000, 3));
    EXPECT_EQ(Op(0x101A, {s, kCard, in}).code, 0x201A);  // beside itself
    TearDownDriver();
  });
}

}  // namespace

namespace {

TEST_F(MtpOperationsTest, UploadsLeaveAFileOrNothing) {
  const std::string song = HostFile("song", "sound");
  MakeCard(65536, "-F 16", {"mmd '::Media player' '::Media player/In'"});
  Mtools("mcopy '" + song + "' '::Media player/a.mp3'");
  Run([&] {
    Mount();
    Configure();
    const UINT32 in = Handle(u"In"), a = Handle(u"a.mp3");
    EXPECT_EQ(Op(0x100D, {}).code, 0x2015);
    const std::string body = qnv5test::Pattern(0x180000, 9);  // three chunks of 512 KiB
    const std::vector<UINT8> bytes(body.begin(), body.end()), none;
    const std::u16string n75 = std::u16string(71, u'n') + u".mp3", n76 = std::u16string(72, u'm') + u".mp3";
    // The announcement's refusals create nothing.
    const struct {
      UINT32 parent;
      std::u16string name;
      UINT16 code;
    } kRefused[] = {{a, u"x.mp3", 0x201A}, {a + 100, u"x.mp3", 0x201A}, {in, u"../x.mp3", 0xA806},
                    {in, u"a\\b.mp3", 0xA806}, {in, u"..", 0xA806}, {in, u"", 0xA806}};
    const UINT32 objects = d_.num_objects;
    for (const auto& c : kRefused) {
      const std::vector<UINT8> info = Info(0x3009, 5, c.name);
      EXPECT_EQ(Op(0x100C, {kStore, c.parent}, &info).code, c.code);
    }
    EXPECT_EQ(d_.num_objects, objects);
    // Whole files of 0 bytes and of three chunks; long names keep 75 characters on the drive.
    const struct {
      std::u16string name;
      const std::vector<UINT8>* data;
      std::u16string on_drive;
    } kFiles[] = {{u"empty.mp3", &none, u"empty.mp3"},
                  {u"big.mp3", &bytes, u"big.mp3"},
                  {n75, &none, n75},
                  {n76, &none, std::u16string(71, u'm') + u".mp3"}};
    for (const auto& f : kFiles) {
      const std::vector<UINT8> info = Info(0x3009, static_cast<UINT32>(f.data->size()), f.name);
      const Wire announced = Op(0x100C, {kStore, in}, &info);
      ASSERT_EQ(announced.code, MTP_RESP_OK);
      ASSERT_EQ(announced.params.size(), 3u);
      EXPECT_EQ(announced.params[1], in);
      const UNSIGNED before = NU_Retrieve_Clock();
      EXPECT_EQ(Op(0x100D, {}, f.data).code, MTP_RESP_OK);
      // The handler rests 10 ticks after each 512 KiB chunk it receives, not after each of the
      // transport's 64 KB pieces (the library's insertion takes some ticks besides).
      const UNSIGNED took = NU_Retrieve_Clock() - before;
      const auto chunks = static_cast<UNSIGNED>((f.data->size() + 0x7FFFF) / 0x80000);
      const auto pieces = static_cast<UNSIGNED>((f.data->size() + 0xFFFF) / 0x10000);
      EXPECT_GE(took, 10 * chunks);
      if (pieces > chunks) {
        EXPECT_LT(took, 10 * pieces);
      }
      const std::u16string path = u"/b/Media player/In/" + f.on_drive;
      EXPECT_EQ(ReadAll(path.c_str()), std::string(f.data->begin(), f.data->end()));
      EXPECT_EQ(NU_MTPF_Obj_Find_Global(&d_, announced.params[2])->size, f.data->size());
    }
    // A transfer that breaks off leaves neither the part that came nor the object.
    const std::vector<UINT8> info = Info(0x3009, static_cast<UINT32>(bytes.size()), u"cut.mp3");
    const Wire announced = Op(0x100C, {kStore, in}, &info);
    ASSERT_EQ(announced.code, MTP_RESP_OK);
    Op(0x100D, {}, &bytes, 0x90000);
    EXPECT_NE(status_, NU_SUCCESS);
    EXPECT_FALSE(Exists(u"/b/Media player/In/cut.mp3"));
    EXPECT_EQ(NU_MTPF_Obj_Find_Global(&d_, announced.params[2]), nullptr);
    EXPECT_EQ(Op(0x100D, {}).code, 0x2015);
    // A name with a 0 before its end: the units its count names are all read, so the dates and
    // keywords after it are read where they are, and the name ends at the 0.
    const std::vector<UINT8> early = Info(0x3009, 0, std::u16string(u"early.mp3\0xy", 12));
    ASSERT_EQ(Op(0x100C, {kStore, in}, &early).code, MTP_RESP_OK);
    EXPECT_EQ(Op(0x100D, {}, &none).code, MTP_RESP_OK);
    EXPECT_TRUE(Exists(u"/b/Media player/In/early.mp3"));
    // A folder announced alone is made on the drive.
    const std::vector<UINT8> folder = Info(0x3001, 0, u"New");
    EXPECT_EQ(Op(0x100C, {kStore, 0xFFFFFFFF}, &folder).code, MTP_RESP_OK);
    t_stat st;
    ASSERT_EQ(qnv5_stat(u"/b/Media player/New", &st), 0);
    EXPECT_TRUE(st.st_mode & 0x10);
    TearDownDriver();
  });
}

}  // namespace

namespace {

TEST_F(MtpOperationsTest, FormatLeavesOnlyTheTopInfoFile) {
  const std::string song = HostFile("song", "sound");
  MakeCard(65536, "-F 16", {"mmd '::Media player' '::Media player/Deep' '::Media player/Deep/er' '::Other'"});
  for (const char* to : {"Media player/a.mp3", "Media player/WMPInfo.xml", "Media player/Deep/WMPInfo.xml",
                         "Media player/Deep/er/b.jpg", "Media player/README", "Other/keep.mp3"}) {
    Mtools("mcopy '" + song + "' '::" + to + "'");
  }
  Run([&] {
    Mount();
    Configure();
    EXPECT_EQ(Op(0x100F, {0x00030001, 0}).code, MTP_RESP_INVALID_STORAGE);
    EXPECT_EQ(Op(0x100F, {kStore, 0}).code, MTP_RESP_OK);
    EXPECT_EQ(List(u"/b/Media player"), (std::vector<std::string>{".", "..", "WMPInfo.xml"}));
    EXPECT_TRUE(Exists(u"/b/Other/keep.mp3"));
    EXPECT_EQ(Op(0x1006, {kStore, 0, 0}).params, std::vector<UINT32>{0});
    EXPECT_EQ(NU_MTPF_Store_Find(&d_, kStore)->free_objects, 1000u);
    TearDownDriver();
  });
}

}  // namespace

namespace {

// A hostile PC: operations with damaged parameters and datasets (100,000 in a long session),
// the seeds being the valid forms of every operation that takes data. Nothing may stop the phone, and nothing
// outside the media folder may change.
TEST_F(MtpOperationsTest, HostileOperationsStayInsideTheMediaFolder) {
  const std::string song = HostFile("song", qnv5test::Pattern(700, 5));
  MakeCard(65536, "-F 16", {"mmd '::Media player' '::Media player/In' '::Other'"});
  for (const char* to : {"Media player/a.mp3", "Media player/In/b.jpg", "Other/keep.mp3", "top.mp3"}) {
    Mtools("mcopy '" + song + "' '::" + to + "'");
  }
  Run([&] {
    Mount();
    Configure();
    const std::vector<std::string> root = List(u"/b/"), other = List(u"/b/Other");
    std::vector<UINT8> refs, list, name = Str(u"n.mp3"), level{7};
    Put32(&refs, 2);
    Put32(&refs, 1);
    Put32(&refs, 2);
    Put32(&list, 1);
    Put32(&list, 2);
    Put16(&list, 0xDC07);
    Put16(&list, MTP_TYPE_STR);
    list.insert(list.end(), name.begin(), name.end());
    const std::vector<std::pair<UINT16, std::vector<UINT8>>> kSeeds = {
        {0x100C, Info(0x3009, 20, u"u.mp3")}, {0x100C, Info(0x3001, 0, u"dir")}, {0x100D, std::vector<UINT8>(20, 'x')},
        {0x9811, refs},                       {0x9806, list},                   {0x9804, name},
        {0x1016, name},                       {0x1016, level},                  {0x9808, list},
    };
    const UINT16 kBare[] = {0x1006, 0x1007, 0x1008, 0x1009, 0x100A, 0x100B, 0x1012, 0x1019, 0x101A, 0x101B,
                            0x9810, 0x9801, 0x9802, 0x9803, 0x9805, 0x9807, 0x1014, 0x1015, 0x1017};
    testsupport::Rng rng{testsupport::FuzzSeed(0x5EED)};
    auto param = [&]() -> UINT32 {
      switch (rng.next() % 6) {
        case 0: return 0;
        case 1: return 0xFFFFFFFF;
        case 2: return rng.next() % 12;  // handles that exist, or did
        case 3: return kStore;
        case 4: return 0xDC00 + rng.next() % 0x100;
        default: return rng.next();
      }
    };
    std::map<int, int> codes;
    const int rounds = testsupport::FuzzRounds(10000, 2000);
    for (int i = 0; i < rounds; ++i) {
      std::vector<UINT32> params;
      for (int p = 0; p < 5; ++p) params.push_back(param());
      if (rng.next() % 2) {
        const auto& seed = kSeeds[rng.next() % kSeeds.size()];
        const std::vector<UINT8> data = testsupport::Mutate(seed.second, rng);
        const Wire w = Op(seed.first, params, &data, rng.next() % 16 == 0 ? 12 + rng.next() % 24 : 0);
        ++codes[w.code];
      } else {
        const Wire w = Op(kBare[rng.next() % (sizeof kBare / sizeof kBare[0])], params, nullptr, 1);
        ++codes[w.code];
      }
      if (HasFatalFailure()) return;
    }
    // The damage leaves enough whole to reach the work, not only the refusals.
    EXPECT_GT(codes[MTP_RESP_OK], rounds / 100);
    EXPECT_EQ(List(u"/b/"), root);
    EXPECT_EQ(List(u"/b/Other"), other);
    EXPECT_EQ(ReadAll(u"/b/Other/keep.mp3"), qnv5test::Pattern(700, 5));
    EXPECT_EQ(ReadAll(u"/b/top.mp3"), qnv5test::Pattern(700, 5));
    TearDownDriver();
  }, 3600 * sim::kSecond);
}

}  // namespace

namespace {

// An object announced by a property list: its name and title taken, SendObject then writing
// its file; a list naming a way out of the folder, or a parent that is a file, makes nothing.
TEST_F(MtpOperationsTest, PropertyListAnnouncements) {
  const std::string song = HostFile("song", "sound");
  MakeCard(65536, "-F 16", {"mmd '::Media player'"});
  Mtools("mcopy '" + song + "' '::Media player/a.mp3'");
  Run([&] {
    Mount();
    Configure();
    const UINT32 a = Handle(u"a.mp3");
    auto list = [](const std::u16string& name, const std::u16string& title) {
      std::vector<UINT8> b;
      Put32(&b, 2);
      for (auto [code, text] : {std::pair{UINT16{0xDC07}, name}, std::pair{UINT16{0xDC44}, title}}) {
        Put32(&b, 0);
        Put16(&b, code);
        Put16(&b, MTP_TYPE_STR);
        const std::vector<UINT8> s = Str(text);
        b.insert(b.end(), s.begin(), s.end());
      }
      return b;
    };
    const UINT32 objects = d_.num_objects;
    const std::vector<UINT8> out = list(u"../out.mp3", u"T");
    EXPECT_EQ(Op(0x9808, {kStore, 0xFFFFFFFF, 0x3009, 0, 5}, &out).code, 0xA803);
    const std::vector<UINT8> good = list(u"new.mp3", u"A title");
    EXPECT_EQ(Op(0x9808, {kStore, a, 0x3009, 0, 5}, &good).code, 0x201A);
    EXPECT_EQ(d_.num_objects, objects);
    const Wire made = Op(0x9808, {kStore, 0xFFFFFFFF, 0x3009, 0, 5}, &good);
    ASSERT_EQ(made.code, MTP_RESP_OK);
    ASSERT_EQ(made.params.size(), 3u);
    const std::vector<UINT8> body{'s', 'o', 'u', 'n', 'd'};
    EXPECT_EQ(Op(0x100D, {}, &body).code, MTP_RESP_OK);
    EXPECT_EQ(ReadAll(u"/b/Media player/new.mp3"), "sound");
    const Wire title = Op(0x9803, {made.params[2], 0xDC44});
    EXPECT_EQ(title.data, Str(u"A title"));
    TearDownDriver();
  });
}

}  // namespace

namespace {

// An album's sample picture goes into the album's own file; a song's file never takes one.
TEST_F(MtpOperationsTest, SamplePicturesOnlyIntoAlbums) {
  const std::string song = HostFile("song", qnv5test::Pattern(64, 4));
  MakeCard(65536, "-F 16", {"mmd '::Media player' '::Media player/Music'"});
  Mtools("mcopy '" + song + "' '::Media player/Music/s.mp3'");
  Mtools("mcopy '" + song + "' '::Media player/Music/al.alb'");
  Run([&] {
    Mount();
    Configure();
    const UINT32 s = Handle(u"s.mp3"), al = Handle(u"al.alb");
    ASSERT_EQ(NU_MTPF_Obj_Find_Global(&d_, al)->format, 0xBA03);
    Op(0x9805, {s, 0, kAll, 0, 0});
    Op(0x9805, {al, 0, kAll, 0, 0});
    std::vector<UINT8> art;
    Put32(&art, 4);
    art.insert(art.end(), {'A', 'R', 'T', '!'});
    for (UINT32 h : {s, al}) {
      const UINT16 code = Op(0x9804, {h, 0xDC86}, &art).code;
      EXPECT_TRUE(code == MTP_RESP_OK || code == 0xA801) << std::hex << code;
    }
    EXPECT_EQ(ReadAll(u"/b/Media player/Music/s.mp3"), qnv5test::Pattern(64, 4));
    EXPECT_EQ(ReadAll(u"/b/Media player/Music/al.alb"), "ART!" + qnv5test::Pattern(64, 4).substr(4));
    TearDownDriver();
  });
}

}  // namespace
