// A 16 MB file put onto the phone's internal drive by the modem side and got back, through the
// file-transfer window in 512 KB pieces, in phonesim (fast time). The modem side's console says
// how long each transfer took on the simulated clock.
//
// Counters, per direction:
//   sim_MBps   megabytes per simulated second (the link's commands and confirmations, the
//              file server's file-system work, the piece copies)
//   host_cpu_s host CPU seconds of the whole phonesim run (boot included), from the same run
// The anchors: BM_McopyAnchor, mtools putting the same 16 MB on a FAT image and getting it
// back (host CPU seconds, the figure host_cpu_s compares with), and BM_CopyAnchor, the host's
// plain copy of the 16 MB twice (into the window and out), what a transfer costs at least.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

constexpr size_t kBytes = 16u << 20;

double ChildCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_PutAndGet16MB(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench-files-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    std::vector<char> bytes(kBytes);
    unsigned x = 1;
    for (char& b : bytes) b = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
    std::ofstream(dir / "big.bin", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::ofstream(dir / "run.script")
      << "until \"^\\[modem\\] connected$\" 4000\n"
      << "modem console \"log off\"\n"
      << "modem console \"put " << (dir / "big.bin").string() << " /a/big.bin\"\n"
      << "until \"^\\[modem\\] put .*\" 600000\n"
      << "modem console \"get /a/big.bin " << (dir / "back.bin").string() << "\"\n"
      << "until \"^\\[modem\\] get .*\" 600000\n";
  double put_s = 0, get_s = 0, cpu = 0;
  bool same = false;
  for (auto _ : state) {
    std::filesystem::remove_all(dir / "data");
    const double c0 = ChildCpuSeconds();
    const std::string command = std::string(PHONESIM_PATH) + " --data " + (dir / "data").string() +
                                " --uart1 none --uart0 file:" + (dir / "uart0.txt").string() +
                                " --modem stdio --script " + (dir / "run.script").string() + " < /dev/null";
    FILE* p = ::popen(command.c_str(), "r");
    std::string out;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, p)) > 0;) out.append(chunk, n);
    ::pclose(p);
    cpu = ChildCpuSeconds() - c0;
    std::smatch m;
    if (std::regex_search(out, m, std::regex(R"(\[modem\] put .*: ok \d+ bytes in ([0-9.]+) s)"))) put_s = std::stod(m[1]);
    if (std::regex_search(out, m, std::regex(R"(\[modem\] get .*: ok \d+ bytes in ([0-9.]+) s)"))) get_s = std::stod(m[1]);
    same = std::system(("cmp -s " + (dir / "big.bin").string() + " " + (dir / "back.bin").string()).c_str()) == 0;
  }
  std::filesystem::remove_all(dir);
  if (!same || put_s <= 0 || get_s <= 0) state.SkipWithError("the transfer did not complete identically");
  state.counters["put_sim_MBps"] = put_s > 0 ? 16.0 / put_s : 0;
  state.counters["get_sim_MBps"] = get_s > 0 ? 16.0 / get_s : 0;
  state.counters["host_cpu_s"] = cpu;
}
BENCHMARK(BM_PutAndGet16MB)->Iterations(1)->Unit(benchmark::kSecond);

void BM_McopyAnchor(benchmark::State& state) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bench-mcopy-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string d = dir.string();
  const std::string make = "head -c " + std::to_string(kBytes) + " /dev/urandom > " + d +
                           "/big.bin && mkfs.fat -C " + d + "/fat.img 65536 >/dev/null";
  double put_cpu = 0, get_cpu = 0;
  bool same = std::system(make.c_str()) == 0;
  for (auto _ : state) {
    std::filesystem::remove(dir / "back.bin");
    (void)!std::system(("mdel -i " + d + "/fat.img ::/big.bin 2>/dev/null").c_str());
    double c0 = ChildCpuSeconds();
    same = same && std::system(("mcopy -i " + d + "/fat.img " + d + "/big.bin ::/big.bin").c_str()) == 0;
    put_cpu = ChildCpuSeconds() - c0;
    c0 = ChildCpuSeconds();
    same = same && std::system(("mcopy -i " + d + "/fat.img ::/big.bin " + d + "/back.bin").c_str()) == 0;
    get_cpu = ChildCpuSeconds() - c0;
    same = same && std::system(("cmp -s " + d + "/big.bin " + d + "/back.bin").c_str()) == 0;
  }
  std::filesystem::remove_all(dir);
  if (!same) state.SkipWithError("mcopy did not copy the file back identically");
  state.counters["put_cpu_s"] = put_cpu;
  state.counters["get_cpu_s"] = get_cpu;
}
BENCHMARK(BM_McopyAnchor)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_CopyAnchor(benchmark::State& state) {
  std::vector<char> file(kBytes, 1), window(512 * 1024), back(kBytes);
  for (auto _ : state) {
    for (size_t at = 0; at < kBytes; at += window.size()) {
      std::memcpy(window.data(), file.data() + at, window.size());
      std::memcpy(back.data() + at, window.data(), window.size());
    }
    benchmark::DoNotOptimize(back.data());
  }
}
BENCHMARK(BM_CopyAnchor)->Unit(benchmark::kMillisecond);

}  // namespace
