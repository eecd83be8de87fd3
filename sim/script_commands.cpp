// The scenario-script command table and the commands' handlers.

#include "sim/script_commands.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sim/host_program.h"
#include "sim/png_file.h"
#include "sim/script_runner.h"

namespace phonesim {
namespace {

Step run_command(ScriptRunner& runner, const ScriptCommand& c) {
  return runner.advance(c.args[0].millis * sim::kMilli);
}

Step until_command(ScriptRunner& runner, const ScriptCommand& c) {
  const uint64_t ms = c.args.size() > 1 ? c.args[1].millis : kDefaultUntilMillis;
  return runner.wait_for_line(c.args[0].regex, c.args[0].text, ms * sim::kMilli);
}

Step until_reset_command(ScriptRunner& runner, const ScriptCommand& c) {
  const uint64_t ms = c.args.empty() ? kDefaultUntilMillis : c.args[0].millis;
  return runner.wait_for_reset(ms * sim::kMilli);
}

Step expect_log_command(ScriptRunner& runner, const ScriptCommand& c) {
  return runner.expect_seen(c.args[0].regex, c.args[0].text);
}

// Files a script names (golden pictures, snapshots, card images) live beside it.
std::string beside_script(const ScriptCommand& c, const std::string& name) {
  const std::filesystem::path p(name);
  if (p.is_absolute()) return name;
  return (std::filesystem::path(c.file).parent_path() / p).string();
}

Step current_screen(ScriptRunner& runner, dm340::Picture* picture) {
  if (runner.machine().screen(picture)) return {};
  return {Step::Kind::kUnavailable, "the board has no screen in this build"};
}

Step snapshot_command(ScriptRunner& runner, const ScriptCommand& c) {
  dm340::Picture picture;
  Step step = current_screen(runner, &picture);
  if (step.kind != Step::Kind::kNext) return step;
  std::string error;
  if (!write_png(beside_script(c, c.args[0].text), picture, &error)) {
    return {Step::Kind::kFailed, error};
  }
  return {};
}

// COUNT pictures of the screen, one every MS milliseconds from now, each in PREFIX-T.png with T
// its simulated time in milliseconds: when a picture changed, to a step.
Step snapshots_command(ScriptRunner& runner, const ScriptCommand& c) {
  char* end = nullptr;
  const uint64_t count = std::strtoull(c.args[1].text.c_str(), &end, 10);
  if (count == 0 || *end != '\0') {
    return {Step::Kind::kFailed, "COUNT is no number of pictures: " + c.args[1].text};
  }
  for (uint64_t i = 0; i < count; ++i) {
    if (i > 0) {
      const Step step = runner.advance(c.args[2].millis * sim::kMilli);
      if (step.kind != Step::Kind::kNext) return step;
    }
    dm340::Picture picture;
    const Step step = current_screen(runner, &picture);
    if (step.kind != Step::Kind::kNext) return step;
    const std::string name =
        c.args[0].text + "-" + std::to_string(runner.machine().now() / sim::kMilli) + ".png";
    std::string error;
    if (!write_png(beside_script(c, name), picture, &error)) return {Step::Kind::kFailed, error};
  }
  return {};
}

// The debug output so far, each line behind its simulated time, and a last line with the time
// now: timings of a scenario or benchmark read from one run.
Step save_log_command(ScriptRunner& runner, const ScriptCommand& c) {
  const std::string path = beside_script(c, c.args[0].text);
  std::ofstream out(path);
  for (const LogLine& line : runner.machine().log().since(0)) out << format_log_line(line) << '\n';
  out << format_log_line({runner.machine().now(), "(now)"}) << '\n';
  out.flush();
  if (!out) return {Step::Kind::kFailed, "cannot write " + path};
  return {};
}

Step snapshot_tv_command(ScriptRunner& runner, const ScriptCommand& c) {
  dm340::Picture picture;
  if (!runner.machine().tv_screen(&picture)) {
    return {Step::Kind::kUnavailable, "the board has no TV output in this build"};
  }
  if (picture.empty()) return {Step::Kind::kFailed, "the TV gets no picture from the phone"};
  std::string error;
  if (!write_png(beside_script(c, c.args[0].text), picture, &error)) {
    return {Step::Kind::kFailed, error};
  }
  return {};
}

Step modem_screen_command(ScriptRunner& runner, const ScriptCommand& c) {
  dm340::Picture picture;
  if (!runner.machine().modem_screen(&picture)) {
    return {Step::Kind::kUnavailable, "the board has no modem side in this build"};
  }
  if (picture.empty()) {
    return {Step::Kind::kFailed, "the modem side has had no frame from the screen socket"};
  }
  std::string error;
  if (!write_png(beside_script(c, c.args[0].text), picture, &error)) {
    return {Step::Kind::kFailed, error};
  }
  return {};
}

Step modem_camera_command(ScriptRunner& runner, const ScriptCommand& c) {
  dm340::Picture picture;
  if (!runner.machine().modem_camera(&picture)) {
    return {Step::Kind::kUnavailable, "the board has no modem side in this build"};
  }
  if (picture.empty()) {
    return {Step::Kind::kFailed, "the modem side's camera input has had no picture"};
  }
  std::string error;
  if (!write_png(beside_script(c, c.args[0].text), picture, &error)) {
    return {Step::Kind::kFailed, error};
  }
  return {};
}

Step camera_light_command(ScriptRunner& runner, const ScriptCommand& c) {
  const std::string& t = c.args[0].text;
  char* end = nullptr;
  const unsigned long v = std::strtoul(t.c_str(), &end, 10);
  if (t.empty() || *end || v > 1000) return {Step::Kind::kFailed, "the light is a number 0..1000"};
  if (!runner.machine().camera_light(static_cast<unsigned>(v))) {
    return {Step::Kind::kUnavailable, "the board has no camera module in this build"};
  }
  return {};
}

Step camera_esd_command(ScriptRunner& runner, const ScriptCommand& c) {
  const std::string& t = c.args[0].text;
  if (t != "on" && t != "off") return {Step::Kind::kFailed, "camera esd takes on or off"};
  if (!runner.machine().camera_discharge(t == "on")) {
    return {Step::Kind::kUnavailable, "the board has no camera module in this build"};
  }
  return {};
}

Step camera_scene_command(ScriptRunner& runner, const ScriptCommand& c) {
  std::string why;
  if (!runner.machine().camera_scene(beside_script(c, c.args[0].text), &why)) {
    return {Step::Kind::kFailed, "camera scene: " + why};
  }
  return {};
}

Step expect_screen_command(ScriptRunner& runner, const ScriptCommand& c) {
  dm340::Picture seen;
  Step step = current_screen(runner, &seen);
  if (step.kind != Step::Kind::kNext) return step;
  const std::string golden_path = beside_script(c, c.args[0].text);
  dm340::Picture golden;
  std::string error;
  if (!read_png(golden_path, &golden, &error)) return {Step::Kind::kFailed, error};
  const PictureDiff d = compare_pictures(seen, golden);
  if (!d.same_size) {
    return {Step::Kind::kFailed, "the screen is " + std::to_string(seen.width) + "x" +
                                     std::to_string(seen.height) + ", " + golden_path + " is " +
                                     std::to_string(golden.width) + "x" +
                                     std::to_string(golden.height)};
  }
  if (d.pixels == 0) return {};
  return {Step::Kind::kFailed, "the screen differs from " + golden_path + " in " +
                                   std::to_string(d.pixels) + " pixels, the first at (" +
                                   std::to_string(d.first_x) + ", " + std::to_string(d.first_y) +
                                   ")"};
}

// A second of simulated time is far more than a busy window keeps the UI lock.
constexpr uint64_t kRepaintLimitMillis = 1000;

Step expect_repaint_command(ScriptRunner& runner, const ScriptCommand& c) {
  Machine::RepaintCheck check;
  std::string why;
  if (!runner.machine().check_repaint(kRepaintLimitMillis * sim::kMilli, &check, &why)) {
    return {Step::Kind::kFailed, why};
  }
  if (check.pixels == 0) return {};
  std::string failure = "the screen differs from a fresh repaint in " +
                        std::to_string(check.pixels) + " pixels, " + check.detail;
  if (!c.args.empty()) {
    const std::string path = beside_script(c, c.args[0].text);
    if (write_png(path, check.fresh, &why)) failure += "; the repaint is in " + path;
  }
  return {Step::Kind::kFailed, failure};
}

// A board without a slot cannot run this script at all; a slot that refuses the image is the
// script's mistake.
Step card_step(bool done, const std::string& why, bool has_slot) {
  if (done) return {};
  return {has_slot ? Step::Kind::kFailed : Step::Kind::kUnavailable, why};
}

Step card_insert_command(ScriptRunner& runner, const ScriptCommand& c) {
  std::string why;
  const std::string path = c.args.empty() ? std::string() : beside_script(c, c.args[0].text);
  const bool done = runner.machine().insert_card(path, &why);
  return card_step(done, why, runner.machine().has_card_slot());
}

Step card_remove_command(ScriptRunner& runner, const ScriptCommand&) {
  std::string why;
  const bool done = runner.machine().remove_card(&why);
  return card_step(done, why, runner.machine().has_card_slot());
}

// A line typed on the debug console ends with a carriage return, as a terminal sends it.
Step console_command(ScriptRunner& runner, const ScriptCommand& c) {
  if (runner.machine().console_input(c.args[0].text + "\r")) return {};
  return {Step::Kind::kUnavailable, "this board has no debug console to type on"};
}

Step run_host(ScriptRunner& runner, const ScriptCommand& c, bool beside) {
  const uint64_t ms = c.args.size() > 1 ? c.args[1].millis : kDefaultHostMillis;
  const std::string dir =
      std::filesystem::weakly_canonical(std::filesystem::absolute(c.file)).parent_path().string();
  return run_host_program(runner, c.args[0].text, dir, ms * sim::kMilli, beside);
}

Step host_command(ScriptRunner& runner, const ScriptCommand& c) {
  return run_host(runner, c, false);
}

Step host_beside_command(ScriptRunner& runner, const ScriptCommand& c) {
  return run_host(runner, c, true);
}

Step debug_mask_command(ScriptRunner& runner, const ScriptCommand& c) {
  if (runner.machine().set_debug_mask(c.args[0].word)) return {};
  return {Step::Kind::kUnavailable, "this board has no firmware debug mask to set"};
}

Step assert_command(ScriptRunner& runner, const ScriptCommand&) {
  if (runner.machine().raise_assertion()) return {};
  return {Step::Kind::kUnavailable, "this board has no firmware to fail an assertion"};
}

Step no_touch_keys() {
  return {Step::Kind::kUnavailable, "this board has no touch keys"};
}

Step touch_down_command(ScriptRunner& runner, const ScriptCommand& c) {
  return runner.machine().touch_down(c.args[0].word) ? Step{} : no_touch_keys();
}

Step touch_up_command(ScriptRunner& runner, const ScriptCommand&) {
  return runner.machine().touch_up() ? Step{} : no_touch_keys();
}

Step touch_sweep_command(ScriptRunner& runner, const ScriptCommand& c) {
  const bool done = runner.machine().touch_sweep(c.args[0].word, c.args[1].word,
                                                 c.args[2].millis * sim::kMilli);
  return done ? Step{} : no_touch_keys();
}

Step side_key(ScriptRunner& runner, Machine::SideKey key, const ScriptCommand& c) {
  return runner.machine().side_key(key, c.args[0].word != 0) ? Step{} : no_touch_keys();
}

Step key_ok_command(ScriptRunner& runner, const ScriptCommand& c) {
  return side_key(runner, Machine::SideKey::kOk, c);
}

Step key_camera_command(ScriptRunner& runner, const ScriptCommand& c) {
  return side_key(runner, Machine::SideKey::kCamera, c);
}

Machine::ModemMessage modem_message(const ScriptCommand& c) {
  Machine::ModemMessage m;
  m.main = c.args[0].word;
  m.sub = static_cast<uint8_t>(c.args[1].word);
  for (std::size_t i = 2; i < c.args.size(); ++i) {
    m.payload.insert(m.payload.end(), c.args[i].bytes.begin(), c.args[i].bytes.end());
  }
  return m;
}

Step modem_send_command(ScriptRunner& runner, const ScriptCommand& c) {
  if (runner.machine().modem_send(modem_message(c))) return {};
  return {Step::Kind::kUnavailable, "this board has no firmware to send modem-side messages to"};
}

Step modem_console_command(ScriptRunner& runner, const ScriptCommand& c) {
  if (runner.machine().modem_console(c.args[0].text)) return {};
  return {Step::Kind::kUnavailable, "this board has no modem side to type on"};
}

Step pc_command(ScriptRunner& runner, const ScriptCommand& c) {
  if (runner.machine().pc_console(c.args[0].text)) return {};
  return {Step::Kind::kUnavailable, "this board has no USB port for a PC"};
}

Step expect_modem_command(ScriptRunner& runner, const ScriptCommand& c) {
  return runner.expect_modem_message(modem_message(c));
}

Step quit_command(ScriptRunner&, const ScriptCommand&) {
  return {Step::Kind::kQuit, {}};
}

const CommandDef kCommands[] = {
    {"run", "MS", "let MS milliseconds of simulated time pass", &run_command},
    {"until", "REGEX [MS]",
     "wait for the next debug-output line matching REGEX; fail after MS (default 10000)",
     &until_command},
    {"until-reset", "[MS]",
     "wait until the modem side restarts the phone, which then powers on again on the same data "
     "folder and goes on with the next line; fail after MS (default 10000)",
     &until_reset_command},
    {"expect-log", "REGEX", "fail unless some debug-output line so far matches REGEX",
     &expect_log_command},
    {"snapshot", "FILE.png",
     "write the picture on the phone's screen to FILE.png (relative to the script's folder)",
     &snapshot_command},
    {"snapshots", "PREFIX COUNT MS",
     "write COUNT pictures of the screen, one every MS milliseconds from now, to PREFIX-T.png "
     "(relative to the script's folder), T the simulated time in milliseconds",
     &snapshots_command},
    {"save-log", "FILE",
     "write the debug output so far to FILE (relative to the script's folder), each line behind "
     "its simulated time, and last \"(now)\" behind the time now",
     &save_log_command},
    {"snapshot tv", "FILE.png",
     "write the picture of the TV set on the phone's TV output to FILE.png (relative to the "
     "script's folder; fails while the phone sends the TV none)",
     &snapshot_tv_command},
    {"expect-screen", "FILE.png",
     "fail unless the screen shows exactly FILE.png (a path relative to the script's folder)",
     &expect_screen_command},
    {"expect-repaint", "[FILE.png]",
     "fail unless the window system's screen equals a fresh repaint of every window that "
     "shows (a firmware task draws it into a frame of its own under the UI lock); on a "
     "difference the repaint goes to FILE.png (relative to the script's folder)",
     &expect_repaint_command},
    {"card insert", "[FILE]",
     "put the card image FILE (relative to the script's folder) in the memory-card slot; "
     "without FILE, the card that was in it last",
     &card_insert_command},
    {"card remove", "", "take the card out of the memory-card slot", &card_remove_command},
    {"console", "TEXT",
     "type the line TEXT on the debug console, where the serial shell listens",
     &console_command},
    {"shell", "TEXT",
     "type the line TEXT on the debug console, where the serial shell listens (phonesim --shell "
     "wakes it)",
     &console_command},
    {"host", "COMMAND [MS]",
     "run COMMAND (sh) with the phone stopped until it exits (simulated time stands still); it "
     "finds the script's folder in $PHONE_SCRIPT_DIR; fail when it fails or runs past MS of "
     "wall time (default 600000)",
     &host_command},
    {"host beside", "COMMAND [MS]",
     "run COMMAND (sh) while the phone runs, until it exits, for a program that talks to the "
     "phone (a FUSE export, the debug console); it finds the console in $PHONE_UART0 (set with "
     "phonesim --uart0 pty or tcp:PORT) and "
     "the script's folder in $PHONE_SCRIPT_DIR; fail when it fails or runs past MS of simulated "
     "time (default 600000)",
     &host_beside_command},
    {"debug-mask", "MASK",
     "set the firmware's debug mask (e.g. 0x04000801), as the serial shell would",
     &debug_mask_command},
    {"assert", "",
     "test hook: a firmware task fails an assertion as the board runs on (the phone panics)",
     &assert_command},
    {"touch down", "PAD", "put a finger on touch pad PAD (0..8 by column from the top-left, or "
     "nw left sw up centre down ne right se)", &touch_down_command},
    {"touch up", "", "lift the finger off the touch pad", &touch_up_command},
    {"touch sweep", "FROM TO MS",
     "slide the finger from pad FROM to pad TO in MS milliseconds; it stays on TO",
     &touch_sweep_command},
    {"key ok", "ACTION", "press or release the OK key under the pad's centre",
     &key_ok_command},
    {"key camera", "ACTION", "press or release the camera key", &key_camera_command},
    {"modem send", "MAIN SUB [HEX...]",
     "the modem side sends the firmware a message over the link, e.g. modem send 0x20000000 5 "
     "01 (it waits in the modem side until the link is up)", &modem_send_command},
    {"expect-modem", "MAIN SUB [HEX...]",
     "fail unless the phone has sent the modem side this message (payload exactly HEX) since "
     "the one the last expect-modem matched", &expect_modem_command},
    {"modem console", "TEXT",
     "type the line TEXT on the modem side's console (send, expect, log; its answers go to "
     "--modem)",
     &modem_console_command},
    {"modem-screen", "FILE.png",
     "write the last frame the modem side took from the screen socket to FILE.png",
     &modem_screen_command},
    {"modem-camera", "FILE.png",
     "write the last picture the phone sent the modem side's camera input (the video call) to "
     "FILE.png", &modem_camera_command},
    {"camera light", "LEVEL",
     "the light the camera module sees, in % of a bright day (0 is dark, default 100)",
     &camera_light_command},
    {"camera scene", "FILE",
     "what the camera module sees from now on: a picture or clip FILE (relative to the script's "
     "folder), as --camera gives it",
     &camera_scene_command},
    {"camera esd", "STATE",
     "on: a discharge knocks the image sensor out until off (it then needs a restart)",
     &camera_esd_command},
    {"pc", "TEXT",
     "type the line TEXT on the console of the PC on the USB cable: plug (also the modem side "
     "reports the cable), unplug, lsusb, speed full|high, disk, read|write LUN LBA COUNT FILE, "
     "export LUN DIR (FUSE), nbd LUN SOCKET, unexport, fuzz COUNT SEED, usbip SOCKET, unusbip, "
     "mtp WORD... (mtp help lists them), serial open|close|send TEXT; its answers are [PC] lines",
     &pc_command},
    {"quit", "", "end the script successfully here", &quit_command},
};

constexpr std::string_view kPadNames[] = {"nw",   "left", "sw",    "up", "centre",
                                          "down", "ne",   "right", "se"};

ArgKind kind_of(std::string_view placeholder) {
  if (placeholder == "PAD" || placeholder == "FROM" || placeholder == "TO") return ArgKind::kPad;
  if (placeholder == "ACTION") return ArgKind::kAction;
  if (placeholder == "MS") return ArgKind::kMillis;
  if (placeholder == "REGEX") return ArgKind::kRegex;
  if (placeholder == "MASK") return ArgKind::kMask;
  if (placeholder == "MAIN") return ArgKind::kMain;
  if (placeholder == "SUB") return ArgKind::kSub;
  if (placeholder == "HEX") return ArgKind::kHex;
  return ArgKind::kText;
}

}  // namespace

std::span<const CommandDef> script_commands() { return kCommands; }

bool parse_pad(std::string_view text, unsigned* pad) {
  for (unsigned i = 0; i < std::size(kPadNames); ++i) {
    if (text == kPadNames[i] || (text.size() == 1 && text[0] == static_cast<char>('0' + i))) {
      *pad = i;
      return true;
    }
  }
  return false;
}

bool parse_action(std::string_view text, uint32_t* pressed) {
  if (text == "press") *pressed = 1;
  else if (text == "release") *pressed = 0;
  else return false;
  return true;
}

std::vector<ArgSlot> arg_slots(const CommandDef& def) {
  std::vector<ArgSlot> slots;
  std::string_view rest = def.args;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    std::string_view word = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    if (word.empty()) continue;
    const bool optional = word.front() == '[' && word.back() == ']';
    if (optional) word = word.substr(1, word.size() - 2);
    const bool repeated = word.ends_with("...");
    if (repeated) word.remove_suffix(3);
    slots.push_back({word, kind_of(word), optional, repeated});
  }
  return slots;
}

std::string script_commands_help() {
  std::size_t width = 0;
  for (const auto& c : kCommands) width = std::max(width, c.name.size() + 1 + c.args.size());
  std::string text = "Script commands (one a line; # starts a comment; \"quoted\" arguments may\n"
                     "hold spaces, \\\" and \\\\):\n";
  for (const auto& c : kCommands) {
    std::string left(c.name);
    if (!c.args.empty()) left += " " + std::string(c.args);
    text += "  " + left + std::string(width - left.size() + 2, ' ') + std::string(c.help) + "\n";
  }
  return text;
}

}  // namespace phonesim
