// The modem-side processor, as a model on the simulated clock: the other end of the link.
//
// It listens on the shared window (both pipes ready, 791) and reopens them whenever it finds
// them wiped, until the application processor connects (792). After connecting it hands that
// processor the display and the keys (setting 16/4, lock key 0x1100), as the modem side does
// when the phone is up. It takes a pulse of GPIO 1 as the doorbell and reads every whole message
// then; it writes a message's cells and raises the host interrupt (source 10) after each. A
// message that does not fit waits and is tried again every millisecond, in order. Every
// message both ways is one decoded line of its log ("-> " to the application processor,
// "<- " from it).
//
// It also listens on the self-portrait screen socket's pipe and keeps the last whole frame.
//
// Its console speaks one line at a time: "send MAIN SUB [HEX...]", "expect MAIN SUB [HEX...]",
// "log on|off", "imei DIGITS", "help", the file service's commands (file_client.h) and the named events of
// console_events.h ("call NAME", "battery 0"). A doorbell the application processor missed (it
// slept through it) is rung again at the next poll while what it was rung for stays unread.
// Everything here runs inside the machine (events); a console line from
// outside is posted there.

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dm340/gpio.h"
#include "platform/dm340/intc.h"
#include "platform/modem/companion_port.h"
#include "platform/modem/file_client.h"
#include "platform/modem/link_peer.h"
#include "platform/modem/own_screens.h"
#include "platform/port/simtime.h"

namespace modem {

class ModemSide {
 public:
  static constexpr uint32_t kLinkWindow = 0x03C00000;
  static constexpr uint32_t kScreenWindow = 0x00A2C000;
  static constexpr uint32_t kFrameBursts = 2420;  // 220 x 176 pixels of 16 bits
  static constexpr uint32_t kFrames = 3;
  static constexpr unsigned kFrameWidth = 220;
  static constexpr unsigned kFrameHeight = 176;
  static constexpr unsigned kDoorbellLine = 1;
  static constexpr unsigned kHostInterrupt = 10;
  static constexpr sim::Nanos kPoll = 10 * sim::kMilli;
  static constexpr sim::Nanos kRetry = 1 * sim::kMilli;
  static constexpr sim::Nanos kLatency = 2 * sim::kMicro;

  // The wake-up line (GIO 0 of the application processor) is held low this long.
  static constexpr unsigned kWakeLine = 0;
  static constexpr sim::Nanos kWakePulse = 1 * sim::kMilli;
  // After the wake-up line, the messages wait this long for the processor to come back.
  static constexpr sim::Nanos kWakeDelay = 20 * sim::kMilli;
  // GIO 37 of the application processor: high while it is up, low from just before it stops
  // its clocks until it is back.
  static constexpr unsigned kAwakeLine = 37;

  struct Options {
    bool hand_over_display = true;  // the lock-key report after connecting
    bool screen = true;             // listen on the screen socket too
    // The modem side's own part, as on the phone: after connecting it asks for the version and
    // sends its time, the phone's identity number, its language and the database-ready report; it consents to every sleep
    // request and raises the wake-up line before it sends to a sleeping processor. It keeps
    // the phone's USB setting and answers the phone's USB mode choice with the mode to start.
    // It also shows its own screens when the phone hands it the screen (own_screens.h).
    bool behave = false;
    std::string time = "2008-01-01 09:00:00";  // YYYY-MM-DD HH:MM:SS
    uint8_t language = 1;                      // the modem side's code (1: English)
  };

  // The windows are host memory of the shared SDRAM; start() begins listening.
  ModemSide(sim::EventQueue& events, dm340::Gpio& gpio, dm340::Intc& intc, uint8_t* link_window,
            uint8_t* screen_window);
  ModemSide(sim::EventQueue& events, dm340::Gpio& gpio, dm340::Intc& intc, uint8_t* link_window,
            uint8_t* screen_window, Options options);
  ~ModemSide();
  ModemSide(const ModemSide&) = delete;
  ModemSide& operator=(const ModemSide&) = delete;

  void start();

  // Inside the machine.
  void send(const Message& m);
  // A message a person or a script at the console sends on purpose: it may answer what this
  // side's own screen shows.
  void send_on_purpose(const Message& m);
  // The USB cable as this side sees its power: in, it reports the cable (8 8) when the setting
  // asks at each connection, or starts the stored mode (8 4 MODE); out, 8 10.
  void usb_cable(bool in);
  // The board's USB switch, which this side sets: starting the companion mode (8 4 with mode 0
  // or 3) gives the cable's data lines to its own device, any other mode and the cable's
  // going (8 10) give them back to the application processor. The route runs with true for
  // this side. The device tells this side when the PC opens its port (8 13 01) or closes it
  // (8 13 00).
  void set_usb_route(std::function<void(bool to_this_side)> route) { usb_route_ = std::move(route); }
  usbbus::DevicePort& usb_device() { return companion_; }
  void send_raw_cells(const std::vector<uint8_t>& cells);  // for robustness tests
  bool connected() const { return connected_; }
  const std::vector<Message>& received() const { return received_; }
  void clear_received() { received_.clear(); }
  uint64_t bad_cells() const { return link_.bad_cells; }
  size_t outbox() const { return outbox_.size(); }
  // The last whole screen-socket frame (kFrameBursts x 32 bytes); false before any.
  bool last_frame(std::vector<uint8_t>* frame) const;
  uint64_t frames() const { return frames_; }

  // One console line; the answer goes to the console's output. Runs inside the machine.
  void console_line(const std::string& line);
  void set_output(std::function<void(const std::string&)> out) { output_ = std::move(out); }
  void set_log(bool on) { log_ = on; }
  // What the modem side does when the phone asks to be restarted: it cuts and restores the
  // application processor's power, which the board carries out.
  void set_on_reset(std::function<void()> reset) { on_reset_ = std::move(reset); }

  // This side's own screen: while it holds the screen, the person sees it and its keys come
  // here (OK, back and the others).
  bool holds_screen() const { return screens_.holds_screen(); }
  dm340::Picture screen_picture() const { return screens_.picture(); }
  void screen_key(OwnScreens::Key key) { screens_.key(key); }

  LinkPeer& link() { return link_; }
  // The file-transfer window (host memory of the 2 MB from 0x1180000) for the file commands.
  void set_file_window(uint8_t* window) { files_.set_window(window); }
  FileClient& files() { return files_; }

 private:
  void poll();
  void doorbell();
  void flush();
  void say(const std::string& line);
  void answer(const Message& m);
  void wake();
  void route_usb(const Message& sent);

  sim::EventQueue& events_;
  dm340::Gpio& gpio_;
  dm340::Intc& intc_;
  Options options_;
  LinkPeer link_;
  Pipe screen_;
  bool connected_ = false;
  bool screen_connected_ = false;
  bool started_ = false;
  std::vector<Message> received_;
  size_t expect_from_ = 0;
  std::vector<std::vector<uint8_t>> outbox_;  // cells, oldest first
  sim::EventId poll_event_ = 0;
  sim::EventId flush_event_ = 0;
  sim::EventId doorbell_event_ = 0;
  std::vector<uint8_t> frame_;
  uint64_t frames_ = 0;
  bool log_ = true;
  bool asleep_ = false;  // it consented to a sleep request and nothing came from it since
  bool slept_ = false;   // it has consented to a sleep request at least once
  // The processor is down: it has slept before and its awake line is low now.
  bool down() const { return slept_ && !gpio_.level(kAwakeLine); }
  // The phone's USB setting as this side keeps it: 0 PC companion, 1 media player, 2 mass
  // storage, 3 ask at each connection.
  uint8_t usb_setting_ = 3;
  sim::EventId wake_event_ = 0;
  uint16_t unread_in_ = 0;  // the write pipe's In when the last poll found it unread
  bool unread_seen_ = false;
  std::function<void(const std::string&)> output_;
  std::function<void()> on_reset_;
  std::function<void(bool)> usb_route_;
  bool usb_lines_here_ = false;
  CompanionPort companion_{[this](bool open) {
    say(open ? "the PC opened the companion's serial port" : "the companion's serial port closed");
    send({8, 13, {static_cast<uint8_t>(open ? 1 : 0)}});
  }};
  FileClient files_{[this](const Message& m) { send(m); }, [this](const std::string& line) { say(line); }};
  OwnScreens screens_{events_,
                      {[this](const Message& m) { send(m); }, [this](const std::string& line) { say(line); },
                       [this](std::vector<uint8_t>* frame) { return last_frame(frame); }}};
};

// "send 8 6 01" and the like: false with the reason for a line that is not one.
bool parse_message(const std::vector<std::string>& words, Message* out, std::string* why);

}  // namespace modem
