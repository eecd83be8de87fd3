// SAMI captions: files written in UTF-8, turned into UTF-16LE by iconv and parsed; the caption
// table of each (times, lines, order, the 600-unit default, overlaps), the files refused, the
// cuts of long lines and captions; the caption found over a sweep of play times against the
// cues ffmpeg reads from the same file; and mutated files that must parse without a crash or
// a hang.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Apps/VideoPlayer/AppUI/inc/SmiParser.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The UTF-8 text as the phone's subtitle files are: UTF-16LE with its byte-order mark, by iconv.
std::string Utf16(const testsupport::TempDir& dir, const std::string& utf8) {
  const std::string in = dir.WriteFile("in.txt", utf8);
  const std::string out = dir / "x.smi";
  Shell("iconv -f UTF-8 -t UTF-16 '" + in + "' > '" + out + "'");
  return ReadAll(out);
}

std::string Header(const char* align = "center") {
  return std::string("<SAMI>\n<HEAD>\n<STYLE TYPE=\"text/css\">\n<!--\nP { margin-left:8pt;\n text-align:") + align +
         ";\n}\n.KRCC { Name:Korean; lang:ko-KR; }\n-->\n</STYLE>\n</HEAD>\n<BODY>\n";
}
const char* const kTail = "</BODY>\n</SAMI>\n";

std::string Sync(int ms, const std::string& text) {
  return "<SYNC Start=" + std::to_string(ms) + "><P Class=KRCC>\n" + text + "\n";
}

std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

CCaptionDataSt* Parse(CSmiParser& parser, const std::string& bytes) {
  return parser.ReadCaptionBytes(u"/a/x.smi", reinterpret_cast<const UINT8*>(bytes.data()),
                                 static_cast<UINT32>(bytes.size()));
}

// The captions as "start-end:line|line" texts.
std::vector<std::string> Table(const CCaptionDataSt* data) {
  std::vector<std::string> out;
  if (data == nullptr) return out;
  for (int i = 0; i < data->caption_num; ++i) {
    const Caption& c = data->Captions[static_cast<size_t>(i)];
    std::string s = std::to_string(c.start) + "-" + std::to_string(c.end) + ":";
    for (int l = 0; l < c.lines; ++l) {
      if (l > 0) s += "|";
      s.append(c.text[l].begin(), c.text[l].end());
    }
    out.push_back(s);
  }
  return out;
}

TEST(SmiParserTest, CaptionTablesOfFiles) {
  testsupport::TempDir dir;
  const struct {
    const char* name;
    std::string body;
    std::vector<std::string> table;
  } kCases[] = {
      {"hello world, then an empty paragraph at the end",
       Header() + Sync(1500, "Hello<br>World") + Sync(4000, "&nbsp;") + kTail,
       {"150-399:Hello|World", "400-401:"}},
      {"an empty paragraph starts the next caption instead",
       Header() + Sync(1000, "A") + Sync(2000, "&nbsp;") + Sync(2500, "B") + Sync(3000, "C") + kTail,
       {"100-199:A", "250-299:B", "300-301:C"}},
      {"an earlier start moves before; an end not past the start lasts 600",
       Header() + Sync(3000, "A") + Sync(2000, "B") + kTail, {"200-201:B", "300-900:A"}},
      {"equal starts keep the file's order", Header() + Sync(1000, "A") + Sync(1000, "B") + kTail,
       {"100-399:A", "400-1000:B"}},
      {"overlaps are shared out", Header() + Sync(3000, "A") + Sync(1000, "B") + Sync(3200, "C") + kTail,
       {"100-309:B", "310-614:A", "615-1215:C"}},
      {"spaces, tabs, braces and tags inside the text",
       Header() + Sync(1000, "  a&nbsp;&nbsp;b\t{c}  <font color=red>d</font>\ne<br>") + Sync(2000, "x") + kTail,
       {"100-199:a b c} de", "200-201:x"}},
      {"a fourth line is dropped", Header() + Sync(1000, "1<br>2<br>3<br>4") + Sync(2000, "x") + kTail,
       {"100-199:1|2|3", "200-201:x"}},
      {"two SYNCs on one line", Header() + "<SYNC Start=1000><P>A<SYNC Start=2000><P>B\n" + kTail,
       {"100-199:A", "200-201:B"}},
      {"a negative time counts as 0", Header() + Sync(-50, "A") + Sync(1000, "B") + kTail, {"0-99:A", "100-101:B"}},
      {"no text-align in the header", std::string("<SAMI>\n<STYLE>\nP { x }\n</STYLE>\n") + Sync(1000, "A") + kTail, {}},
      {"no header", std::string("<SAMI>\n") + Sync(1000, "A") + kTail, {}},
      {"<SAMI> written otherwise", std::string("<sami>\n") + Header().substr(7) + Sync(1000, "A") + kTail, {}},
      {"<SAMI> on line 101", std::string(100, '\n') + Header() + Sync(1000, "A") + kTail, {}},
      {"<SAMI> on line 100", std::string(99, '\n') + Header() + Sync(1000, "A") + Sync(2000, "B") + kTail,
       {"100-199:A", "200-201:B"}},
      {"an empty file", "", {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    CSmiParser parser;
    EXPECT_EQ(Table(Parse(parser, Utf16(dir, c.body))), c.table);
  }
  const struct {
    const char* align;
    UINT alignment;
  } kAlign[] = {{"left", 1}, {"right", 3}, {"center", 2}, {"Left", 2}};
  for (const auto& a : kAlign) {
    CSmiParser parser;
    const CCaptionDataSt* data = Parse(parser, Utf16(dir, Header(a.align) + Sync(1000, "A") + kTail));
    ASSERT_NE(data, nullptr) << a.align;
    EXPECT_EQ(data->alignment, a.alignment) << a.align;
  }
}

TEST(SmiParserTest, LongLinesAndFilesAreCut) {
  testsupport::TempDir dir;
  CSmiParser parser;
  // One source line of 300 letters keeps its first 255 characters; "<SYNC" ends it nowhere.
  const std::string line300(300, 'a');
  CCaptionDataSt* data = Parse(parser, Utf16(dir, Header() + "<SYNC Start=1000><P>\n" + line300 + "\n" +
                                                       Sync(2000, "b") + kTail));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Captions[0].text[0], std::u16string(255, u'a'));
  // Source lines joined into one caption line stop at 257 characters.
  std::string joined;
  for (int i = 0; i < 5; ++i) joined += std::string(200, static_cast<char>('a' + i)) + "\n";
  data = Parse(parser, Utf16(dir, Header() + "<SYNC Start=1000><P>\n" + joined + Sync(2000, "b") + kTail));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->Captions[0].text[0], std::u16string(200, u'a') + std::u16string(57, u'b'));

  // A file just within the buffer parses; one byte more is refused.
  std::string file = Utf16(dir, Header() + Sync(1000, "A") + Sync(2000, "B") + kTail);
  std::string padded = file;
  padded.resize(CSmiParser::kFileBufferBytes, '\n');
  EXPECT_EQ(Table(Parse(parser, padded)).size(), 2u);
  padded.push_back('\n');
  EXPECT_EQ(Parse(parser, padded), nullptr);
  EXPECT_EQ(parser.ReadCaptionFile(nullptr), nullptr);
}

struct Cue {
  long from, to;  // ms
  std::u16string text;
};

// The cues of ffmpeg's SRT output.
std::vector<Cue> SrtCues(const std::string& srt) {
  std::vector<Cue> cues;
  size_t pos = 0;
  auto ms = [](const std::string& s) {
    int h, m, sec, milli;
    std::sscanf(s.c_str(), "%d:%d:%d,%d", &h, &m, &sec, &milli);
    return ((h * 60L + m) * 60 + sec) * 1000 + milli;
  };
  while (true) {
    const size_t arrow = srt.find(" --> ", pos);
    if (arrow == std::string::npos) break;
    const size_t lineStart = srt.rfind('\n', arrow) + 1;
    const size_t lineEnd = srt.find('\n', arrow);
    Cue c{ms(srt.substr(lineStart, arrow - lineStart)), ms(srt.substr(arrow + 5, lineEnd - arrow - 5)), {}};
    const size_t blank = srt.find("\n\n", lineEnd);
    std::string text = srt.substr(lineEnd + 1, (blank == std::string::npos ? srt.size() : blank) - lineEnd - 1);
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    c.text = U16(text);
    // An empty paragraph shows nothing.
    if (!text.empty()) cues.push_back(c);
    pos = lineEnd;
  }
  return cues;
}

TEST(SmiParserTest, TheCaptionOfEachMomentIsFfmpegs) {
  testsupport::TempDir dir;
  const std::string body = Header() + Sync(1000, "One") + Sync(2500, "Two<br>lines") + Sync(3000, "&nbsp;") +
                           Sync(4200, "Three") + Sync(4800, "Four") + Sync(7000, "&nbsp;") + kTail;
  const std::string bytes = Utf16(dir, body);
  const std::string srt = Shell("ffmpeg -v error -i '" + (dir / "x.smi") + "' -f srt - 2>&1");
  const std::vector<Cue> cues = SrtCues(srt);
  ASSERT_EQ(cues.size(), 4u) << srt;
  CSmiParser parser;
  CCaptionDataSt* data = Parse(parser, bytes);
  ASSERT_NE(data, nullptr);
  // Forward, then backward and in jumps as a seek does; 20 ms either side of a cue's edges
  // is left out, where the table ends one unit early.
  std::vector<long> times;
  for (long t = 10; t < 7000; t += 30) times.push_back(t);
  for (long t = 6990; t > 0; t -= 170) times.push_back(t);
  for (long t : {5000L, 1200L, 4300L, 2600L, 100L, 6500L}) times.push_back(t);
  for (long t : times) {
    const Cue* want = nullptr;
    bool edge = false;
    for (const Cue& c : cues) {
      if (std::labs(t - c.from) <= 20 || std::labs(t - c.to) <= 20) edge = true;
      if (c.from <= t && t < c.to) want = &c;
    }
    if (edge) continue;
    const Caption* got = parser.GetCaption(data, static_cast<UINT32>(t / 10));
    ASSERT_EQ(got != nullptr, want != nullptr) << t;
    if (got == nullptr) continue;
    std::u16string text;
    for (int l = 0; l < got->lines; ++l) text += (l > 0 ? u"\n" : u"") + got->text[l];
    EXPECT_EQ(text, want->text) << t;
  }
}

TEST(SmiParserTest, MutatedFilesParseWithoutHarm) {
  testsupport::TempDir dir;
  const std::string seed = Utf16(dir, Header("left") + Sync(1000, "Hello<br>World") + Sync(2000, "&nbsp;") +
                                          Sync(2500, "a  b\t{c}<font>d</font>") + Sync(900, "x<br>y<br>z<br>w") +
                                          "<SYNC Start=3000><P>A<SYNC Start=3100><P>B\n" + kTail);
  const std::vector<std::string> tokens = {"<", ">", "<br>", "&nbsp;", "Start=", "<SYNC Start=", "<P", "\n",
                                           "\r", "-", "9", "{", "<SAMI>", "</STYLE>", "text-align:"};
  std::mt19937 rng(20261215);
  CSmiParser parser;
  size_t parsed = 0;
  for (int i = 0; i < 100000; ++i) {
    std::string f = seed;
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits && !f.empty(); ++e) {
      const size_t at = rng() % f.size();
      switch (rng() % 5) {
        case 0:
          f[at] = static_cast<char>(rng());
          break;
        case 1:
          f.erase(at, 1 + rng() % 16);
          break;
        case 2: {
          // A token in UTF-16LE, at an even or odd byte.
          std::string wide;
          for (char ch : tokens[rng() % tokens.size()]) wide += std::string{ch, '\0'};
          f.insert(at, wide);
          break;
        }
        case 3:
          f.insert(at, f.substr(rng() % f.size(), rng() % 64));
          break;
        default:
          f.resize(at);
          break;
      }
    }
    CCaptionDataSt* data = Parse(parser, f);
    if (data == nullptr) continue;
    ++parsed;
    ASSERT_EQ(static_cast<size_t>(data->caption_num), data->Captions.size());
    for (const Caption& c : data->Captions) {
      ASSERT_LE(c.lines, 3);
      for (int l = 0; l < c.lines; ++l) ASSERT_LE(c.text[l].size(), CSmiParser::kCaptionLineChars);
    }
    for (UINT32 t : {1u, 100u, 250u, 99u, 400u, 0u, 310u, 100000u, 0xFFFFFFFFu}) {
      const Caption* c = parser.GetCaption(data, t);
      if (c != nullptr) {
        ASSERT_LE(c->start, t);
        ASSERT_GE(c->end, t);
        ASSERT_LE(c->lines, 3);
      }
    }
  }
  // The mutations leave most files readable, so the parser's paths were walked.
  EXPECT_GT(parsed, 10000u);
}

}  // namespace
