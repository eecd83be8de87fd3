// phonesim's command line: a table of options, each with its value check, so the help text and
// the parser cannot drift apart.

#include "sim/options.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace phonesim {
namespace {

// A TCP port as the consoles accept it: decimal, 1 to 65535, no sign or spaces.
bool is_tcp_port(std::string_view s) {
  if (s.empty() || s.size() > 5) return false;
  unsigned long v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<unsigned long>(c - '0');
  }
  return v >= 1 && v <= 65535;
}

// Splits the forms that carry a parameter ("file:PATH", "tcp:PORT", "png:DIR").
bool has_prefix(std::string_view value, std::string_view prefix, std::string_view* rest) {
  if (value.substr(0, prefix.size()) != prefix) return false;
  *rest = value.substr(prefix.size());
  return true;
}

bool valid_uart0(std::string_view v) {
  std::string_view rest;
  if (v == "stdout" || v == "pty") return true;
  if (has_prefix(v, "file:", &rest)) return !rest.empty();
  if (has_prefix(v, "tcp:", &rest)) return is_tcp_port(rest);
  return false;
}

bool valid_uart1(std::string_view v) {
  std::string_view rest;
  if (v == "pty" || v == "stdio" || v == "none") return true;
  if (has_prefix(v, "tcp:", &rest)) return is_tcp_port(rest);
  return false;
}

bool valid_modem(std::string_view v) {
  std::string_view rest;
  if (v == "stdio" || v == "none") return true;
  if (has_prefix(v, "tcp:", &rest)) return is_tcp_port(rest);
  return false;
}

bool valid_display(std::string_view v) {
  std::string_view rest;
  if (v == "sdl" || v == "none") return true;
  if (has_prefix(v, "png:", &rest)) return !rest.empty();
  return false;
}

bool valid_audio(std::string_view v) {
  std::string_view rest;
  if (v == "sdl" || v == "none") return true;
  if (has_prefix(v, "wav:", &rest)) return !rest.empty();
  return false;
}

bool valid_mic(std::string_view v) {
  std::string_view rest;
  if (v == "none") return true;
  if (has_prefix(v, "wav:", &rest)) return !rest.empty();
  if (!has_prefix(v, "tone:", &rest) || rest.empty()) return false;
  // A pitch in hertz the codec's 8 kHz converter can carry.
  const std::string text(rest);
  char* end = nullptr;
  const double hz = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && hz > 0 && hz < 4000;
}

// The modem side's start-up time for scripts: the one the phone has always been tried with.
constexpr const char* kScriptTime = "2008-01-01 09:00:00";

// "host", or a date and time that exists on the calendar the modem side speaks (1980 to 2099,
// the years a FAT entry can hold).
bool valid_time(const std::string& v) {
  if (v == "host") return true;
  unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  if (v.size() != 19 ||
      std::sscanf(v.c_str(), "%4u-%2u-%2u %2u:%2u:%2u%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6) {
    return false;
  }
  static constexpr unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
  return y >= 1980 && y <= 2099 && mo >= 1 && mo <= 12 && d >= 1 &&
         d <= (mo == 2 && !leap ? 28 : kDays[mo - 1]) && h <= 23 && mi <= 59 && s <= 59;
}

// Parse state that outlives one option: whether --time, --speed, --display and --audio were
// given, since their defaults depend on whether a script drives the run.
struct Given {
  bool time = false;
  bool speed = false;
  bool display = false;
  bool audio = false;
};

struct OptionDef {
  std::string_view name;
  std::string_view value;  // placeholder in the help text; empty: the option takes no value
  std::string_view help;
  // Stores a valid value and returns true; returns false for a value the option refuses. A
  // flag (no value) is applied with an empty value; --help has no apply at all.
  bool (*apply)(Options&, Given&, const std::string&);
};

const OptionDef kOptions[] = {
    {"--data", "DIR", "data folder holding flash.img (default ./phone-data, created if missing)",
     [](Options& o, Given&, const std::string& v) { o.data_dir = v; return !v.empty(); }},
    {"--card", "FILE", "raw FAT image to put in the memory-card slot",
     [](Options& o, Given&, const std::string& v) { o.card = v; return !v.empty(); }},
    {"--new-card", "SIZE",
     "create a blank card image of SIZE (e.g. 64M) at --card FILE or DIR/card.img and insert it",
     [](Options& o, Given&, const std::string& v) { return parse_size(v, &o.new_card_bytes); }},
    {"--speed", "realtime|fast",
     "pace of simulated time (default realtime; fast with --script)",
     [](Options& o, Given& g, const std::string& v) {
       g.speed = true;
       if (v == "realtime") o.speed = Speed::kRealtime;
       else if (v == "fast") o.speed = Speed::kFast;
       else return false;
       return true;
     }},
    {"--script", "FILE", "run a scenario script instead of waiting for a person",
     [](Options& o, Given&, const std::string& v) { o.script = v; return !v.empty(); }},
    {"--uart0", "stdout|file:PATH|pty|tcp:PORT", "debug console (default stdout)",
     [](Options& o, Given&, const std::string& v) { o.uart0 = v; return valid_uart0(v); }},
    {"--uart1", "pty|tcp:PORT|stdio|none", "test shell console (default pty)",
     [](Options& o, Given&, const std::string& v) { o.uart1 = v; return valid_uart1(v); }},
    {"--modem", "stdio|tcp:PORT|none",
     "the modem side's console: send, expect, log (default none; the modem side runs anyway)",
     [](Options& o, Given&, const std::string& v) { o.modem = v; return valid_modem(v); }},
    {"--pc", "stdio|tcp:PORT|none",
     "the console of the PC on the USB cable: plug, unplug, lsusb, speed full|high, disk, "
     "read|write LUN LBA COUNT FILE, export LUN DIR, nbd LUN SOCKET, unexport, fuzz COUNT SEED, "
     "usbip SOCKET, unusbip, mtp WORD... (mtp help lists them), serial open|close|send TEXT "
     "(default none)",
     [](Options& o, Given&, const std::string& v) { o.pc = v; return valid_modem(v); }},
    {"--usb-pcap", "FILE",
     "the PC writes every USB transfer to FILE in the usbmon capture format (tshark reads it)",
     [](Options& o, Given&, const std::string& v) { o.usb_pcap = v; return !v.empty(); }},
    {"--display", "sdl|png:DIR|none",
     "where the screen goes (default sdl; none with --script)",
     [](Options& o, Given& g, const std::string& v) {
       g.display = true;
       o.display = v;
       return valid_display(v);
     }},
    {"--audio", "sdl|wav:FILE|none",
     "where the sound goes (default sdl; none with --script)",
     [](Options& o, Given& g, const std::string& v) {
       g.audio = true;
       o.audio = v;
       return valid_audio(v);
     }},
    {"--camera", "pattern|FILE",
     "what the camera module sees: its test pattern (default) or a picture or clip file",
     [](Options& o, Given&, const std::string& v) { o.camera = v; return !v.empty(); }},
    {"--mic", "tone:HZ|wav:FILE|none",
     "what the microphone hears: a sine tone (default tone:1000, the board's test tone), a 16-bit "
     "PCM WAV file played once, or nothing",
     [](Options& o, Given&, const std::string& v) { o.mic = v; return valid_mic(v); }},
    {"--time", "host|\"YYYY-MM-DD HH:MM:SS\"|YYYY-MM-DDTHH:MM:SS",
     "the date and time the modem side sends at start-up (default host, the host's clock; "
     "2008-01-01 09:00:00 with --script)",
     [](Options& o, Given& g, const std::string& v) {
       g.time = true;
       o.time = v;
       // ISO 8601's "T" between date and time keeps the value one word on a command line.
       if (o.time.size() == 19 && o.time[10] == 'T') o.time[10] = ' ';
       return valid_time(o.time);
     }},
    {"--shell", "",
     "have the modem side turn debugging on at boot, which wakes the serial test shell on the "
     "debug console",
     [](Options& o, Given&, const std::string&) { o.shell = true; return true; }},
    {"--stay-on-panic", "", "after a panic keep the halted phone up until interrupted",
     [](Options& o, Given&, const std::string&) { o.stay_on_panic = true; return true; }},
    {"--help", "", "print this help and exit", nullptr},
};

const OptionDef* find_option(std::string_view name) {
  for (const auto& def : kOptions) {
    if (def.name == name) return &def;
  }
  return nullptr;
}

ParsedOptions error(std::string message) {
  ParsedOptions r;
  r.outcome = ParsedOptions::Outcome::kError;
  r.error = std::move(message);
  return r;
}

}  // namespace

bool parse_size(const std::string& text, uint64_t* bytes) {
  if (text.empty()) return false;
  uint64_t value = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > (UINT64_MAX - 9) / 10) return false;
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
  }
  if (i == 0) return false;
  unsigned shift = 0;
  if (i < text.size()) {
    switch (text[i]) {
      case 'K': shift = 10; break;
      case 'M': shift = 20; break;
      case 'G': shift = 30; break;
      default: return false;
    }
    if (++i != text.size()) return false;
  }
  if (value > (UINT64_MAX >> shift)) return false;
  value <<= shift;
  if (value == 0 || value % 512 != 0) return false;
  *bytes = value;
  return true;
}

ParsedOptions parse_options(const std::vector<std::string>& args) {
  ParsedOptions result;
  Given given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0 || arg == "--") {
      return error("unexpected argument '" + arg + "'");
    }
    // "--opt=VALUE" carries its value inline; "--opt VALUE" takes the next argument.
    const std::size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    const OptionDef* def = find_option(name);
    if (def == nullptr) return error("unknown option '" + name + "'");

    if (def->value.empty()) {
      if (eq != std::string::npos) return error("option '" + name + "' takes no value");
      if (def->apply == nullptr) {  // --help
        result.outcome = ParsedOptions::Outcome::kHelp;
        return result;
      }
      def->apply(result.options, given, {});
      continue;
    }
    std::string value;
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      return error("option '" + name + "' needs a value (" + std::string(def->value) + ")");
    }
    if (!def->apply(result.options, given, value)) {
      return error("bad value '" + value + "' for " + name + " (expected " +
                   std::string(def->value) + ")");
    }
  }

  // Standard input can feed one console only.
  if (result.options.modem == "stdio" && result.options.uart1 == "stdio") {
    return error("--uart1 and --modem cannot both read standard input");
  }
  if (result.options.pc == "stdio" &&
      (result.options.uart1 == "stdio" || result.options.modem == "stdio")) {
    return error("--pc cannot read standard input with another console");
  }
  // Two consoles cannot listen on one port.
  if (result.options.modem.rfind("tcp:", 0) == 0 &&
      (result.options.modem == result.options.uart0 || result.options.modem == result.options.uart1)) {
    return error("--modem " + result.options.modem + " is taken by a UART");
  }
  if (result.options.pc.rfind("tcp:", 0) == 0 &&
      (result.options.pc == result.options.uart0 || result.options.pc == result.options.uart1 ||
       result.options.pc == result.options.modem)) {
    return error("--pc " + result.options.pc + " is taken by another console");
  }

  // A script runs unattended: as fast as the events allow, with no window to open and no
  // speakers to play to.
  if (!result.options.script.empty()) {
    if (!given.speed) result.options.speed = Speed::kFast;
    // Every run of a script sees the same clock.
    if (!given.time) result.options.time = kScriptTime;
    if (!given.display) result.options.display = "none";
    if (!given.audio) result.options.audio = "none";
  }
  return result;
}

std::string help_text() {
  std::string text = "usage: phonesim [OPTION...]\n"
                     "Runs the phone on this machine; with --script, runs a scenario.\n\n"
                     "Options:\n";
  std::size_t width = 0;
  for (const auto& def : kOptions) {
    width = std::max(width, def.name.size() + 1 + def.value.size());
  }
  for (const auto& def : kOptions) {
    std::string left = std::string(def.name);
    if (!def.value.empty()) left += " " + std::string(def.value);
    text += "  " + left + std::string(width - left.size() + 2, ' ') + std::string(def.help) + "\n";
  }
  text += "\nExit status: 0 success, 1 a script expectation failed, 2 the firmware panicked,\n"
          "3 bad usage or a script error.\n";
  return text;
}

}  // namespace phonesim
