// Whole phones driven the way a person and the modem side drive them, judged from outside:
// every Bluetooth status word the modem side can send, before, after and without its connect
// notice, each followed by an application closing over the main menu; and seeded random
// sessions of keys, touches, applications opened from the main menu, cards, shell commands,
// the modem side's named events, puts, factory tests and raw messages of random bytes, and a
// PC on the cable over mass storage and MTP, after which the card
// and the flash drives pass fsck.fat, the library database passes SQLite's integrity check,
// the phone powers on again, and a second run of the same session into a data folder of
// another name's length prints the same serial output byte for byte; and sessions cut short by
// power cuts at random moments, each followed by the same checks and a power-on over what it
// left.
//
// PHONE_SESSION_SEED and PHONE_SESSION_SECONDS (simulated seconds) choose another session or a
// longer one, e.g. PHONE_SESSION_SECONDS=1800 for half an hour; PHONE_SESSION_KEEP names a
// folder that gets the session's script and its serial output.

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_phonesim.h"
#include "tests/QNV5/image_device.h"

namespace {

using phonesim::testing::ProgramRun;
using phonesim::testing::run_phonesim;
using qnv5test::run;

// The file system's area starts at flash byte 0x3C00000; its partition table gives the drives.
constexpr uint64_t kAreaSector = 0x3C00000 / 512;

// "/b/a.mp3" as the modem side's play request carries it: type 2, then the path in UTF-16BE.
constexpr const char* kPlayRequest = "modem send 32 3 0002002f0062002f0061002e006d007000330000000000000000\n";

unsigned long EnvNumber(const char* name, unsigned long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtoul(v, nullptr, 0) : fallback;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// ---- Bluetooth status words ----

enum class Notice { kBefore, kAfter, kWithout };

TEST(BluetoothStatusWords, NoWordStopsThePhoneAndTheMainMenuActsOnWhatThePhoneBelieves) {
  const unsigned kWords[] = {0,    1,    2,    4,      8,     16,     32,
                             64,   128,  0xFF, 0x0100, 0x8000, 0xFFFF};
  const Notice kNotices[] = {Notice::kBefore, Notice::kAfter, Notice::kWithout};
  struct Row {
    unsigned word;
    Notice notice;
  };
  std::vector<Row> rows;
  std::string script = "debug-mask 0x04010801\nuntil \"^\\\\[INIT\\\\] T_INIT done$\" 5000\nrun 2500\n";
  for (unsigned word : kWords) {
    for (Notice notice : kNotices) {
      char marker[80];
      // Each row starts with a clock setting of its own, which the log shows: the row's marker.
      std::snprintf(marker, sizeof marker, "modem console \"time 2027-01-01 00:%02zu:%02zu\"\n",
                    rows.size() / 60, rows.size() % 60);
      rows.push_back({word, notice});
      script += marker;
      // Both views start apart from nothing: no status, no headset.
      script += "modem console \"bt status 0\"\nmodem console \"bt av off\"\nrun 300\n";
      const std::string status = "modem console \"bt status " + std::to_string(word) + "\"\n";
      if (notice == Notice::kBefore) script += "modem console \"bt av on\"\nrun 100\n" + status;
      if (notice == Notice::kAfter) script += status + "run 100\nmodem console \"bt av on\"\n";
      if (notice == Notice::kWithout) script += status;
      script += "run 300\n";
      script += kPlayRequest;
      // The modem side's "music off" closes the player it started.
      script += "run 1000\nmodem send 1024 2\nrun 2700\n";
    }
  }
  script += "run 500\n";

  testsupport::TempDir tmp;
  std::ofstream(tmp / "words.script") << script;
  const ProgramRun r = run_phonesim(tmp, {"--data", tmp / "phone-data", "--uart1", "none",
                                          "--script", tmp / "words.script"});
  ASSERT_EQ(r.exit_code, 0) << r.err << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);

  // The log cut at the rows' markers.
  std::vector<std::string> parts;
  for (const std::string& l : Lines(r.out)) {
    if (l.rfind("[AppMsgTask] time: 2027-01-01 00:", 0) == 0) parts.emplace_back();
    if (!parts.empty()) parts.back() += l + "\n";
  }
  ASSERT_EQ(parts.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    const bool notified = row.notice != Notice::kWithout;
    const bool claimed = (row.word & 2) != 0;
    SCOPED_TRACE("word " + std::to_string(row.word) + ", notice " +
                 (row.notice == Notice::kBefore ? "before" : notified ? "after" : "never"));
    const std::string& part = parts[i];
    auto has = [&](const std::string& text) { return part.find(text) != std::string::npos; };
    char status[64];
    std::snprintf(status, sizeof status, "[BT] CBluetoothManager::SetStatus(%04x)", row.word);
    EXPECT_TRUE(has(status)) << part;
    // The main menu, back in front, asks whether the headset is connected. The phone believes
    // what the modem side's word says: a headset it claims is taken as connected (with the
    // error line when this side was never told) and let go, since the main menu plays nothing.
    EXPECT_TRUE(has("[BT] CBluetoothManager::IsAVConnected()")) << part;
    EXPECT_EQ(has("[BT][ERROR] AV is yet connected."), claimed) << part;
    EXPECT_EQ(has("[BT] CBluetoothManager::DisconnectAV()"), claimed) << part;
    EXPECT_EQ(has("[ERROR] BT status is not matched."), claimed && !notified) << part;
    EXPECT_EQ(has("[BT][WARN] BT status is not matched."), !claimed && notified) << part;
  }
}

// ---- Random sessions ----

// A small generator of our own, so that a seed means the same session on every host.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<uint32_t>(state_ >> 32);
  }
  unsigned Below(unsigned n) { return Next() % n; }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) { return items[Below(N)]; }

 private:
  uint64_t state_;
};

// What the modem side's console can do that a person causes over there. The deliberate panic
// request and the debug level (which changes what the phone prints) are left out.
const char* const kModemEvents[] = {
    "call Alice",         "call Bob video",        "answer",               "hangup",
    "sms",                "message 1 unread",      "message 3 read",       "alarm \\\"Wake up\\\" snooze",
    "alarm \\\"Tea\\\"",  "alarm-end",             "battery 3",            "battery 1",
    "battery 0",          "charger on",            "charger off",          "bt-info 2",
    "bt-info 0",          "bt status 3",           "bt status 0",          "bt status 65535",
    "bt av on",           "bt av off",             "bt hf on",             "bt hf off",
    "bt play",            "lock on",               "lock off",             "cover closed",
    "cover open",         "profile 2",             "profile 0",            "wake",
    "tv on pal",          "tv off",                "earjack in",           "earjack out",
    "earjack-key 0",      "usb plug",              "usb unplug",           "card insert",
    "card remove",        "amp 17",                "amp 0",                "audio-path 1",
    "audio-path 0",       "audio-path 9",          "midi-volume 3",        "screen on",
    "screen ap",          "touch click 4",         "touch sweep 1 20 -3",  "mp3-status",
    "exit-apps",          "privacy on",            "privacy off",          "date-format 1 2",
    "time 2027-06-07 08:09:10",                    "language 1",
};
// Files the modem side asks the phone to play or show, present or not.
const char* const kPlayRequests[] = {
    kPlayRequest,
    "modem send 32 3 0000002f0061002f0078002e006a0070006700000000000000\n",
    "modem send 32 3 0001002f0062002f0076002e006d007000340000000000000000\n",
};
// The modem side's message categories, for raw messages of any sub-command and random bytes:
// what a faulty or newer modem side might send.
const uint32_t kCategories[] = {1,   2,   4,    8,    16,      32,         64,        128,
                                256, 512, 1024, 2048, 0x10000, 0x10000000, 0x20000000};
// The deliberate panic request, and the debug level (which changes what the phone prints).
bool Excluded(uint32_t main, unsigned sub) {
  return (main == 0x20000000 && sub == 3) || (main == 16 && sub == 13);
}

// What a developer types on the serial shell meanwhile; its memory figures must repeat too.
const char* const kShellCommands[] = {"free", "mem", "vfree", "ts", "ui_state", "key"};
// The modem side's factory display and camera tests (main 0x20000000, sub 1, the test code):
// colours, the backlight step, black, the test picture, the panel's sleep, the text screen and
// its close. The camcorder test records until its code comes again, which plays the clip
// back, and a third stops it: it comes as a triple.
const char* const kFactoryTests[] = {"01", "02", "03", "04", "05", "06", "09", "10", "11", "12"};
// Files the modem side puts on the phone, as a person's transfers do.
const char* const kPuts[] = {
    "modem console \"put note.txt /a/Other files/note.txt\"\n",
    "modem console \"put pic.jpg /a/pic.jpg\"\n",
    "modem console \"put pic.jpg /b/pic.jpg\"\n",
};
const char* const kPads[] = {"nw", "left", "sw", "up", "centre", "down", "ne", "right", "se"};

// A session on a phone powered on afresh (its blank card formatted first), or over what an
// earlier one left; a power cut ends it `cut_at_ms` into it (none: it ends quietly).
struct SessionStart {
  bool blank_card = true;
  long long cut_at_ms = -1;
};

std::string RandomSession(uint64_t seed, unsigned seconds, SessionStart start = {}) {
  Random rnd(seed);
  // The modem side's debug level wakes the shell and sets the mask at start-up; then the blank
  // card in the slot is formatted at the modem side's request before the person starts.
  std::string s = "until \"^===> DBG Level 1$\" 10000\ndebug-mask 0x04000801\n";
  s += start.blank_card ? "until \"^\\\\[INIT\\\\] T_INIT done$\" 5000\n"
                          "modem send 0x20000000 5 01\nuntil \"^Driver is mounted successfully$\" 3000\n"
                          "run 2000\n"
                        : "until \"^\\\\[INIT\\\\] T_INIT done$\" 10000\nrun 2000\n";
  bool card_in = true, pc_in = false, pc_mtp = false;
  for (unsigned long long ms = 0; ms < seconds * 1000ull;) {
    if (start.cut_at_ms >= 0 && ms >= static_cast<unsigned long long>(start.cut_at_ms)) {
      // The power goes where the session stands: phonesim ends at once, as the phone would.
      return s + "host \"kill -KILL $PPID\"\n";
    }
    const unsigned pause = 50 + rnd.Below(rnd.Below(4) == 0 ? 3000 : 600);
    switch (rnd.Below(19)) {
      case 0:
      case 1:
      case 2: {
        const unsigned hold = 60 + rnd.Below(rnd.Below(5) == 0 ? 1500 : 200);
        s += "touch down " + std::string(rnd.Pick(kPads)) + "\nrun " + std::to_string(hold) +
             "\ntouch up\n";
        ms += hold;
        break;
      }
      case 3:
      case 4: {
        const unsigned sweep = 100 + rnd.Below(400);
        s += "touch sweep " + std::string(rnd.Pick(kPads)) + " " + rnd.Pick(kPads) + " " +
             std::to_string(sweep) + "\nrun " + std::to_string(sweep + 50) + "\ntouch up\n";
        ms += sweep + 50;
        break;
      }
      case 5:
      case 6: {
        const char* key = rnd.Below(4) == 0 ? "camera" : "ok";
        const unsigned hold = 60 + rnd.Below(rnd.Below(5) == 0 ? 1500 : 200);
        s += std::string("key ") + key + " press\nrun " + std::to_string(hold) + "\nkey " + key +
             " release\n";
        ms += hold;
        break;
      }
      case 7:
      case 8:
      case 9:
        s += std::string("modem console \"") + rnd.Pick(kModemEvents) + "\"\n";
        break;
      case 10:
        s += rnd.Pick(kPlayRequests);
        break;
      case 11:
        s += std::string("shell \"") + rnd.Pick(kShellCommands) + "\"\n";
        break;
      case 12: {
        const uint32_t main = rnd.Pick(kCategories);
        const unsigned sub = rnd.Below(16);
        if (Excluded(main, sub)) break;
        const unsigned kLengths[] = {0, 1, 2, 4, 6, 8, 12, 40, 90};
        s += "modem send " + std::to_string(main) + " " + std::to_string(sub);
        for (unsigned n = rnd.Pick(kLengths); n > 0; --n) {
          char byte[4];
          std::snprintf(byte, sizeof byte, " %02x", rnd.Below(256));
          s += byte;
        }
        s += "\n";
        break;
      }
      case 13:
        s += card_in ? "card remove\n" : "card insert\n";
        card_in = !card_in;
        break;
      case 14:
      case 15: {
        // An application from the main menu: sweeps along the top strip to an item, then OK.
        // Sometimes the modem side first ends whatever runs, so that the menu is in front.
        if (rnd.Below(2) == 0) s += "modem console \"exit-apps\"\nrun 1500\n";
        for (unsigned n = rnd.Below(4); n > 0; --n) {
          s += rnd.Below(2) == 0 ? "touch sweep nw ne 300\n" : "touch sweep ne nw 300\n";
          s += "run 350\ntouch up\nrun 700\n";
          ms += 1050;
        }
        s += "key ok press\nrun 150\nkey ok release\n";
        ms += 150;
        break;
      }
      case 16:
        // The PC on the cable: plugged, the modem side chooses mass storage or MTP; then the
        // PC reads the disks' first blocks, or opens an MTP session, lists, sometimes sends a
        // file and closes it; or lets go. Nothing writes raw blocks: the file system checks
        // afterwards judge what the phone wrote.
        if (!pc_in) {
          pc_mtp = rnd.Below(2) == 0;
          s += std::string("pc plug\nrun 1000\nmodem console \"usb mode ") +
               (pc_mtp ? "mtp" : "ums") + "\"\nrun 3000\n";
          ms += 4000;
          pc_in = true;
        } else if (rnd.Below(3) == 0) {
          s += "pc unplug\n";
          pc_in = false;
        } else if (pc_mtp) {
          s += "pc \"mtp open\"\nrun 1000\npc \"mtp storages\"\nrun 500\npc \"mtp ls\"\nrun 1000\n";
          ms += 2500;
          if (rnd.Below(2) == 0) {
            s += "pc \"mtp put note.txt\"\nrun 1500\n";
            ms += 1500;
          }
          s += "pc \"mtp close\"\n";
        } else {
          s += "pc disk\nrun 500\npc \"read 0 0 8 lun0-head.bin\"\nrun 500\n"
               "pc \"read 1 0 8 lun1-head.bin\"\n";
          ms += 1000;
        }
        break;
      case 17:
        if (rnd.Below(4) == 0) {
          // Records, plays the clip back, stops.
          const unsigned record = 1000 + rnd.Below(1500);
          s += "modem send 0x20000000 1 08\nrun " + std::to_string(record) +
               "\nmodem send 0x20000000 1 08\nrun 500\nmodem send 0x20000000 1 08\n";
          ms += record + 500;
        } else {
          s += std::string("modem send 0x20000000 1 ") + rnd.Pick(kFactoryTests) + "\n";
        }
        break;
      default:
        s += rnd.Pick(kPuts);
        break;
    }
    s += "run " + std::to_string(pause) + "\n";
    ms += pause;
  }
  if (start.cut_at_ms >= 0) return s + "host \"kill -KILL $PPID\"\n";
  // The session ends quietly: the card back in, the phone left alone to finish its writes.
  if (!card_in) s += "card insert\n";
  s += "pc unplug\nmodem console \"exit-apps\"\nrun 8000\n";
  return s;
}

// The byte offset and size of flash partition `n` (1 /a/, 2 /c/).
std::pair<uint64_t, uint64_t> FlashPartition(const testsupport::TempDir& tmp, const std::string& flash,
                                             int n) {
  const std::string table = tmp / "table.img";
  run("dd status=none if='" + flash + "' of='" + table + "' bs=512 skip=" + std::to_string(kAreaSector) +
      " count=1 && truncate -s 1G '" + table + "'");
  const std::string line = run("sfdisk -d '" + table + "' | grep '^" + table + std::to_string(n) + " '");
  auto field = [&](const char* key) {
    const size_t at = line.find(key);
    return at == std::string::npos ? 0ull : std::stoull(line.substr(at + std::string(key).size()));
  };
  return {(kAreaSector + field("start=")) * 512, field("size=") * 512};
}

// The card and the flash drives pass fsck.fat, and the library database (its page files joined
// in page order, its journal beside it as SQLite names it if a change was under way, so that
// the check sees what a restart would) passes SQLite's integrity check.
void ExpectSoundStorage(const testsupport::TempDir& tmp, const std::string& data) {
  run("fsck.fat -n '" + data + "/card.img' > /dev/null");
  // Each flash drive as a file of its own for fsck.fat.
  for (int n : {1, 2}) {
    SCOPED_TRACE("flash drive " + std::to_string(n));
    const auto [offset, size] = FlashPartition(tmp, data + "/flash.img", n);
    ASSERT_GT(size, 0u);
    const std::string drive = tmp / ("drive" + std::to_string(n) + ".img");
    run("dd status=none conv=sparse if='" + data + "/flash.img' of='" + drive +
        "' iflag=skip_bytes,count_bytes skip=" + std::to_string(offset) + " count=" + std::to_string(size));
    run("fsck.fat -n '" + drive + "' > /dev/null");
  }
  const std::string c = " -i '" + tmp / "drive2.img" + "' ";
  const std::string db = tmp / "joined.db";
  run("rm -rf '" + tmp / "pages" + "' '" + tmp / "journal" + "' '" + db + "' '" + db + "-journal' && mkdir -p '" +
      tmp / "pages" + "' '" + tmp / "journal" + "' && MTOOLS_SKIP_CHECK=1 mcopy -n" + c + "'::M_FSDB/*' '" +
      tmp / "pages" + "/' && cat '" + tmp / "pages" + "'/* > '" + db + "'");
  run("(MTOOLS_SKIP_CHECK=1 mcopy -n" + c + "'::J_FSDB/*' '" + tmp / "journal" + "/' 2>/dev/null && cat '" +
      tmp / "journal" + "'/* > '" + db + "-journal') || true");
  EXPECT_EQ(run("sqlite3 '" + db + "' 'PRAGMA integrity_check'"), "ok\n");
}

TEST(RandomSession, NoPanicSoundStorageAndTheSameOutputOnEveryRun) {
  const uint64_t seed = EnvNumber("PHONE_SESSION_SEED", 7);
  const unsigned seconds = static_cast<unsigned>(EnvNumber("PHONE_SESSION_SECONDS", 180));
  SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(seconds) + " s");
  testsupport::TempDir tmp;
  std::ofstream(tmp / "session.script") << RandomSession(seed, seconds);
  // What the PC and the modem side send.
  std::ofstream(tmp / "note.txt") << "A note from the other side.\n";
  run("convert -size 64x48 xc:orange -quality 90 '" + tmp / "pic.jpg" + "'");

  // Two data folders whose names differ in length: nothing of the host may reach the output.
  const std::string folders[] = {tmp / "d", tmp / "a-data-folder-with-a-much-longer-name"};
  std::string outputs[2];
  for (int i = 0; i < 2; ++i) {
    const ProgramRun r = run_phonesim(tmp, {"--data", folders[i], "--uart1", "none", "--shell",
                                            "--new-card", "16M", "--script", tmp / "session.script"});
    ASSERT_EQ(r.exit_code, 0) << r.err << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    outputs[i] = r.out;
  }
  if (const char* keep = std::getenv("PHONE_SESSION_KEEP"); keep != nullptr && *keep != '\0') {
    run("cp '" + tmp / "session.script" + "' '" + keep + "/session.script'");
    std::ofstream(std::string(keep) + "/session.out") << outputs[0];
  }
  EXPECT_TRUE(outputs[0] == outputs[1]) << "the repeated run's serial output differs";

  const std::string& data = folders[0];
  ExpectSoundStorage(tmp, data);

  // And the phone powers on again over what the session left.
  std::ofstream(tmp / "again.script") << "debug-mask 0x04000801\n"
                                         "until \"^\\\\[INIT\\\\] T_INIT done$\" 10000\nrun 3000\n";
  const ProgramRun again = run_phonesim(tmp, {"--data", data, "--uart1", "none", "--script",
                                              tmp / "again.script"});
  EXPECT_EQ(again.exit_code, 0) << again.err
                                << again.out.substr(again.out.size() > 3000 ? again.out.size() - 3000 : 0);
}


// Random sessions each cut short by a power cut at a random moment (the PC may be writing, the
// modem side putting a file, the library updating, a clip recording): after each cut the card
// and the flash drives are sound, and the next session powers the phone on over what the cut
// left. PHONE_SESSION_SEED chooses other sessions, PHONE_POWER_CUTS how many.
TEST(RandomSession, PowerCutsAtRandomMomentsLeaveSoundStorageThatPowersOn) {
  const uint64_t seed = EnvNumber("PHONE_SESSION_SEED", 7);
  const unsigned cuts = static_cast<unsigned>(EnvNumber("PHONE_POWER_CUTS", 3));
  constexpr unsigned kSeconds = 40;
  testsupport::TempDir tmp;
  std::ofstream(tmp / "note.txt") << "A note from the other side.\n";
  run("convert -size 64x48 xc:orange -quality 90 '" + tmp / "pic.jpg" + "'");
  const std::string data = tmp / "d";
  Random when(seed + 1000);
  for (unsigned i = 0; i < cuts; ++i) {
    const long long cut = 500 + when.Below(kSeconds * 1000 - 500);
    SCOPED_TRACE("seed " + std::to_string(seed + i) + ", cut " + std::to_string(cut) + " ms in");
    const std::string script = tmp / ("cut" + std::to_string(i) + ".script");
    std::ofstream(script) << RandomSession(seed + i, kSeconds, {i == 0, cut});
    std::vector<std::string> args = {"--data", data, "--uart1", "none", "--shell", "--script", script};
    if (i == 0) {
      args.insert(args.end(), {"--new-card", "16M"});
    } else {
      args.insert(args.end(), {"--card", data + "/card.img"});
    }
    const ProgramRun r = run_phonesim(tmp, args, true);
    // Killed by the cut, not ended by a failed expectation or a panic.
    ASSERT_EQ(r.signal, SIGKILL) << r.exit_code << r.err << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    ExpectSoundStorage(tmp, data);
  }
  std::ofstream(tmp / "again.script") << "debug-mask 0x04000801\n"
                                         "until \"^\\\\[INIT\\\\] T_INIT done$\" 10000\nrun 3000\n";
  const ProgramRun again = run_phonesim(tmp, {"--data", data, "--card", data + "/card.img", "--uart1", "none",
                                              "--script", tmp / "again.script"});
  EXPECT_EQ(again.exit_code, 0) << again.err
                                << again.out.substr(again.out.size() > 3000 ? again.out.size() - 3000 : 0);
}
}  // namespace

// ---- A long use of the main menu ----

// Sweeps along the main menu's carousel and back, one a second, for ten simulated minutes after
// a minute of the same: phonesim's resident memory may not grow by 3 MB over them. Records the
// simulator keeps for tests and the debug console (bus traces, the touch controller's register
// writes) are bounded, so an hour costs what a minute does. The shell the script starts reads
// its parent's (phonesim's) memory while simulated time stands still.
TEST(LongUse, TenMinutesOfKeysGrowTheSimulatorByLessThan3MB) {
  testsupport::TempDir tmp;
  const std::string data = tmp / "data";
  std::string script =
      "debug-mask 0x04000001\nuntil \"^\\\\[INIT\\\\] T_INIT done$\" 5000\nrun 3000\n";
  const auto sweeps = [&script](unsigned seconds) {
    for (unsigned s = 0; s < seconds; s += 2) {
      script += "touch sweep nw ne 300\nrun 300\ntouch up\nrun 700\n"
                "touch sweep ne nw 300\nrun 300\ntouch up\nrun 400\n";
    }
  };
  const auto rss = [&script, &tmp](const char* file) {
    script += "host \"grep VmRSS /proc/$PPID/status | tr -dc 0-9 > " + (tmp / file) + "\"\n";
  };
  sweeps(60);
  rss("before.txt");
  sweeps(600);
  rss("after.txt");
  script += "quit\n";
  std::ofstream(tmp / "use.script") << script;
  const ProgramRun r = run_phonesim(tmp, {"--data", data, "--uart1", "none", "--script", tmp / "use.script"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const long before = std::atol(phonesim::testing::slurp(tmp / "before.txt").c_str());
  const long after = std::atol(phonesim::testing::slurp(tmp / "after.txt").c_str());
  ASSERT_GT(before, 0);
  std::printf("resident memory: %ld kB after a minute, %ld kB after eleven\n", before, after);
  EXPECT_LT(after - before, 3 * 1024) << "kB grown in ten minutes of use";
}
