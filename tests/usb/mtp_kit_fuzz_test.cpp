// A hostile PC against the kit's command loop and data phases: 100,000 containers, valid and
// mutated (lengths, types, codes, transaction IDs, parameter counts, data phases that end
// early, claim more than they hold or belong to another transaction), through a transport
// table that hands the kit exactly the bytes of each transfer. The kit must answer every
// command container once at most, never report more data bytes than arrived, and end when the
// host stops.

#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "platform/mtpkit/mtp_dataset.h"
#include "platform/mtpkit/nu_mtpf.h"
#include "platform/port/addr.h"
#include "tests/support/guarded_bytes.h"
#include "tests/usb/usb_fixture.h"

namespace {

constexpr UINT32 kStore = 0x00010001;
constexpr UINT32 kMtpMemory = 0x2280000;

struct Feed {
  std::vector<std::vector<uint8_t>> transfers;
  std::size_t next = 0, at = 0;
  NU_EVENT_GROUP* events = nullptr;
  UINT32 delivered_payload = 0;  // bytes after the header of the data transfer being read
  BOOLEAN data_transfer = NU_FALSE;
  uint64_t responses = 0, data_phases = 0, commands = 0;
  uint64_t over_reports = 0;
};
Feed g_feed;

STATUS FeedInit(VOID*, NU_EVENT_GROUP* events, UNSIGNED) {
  g_feed.events = events;
  NU_Set_Events(events, NU_USBF_MTP_EV_CONFIGURED, NU_OR);
  return NU_SUCCESS;
}
STATUS FeedDeinit(VOID*) { return NU_SUCCESS; }
STATUS FeedSendData(VOID*, const UINT8*, UINT32, UINT64, UINT8 type) {
  if (type == 2) ++g_feed.data_phases;
  return NU_SUCCESS;
}
STATUS FeedGetData(VOID*, UINT8* buffer, UINT32 length, UINT32* actual, BOOLEAN* ended) {
  *actual = 0;
  *ended = NU_FALSE;
  if (g_feed.next >= g_feed.transfers.size()) {
    NU_Set_Events(g_feed.events, NU_MTPF_EV_END, NU_OR);
    return NU_USBF_MTP_ABORTED;
  }
  const std::vector<uint8_t>& t = g_feed.transfers[g_feed.next];
  if (g_feed.at == 0) {
    g_feed.data_transfer = t.size() >= 6 && t[4] == 2 && t[5] == 0;
    g_feed.delivered_payload = g_feed.data_transfer && t.size() > 12 ? static_cast<UINT32>(t.size() - 12) : 0;
    if (t.size() >= 6 && t[4] == 1 && t[5] == 0) ++g_feed.commands;
  }
  const std::size_t n = std::min<std::size_t>(length, t.size() - g_feed.at);
  if (n) std::memcpy(buffer, t.data() + g_feed.at, n);
  g_feed.at += n;
  *actual = static_cast<UINT32>(n);
  if (g_feed.at == t.size()) {
    *ended = NU_TRUE;
    ++g_feed.next;
    g_feed.at = 0;
  }
  return NU_SUCCESS;
}
STATUS FeedSendResponse(VOID*, UINT16, UINT32, const UINT32*, UINT8) {
  ++g_feed.responses;
  return NU_SUCCESS;
}
STATUS FeedSendEvent(VOID*, UINT16, UINT32, const UINT32*, UINT8) { return NU_SUCCESS; }
STATUS FeedCancel(VOID*) { return NU_SUCCESS; }

// A handler that reads the host's dataset and parses it where a byte past it would fault.
STATUS ParseDataset(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  static UINT8 buffer[4096];
  UINT32 got = 0;
  const STATUS st = NU_MTPF_Get_Dataset(d, buffer, sizeof buffer, &got);
  if (got > g_feed.delivered_payload) ++g_feed.over_reports;
  testsupport::GuardedBytes guarded(4096);
  const uint8_t* at = guarded.Place(buffer, got);
  mtpkit::DatasetReader r(at, got);
  uint32_t storage = 0;
  uint16_t format = 0;
  std::u16string name;
  std::vector<uint32_t> list;
  r.u32(&storage);
  r.u16(&format);
  r.string(&name);
  r.array32(&list);
  return NU_MTPF_Send_Response(d, st == NU_SUCCESS ? MTP_RESP_OK : 0x2002, nullptr, 0);
}

STATUS SendList(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  const UINT8 list[8] = {1, 0, 0, 0, 1, 0, 0, 0};
  const STATUS st = NU_MTPF_Send_Dataset(d, list, sizeof list);
  return st != NU_SUCCESS ? st : NU_MTPF_Send_Response(d, MTP_RESP_OK, nullptr, 0);
}

std::vector<uint8_t> Mutate(std::vector<uint8_t> b, std::mt19937& rng) {
  std::uniform_int_distribution<int> pick(0, 9);
  switch (pick(rng)) {
    case 0:  // the length field says anything
      if (b.size() >= 4) {
        const uint32_t v = rng() % 3 == 0 ? rng() : static_cast<uint32_t>(b.size() + (rng() % 64) - 32);
        std::memcpy(b.data(), &v, 4);
      }
      break;
    case 1:  // cut short
      b.resize(rng() % (b.size() + 1));
      break;
    case 2:  // a type that is not a command
      if (b.size() >= 6) b[4] = static_cast<uint8_t>(rng() % 6);
      break;
    case 3:  // extra bytes
      for (int i = rng() % 40; i > 0; --i) b.push_back(static_cast<uint8_t>(rng()));
      break;
    case 4:  // a random byte changed
      if (!b.empty()) b[rng() % b.size()] = static_cast<uint8_t>(rng());
      break;
    default:
      break;
  }
  return b;
}

class MtpKitFuzzTest : public usb_test::UsbBoardTest {};

TEST_F(MtpKitFuzzTest, HostileContainersNeitherCrashNorOverreport) {
  RunSession([&] {
    g_feed = Feed{};
    std::mt19937 rng(20261215);
    const uint16_t kCodes[] = {0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1007, 0x100C, 0x100F,
                               0x1010, 0x1016, 0x1099, 0x9801, 0x9806, 0x9811, 0x9201, 0x9202,
                               0xFFFF, 0x0000};
    uint32_t tid = 1;
    while (g_feed.transfers.size() < 100000) {
      const uint16_t code = kCodes[rng() % (sizeof kCodes / sizeof kCodes[0])];
      std::vector<uint32_t> params;
      for (int i = rng() % 6; i > 0; --i) params.push_back(rng() % 4 == 0 ? rng() : rng() % 4);
      if (code == 0x1002 && !params.empty()) params[0] = 1 + rng() % 3;
      const uint32_t t = rng() % 8 == 0 ? (rng() % 2 ? 0 : tid - 1) : tid++;
      g_feed.transfers.push_back(Mutate(mtpkit::pack_container(1, code, t, params), rng));
      if (rng() % 2) {
        mtpkit::DatasetWriter w;
        w.u32(kStore);
        w.u16(0x3009);
        std::u16string name(rng() % 300, u'x');
        w.string(name);
        std::vector<uint32_t> list(rng() % 50, 7);
        w.array32(list);
        std::vector<uint8_t> payload = w.take();
        std::vector<uint8_t> data = mtpkit::pack_data_header(rng() % 5 == 0 ? 0x1234 : code,
                                                             rng() % 5 == 0 ? t + 1 : t, payload.size());
        data.insert(data.end(), payload.begin(), payload.end());
        g_feed.transfers.push_back(Mutate(std::move(data), rng));
      }
    }
    static NU_MTPF_TRANSPORT feed = {nullptr, FeedInit, FeedDeinit, FeedSendData, FeedGetData,
                                     FeedSendResponse, FeedSendEvent, FeedCancel};
    static NU_MTPF_DRVR drvr;
    ASSERT_EQ(NU_MTPF_Create(&drvr, "NU_MTP", U32_TO_PTR(VOID*, kMtpMemory), nullptr, &feed), NU_SUCCESS);
    ASSERT_EQ(NU_MTPF_Store_Add_New(&drvr, kStore, 3, 2, 0), NU_SUCCESS);
    for (UINT16 code : {0x100C, 0x1016, 0x9806, 0x9811, 0x9202}) {
      UINT16 c = code;
      *(c >= NU_MTPF_MTP_FIRST ? &drvr.mtp_ops[c - NU_MTPF_MTP_FIRST]
        : c >= NU_MTPF_EXT_FIRST ? &drvr.ext_ops[c - NU_MTPF_EXT_FIRST]
                                 : &drvr.ptp_ops[c - NU_MTPF_PTP_FIRST]) = ParseDataset;
    }
    drvr.ptp_ops[0x1007 - NU_MTPF_PTP_FIRST] = SendList;
    UNSIGNED event = 0, size = 0;
    ASSERT_EQ(NU_Receive_From_Queue(&UMS_MTP_Queue, &event, 1, &size, NU_SUSPEND), NU_SUCCESS);
    EXPECT_EQ(event, NU_MTPF_EV_CONN_SUCCESS);
    ASSERT_EQ(NU_Receive_From_Queue(&UMS_MTP_Queue, &event, 1, &size, 100000), NU_SUCCESS);
    EXPECT_EQ(event, NU_MTPF_EV_DISCONNECTED);
    EXPECT_EQ(g_feed.next, g_feed.transfers.size());
    EXPECT_EQ(g_feed.over_reports, 0u);
    EXPECT_LE(g_feed.responses, g_feed.commands);
    EXPECT_GT(g_feed.responses, 10000u);
    EXPECT_GT(g_feed.data_phases, 100u);
    NU_MTPF_Delete(&drvr);
  });
}

}  // namespace
