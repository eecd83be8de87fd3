// The serial-port driver: the class requests to the communication interface and the command
// line over the data interface's bulk pipes.

#include "platform/pchost/serial_client.h"

#include <memory>
#include <sstream>
#include <vector>

namespace pchost {

namespace {

constexpr uint8_t kSetLineCoding = 0x20, kSetControlLineState = 0x22;
constexpr uint8_t kClassToInterface = 0x21;
constexpr uint16_t kDtr = 0x01, kRts = 0x02;
constexpr uint32_t kReadLength = 512;

// The device's bytes as lines, without the blank ones between carriage returns and line feeds.
std::vector<std::string> lines_of(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> lines(1);
  for (uint8_t c : bytes) {
    if (c == '\r' || c == '\n') {
      if (!lines.back().empty()) lines.emplace_back();
    } else {
      lines.back().push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
  }
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

SerialClient::Port SerialClient::find_port() const {
  const std::vector<uint8_t>& c = pc_.device().config;
  Port port;
  bool control_found = false;
  uint8_t klass = 0, subclass = 0;
  for (std::size_t at = 0; at + 1 < c.size() && c[at] >= 2 && at + c[at] <= c.size(); at += c[at]) {
    const uint8_t type = c[at + 1];
    if (type == 4 && c[at] >= 9) {
      klass = c[at + 5];
      subclass = c[at + 6];
      if (klass == 2 && subclass == 2 && !control_found) {
        control_found = true;
        port.interface = c[at + 2];
      }
    } else if (type == 5 && c[at] >= 7 && klass == 0x0A && (c[at + 3] & 3) == 2) {
      uint8_t& endpoint = (c[at + 2] & 0x80) ? port.in : port.out;
      if (endpoint == 0) endpoint = c[at + 2];
    }
  }
  port.found = control_found && port.in != 0 && port.out != 0;
  return port;
}

void SerialClient::command(const std::string& args) {
  std::istringstream in(args);
  std::string word;
  in >> word;
  std::string rest;
  std::getline(in, rest);
  const std::size_t start = rest.find_first_not_of(' ');
  rest = start == std::string::npos ? "" : rest.substr(start);
  if (word != "open" && word != "close" && word != "send") {
    return say_("usage: serial open|close|send TEXT");
  }
  if ((word == "send") == rest.empty()) return say_("usage: serial open|close|send TEXT");
  const Port port = find_port();
  if (!port.found) return say_("the device has no serial port");
  if (word == "send") return send_line(port, rest);
  control_line_state(port, word == "open");
}

void SerialClient::control_line_state(const Port& port, bool open) {
  auto set_lines = [this, port, open] {
    const uint16_t lines = open ? kDtr | kRts : 0;
    pc_.control({kClassToInterface, kSetControlLineState, lines, port.interface, 0}, {},
                [this, open](int st, std::vector<uint8_t>) {
                  if (st != 0) return say_("the port refused its control lines (" + std::to_string(st) + ")");
                  say_(open ? "serial port open" : "serial port closed");
                });
  };
  if (!open) return set_lines();
  // 115200 baud, one stop bit, no parity, 8 data bits.
  const std::vector<uint8_t> coding{0x00, 0xC2, 0x01, 0x00, 0, 0, 8};
  pc_.control({kClassToInterface, kSetLineCoding, 0, port.interface, 7}, coding,
              [this, set_lines](int st, std::vector<uint8_t>) {
                if (st != 0) return say_("the port refused its line coding (" + std::to_string(st) + ")");
                set_lines();
              });
}

void SerialClient::send_line(const Port& port, const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back('\r');
  pc_.bulk_out(port.out, std::move(bytes), [this, port](int st, std::vector<uint8_t>) {
    if (st != 0) return say_("serial write failed (" + std::to_string(st) + ")");
    // What the device answers comes in one read; one that stays empty is taken back.
    auto answered = std::make_shared<bool>(false);
    const uint64_t read = pc_.bulk_in(port.in, kReadLength, [this, answered](int st, std::vector<uint8_t> data) {
      *answered = true;
      if (st != 0) return say_("serial read failed (" + std::to_string(st) + ")");
      for (const std::string& line : lines_of(data)) say_("serial < " + line);
    });
    events_.schedule_in(kReadWait, [this, answered, read] {
      if (*answered) return;
      pc_.cancel(read);
      say_("serial < (nothing)");
    });
  });
}

}  // namespace pchost
