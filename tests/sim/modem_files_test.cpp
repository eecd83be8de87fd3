// The file service for the modem side, driven by the modem side's own peer (platform/modem)
// through phonesim: each row is one console command or raw message of the modem side, and the
// replies the phone sent back (their bytes as the peer logged them), the file-transfer window's
// bytes after the row and the data manager's record (its stand-in's log lines) are checked.
// Whole files travel both ways in every size class of the piece hand-over.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_phonesim.h"
#include "tests/support/panic_record_decoder.h"
#include "tests/support/temp_dir.h"

namespace {

using phonesim::testing::ProgramRun;
using phonesim::testing::run_phonesim;
using phonesim::testing::slurp;
using testsupport::TempDir;

std::string Hex32(uint32_t v) {
  char s[9];
  std::snprintf(s, sizeof s, "%02x%02x%02x%02x", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF, v >> 24);
  return s;
}
std::string Hex16(uint16_t v) {
  char s[5];
  std::snprintf(s, sizeof s, "%02x%02x", v & 0xFF, v >> 8);
  return s;
}
std::string HexBytes(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char s[3];
    std::snprintf(s, sizeof s, "%02x", c);
    out += s;
  }
  return out;
}
// A path as the link carries it: UTF-16LE, then the terminator.
std::string Wide(const std::string& path, bool terminated = true) {
  std::string out;
  for (char c : path) out += HexBytes(std::string(1, c)) + "00";
  return terminated ? out + "0000" : out;
}
// A listing's record of a folder, and of a file of the general type, not visible to Bluetooth.
std::string FolderRecord(const std::string& path) {
  return Hex16(static_cast<uint16_t>(path.size() + 1)) + Wide(path);
}
std::string FileRecord(const std::string& path, uint32_t size, int bt = 0) {
  return FolderRecord(path) + "ff00" + Hex32(size) + "0000" + (bt ? "01" : "00");
}

struct Row {
  std::string command;              // a console line of the modem side
  std::string done;                 // the regex of the modem side's line that ends the row
  std::vector<std::string> replies; // the phone's messages, "MAIN SUB HEX" (a prefix for "...")
  std::string window;               // "ADDRESS LENGTH" to show afterwards, and its bytes
  std::string window_bytes;
};

struct Outcome {
  std::vector<std::vector<std::string>> replies;  // per row
  std::vector<std::string> windows;               // per row, "" when none asked
  std::string log;                                // the firmware's debug output
  int exit_code = -1;
};

class ModemFilesTest : public ::testing::Test {
 protected:
  std::string Host(const std::string& name) const { return tmp_ / name; }
  void WriteHost(const std::string& name, const std::string& bytes) const {
    std::ofstream(Host(name), std::ios::binary) << bytes;
  }

  // One boot of the phone with a blank 16 MB card; the rows run in order, each after the last
  // has ended.
  Outcome RunRows(const std::vector<Row>& rows) {
    std::ostringstream script;
    script << "debug-mask 0x04201801\n";
    script << "until \"^\\[modem\\] connected$\" 4000\n";
    // The blank card is up (and reported) before the first row asks anything of it.
    script << "until \"^SD card need a format\\.$\" 4000\n";
    // No wait for the library's start-up: its rebuild walks the drives while the first rows
    // run, and each file the rows write must still be whole afterwards.
    for (size_t i = 0; i < rows.size(); ++i) {
      script << "modem console \"row" << i << "\"\n";
      script << "modem console \"" << rows[i].command << "\"\n";
      // A row may wait for several lines, one after the other (a file the library enters
      // after the transfer has ended).
      std::istringstream waits(rows[i].done);
      for (std::string wait; std::getline(waits, wait);) script << "until \"" << wait << "\" 30000\n";
      if (!rows[i].window.empty()) script << "modem console \"window " << rows[i].window << "\"\n";
    }
    script << "modem console \"row" << rows.size() << "\"\nrun 10\n";
    std::ofstream(Host("rows.script")) << script.str();
    const std::string data = Host("data" + std::to_string(runs_));
    const std::string uart0 = Host("uart0-" + std::to_string(runs_++) + ".txt");
    const ProgramRun r = run_phonesim(tmp_, {"--data", data, "--uart1", "none", "--uart0",
                                             "file:" + uart0, "--modem", "stdio",
                                             "--new-card", "16M", "--script", Host("rows.script")});
    Outcome out;
    out.exit_code = r.exit_code;
    out.log = slurp(uart0);
    EXPECT_EQ(r.exit_code, 0) << r.err << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    std::istringstream lines(r.out);
    int row = -1;
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_match(line, m, std::regex(R"(\[modem\] error: unknown command row(\d+) .*)"))) {
        row = std::stoi(m[1]);
        out.replies.resize(row + 1);
        out.windows.resize(row + 1);
      } else if (row >= 0 && (line.rfind("[modem] <- 4 ", 0) == 0 || line.rfind("[modem] <- 1 3 ", 0) == 0)) {
        // The file service's replies; the phone's other reports (card, panel) are not counted.
        out.replies[row].push_back(line.substr(11));
      } else if (row >= 0 && std::regex_match(line, m, std::regex(R"(\[modem\] window \S+: (\S*))"))) {
        out.windows[row] = m[1];
      }
    }
    EXPECT_EQ(out.replies.size(), rows.size() + 1) << r.out;
    out.replies.resize(rows.size() + 1);
    out.windows.resize(rows.size() + 1);
    for (size_t i = 0; i < rows.size(); ++i) {
      const auto& got = out.replies[i];
      EXPECT_EQ(got.size(), rows[i].replies.size()) << "row " << i << ": " << rows[i].command;
      for (size_t k = 0; k < got.size() && k < rows[i].replies.size(); ++k) {
        const std::string& want = rows[i].replies[k];
        if (want.size() > 3 && want.compare(want.size() - 3, 3, "...") == 0) {
          EXPECT_EQ(got[k].substr(0, want.size() - 3), want.substr(0, want.size() - 3)) << "row " << i << ": " << rows[i].command;
        } else {
          EXPECT_EQ(got[k], want) << "row " << i << ": " << rows[i].command;
        }
      }
      if (!rows[i].window.empty()) {
        EXPECT_EQ(out.windows[i], rows[i].window_bytes) << "row " << i << ": " << rows[i].command;
      }
    }
    return out;
  }

  TempDir tmp_;
  int runs_ = 0;
};

const std::string kSmall = "hello file server";  // 17 bytes
const std::string kFile = "/a/T/f.txt";

// The same first steps in every run, so the descriptor the modem side gets is the same.
std::vector<Row> OpeningRows() {
  return {
      {"mkdir /a/T", R"(^\[modem\] mkdir /a/T: .*)", {"4 4 00000000"}},
      {"put HOST/small.txt " + kFile, R"(^\[modem\] put .*: .*)", {"4 4"}},
      {"send 32 27 " + Wide(kFile), R"(^\[modem\] <- 4 21 .*)", {"4 21 ..."}},
  };
}

// The descriptor the phone gave the modem side's open in the opening rows (its reply carries it
// twice): a first boot learns it, since each later boot repeats the same steps.
std::string LearnHandle(const Outcome& o) {
  if (o.replies.size() < 3 || o.replies[2].empty()) return "ffffffff";
  return o.replies[2][0].substr(5, 8);
}

void Substitute(std::vector<Row>* rows, const std::string& key, const std::string& value) {
  for (Row& r : *rows) {
    for (std::string* s : {&r.command, &r.window_bytes}) *s = std::regex_replace(*s, std::regex(key), value);
    for (std::string& s : r.replies) s = std::regex_replace(s, std::regex(key), value);
  }
}

bool LogHas(const Outcome& o, const std::string& line) {
  return o.log.find("\n" + line + "\n") != std::string::npos || o.log.find(line + "\r\n") != std::string::npos;
}

TEST_F(ModemFilesTest, EachSubCommandAnswersWithItsReplyAndWindowBytes) {
  WriteHost("small.txt", kSmall);
  std::vector<Row> opening = OpeningRows();
  Substitute(&opening, "HOST", tmp_.path().string());
  const std::string handle = LearnHandle(RunRows(opening));
  ASSERT_NE(handle, "ffffffff");

  std::vector<Row> rows = OpeningRows();
  const std::vector<Row> more = {
      // The modem side's descriptors: reads only into the window, only on what it opened.
      {"send 32 28 <H>" + Hex32(0x1180000) + Hex32(17), R"(^\[modem\] <- 4 21 .*)", {"4 21 <H>11000000"},
       "0x1180000 17", HexBytes(kSmall)},
      {"send 32 28 <H>" + Hex32(0x00900000) + Hex32(4), R"(^\[modem\] <- 4 21 .*)", {"4 21 <H>ffffffff"}},
      {"send 32 28 <H>" + Hex32(0x137FFF0) + Hex32(0x20), R"(^\[modem\] <- 4 21 .*)", {"4 21 <H>ffffffff"}},
      {"send 32 29 <H>" + Hex32(0x01000000) + Hex32(4), R"(^\[modem\] <- 4 21 .*)", {"4 21 <H>ffffffff"}},
      {"send 32 40 <H>" + Hex32(6) + Hex32(0) + Hex32(0x1200000) + Hex32(4), R"(^\[modem\] <- 4 21 .*)",
       {"4 21 <H>04000000"}, "0x1200000 4", HexBytes("file")},
      {"send 32 40 <H>" + Hex32(6) + Hex32(0) + Hex32(0x3C00000) + Hex32(4), R"(^\[modem\] <- 4 21 .*)",
       {"4 21 <H>ffffffff"}},
      {"send 32 28 " + Hex32(0x55) + Hex32(0x1180000) + Hex32(4), R"(^\[modem\] <- 4 21 .*)",
       {"4 21 55000000ffffffff"}},
      {"send 32 30 <H>" + Hex32(4) + Hex32(0), R"(^\[modem\] <- 4 21 .*)", {"4 21 <H>04000000"}},
      {"send 32 32 <H>", R"(^\[modem\] <- 4 21 .*)", {"4 21 <H>04000000"}},
      {"send 32 30 <H>" + Hex32(0) + Hex32(0), R"(^\[modem\] <- 4 21 .*)", {"4 21 <H>00000000"}},
      // The file's own first bytes, still in the window from the read, written back over them.
      {"send 32 29 <H>" + Hex32(0x1180000) + Hex32(4), R"(^\[modem\] <- 4 21 .*)", {"4 21 <H>04000000"}},
      {"send 32 31 <H>", R"(^\[modem\] <- 4 21 .*)", {"4 21 <H>00000000"}},
      // Folder details: size, date, one file and no folder; the Bluetooth list of a folder whose
      // file is not visible: the separator only; a finished move enters the file in the library.
      {"send 32 10 0000" + Wide("/a/T"), R"(^\[modem\] <- 4 5 .*)", {"4 5 " + Hex32(17) + "..."}},
      {"send 32 25 " + Wide("/a/T"), R"(^\[modem\] <- 4 20 .*)", {"4 20 02000000"}, "0x1280000 2", "1c1c"},
      {"send 32 26 " + Wide(kFile) + "0000", R"(^\[modem\] -> 32 26 .*)", {}},
      {"ls /a/T", R"(^\[modem\] ls /a/T: .*)", {"4 1 " + Hex32(2 + 11 + 22)}, "0x1200000 35",
       "1c1c" + FileRecord(kFile, 17)},
      {"send 32 15 " + Wide(kFile), R"(^\[modem\] <- 4 12 .*)", {"4 12 11000000"}},
      {"send 32 16 " + Wide(kFile), R"(^\[modem\] <- 4 13 .*)", {"4 13 00"}},
      // An open makes no file.
      {"send 32 27 " + Wide("/a/T/none"), R"(^\[modem\] <- 4 21 .*)", {"4 21 ..."}},
      {"send 32 16 " + Wide("/a/T/none"), R"(^\[modem\] <- 4 13 .*)", {"4 13 ff"}},
      {"send 32 17 " + Wide(kFile), R"(^\[modem\] <- 4 15 .*)", {"4 15 ff00..."}},
      {"send 32 9 " + Wide(kFile) + "01", R"(^\[modem\] <- 4 4.*)", {"4 4"}},
      {"send 32 17 " + Wide(kFile), R"(^\[modem\] <- 4 15 .*)", {"4 15 bf00..."}},
      {"send 32 9 " + Wide(kFile) + "00", R"(^\[modem\] <- 4 4.*)", {"4 4"}},
      {"send 32 17 " + Wide(kFile), R"(^\[modem\] <- 4 15 .*)", {"4 15 ff00..."}},
      {"stat " + kFile, R"(^\[modem\] stat .*)", {"4 32 11000000..."}},
      {"mv " + kFile + " /a/T/g.txt", R"(^\[modem\] mv .*)", {"4 4 00000000"}},
      {"get /a/T/g.txt HOST/back.txt", R"(^\[modem\] get .*)", {"4 12 11000000", "4 3 11000000"},
       "0x1200000 17", HexBytes(kSmall)},
      {"rm /a/T/g.txt", R"(^\[modem\] rm .*)", {"4 4 00000000"}},
      {"rmdir /a/T", R"(^\[modem\] rmdir .*)", {"4 4 00000000"}},
      // Outside the user's drives, or a path without its terminator: refused.
      {"ls /c/", R"(^\[modem\] ls /c/: .*)", {"4 1 00000000"}},
      {"rm /c/fsdb.db", R"(^\[modem\] rm .*)", {"4 4 ffffffff"}},
      {"send 32 5 " + Wide("/a/Sounds", false), R"(^\[modem\] <- 4 4 .*)", {"4 4 ffffffff"}},
      {"send 32 4 " + Wide("/a/../c/fsdb.db"), R"(^\[modem\] <- 4 11 .*)", {"4 11 ffffffff"}},
      {"send 32 27 " + Wide("/c/fsdb.db"), R"(^\[modem\] <- 4 21 .*)", {"4 21 ffffffffffffffff"}},
      {"df a", R"(^\[modem\] df a: .*)", {"4 6 ..."}},
      {"format card", R"(^\[modem\] format card: .*)", {"1 3 00", "4 4"}},
      // The card's folders, then its files (the file system's own log file among them).
      {"ls /b/", R"(^\[modem\] ls /b/: .*)", {"4 1 ..."}, "0x1200000 68",
       FolderRecord("/b/My photos") + FolderRecord("/b/My video clips") + "1c1c"},
      {"df b", R"(^\[modem\] df b: .*)", {"4 6 " + Hex32(14 + 14 + 26 + 36)}, "0x1200000 10",
       "0400" + Wide("/b/")},
  };
  rows.insert(rows.end(), more.begin(), more.end());
  Substitute(&rows, "HOST", tmp_.path().string());
  Substitute(&rows, "<H>", handle);
  const Outcome o = RunRows(rows);
  EXPECT_EQ(slurp(Host("back.txt")), kSmall);
  // The library followed each change: each operation of the data manager says so.
  for (const char* line : {"[CDataManager::InsertFile] /a/T/f.txt", "[CDataManager::RenameFile]",
                           "[CDataManager::DeleteFile]", "CDataManager::removeFolder",
                           "[CDataManager::ExternalDBFormat]", "[CDataManager::SetProtection] /a/T/f.txt 1",
                           "[CDataManager::SetProtection] /a/T/f.txt 0"}) {
    EXPECT_TRUE(LogHas(o, line)) << line;
  }
  auto count = [&](const std::string& line) {
    size_t n = 0;
    for (size_t at = 0; (at = o.log.find(line, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  // The refused removal of /c/fsdb.db never reached the library; once for the put, once for
  // the finished move.
  EXPECT_EQ(count("[CDataManager::DeleteFile]"), 1u);
  EXPECT_EQ(count("[CDataManager::InsertFile] /a/T/f.txt"), 2u);
}

// Every size class of the hand-over, both ways: nothing, below one piece, exactly one piece,
// one byte more, exactly two pieces (each waited for, then an empty closing piece), and 1.2 MB.
TEST_F(ModemFilesTest, WholeFilesTravelBothWaysInEverySizeClass) {
  struct Size {
    uint32_t bytes;
    std::vector<std::string> put, get;
  };
  const uint32_t k = 0x80000;
  const std::vector<Size> sizes = {
      {0, {"4 4"}, {"4 12 00000000", "4 3 00000000"}},
      {500 * 1024, {"4 4"}, {"4 12 " + Hex32(500 * 1024), "4 3 " + Hex32(500 * 1024)}},
      {k, {"4 4"}, {"4 12 " + Hex32(k), "4 3 " + Hex32(k)}},
      {k + 1, {"4 4", "4 4"}, {"4 12 " + Hex32(k + 1), "4 3 " + Hex32(k), "4 3 01000000"}},
      {2 * k, {"4 4", "4 4", "4 4"}, {"4 12 " + Hex32(2 * k), "4 3 " + Hex32(k), "4 3 " + Hex32(k), "4 3 00000000"}},
      {1258291, {"4 4", "4 4", "4 4"},
       {"4 12 " + Hex32(1258291), "4 3 " + Hex32(k), "4 3 " + Hex32(k), "4 3 " + Hex32(1258291 - 2 * k)}},
  };
  std::mt19937 random(38);
  std::vector<Row> rows = {{"mkdir /b/X", R"(^\[modem\] mkdir .*)", {"4 4 00000000"}},
                           {"format card", R"(^\[modem\] format card: .*)", {"1 3 00", "4 4"}},
                           {"mkdir /a/X", R"(^\[modem\] mkdir .*)", {"4 4 00000000"}}};
  rows.erase(rows.begin());  // the blank card is formatted first
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::string bytes(sizes[i].bytes, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::string name = "f" + std::to_string(i);
    WriteHost(name, bytes);
    const std::string drive = i % 2 ? "/b/" : "/a/X/";
    rows.push_back({"put HOST/" + name + " " + drive + name, R"(^\[modem\] put .*)", sizes[i].put});
    rows.push_back({"get " + drive + name + " HOST/" + name + ".back", R"(^\[modem\] get .*)", sizes[i].get});
  }
  // A smaller file over a larger one leaves only the smaller one; a file that cannot be stored
  // takes all its pieces and then fails with the file system's result; a file that is not
  // there fails its send.
  rows.push_back({"put HOST/f5 /a/X/over", R"(^\[modem\] put .*)", sizes[5].put});
  rows.push_back({"put HOST/f1 /a/X/over", R"(^\[modem\] put .*)", sizes[1].put});
  rows.push_back({"get /a/X/over HOST/over.back", R"(^\[modem\] get .*)", sizes[1].get});
  rows.push_back({"put HOST/f5 /a/none/f5", R"(^\[modem\] put .*: fail -.*)", {"4 4", "4 4", "4 4 ..."}});
  rows.push_back({"get /a/none/f5 HOST/none.back", R"(^\[modem\] get .*: fail .*)", {"4 12 00000000", "4 11 ..."}});
  Substitute(&rows, "HOST", tmp_.path().string());
  RunRows(rows);
  EXPECT_TRUE(slurp(Host("over.back")) == slurp(Host("f1")));
  // Pieces reach the host file only whole: a failed get leaves nothing, not even a part.
  for (const auto& entry : std::filesystem::directory_iterator(tmp_.path())) {
    EXPECT_EQ(entry.path().filename().string().find("none.back"), std::string::npos) << entry.path();
  }
  for (size_t i = 0; i < sizes.size(); ++i) {
    const std::string name = "f" + std::to_string(i);
    EXPECT_TRUE(slurp(Host(name + ".back")) == slurp(Host(name))) << sizes[i].bytes << " bytes";
    EXPECT_EQ(slurp(Host(name)).size(), sizes[i].bytes);
  }
}

// Copies on the phone (a confirmation per 512 KB piece, the copy made anew, failures with the
// file system's result and no library row), the Bluetooth flags of single files, of a folder,
// of a finished move and of the whole card as the listings and folder queries show them, and a
// format of the internal drive.
TEST_F(ModemFilesTest, CopiesBluetoothFlagsAndTheInternalFormatChangeWhatTheListsShow) {
  WriteHost("small.txt", kSmall);
  std::string big(1258291, '\0');
  std::mt19937 random(23);
  for (char& c : big) c = static_cast<char>(random());
  WriteHost("big", big);
  const uint32_t k = 0x80000;
  const std::string f = "/a/C/f.txt", g = "/a/C/g.txt";
  const std::string any = R"(^\[modem\] <- 4 4.*)", bt_info = R"(^\[modem\] <- 4 29 .*)",
                    bt_list = R"(^\[modem\] <- 4 20 .*)";
  std::vector<Row> rows = {
      {"format card", R"(^\[modem\] format card: .*)", {"1 3 00", "4 4"}},
      {"mkdir /a/C", R"(^\[modem\] mkdir .*)", {"4 4 00000000"}},
      {"mkdir /a/E", R"(^\[modem\] mkdir .*)", {"4 4 00000000"}},
      {"put HOST/small.txt " + f, R"(^\[modem\] put .*)" "\n" R"(^\[CDataManager::InsertFile\] /a/C/f\.txt$)",
       {"4 4"}},
      // The copy passes through the copy buffer of the window.
      {"cp " + f + " " + g, R"(^\[modem\] cp .*: ok.*)", {"4 12 11000000", "4 4"}, "0x1280000 17", HexBytes(kSmall)},
      {"send 32 24 " + Wide(f) + "01", any, {"4 4"}},
      {"send 32 25 " + Wide("/a/C"), bt_list, {"4 20 " + Hex32(2 + 11 + 22)}, "0x1280000 35",
       "1c1c" + FileRecord(f, 17, 1)},
      {"ls /a/C", R"(^\[modem\] ls .*)", {"4 1 " + Hex32(2 + 2 * (11 + 22))}, "0x1200000 68",
       "1c1c" + FileRecord(f, 17, 1) + FileRecord(g, 17)},
      {"send 32 37 " + Wide("/a/C"), bt_info, {"4 29 00"}},
      // A finished move with the Bluetooth byte 1 makes the file visible and confirms it.
      {"send 32 26 " + Wide(g) + "0100", any, {"4 4"}},
      {"send 32 37 " + Wide("/a/C"), bt_info, {"4 29 01"}},
      {"send 32 36 " + Wide("/a/C") + "00", any, {"4 4"}},
      {"send 32 37 " + Wide("/a/C"), bt_info, {"4 29 00"}},
      {"send 32 25 " + Wide("/a/C"), bt_list, {"4 20 02000000"}, "0x1280000 2", "1c1c"},
      {"send 32 37 " + Wide("/a/E"), bt_info, {"4 29 00"}},
      {"send 32 37 " + Wide("/c/"), bt_info, {"4 29 00"}},
      {"send 32 24 " + Wide("/c/fsdb.db") + "01", any, {"4 4 ffffffff"}},
      // The card's files are visible all together, whatever folder the command names.
      {"mkdir /b/K", R"(^\[modem\] mkdir .*)", {"4 4 00000000"}},
      {"put HOST/small.txt /b/K/x.txt", R"(^\[modem\] put .*)" "\n" R"(^\[CDataManager::InsertFile\] /b/K/x\.txt$)",
       {"4 4"}},
      {"send 32 25 " + Wide("/b/K"), bt_list, {"4 20 02000000"}},
      {"send 32 36 " + Wide("/b/My photos") + "01", any, {"4 4"}},
      {"send 32 25 " + Wide("/b/K"), bt_list, {"4 20 " + Hex32(2 + 11 + 22)}, "0x1280000 35",
       "1c1c" + FileRecord("/b/K/x.txt", 17, 1)},
      {"send 32 36 " + Wide("/b/") + "00", any, {"4 4"}},
      // Three pieces, then a shorter file over the copy leaves only the shorter one.
      {"put HOST/big /a/C/big", R"(^\[modem\] put .*)", {"4 4", "4 4", "4 4"}},
      {"cp /a/C/big /b/big", R"(^\[modem\] cp .*: ok.*)", {"4 12 " + Hex32(1258291), "4 4", "4 4", "4 4"}},
      {"get /b/big HOST/big.back", R"(^\[modem\] get .*)",
       {"4 12 " + Hex32(1258291), "4 3 " + Hex32(k), "4 3 " + Hex32(k), "4 3 " + Hex32(1258291 - 2 * k)}},
      {"cp " + f + " /b/big", R"(^\[modem\] cp .*: ok.*)", {"4 12 11000000", "4 4"}},
      {"get /b/big HOST/over.back", R"(^\[modem\] get .*)", {"4 12 11000000", "4 3 11000000"}},
      // No source, the file onto itself, a destination outside the user's drives.
      {"cp /a/C/none /a/C/h", R"(^\[modem\] cp .*: fail.*)", {"4 12 00000000", "4 4 ..."}},
      {"send 32 16 " + Wide("/a/C/h"), R"(^\[modem\] <- 4 13 .*)", {"4 13 ff"}},
      {"cp " + f + " /a/C/F.TXT", R"(^\[modem\] cp .*: fail.*)", {"4 12 11000000", "4 4 ffffffff"}},
      {"cp " + f + " /c/f.txt", R"(^\[modem\] cp .*: fail.*)", {"4 12 11000000", "4 4 ffffffff"}},
      {"send 32 15 " + Wide(f), R"(^\[modem\] <- 4 12 .*)", {"4 12 11000000"}},
      // The internal drive made anew: its default folders only.
      {"send 32 48 00", any, {"1 3 00", "4 4"}},
      {"send 32 16 " + Wide(f), R"(^\[modem\] <- 4 13 .*)", {"4 13 ff"}},
      {"ls /a/Sounds", R"(^\[modem\] ls .*)", {"4 1 " + Hex32(2 + 2 + 32)}, "0x1200000 36",
       FolderRecord("/a/Sounds/Music") + "1c1c"},
  };
  Substitute(&rows, "HOST", tmp_.path().string());
  const Outcome o = RunRows(rows);
  EXPECT_TRUE(slurp(Host("big.back")) == big);
  EXPECT_EQ(slurp(Host("over.back")), kSmall);
  // The library entered the copies (the Bluetooth flags above are its rows'), not the refused
  // ones.
  for (const char* line : {"[CDataManager::InsertFile] /a/C/g.txt", "[CDataManager::InsertFile] /b/big"}) {
    EXPECT_TRUE(LogHas(o, line)) << line;
  }
  for (const char* line : {"[CDataManager::InsertFile] /a/C/h", "[CDataManager::InsertFile] /a/C/F.TXT"}) {
    EXPECT_FALSE(LogHas(o, line)) << line;
  }
}

// The internal drive's format erases the panic records stored in the flash (a record made by a
// first run, through the serial shell's "reset", is gone after the modem side's format).
TEST_F(ModemFilesTest, FormattingTheInternalDriveErasesTheStoredPanicRecords) {
  constexpr uint64_t kSlotBytes = 131072;
  const std::string flash = Host("data0") + "/flash.img";
  auto first_slot_magic = [&] {
    std::vector<uint8_t> b(kSlotBytes);
    std::ifstream in(flash, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(3761 * kSlotBytes));
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return testsupport::decode_panic_record(b).magic;
  };
  std::ofstream(Host("panic.script")) << "until \"DBG Level 1\" 2000\nconsole \"reset\"\nrun 2000\n";
  const ProgramRun panic = run_phonesim(tmp_, {"--data", Host("data0"), "--uart1", "none", "--shell", "--script",
                                               Host("panic.script")});
  ASSERT_EQ(panic.exit_code, 2) << panic.err;
  ASSERT_EQ(first_slot_magic(), 0x9216u);
  RunRows({{"send 32 48 00", R"(^\[modem\] <- 4 4.*)", {"1 3 00", "4 4"}}});
  EXPECT_NE(first_slot_magic(), 0x9216u);
}

}  // namespace
