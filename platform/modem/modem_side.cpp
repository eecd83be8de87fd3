#include "platform/modem/modem_side.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "platform/modem/console_events.h"

namespace modem {
namespace {
constexpr uint32_t kSetting = 16;
// The identity the modem side reports when it connects: 15 digits, a test number.
constexpr const char* kSyntheticImei = "350000000000017";

// The identity message (1, 8): the count of digits, then the digits.
Message imei_message(const std::string& digits) {
  std::vector<uint8_t> payload(digits.size() + 1);
  payload[0] = static_cast<uint8_t>(digits.size());
  for (size_t i = 0; i < digits.size(); ++i) payload[i + 1] = static_cast<uint8_t>(digits[i]);
  return Message{1, 8, payload};
}
constexpr uint8_t kLockKey = 4;
constexpr uint8_t kUnlockedWithDisplay[] = {0x00, 0x11};

bool parse_number(const std::string& text, uint64_t limit, uint64_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (*end != 0 || v > limit || text[0] == '-') return false;
  *out = v;
  return true;
}

bool parse_hex(const std::string& text, std::vector<uint8_t>* out) {
  if (text.size() % 2) return false;
  for (size_t i = 0; i < text.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = text.substr(i, 2);
    const unsigned long v = std::strtoul(pair.c_str(), &end, 16);
    if (*end != 0 || !std::isxdigit(static_cast<unsigned char>(pair[0]))) return false;
    out->push_back(static_cast<uint8_t>(v));
  }
  return true;
}
}  // namespace

bool parse_message(const std::vector<std::string>& words, Message* out, std::string* why) {
  if (words.size() < 2) {
    *why = "MAIN and SUB are needed";
    return false;
  }
  uint64_t main = 0, sub = 0;
  if (!parse_number(words[0], 0xFFFFFFFFu, &main) || !parse_number(words[1], 0xFF, &sub)) {
    *why = "MAIN is a 32-bit and SUB an 8-bit number";
    return false;
  }
  out->main = static_cast<uint32_t>(main);
  out->sub = static_cast<uint8_t>(sub);
  out->payload.clear();
  for (size_t i = 2; i < words.size(); ++i) {
    if (!parse_hex(words[i], &out->payload)) {
      *why = "the payload is pairs of hexadecimal digits: " + words[i];
      return false;
    }
  }
  if (out->payload.size() + 5 > 2048) {
    *why = "a message is at most 2048 bytes";
    return false;
  }
  return true;
}

ModemSide::ModemSide(sim::EventQueue& events, dm340::Gpio& gpio, dm340::Intc& intc,
                     uint8_t* link_window, uint8_t* screen_window)
    : ModemSide(events, gpio, intc, link_window, screen_window, Options{}) {}

ModemSide::ModemSide(sim::EventQueue& events, dm340::Gpio& gpio, dm340::Intc& intc,
                     uint8_t* link_window, uint8_t* screen_window, Options options)
    : events_(events),
      gpio_(gpio),
      intc_(intc),
      options_(options),
      link_(link_window),
      screen_(screen_window, kFrameBursts * kFrames + 2) {
  files_.set_clock([this] { return static_cast<uint64_t>(events_.now()); });
  gpio.on_change(kDoorbellLine, [this](bool level) {
    if (!level || !started_ || doorbell_event_ != 0) return;
    doorbell_event_ = events_.schedule_in(kLatency, [this] {
      doorbell_event_ = 0;
      doorbell();
    });
  });
}

ModemSide::~ModemSide() {
  for (sim::EventId id : {poll_event_, flush_event_, doorbell_event_, wake_event_}) {
    if (id) events_.cancel(id);
  }
}

void ModemSide::start() {
  started_ = true;
  link_.listen();
  if (options_.screen) screen_.open();
  poll();
}

// Until the link connects: reopen what was wiped, notice the connection. Afterwards: the
// screen socket's frames, which nothing signals.
void ModemSide::poll() {
  poll_event_ = 0;
  if (!connected_) {
    if (link_.connected()) {
      connected_ = true;
      say("connected");
      if (options_.hand_over_display) {
        send({kSetting, kLockKey,
              std::vector<uint8_t>(std::begin(kUnlockedWithDisplay), std::end(kUnlockedWithDisplay))});
      }
      if (options_.behave) {
        std::vector<uint8_t> when;
        const size_t gap = options_.time.find(' ');
        if (gap != std::string::npos &&
            time_payload(options_.time.substr(0, gap), options_.time.substr(gap + 1), &when)) {
          send({1, 4, when});
        }
        send(imei_message(kSyntheticImei));
        send({16, 1, {options_.language}});
        send({8, 5, {}});     // which version runs there
        send({2048, 4, {}});  // the database is ready
      }
      flush();
      doorbell();  // whatever the application processor sent before it was seen
    } else if (!link_.listening()) {
      link_.listen();
    }
  }
  if (connected_) {
    // What was written and rung for is still unread a whole poll later: ring again.
    Pipe& out = link_.write_pipe();
    const bool unread = out.in() != out.out();
    if (unread && unread_seen_ && unread_in_ == out.in() && wake_event_ == 0) {
      // The processor clears whatever interrupt is pending as it goes down: a wake-up or a
      // doorbell that came between this side's consent and its stop is lost there. Its awake
      // line says it is down, whatever came from it meanwhile; only the wake-up line brings
      // it back.
      if (down()) {
        wake();
      } else {
        intc_.pulse(kHostInterrupt);
      }
    }
    unread_seen_ = unread;
    unread_in_ = out.in();
    // A file command waits for the phone's answer while the phone is down: it took the command
    // and then slept (the sleep's request crossed the command on the link). It is woken to
    // answer.
    if (files_.busy() && down() && wake_event_ == 0) wake();
  }
  if (options_.screen) {
    Pipe& pipe = screen_;
    if (!pipe.ready() && !pipe.connected() && pipe.magic(0) != kClose) {
      pipe.open();
    } else if (pipe.connected()) {
      if (!screen_connected_) say("screen socket connected");
      screen_connected_ = true;
      std::vector<uint8_t> frame(kFrameBursts * kBurst);
      while (pipe.read(frame.data(), kFrameBursts)) {
        frame_ = frame;
        ++frames_;
      }
    } else if (pipe.magic(0) == kClose && screen_connected_) {
      screen_connected_ = false;
      say("screen socket closed");
      pipe.open();
    }
  }
  // Once connected, with no screen-socket frames to read, the poll only rings again for a
  // doorbell that went unheard and looks for the screen socket opening: both may come late.
  if (connected_ && !screen_connected_) {
    poll_event_ = events_.schedule_quiet_in(kPoll, [this] { poll(); });
  } else {
    poll_event_ = events_.schedule_in(kPoll, [this] { poll(); });
  }
}

void ModemSide::doorbell() {
  if (!connected_) return;
  for (const std::vector<uint8_t>& record : link_.receive()) {
    Message m;
    if (!message_of(record, &m)) {
      say("<- short record of " + std::to_string(record.size()) + " bytes");
      continue;
    }
    if (log_) say("<- " + describe(m));
    files_.on_message(m);
    asleep_ = false;
    received_.push_back(m);
    if (options_.behave) {
      answer(m);
      screens_.from_phone(m);
    }
  }
}

// What the modem side does by itself with what it receives.
void ModemSide::answer(const Message& m) {
  if (m.main == 2 && m.sub == 1) {  // a sleep request: consent
    send({4, 1, {}});
    asleep_ = true;
    slept_ = true;
    say("the application processor may sleep");
  } else if (m.main == 1 && m.sub == 9 && m.payload.size() == 1 && m.payload[0] <= 5) {
    // The user chose a mode on the phone: this side starts it. A cancelled or missing choice
    // (6, 7) starts nothing.
    send({8, 4, {m.payload[0]}});
  } else if (m.main == 1 && m.sub == 6 && m.payload.size() == 1 && m.payload[0] <= 3) {
    // The phone's USB setting changed: kept here for the next cable, and confirmed.
    usb_setting_ = m.payload[0];
    send({8, 7, {usb_setting_}});
  } else if (m.main == 1 && m.sub == 1 && m.payload.size() >= 2) {  // the version reply
    std::string text;
    for (size_t i = 2; i + 1 < m.payload.size(); i += 2) {
      if (m.payload[i] == 0 && m.payload[i + 1] == 0) break;
      text += m.payload[i + 1] == 0 && m.payload[i] < 0x80 ? char(m.payload[i]) : '?';
    }
    say("application processor version " + text);
  } else if (m.main == 1 && m.sub == 11) {  // the phone asks to be restarted
    say("reset request: restarting the application processor");
    if (on_reset_) on_reset_();
  }
}

void ModemSide::usb_cable(bool in) {
  if (!in) return send({8, 10, {}});
  if (options_.behave && usb_setting_ <= 2) return send({8, 4, {usb_setting_}});
  send({8, 8, {}});
}

void ModemSide::send(const Message& m) {
  route_usb(m);
  if (log_) say("-> " + describe(m));
  outbox_.push_back(cells_of(record_of(m)));
  if (asleep_ || down()) return wake();
  if (wake_event_ == 0) flush();
}

// The mode this side starts decides where the cable's data lines go; they go before the
// phone hears of it, as the switch is set before the mode is reported.
void ModemSide::route_usb(const Message& sent) {
  bool here = usb_lines_here_;
  if (sent.main == 8 && sent.sub == 4 && sent.payload.size() == 1) {
    here = sent.payload[0] == 0 || sent.payload[0] == 3;
  } else if (sent.main == 8 && sent.sub == 10) {
    here = false;
  }
  if (here == usb_lines_here_) return;
  usb_lines_here_ = here;
  say(here ? "USB lines to the companion's serial port" : "USB lines to the application processor");
  if (usb_route_) usb_route_(here);
}

void ModemSide::send_on_purpose(const Message& m) {
  screens_.from_console(m);
  send(m);
}

// The wake-up line is pulled low for a moment; the messages go once the processor is back.
void ModemSide::wake() {
  asleep_ = false;
  if (wake_event_ != 0) return;
  say("wake-up line");
  gpio_.drive_input(kWakeLine, false, kWakeLine);
  events_.schedule_in(kWakePulse, [this] { gpio_.drive_input(kWakeLine, true, kWakeLine); });
  wake_event_ = events_.schedule_in(kWakeDelay, [this] {
    wake_event_ = 0;
    flush();
  });
}

void ModemSide::send_raw_cells(const std::vector<uint8_t>& cells) {
  outbox_.push_back(cells);
  flush();
}

void ModemSide::flush() {
  if (!connected_) return;
  bool wrote = false;
  while (!outbox_.empty() && link_.send_cells(outbox_.front())) {
    outbox_.erase(outbox_.begin());
    wrote = true;
    intc_.pulse(kHostInterrupt);
  }
  (void)wrote;
  if (!outbox_.empty() && flush_event_ == 0) {
    flush_event_ = events_.schedule_in(kRetry, [this] {
      flush_event_ = 0;
      flush();
    });
  }
}

bool ModemSide::last_frame(std::vector<uint8_t>* frame) const {
  if (frames_ == 0) return false;
  *frame = frame_;
  return true;
}

void ModemSide::say(const std::string& line) {
  if (output_) output_("[modem] " + line);
}

namespace {

// Words split at blanks; a word in double quotes keeps its blanks ("/a/Other files").
std::vector<std::string> console_words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (std::isspace(static_cast<unsigned char>(line[i]))) {
      ++i;
      continue;
    }
    std::string word;
    bool quoted = false;
    for (; i < line.size() && (quoted || !std::isspace(static_cast<unsigned char>(line[i]))); ++i) {
      if (line[i] == '"') {
        quoted = !quoted;
      } else {
        word += line[i];
      }
    }
    words.push_back(word);
  }
  return words;
}

}  // namespace

void ModemSide::console_line(const std::string& line) {
  std::vector<std::string> words = console_words(line);
  if (words.empty()) return;
  const std::string command = words[0];
  words.erase(words.begin());
  std::string why;
  Message m;
  if (command == "send") {
    if (!parse_message(words, &m, &why)) return say("error: " + why);
    send_on_purpose(m);
  } else if (command == "expect") {
    if (!parse_message(words, &m, &why)) return say("error: " + why);
    // Without a payload any payload matches.
    const bool any_payload = words.size() == 2;
    for (size_t i = expect_from_; i < received_.size(); ++i) {
      const Message& r = received_[i];
      if (r.main == m.main && r.sub == m.sub && (any_payload || r.payload == m.payload)) {
        expect_from_ = i + 1;
        return say("ok " + describe(r));
      }
    }
    say("fail: not received " + describe(m));
  } else if (command == "imei" && words.size() == 1 && words[0].size() < 32 &&
             words[0].find_first_not_of("0123456789") == std::string::npos) {
    send(imei_message(words[0]));
  } else if (command == "log" && words.size() == 1 && (words[0] == "on" || words[0] == "off")) {
    log_ = words[0] == "on";
    say("log " + words[0]);
  } else if (command == "screens" && words.size() == 1 && (words[0] == "on" || words[0] == "off")) {
    screens_.set_enabled(words[0] == "on");
    say("screens " + words[0]);
  } else if (command == "help") {
    say("send MAIN SUB [HEX...]   send the application processor a message");
    say("expect MAIN SUB [HEX...] check that it sent this one (since the last match)");
    say("log on|off               show every message both ways");
    say("imei DIGITS              report the phone's identity number");
    say("screens on|off           off: take no screen the phone hands over, answer nothing");
    say("(a word in double quotes keeps its blanks: \"/a/Other files\")");
    FileClient::help([this](const std::string& l) { say(l); });
    say("events (each sends MAIN SUB payload):");
    for (const ConsoleEvent& e : console_events()) {
      say(std::string(e.name) + (*e.args ? " " : "") + e.args + "   " + e.bytes);
    }
  } else if (files_.command(command, words)) {
  } else {
    words.insert(words.begin(), command);
    std::vector<Message> messages;
    bool found = false;
    if (!build_console_event(words, &messages, &why, &found)) {
      return say(found ? "error: " + why : "error: unknown command " + command + " (help lists them)");
    }
    for (const Message& each : messages) send_on_purpose(each);
  }
}

}  // namespace modem
