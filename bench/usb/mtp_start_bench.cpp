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

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "QNV5/API/qnv5.h"
#include "QNV5/BASE/UNICODE/qnv5_codepage_layout.h"
#include "platform/mtpkit/nu_mtpf.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"
#include "usb/mtp_config.h"
#include "usb/mtp_paths.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kCardBytes = 128ull << 20;
constexpr uint32_t kFlashSectors = 0x19A00000 / 512;
constexpr int kFolders = 20, kPerFolder = 100;

// A physical device over an image file.
struct FileDevice {
  const char16_t* name;
  FILE* file = nullptr;
  uint32_t sectors = 0;
  uint32_t start = 0;
  t_physical_device_op op{};

  static t_int32 nothing(void*) { return 0; }
  static t_int32 status(t_physical_device_info* info, void* user) {
    const auto* d = static_cast<FileDevice*>(user);
    *info = t_physical_device_info{};
    info->dwSectorSize = 512;
    info->dwSectorSizeBits = 9;
    info->dwSectorsPerHead = 63;
    info->wHeadsPerCylinder = 255;
    info->dwSectorCount = d->sectors;
    info->dwStartSector = d->start;
    info->dwEndSector = d->sectors - 1;
    info->dwPageSizeInSector = 1;
    for (int i = 0; d->name[i] != 0; ++i) info->szDeviceName[i] = d->name[i];
    info->dwFlag = QNV5_PDEV_MEDIA_SD | QNV5_PDEV_REMOVABLE | QNV5_PDEV_STATE_INIT;
    return 0;
  }
  static t_int32 read(t_uint32 sector, t_uint8* buf, t_uint32 count, void* user) {
    const auto* d = static_cast<FileDevice*>(user);
    const ssize_t n = ::pread(fileno(d->file), buf, count * 512ull, static_cast<off_t>(sector) * 512);
    if (n < 0) return QNV5_EIO;
    if (static_cast<size_t>(n) < count * 512ull) std::fill(buf + n, buf + count * 512ull, 0);
    return static_cast<t_int32>(count);
  }
  static t_int32 write(t_uint32 sector, const t_uint8* buf, t_uint32 count, void* user) {
    const auto* d = static_cast<FileDevice*>(user);
    const ssize_t n = ::pwrite(fileno(d->file), buf, count * 512ull, static_cast<off_t>(sector) * 512);
    return n == static_cast<ssize_t>(count * 512ull) ? static_cast<t_int32>(count) : QNV5_EIO;
  }
  static t_int32 erase(t_uint32, t_uint32 count, void*) { return static_cast<t_int32>(count); }
  static t_int32 ioctl(t_uint32 command, void* buf, void* user) {
    if (command != QNV5_IOCTL_PDEV_READ_CODEPAGE || buf == nullptr) return QNV5_EINVALID;
    auto* r = static_cast<t_physical_device_ioctl*>(buf);
    const auto* d = static_cast<FileDevice*>(user);
    const ssize_t n = ::pread(fileno(d->file), r->pBuff, r->dwCount * 512ull, static_cast<off_t>(r->dwSectorNo) * 512);
    return n < 0 ? QNV5_EIO : static_cast<t_int32>(r->dwCount);
  }
  FileDevice(const char16_t* device, const std::string& path, uint32_t count, uint32_t first)
      : name(device), file(std::fopen(path.c_str(), "r+be")), sectors(count), start(first) {
    op = {nothing, nothing, nothing, status, read, write, erase, ioctl, nullptr, this};
  }
  ~FileDevice() {
    if (file != nullptr) std::fclose(file);
  }
};

struct Run {
  FileDevice* flash = nullptr;
  FileDevice* card = nullptr;
  double host_s = 0;
  sim::Nanos sim_ns = 0;
  UINT32 objects = 0;
  bool ok = false;
};
Run g_run;
NU_TASK g_task;
std::vector<uint8_t> g_stack(65536);
std::vector<UINT8> g_memory(NU_MTPF_MEM_SIZE);

// No bus: the kit's task ends at once, the configuration is all that runs.
STATUS NoBus(VOID*, NU_EVENT_GROUP*, UNSIGNED) { return NU_USBF_MTP_NOT_READY; }
STATUS Nothing(VOID*) { return NU_SUCCESS; }
STATUS NoData(VOID*, UINT8*, UINT32, UINT32*, BOOLEAN*) { return NU_USBF_MTP_NOT_READY; }
STATUS NoResponse(VOID*, UINT16, UINT32, const UINT32*, UINT8) { return NU_SUCCESS; }

void body(UNSIGNED, VOID*) {
  Run& r = g_run;
  if (qnv5_init() != 0 || qnv5_pdev_reg(&r.flash->op, 1, 1) < 0 || qnv5_unicode_init_code_page(u"/dev/mmc") != 0 ||
      qnv5_pdev_reg(&r.card->op, 1, 1) < 0 || qnv5_mount(u"/dev/sd0", u"/b/", u"ZUZARU", 0, nullptr) != 0) {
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
  const std::string setup =
      "truncate -s " + std::to_string(kCardBytes) + " " + card + " && mkfs.fat -F 32 " + card +
      " >/dev/null && " + mtools + "mcopy -s -i " + card + " '" + tree + "' :: && truncate -s " +
      std::to_string((uint64_t{QNV5_CP_AREA_START} + QNV5_CP_AREA_SECTORS) * 512) + " " + flash +
      " && dd status=none conv=notrunc bs=512 seek=" + std::to_string(QNV5_CP_AREA_START) +
      " if=" QNV5_CODEPAGE_AREA " of=" + flash;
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
    machine::start({}, [] {
      g_task = NU_TASK{};
      NU_Create_Task(&g_task, const_cast<CHAR*>("BENCH"), body, 0, nullptr, g_stack.data(),
                     static_cast<UNSIGNED>(g_stack.size()), 10, 0, NU_PREEMPT, NU_START);
    });
    machine::run_until(600 * sim::kSecond);
    machine::shutdown();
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
