// The seam between phonesim's drivers (a person's session, a scenario script) and the
// simulated board they drive.
//
// A driver only lets simulated time pass and watches the debug output; everything else the
// board does (kernel, boot, device models) stays behind this interface. The script runner is
// therefore tested against a fake board, and the real one plugs in without touching it.

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dm340/picture.h"
#include "platform/port/simtime.h"
#include "sim/debug_log.h"

namespace phonesim {

// A deadline no run reaches: a person's session has no end of its own.
inline constexpr sim::Nanos kForever = UINT64_MAX;

struct RunResult {
  enum class Stop {
    kDeadline,     // simulated time reached the deadline; now() == deadline
    kMatched,      // the stop filter accepted a new line; it is the log's last line and now()
                   // is its time
    kPanicked,     // the firmware panicked; the board cannot run any further
    kUnavailable,  // the board cannot run at all in this build
    kReset,        // the modem side restarted the phone; this board cannot run any further
  };
  Stop stop = Stop::kDeadline;
  std::string detail;  // the panic message, or why the board is unavailable
};

// Decides, for each debug-output line as it is completed, whether the run stops there.
using LineFilter = std::function<bool(const LogLine&)>;

class Machine {
 public:
  virtual ~Machine() = default;

  // Simulated time since power-on.
  virtual sim::Nanos now() const = 0;

  // Lets the board run until simulated time reaches `deadline` or, when `stop` is given, until
  // it accepts a newly completed debug-output line, whichever comes first. Lines completed
  // before the call are not offered to `stop`. After kPanicked every further call answers
  // kPanicked again.
  virtual RunResult run_until(sim::Nanos deadline, const LineFilter& stop) = 0;

  // Every debug-output line since power-on.
  virtual const DebugLog& log() const = 0;

  // The picture on the phone's screen now (between runs, while the board stands still); false
  // when the board has no screen.
  virtual bool screen(dm340::Picture* out) const {
    (void)out;
    return false;
  }
  // The picture of a TV set on the phone's TV output now, empty while the phone sends it none;
  // false when the board has no TV output.
  virtual bool tv_screen(dm340::Picture* out) const {
    (void)out;
    return false;
  }

  // Sets the firmware's debug mask, as the serial shell's command would; false when this
  // board has no firmware to set it in.
  virtual bool set_debug_mask(uint32_t /*mask*/) { return false; }

  // A test hook: a task of the running firmware fails an assertion once the board runs on.
  // False when this board has no firmware to do it.
  virtual bool raise_assertion() { return false; }

  // A check: a task of the running firmware takes the UI lock and repaints every window afresh
  // into a frame of its own, which is compared with the window system's screen frame. Lets
  // the board run until the task is done (within `limit`); false, with why, when the board
  // cannot. `pixels` is how many differ; `detail` names the first.
  struct RepaintCheck {
    int pixels = 0;
    std::string detail;
    dm340::Picture fresh;  // the repaint, as the screen would show it
  };
  virtual bool check_repaint(sim::Nanos limit, RepaintCheck* out, std::string* why) {
    (void)limit;
    (void)out;
    *why = "this board has no window system to repaint";
    return false;
  }

  // Where a host program opens the debug console (a pseudo-terminal's path or
  // 127.0.0.1:PORT); empty when it has no such end.
  virtual std::string console_where() const { return ""; }

  // Types `text` on the debug console, as a person at the serial port would; the characters
  // arrive at line speed from now on. False when the board has no console.
  virtual bool console_input(const std::string& text) {
    (void)text;
    return false;
  }

  // The memory-card slot, changed between runs. insert_card puts the raw image at `path` in the
  // slot (a card already there is taken out first), or with an empty path the card that was in
  // the slot last; remove_card empties it. Both answer false
  // with the reason when the board has no slot or the image cannot be used. The modem side,
  // which watches the slot, reports each change to the firmware.
  virtual bool insert_card(const std::string& path, std::string* why) {
    (void)path;
    *why = "the board has no memory-card slot in this build";
    return false;
  }
  virtual bool has_card_slot() const { return false; }
  virtual bool remove_card(std::string* why) {
    *why = "the board has no memory-card slot in this build";
    return false;
  }

  // The modem side, the link's other end: modem_send has it send the firmware one message
  // (between runs; it waits there until the link is up); modem_received gives every message the
  // firmware sent it so far, oldest first; modem_screen the last frame it took from the screen
  // socket (empty before any). All answer false when the board has no modem side.
  struct ModemMessage {
    uint32_t main = 0;
    uint8_t sub = 0;
    std::vector<uint8_t> payload;
    bool operator==(const ModemMessage&) const = default;
  };
  virtual bool modem_send(const ModemMessage& message) {
    (void)message;
    return false;
  }
  virtual bool modem_received(std::vector<ModemMessage>* out) const {
    (void)out;
    return false;
  }
  virtual bool modem_screen(dm340::Picture* out) const {
    (void)out;
    return false;
  }
  // The last picture the phone sent the modem side's camera input (the video call's), empty
  // before any; false when the board has no modem side.
  virtual bool modem_camera(dm340::Picture* out) const {
    (void)out;
    return false;
  }
  // The camera module's scene: its light in % of a bright day, and a discharge that knocks
  // the sensor out while on. False when the board has no camera module.
  virtual bool camera_light(unsigned percent) {
    (void)percent;
    return false;
  }
  virtual bool camera_discharge(bool on) {
    (void)on;
    return false;
  }
  // What the camera module sees from now on: a picture or clip file, as --camera gives it.
  // False when the board has no camera module or the file gives no picture (`why` says why).
  virtual bool camera_scene(const std::string& path, std::string* why) {
    (void)path;
    *why = "the board has no camera module in this build";
    return false;
  }
  // Types one line on the modem side's console, as a person at --modem would; its answer goes
  // where the console's output goes.
  virtual bool modem_console(const std::string& line) {
    (void)line;
    return false;
  }

  // Types one line on the console of the PC on the USB cable (plug, unplug, lsusb, speed,
  // disk, read, write); its answers join the log as "[PC] ..." lines. False when the board has
  // no USB port.
  virtual bool pc_console(const std::string& line) {
    (void)line;
    return false;
  }
  // How many transactions the device on the USB cable has taken or given so far (0 without a
  // port); read between runs.
  virtual uint64_t usb_transactions() const { return 0; }
  // Between runs: waits up to `wall` of host time for an input from outside (a request through
  // the PC's export, a console line) to reach the board; true when one has.
  virtual bool wait_for_input(std::chrono::nanoseconds wall) {
    std::this_thread::sleep_for(wall);
    return false;
  }
  // Between runs: while a program beside the board exchanges with it, idle time runs at most
  // `speed_up` times the wall clock (0: as fast as the events allow).
  virtual void set_outside_pace(unsigned speed_up) { (void)speed_up; }

  // The touch pad and the side keys. Pads are numbered by column from the top-left (0 1 2 down
  // the left column, 3 4 5 down the middle, 6 7 8 down the right; 4 is the OK key's place and
  // has no pad). A change reaches the board at a definite simulated time: between runs, at
  // the moment the board stands still; from another thread (a window), at the next moment the
  // board can take it. All answer false when the board has no touch keys.
  virtual bool touch_down(unsigned pad) {
    (void)pad;
    return false;
  }
  virtual bool touch_up() { return false; }
  // The finger slides from one pad to the other over `duration` and stays on the last.
  virtual bool touch_sweep(unsigned from, unsigned to, sim::Nanos duration) {
    (void)from;
    (void)to;
    (void)duration;
    return false;
  }
  enum class SideKey { kOk, kCamera };
  virtual bool side_key(SideKey key, bool pressed) {
    (void)key;
    (void)pressed;
    return false;
  }

  RunResult run_for(sim::Nanos duration) {
    const sim::Nanos start = now();
    const sim::Nanos deadline = duration > kForever - start ? kForever : start + duration;
    return run_until(deadline, nullptr);
  }
};

}  // namespace phonesim
