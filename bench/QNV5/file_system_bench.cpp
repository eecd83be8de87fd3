// A 64 MB file written and read through the file system's API on a FAT32 card image, next to
// mcopy writing and reading the same 64 MB on the same image, in one run. The card is a
// physical device over the image file (no SD bus in between), so both sides pay the host's
// file I/O and the comparison shows what the file system itself costs. Goal: the API at least
// half as fast as mcopy, both ways.
//
// Counters (MB per wall second):
//   api_write_MBps, mcopy_write_MBps    0 for the API until the FAT core has its write side
//   api_read_MBps,  mcopy_read_MBps
//
// A second run reads 2 KB at scattered offsets of a 16 MB file whose chain zigzags across the
// card (8,192 clusters of 2 KB, no two consecutive), once without and once with a fast-seek table of
// 64 KB entries. Goal: with the table a read walks at most one interval of the chain, so it is
// at least ten times as fast as without.
//
// Counters (reads per wall second): plain_reads_per_s, fast_seek_reads_per_s

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "QNV5/API/qnv5.h"
#include "QNV5/FAL/qnv5_volume.h"
#include "bench/support/card_image.h"
#include "platform/nucleus/machine.h"
#include "platform/nucleus/nucleus.h"

namespace {

namespace machine = nucleus::machine;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kFileBytes = 64u << 20;
constexpr uint32_t kChunk = 64u << 10;
constexpr uint64_t kCardBytes = 256ull << 20;

using cardimage::FileDevice;
using cardimage::kFlashSectors;

struct Run {
  FileDevice* flash = nullptr;
  FileDevice* card = nullptr;
  const std::vector<uint8_t>* data = nullptr;
  double write_s = 0, read_s = 0;
  bool wrote = false, read_ok = false;
  std::string note;
};
Run g_run;
std::vector<uint8_t> g_stack(32768);

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void fail(const std::string& what) {
  if (g_run.note.empty()) g_run.note = what + " (" + std::to_string(qnv5_get_errno()) + ")";
}

void body(UNSIGNED, VOID*) {
  Run& r = g_run;
  static std::vector<uint8_t> buf(kChunk);
  if (!cardimage::MountCard(*r.flash, *r.card)) {
    fail("the card could not be mounted");
    machine::request_stop();
    return;
  }

  if (stVolumeTable[qnv5_vm_get_volume_id(u"/b/")].fsOp.fOp.pfWrite == nullptr) {
    r.note = "the API's write is not measured: the FAT core has no write side (pfWrite) yet";
  } else {
    const auto t0 = Clock::now();
    const t_int32 fd = qnv5_open(u"/b/API.BIN", O_WRONLY | O_CREAT | O_TRUNC);
    bool ok = fd >= 0;
    for (uint32_t done = 0; ok && done < kFileBytes; done += kChunk) {
      ok = qnv5_write(fd, r.data->data() + done, kChunk) == static_cast<t_int32>(kChunk);
    }
    ok = ok && qnv5_close(fd) == 0;
    r.write_s = seconds_since(t0);
    r.wrote = ok;
    if (!ok) fail("the API's write failed");
  }

  const auto t0 = Clock::now();
  const t_int32 fd = qnv5_open(u"/b/MCOPY.BIN", O_RDONLY);
  bool ok = fd >= 0;
  for (uint32_t done = 0; ok && done < kFileBytes; done += kChunk) {
    ok = qnv5_read(fd, buf.data(), kChunk) == static_cast<t_int32>(kChunk) &&
         std::equal(buf.begin(), buf.end(), r.data->begin() + done);
  }
  ok = ok && qnv5_close(fd) == 0;
  r.read_s = seconds_since(t0);
  r.read_ok = ok;
  if (!ok) fail("the API's read failed or read other bytes");
  qnv5_terminate();
  machine::request_stop();
}

// A fresh card image formatted by mkfs.fat with `options`, and a flash image holding only the
// code-page area.
std::string images_command(const std::string& card, const std::string& flash, const std::string& options) {
  return cardimage::ImagesCommand(card, kCardBytes, options, "", flash, QNV5_CODEPAGE_AREA);
}

double shell_seconds(const std::string& command) {
  const auto t0 = Clock::now();
  const int status = std::system(command.c_str());
  return status == 0 ? seconds_since(t0) : -1;
}

void BM_CardFileApiVsMcopy(benchmark::State& state) {
  char dir[] = "/tmp/fs-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string folder = dir;
  const std::string card = folder + "/card.img", flash = folder + "/flash.img", host = folder + "/data.bin";
  std::vector<uint8_t> data(kFileBytes);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  FILE* f = std::fopen(host.c_str(), "wbe");
  std::fwrite(data.data(), 1, data.size(), f);
  std::fclose(f);
  const std::string setup = images_command(card, flash, "-F 32");
  const std::string mtools = "MTOOLS_SKIP_CHECK=1 ";

  double mcopy_write = 0, mcopy_read = 0;
  for (auto _ : state) {
    if (std::system(setup.c_str()) != 0) {
      state.SkipWithError("the images could not be made");
      break;
    }
    mcopy_write = shell_seconds(mtools + "mcopy -i " + card + " " + host + " ::MCOPY.BIN");
    mcopy_read = shell_seconds(mtools + "mcopy -i " + card + " ::MCOPY.BIN - >/dev/null");
    FileDevice flash_device(u"/dev/mmc", flash, kFlashSectors, 1);
    FileDevice card_device(u"/dev/sd", card, static_cast<uint32_t>(kCardBytes / 512), 0);
    g_run = Run{&flash_device, &card_device, &data};
    cardimage::RunTask<body>(g_stack);
  }
  std::filesystem::remove_all(folder);
  if (mcopy_write <= 0 || mcopy_read <= 0 || !g_run.read_ok) {
    state.SkipWithError(g_run.note.empty() ? "mcopy failed" : g_run.note.c_str());
    return;
  }
  const double mb = static_cast<double>(kFileBytes) / (1 << 20);
  const auto rate = [mb](double s) { return s > 0 ? mb / s : 0; };
  state.counters["api_read_MBps"] = rate(g_run.read_s);
  state.counters["mcopy_read_MBps"] = rate(mcopy_read);
  state.counters["api_write_MBps"] = g_run.wrote ? rate(g_run.write_s) : 0;
  state.counters["mcopy_write_MBps"] = rate(mcopy_write);
  std::printf("64 MB file on a FAT32 card image, in %u KB calls:\n", kChunk >> 10);
  std::printf("  read : API %7.1f MB/s   mcopy %7.1f MB/s   (%.0f%% of mcopy)\n", rate(g_run.read_s),
              rate(mcopy_read), 100 * rate(g_run.read_s) / rate(mcopy_read));
  if (g_run.wrote) {
    std::printf("  write: API %7.1f MB/s   mcopy %7.1f MB/s   (%.0f%% of mcopy)\n", rate(g_run.write_s),
                rate(mcopy_write), 100 * rate(g_run.write_s) / rate(mcopy_write));
  } else {
    std::printf("  write: mcopy %7.1f MB/s; %s\n", rate(mcopy_write), g_run.note.c_str());
  }
}
BENCHMARK(BM_CardFileApiVsMcopy)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- Scattered reads with and without a fast-seek table ----

constexpr uint32_t kZigzagBytes = 16u << 20;
constexpr uint32_t kCluster = 2048;
constexpr int kScatteredReads = 2000;

struct SeekRun {
  FileDevice* flash = nullptr;
  FileDevice* card = nullptr;
  double plain_s = 0, fast_s = 0;
  bool ok = false;
  std::string note;
};
SeekRun g_seek;

// Reads at the same scattered offsets through a descriptor; false when a read comes up short.
bool scattered_reads(t_int32 fd, std::vector<uint8_t>& buf) {
  unsigned x = 12345;
  for (int i = 0; i < kScatteredReads; ++i) {
    x = x * 1103515245u + 12345u;
    const uint32_t at = (x >> 4) % (kZigzagBytes - kCluster);
    if (qnv5_lseek(fd, at, SEEK_SET) != static_cast<off_t>(at)) return false;
    if (qnv5_read(fd, buf.data(), kCluster) != static_cast<t_int32>(kCluster)) return false;
  }
  return true;
}

void seek_body(UNSIGNED, VOID*) {
  SeekRun& r = g_seek;
  std::vector<uint8_t> buf(kCluster, 0x5A);
  static uint32_t table[1024];  // 4 KB: 1018 entries of 64 KB cover the whole file
  bool ok = cardimage::MountCard(*r.flash, *r.card);
  // Two files written a cluster at a time in turns.
  const t_int32 a = ok ? qnv5_open(u"/b/A.BIN", O_WRONLY | O_CREAT | O_TRUNC) : -1;
  const t_int32 b = ok ? qnv5_open(u"/b/B.BIN", O_WRONLY | O_CREAT | O_TRUNC) : -1;
  ok = a >= 0 && b >= 0;
  for (uint32_t done = 0; ok && done < kZigzagBytes; done += kCluster) {
    ok = qnv5_write(a, buf.data(), kCluster) == static_cast<t_int32>(kCluster) &&
         qnv5_write(b, buf.data(), kCluster) == static_cast<t_int32>(kCluster);
  }
  ok = ok && qnv5_close(a) == 0 && qnv5_close(b) == 0;
  if (!ok) fail("the zigzag files could not be written");

  const t_int32 fd = ok ? qnv5_open(u"/b/A.BIN", O_RDONLY) : -1;
  auto t0 = Clock::now();
  ok = fd >= 0 && scattered_reads(fd, buf);
  r.plain_s = seconds_since(t0);
  t_fast_seek_config config = {table, sizeof table, 65536};
  ok = ok && qnv5_fast_seek(fd, QNV5_FAST_SEEK_SET_INTERVAL, &config) == 0 && qnv5_lseek(fd, 0, SEEK_SET) == 0;
  // The table fills as the file is read through once, as a player's first pass would.
  for (uint32_t done = 0; ok && done < kZigzagBytes; done += kChunk) {
    static std::vector<uint8_t> chunk(kChunk);
    ok = qnv5_read(fd, chunk.data(), kChunk) == static_cast<t_int32>(kChunk);
  }
  t0 = Clock::now();
  ok = ok && scattered_reads(fd, buf);
  r.fast_s = seconds_since(t0);
  r.ok = ok && qnv5_close(fd) == 0;
  if (!r.ok) fail("the scattered reads failed");
  qnv5_terminate();
  machine::request_stop();
}

void BM_ScatteredReadsWithFastSeek(benchmark::State& state) {
  char dir[] = "/tmp/fs-bench-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string folder = dir;
  const std::string card = folder + "/card.img", flash = folder + "/flash.img";
  const std::string setup = images_command(card, flash, "-F 32 -s 4");
  for (auto _ : state) {
    if (std::system(setup.c_str()) != 0) {
      state.SkipWithError("the images could not be made");
      break;
    }
    FileDevice flash_device(u"/dev/mmc", flash, kFlashSectors, 1);
    FileDevice card_device(u"/dev/sd", card, static_cast<uint32_t>(kCardBytes / 512), 0);
    g_run = Run{};
    g_seek = SeekRun{&flash_device, &card_device};
    cardimage::RunTask<seek_body>(g_stack);
  }
  std::filesystem::remove_all(folder);
  if (!g_seek.ok) {
    state.SkipWithError(g_run.note.empty() ? "the run did not finish" : g_run.note.c_str());
    return;
  }
  const auto rate = [](double s) { return s > 0 ? kScatteredReads / s : 0; };
  state.counters["plain_reads_per_s"] = rate(g_seek.plain_s);
  state.counters["fast_seek_reads_per_s"] = rate(g_seek.fast_s);
  std::printf("%d reads of 2 KB at scattered offsets of a 16 MB file in 8,192 scattered clusters:\n", kScatteredReads);
  std::printf("  plain %9.0f reads/s   with a 64 KB fast-seek table %9.0f reads/s   (%.1fx)\n", rate(g_seek.plain_s),
              rate(g_seek.fast_s), rate(g_seek.fast_s) / rate(g_seek.plain_s));
}
BENCHMARK(BM_ScatteredReadsWithFastSeek)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
