// An MTP session's start on a card whose "Media player" folder holds 2,000 files in 20 folders
// (MP3, JPEG and text files, made by mtools): the device configuration, the stores and the walk
// that builds the object tree, in simulated and host time, next to `mdir -/` listing the same
// tree on the same image in the same run (the anchor).
//
// Counters:
//   sim_ms     simulated milliseconds of the start
//   host_ms    host milliseconds of the start
//   mdir_ms    host milliseconds of mdir -/ over the same tree
//   objects    objects the tree holds afterwards (a store admits 1,000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "QNV5/API/qnv5.h"
#include "bench/support/card_image.h"
#include "platform/mtpkit/nu_mtpf.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "usb/mtp_config.h"
#include "usb/mtp_paths.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kCardBytes = 128ull << 20;
constexpr int kFolders = 20, kPerFolder = 100;

using cardimage::FileDevice;
using cardimage::kFlashSectors;

struct Run {
  FileDevice* flash = nullptr;
  FileDevice* card = nullptr;
  double host_s = 0;
  sim::Nanos sim_ns = 0;
  UINT32 objects = 0;
  bool ok = false;
};
Run g_run;
std::vector<uint8_t> g_stack(65536);
std::vector<UINT8> g_memory(NU_MTPF_MEM_SIZE);

// No bus: the kit's task ends at once, the configuration is all that runs.
STATUS NoBus(VOID*, NU_EVENT_GROUP*, UNSIGNED) { return NU_USBF_MTP_NOT_READY; }
STATUS Nothing(VOID*) { return NU_SUCCESS; }
STATUS NoData(VOID*, UINT8*, UINT32, UINT32*, BOOLEAN*) { return NU_USBF_MTP_NOT_READY; }
STATUS NoResponse(VOID*, UINT16, UINT32, const UINT32*, UINT8) { return NU_SUCCESS; }

void body(UNSIGNED, VOID*) {
  Run& r = g_run;
  if (!cardimage::MountCard(*r.flash, *r.card)) {
    machine::request_stop();
    return;
  }
  static NU_MTPF_TRANSPORT tsp = {nullptr, NoBus, Nothing, nullptr, NoData, NoResponse, nullptr, Nothing};
  static NU_MTPF_DRVR d;
  const auto t0 = Clock::now();
  const sim::Nanos s0 = sim::events().now();
  if (NU_MTPF_Create(&d, "NU_MTP", g_memory.data(), nullptr, &tsp) == NU_SUCCESS) {
    NU_USB_MTP_Driver = &d;
    MTP_DEMO_INIT_Reset_Counters();
    NU_USB_Store1_Cap = 0;
    NU_USB_Store2_Cap = MTP_Get_VolumeSize(u"/b/");
    MTP_DEMO_INIT_Config_dev(&d, "350000000000017");
    MTP_DEMO_INIT_Wrap_Config_Store(&d, "350000000000017", NU_TRUE);
    MTP_DEMO_INIT_Config_Object(&d, NU_TRUE);
    r.sim_ns = sim::events().now() - s0;
    r.host_s = std::chrono::duration<double>(Clock::now() - t0).count();
    r.objects = d.num_objects;
    r.ok = true;
    NU_MTPF_Delete(&d);
    NU_USB_MTP_Driver = nullptr;
  }
  qnv5_terminate();
  machine::request_stop();
}

void BM_MtpStartOn2000Files(benchmark::State& state) {
  char dir[] = "/tmp/mtp-start-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string folder = dir;
  const std::string card = folder + "/card.img", flash = folder + "/flash.img", tree = folder + "/Media player";
  std::filesystem::create_directories(tree);
  const char* kinds[] = {"mp3", "jpg", "txt"};
  for (int f = 0; f < kFolders; ++f) {
    const std::string sub = tree + "/F" + std::to_string(f);
    std::filesystem::create_directories(sub);
    for (int i = 0; i < kPerFolder; ++i) {
      FILE* out = std::fopen((sub + "/file" + std::to_string(i) + "." + kinds[i % 3]).c_str(), "wbe");
      if (out) {
        std::fputs("x", out);
        std::fclose(out);
      }
    }
  }
  const std::string mtools = "MTOOLS_SKIP_CHECK=1 ";
  const std::string setup = cardimage::ImagesCommand(
      card, kCardBytes, "-F 32", mtools + "mcopy -s -i " + card + " '" + tree + "' ::", flash, QNV5_CODEPAGE_AREA);
  double mdir_s = -1;
  for (auto _ : state) {
    if (std::system(setup.c_str()) != 0) {
      state.SkipWithError("the images could not be made");
      break;
    }
    const auto t0 = Clock::now();
    if (std::system((mtools + "mdir -/ -i " + card + " :: >/dev/null").c_str()) == 0) {
      mdir_s = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    FileDevice flash_device(u"/dev/mmc", flash, kFlashSectors, 1);
    FileDevice card_device(u"/dev/sd", card, static_cast<uint32_t>(kCardBytes / 512), 0);
    g_run = Run{&flash_device, &card_device};
    cardimage::RunTask<body>(g_stack);
  }
  std::filesystem::remove_all(folder);
  if (!g_run.ok || mdir_s < 0) {
    state.SkipWithError("the start or mdir failed");
    return;
  }
  state.counters["sim_ms"] = static_cast<double>(g_run.sim_ns) / sim::kMilli;
  state.counters["host_ms"] = g_run.host_s * 1000;
  state.counters["mdir_ms"] = mdir_s * 1000;
  state.counters["objects"] = g_run.objects;
  std::printf("MTP start on %d files in %d folders: %.0f simulated ms, %.1f host ms (%u objects); "
              "mdir -/ of the same tree: %.1f host ms (%.1fx)\n",
              kFolders * kPerFolder, kFolders, static_cast<double>(g_run.sim_ns) / sim::kMilli, g_run.host_s * 1000,
              static_cast<unsigned>(g_run.objects), mdir_s * 1000, g_run.host_s / mdir_s);
}
BENCHMARK(BM_MtpStartOn2000Files)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
