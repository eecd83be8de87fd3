// A 16 MB file put onto the phone's internal drive by the modem side and got back, through the
// file-transfer window in 512 KB pieces, in phonesim (fast time), beside mtools putting the
// same 16 MB on a FAT image and getting it back (the anchor), in the same benchmark.
//
// Counters:
//   put_cpu_s, get_cpu_s      host CPU seconds phonesim spent on each transfer (read from
//                             /proc, in clock ticks, as the modem side's console reports each one
//                             done; median of 3 runs)
//   mcopy_put_cpu_s, ..._get  the anchor: mcopy's CPU seconds for the same (median of 3)
//   put_x, get_x              the ratios                                      (goal: within 4)
//   put_sim_MBps, get_sim_MBps megabytes per simulated second
// PHONESIM in the environment names another phonesim to run (an earlier build, for a before and
// after). BM_CopyAnchor: the host's plain copy of the 16 MB twice (into the window and out), what a
// transfer costs at least.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

extern char** environ;

namespace {

constexpr size_t kBytes = 16u << 20;

double ChildCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// CPU seconds the running process `pid` has used so far.
double CpuOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string f;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(f);
  }
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

struct Transfer {
  double put_sim_s = 0, get_sim_s = 0, put_cpu = 0, get_cpu = 0;
  bool same = false;
};

// One phonesim run: connected, put, get; the CPU it used at each of those console lines.
Transfer PutAndGet(const std::filesystem::path& dir) {
  Transfer t;
  std::filesystem::remove_all(dir / "data");
  const std::string data = (dir / "data").string(), uart0 = "file:" + (dir / "uart0.txt").string(),
                    script = (dir / "run.script").string();
  const char* other = std::getenv("PHONESIM");
  const std::string phonesim = other != nullptr && *other != '\0' ? other : PHONESIM_PATH;
  std::vector<std::string> args = {phonesim, "--data", data, "--uart1", "none", "--uart0", uart0,
                                   "--modem", "stdio", "--script", script};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) return t;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, phonesim.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return t;
  }
  FILE* in = ::fdopen(out[0], "r");
  double connected = 0, put_done = 0;
  std::smatch m;
  const std::regex put(R"(\[modem\] put .*: ok \d+ bytes in ([0-9.]+) s)"),
      get(R"(\[modem\] get .*: ok \d+ bytes in ([0-9.]+) s)");
  char line[4096];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    const std::string text = line;
    if (text.rfind("[modem] connected", 0) == 0) {
      connected = CpuOf(pid);
    } else if (std::regex_search(text, m, put)) {
      put_done = CpuOf(pid);
      t.put_cpu = put_done - connected;
      t.put_sim_s = std::stod(m[1]);
    } else if (std::regex_search(text, m, get)) {
      t.get_cpu = CpuOf(pid) - put_done;
      t.get_sim_s = std::stod(m[1]);
    }
  }
  std::fclose(in);
  int status = 0;
  ::waitpid(pid, &status, 0);
  t.same = std::system(("cmp -s " + (dir / "big.bin").string() + " " + (dir / "back.bin").string()).c_str()) == 0;
  return t;
}

void BM_PutAndGet16MBBesideMcopy(benchmark::State& state) {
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
  const std::string d = dir.string();
  bool same = std::system(("mkfs.fat -C " + d + "/fat.img 65536 >/dev/null").c_str()) == 0;
  Transfer t;
  std::vector<double> put_cpu, get_cpu, mput, mget;
  for (auto _ : state) {
    for (int i = 0; i < 3; ++i) {
      t = PutAndGet(dir);
      same = same && t.same;
      put_cpu.push_back(t.put_cpu);
      get_cpu.push_back(t.get_cpu);
    }
    t.put_cpu = Median(put_cpu);
    t.get_cpu = Median(get_cpu);
    for (int i = 0; i < 3; ++i) {
      std::filesystem::remove(dir / "back2.bin");
      (void)!std::system(("mdel -i " + d + "/fat.img ::/big.bin 2>/dev/null").c_str());
      double c0 = ChildCpuSeconds();
      same = same && std::system(("mcopy -i " + d + "/fat.img " + d + "/big.bin ::/big.bin").c_str()) == 0;
      mput.push_back(ChildCpuSeconds() - c0);
      c0 = ChildCpuSeconds();
      same = same && std::system(("mcopy -i " + d + "/fat.img ::/big.bin " + d + "/back2.bin").c_str()) == 0;
      mget.push_back(ChildCpuSeconds() - c0);
    }
    same = same && std::system(("cmp -s " + d + "/big.bin " + d + "/back2.bin").c_str()) == 0;
  }
  std::filesystem::remove_all(dir);
  if (!same || t.put_sim_s <= 0 || t.get_sim_s <= 0) state.SkipWithError("a transfer did not complete identically");
  const double mp = std::max(Median(mput), 0.001), mg = std::max(Median(mget), 0.001);
  state.counters["put_cpu_s"] = t.put_cpu;
  state.counters["get_cpu_s"] = t.get_cpu;
  state.counters["mcopy_put_cpu_s"] = mp;
  state.counters["mcopy_get_cpu_s"] = mg;
  state.counters["put_x"] = t.put_cpu / mp;
  state.counters["get_x"] = t.get_cpu / mg;
  state.counters["put_sim_MBps"] = t.put_sim_s > 0 ? 16.0 / t.put_sim_s : 0;
  state.counters["get_sim_MBps"] = t.get_sim_s > 0 ? 16.0 / t.get_sim_s : 0;
  std::printf("figure put_get_16MB: put_cpu_s=%.3f get_cpu_s=%.3f mcopy_put_cpu_s=%.3f mcopy_get_cpu_s=%.3f "
              "put_x=%.1f get_x=%.1f (goal: within 4)\n",
              t.put_cpu, t.get_cpu, mp, mg, t.put_cpu / mp, t.get_cpu / mg);
}
BENCHMARK(BM_PutAndGet16MBBesideMcopy)->Iterations(1)->Unit(benchmark::kSecond);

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
