// The caption table of a SAMI file just under the 1 MB the player accepts (UTF-16LE, about
// 6,500 captions), beside ffmpeg reading the same file and writing it as SRT, in the same run:
//
//   BM_SmiParse   cpu_parse_s    host CPU seconds of CSmiParser::ReadCaptionBytes on the file
//                 cpu_ffmpeg_s   host CPU seconds of ffmpeg -i x.smi x.srt
//                 ratio          the two's ratio (goal: 1 or less)

#include <sys/resource.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Apps/VideoPlayer/AppUI/inc/SmiParser.h"

namespace {

double ChildCpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A UTF-16LE SAMI file of about aBytes bytes, with its byte-order mark.
std::string SamiFile(size_t aBytes) {
  std::string text =
      "<SAMI>\n<HEAD>\n<STYLE TYPE=\"text/css\">\n<!--\nP { margin-left:8pt; text-align:center; }\n-->\n"
      "</STYLE>\n</HEAD>\n<BODY>\n";
  for (int ms = 1000; text.size() * 2 + 512 < aBytes; ms += 1500) {
    text += "<SYNC Start=" + std::to_string(ms) + "><P Class=KRCC>\nCaption number " + std::to_string(ms) +
            "<br>and its second line\n";
  }
  text += "</BODY>\n</SAMI>\n";
  std::string wide = "\xFF\xFE";
  for (char c : text) {
    wide += c;
    wide += '\0';
  }
  return wide;
}

void BM_SmiParse(benchmark::State& state) {
  char tmpl[] = "/tmp/smi_bench.XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  const std::string file = dir + "/x.smi";
  const std::string bytes = SamiFile(CSmiParser::kFileBufferBytes);
  std::ofstream(file, std::ios::binary) << bytes;
  double parse = 0, ffmpeg = 0;
  int captions = 0;
  for (auto _ : state) {
    CSmiParser parser;
    const std::clock_t c0 = std::clock();
    const CCaptionDataSt* data = parser.ReadCaptionBytes(
        u"/a/x.smi", reinterpret_cast<const UINT8*>(bytes.data()), static_cast<UINT32>(bytes.size()));
    parse = double(std::clock() - c0) / CLOCKS_PER_SEC;
    captions = data != nullptr ? data->caption_num : 0;
    const double f0 = ChildCpu();
    if (std::system(("ffmpeg -nostdin -loglevel error -y -i '" + file + "' '" + dir + "/x.srt'").c_str()) != 0) {
      state.SkipWithError("ffmpeg could not convert the file");
    }
    ffmpeg = ChildCpu() - f0;
  }
  std::system(("rm -rf '" + dir + "'").c_str());
  if (captions == 0) state.SkipWithError("the file gave no captions");
  state.counters["captions"] = captions;
  state.counters["cpu_parse_s"] = parse;
  state.counters["cpu_ffmpeg_s"] = ffmpeg;
  state.counters["ratio"] = ffmpeg > 0 ? parse / ffmpeg : 0;
}
BENCHMARK(BM_SmiParse)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
