// A 16 MB object through the MTP kit both ways: GetObject sends it in 512 KiB chunks from a
// test handler, SendObject receives it whole into the handler's buffer, with the PC's MTP
// initiator on the controller model at high speed and the whole interrupt path in between.
//
// Counters:
//   sim_MBps    megabytes each way per simulated second
//   host_MBps   megabytes each way per host second
//   (BM_MemcpyAnchor16MB: the same bytes copied out and back with memcpy, host_MBps)

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/mtpkit/nu_mtpf.h"
#include "platform/pchost/mtp_client.h"
#include "usb_bench_board.h"

namespace {

constexpr uint32_t kTotal = 16u << 20;
constexpr UINT32 kMtpMemory = 0x2280000;

const UINT8 kDevice[18] = {18, 1, 0x00, 0x02, 0, 0, 0, 64, 0x34, 0x12, 0x79, 0x56, 0, 1, 0, 0, 0, 1};
const UINT8 kConfigHigh[39] = {9, 2, 39, 0, 1, 1, 0, 0xC0, 0, 9, 4, 0, 0, 3, 6, 1, 1, 0,
                               7, 5, 0x01, 2, 0x00, 0x02, 0, 7, 5, 0x82, 2, 0x00, 0x02, 0,
                               7, 5, 0x83, 3, 64, 0, 4};
const UINT8 kConfigFull[39] = {9, 2, 39, 0, 1, 1, 0, 0xC0, 0, 9, 4, 0, 0, 3, 6, 1, 1, 0,
                               7, 5, 0x01, 2, 64, 0, 0, 7, 5, 0x82, 2, 64, 0, 0,
                               7, 5, 0x83, 3, 64, 0, 64};

std::vector<uint8_t> g_object, g_received;

STATUS GetObject(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  for (UINT32 sent = 0; sent < kTotal; sent += 0x80000) {
    const STATUS st = d->tsp->Send_Data(d->tsp->port, g_object.data() + sent, 0x80000, kTotal,
                                        sent + 0x80000 == kTotal ? 2 : 1);
    if (st != NU_SUCCESS) return st;
  }
  return NU_MTPF_Send_Response(d, MTP_RESP_OK, nullptr, 0);
}

STATUS SendObject(NU_MTPF_DRVR* d) {
  if (NU_MTPF_Check_Session(d)) return NU_SUCCESS;
  UINT32 got = 0;
  const STATUS st = NU_MTPF_Get_Dataset(d, g_received.data(), kTotal, &got);
  if (st != NU_SUCCESS) return st;
  return NU_MTPF_Send_Response(d, MTP_RESP_OK, &got, 1);
}

NU_USBF_MTP g_tsp;
NU_MTPF_DRVR g_mtp;
NU_MTPF_TRANSPORT g_table;

// The MTP transport on the stack, the kit above it with the two test handlers.
const usbbench::UsbClass kMtpClass = {
    [](NU_USBF_STACK* stack) {
      NU_USBF_MTP_Create(&g_tsp, "USBFMTP_DRVR", stack, &UMS_MemPool);
      g_table = {&g_tsp, NU_USBF_MTP_Init, NU_USBF_MTP_Deinit, NU_USBF_MTP_Send_Data,
                 NU_USBF_MTP_Get_Data, NU_USBF_MTP_Send_Response, NU_USBF_MTP_Send_Event,
                 NU_USBF_MTP_Cancel_Xfer};
    },
    [] {
      NU_MTPF_Create(&g_mtp, "NU_MTP", U32_TO_PTR(VOID*, kMtpMemory), nullptr, &g_table);
      g_mtp.ptp_ops[0x1009 - NU_MTPF_PTP_FIRST] = GetObject;
      g_mtp.ptp_ops[0x100D - NU_MTPF_PTP_FIRST] = SendObject;
    },
};

void RoundTrip(pchost::Pc& pc, usbbench::Result& result) {
  pchost::MtpClient client(pc);
  bool ok = false, done = false;
  const usbbench::Stopwatch watch;
  client.open_session(1, [&](pchost::MtpReply r) {
    if (r.code != MTP_RESP_OK) {
      done = true;
      return;
    }
    client.transaction(0x1009, {1}, {}, false, [&](pchost::MtpReply down) {
      if (down.code != MTP_RESP_OK || down.data != g_object) {
        done = true;
        return;
      }
      client.transaction(0x100D, {}, g_object, true, [&](pchost::MtpReply up) {
        ok = up.code == MTP_RESP_OK && up.params == std::vector<uint32_t>{kTotal} &&
             g_received == g_object;
        done = true;
      });
    });
  });
  usbbench::Wait(done, 3600 * 1000);
  watch.Stop(result);
  result.ok = ok;
}

void BM_MtpObject16MB(benchmark::State& state) {
  dm340::sdram_map();
  g_object.resize(kTotal);
  for (uint32_t i = 0; i < kTotal; ++i) g_object[i] = static_cast<uint8_t>(i * 13 + (i >> 16));
  g_received.assign(kTotal, 0);
  usbbench::Measure(state, kTotal, NU_USB_DEVICE{kDevice, kConfigHigh, kConfigFull, nullptr, 0},
                    kMtpClass, RoundTrip, "the object did not make the round trip whole");
}

void BM_MemcpyAnchor16MB(benchmark::State& state) { usbbench::MemcpyOutAndBack(state, kTotal); }

}  // namespace

BENCHMARK(BM_MemcpyAnchor16MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MtpObject16MB)->Unit(benchmark::kMillisecond)->Iterations(1);
