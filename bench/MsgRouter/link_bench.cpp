// Throughput of the modem link: 2,048-byte messages (2,043 bytes of payload behind the record's
// head, 69 cells each) through the firmware's framed socket to the modem side's end of the
// wire, and back, on the link's own window with its 16,384-burst pipes. The modem side takes
// or writes each message as soon as the other side is done, as it does on its doorbell.
//
// Counters, per direction:
//   sim_msgps    messages per simulated second (the processor's share: the copies and the
//                kernel calls of the socket, at the board port's cost per call)
//   sim_MBps     megabytes per simulated second
//   host_us_msg  host CPU microseconds per message (both ends)
// The anchor, BM_CopyAnchor, is the host's plain copy of the same bytes three times (staging,
// window, buffer): what a message costs at least, from the same run.

#include <ctime>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "MsgRouter/inc/msgrouter.h"
#include "platform/port/sdram.h"
#include "platform/modem/link_peer.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"

namespace {

namespace machine = nucleus::machine;

constexpr UINT32 kMessage = 2048;
constexpr int kMessages = 5000;

struct Result {
  double sim_s = 0;
  double cpu_s = 0;
  bool ok = true;
};
bool g_to_modem = true;
Result g_result;
NU_TASK g_task;
std::vector<uint8_t> g_stack(65536);

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void Body(UNSIGNED, VOID*) {
  uint8_t* window = dm340::sdram_ptr(IPC_BUF_BASE, IPC_MEM_SIZE);
  std::memset(window, 0, IPC_MEM_SIZE);
  modem::LinkPeer peer(window);
  peer.listen();
  static CIPCSocket socket;
  socket.~CIPCSocket();
  new (&socket) CIPCSocket();
  if (!socket.Connect(IPC_BUF_BASE, IPC_PIPE_BLK, IPC_PIPE_BLK)) {
    g_result.ok = false;
    machine::request_stop();
    return;
  }
  std::vector<uint8_t> message(kMessage, 0x5A);
  std::vector<uint8_t> buffer(kMessage);
  const double c0 = CpuSeconds();
  const sim::Nanos s0 = sim::events().now();
  for (int i = 0; i < kMessages && g_result.ok; ++i) {
    if (g_to_modem) {
      g_result.ok = socket.Send(message.data(), kMessage) == 1 && peer.receive().size() == 1;
    } else {
      UINT32 size = 0;
      g_result.ok = peer.send(message) && socket.Recv(buffer.data(), kMessage, &size) == 1 &&
                    size == kMessage;
    }
  }
  g_result.sim_s = static_cast<double>(sim::events().now() - s0) / sim::kSecond;
  g_result.cpu_s = CpuSeconds() - c0;
  machine::request_stop();
}

void BM_Link2048(benchmark::State& state) {
  g_to_modem = state.range(0) != 0;
  dm340::sdram_map();
  double sim_time = 0, cpu = 0;
  for (auto _ : state) {
    g_result = Result{};
    machine::start({}, [] {
      g_task = NU_TASK{};
      NU_Create_Task(&g_task, const_cast<CHAR*>("BENCH"), &Body, 0, nullptr, g_stack.data(),
                     static_cast<UNSIGNED>(g_stack.size()), 10, 0, NU_PREEMPT, NU_START);
    });
    machine::run_until(3600 * sim::kSecond);
    machine::shutdown();
    if (!g_result.ok) {
      state.SkipWithError("a message did not cross");
      return;
    }
    sim_time += g_result.sim_s;
    cpu += g_result.cpu_s;
  }
  const double messages = static_cast<double>(kMessages) * static_cast<double>(state.iterations());
  state.counters["sim_msgps"] = sim_time > 0 ? messages / sim_time : 0;
  state.counters["sim_MBps"] = sim_time > 0 ? messages * kMessage / (1 << 20) / sim_time : 0;
  state.counters["host_us_msg"] = cpu * 1e6 / messages;
}
void BM_CopyAnchor(benchmark::State& state) {
  std::vector<uint8_t> a(kMessage, 0x5A), b(kMessage + 160), c(kMessage + 160), d(kMessage);
  const double c0 = CpuSeconds();
  int64_t n = 0;
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) {
      std::memcpy(b.data(), a.data(), kMessage);
      std::memcpy(c.data(), b.data(), kMessage);
      std::memcpy(d.data(), c.data(), kMessage);
      benchmark::DoNotOptimize(d.data());
      ++n;
    }
  }
  state.counters["host_us_msg"] = (CpuSeconds() - c0) * 1e6 / static_cast<double>(n);
}
BENCHMARK(BM_CopyAnchor)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_Link2048)->ArgNames({"to_modem"})->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
