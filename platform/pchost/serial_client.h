// The PC's serial-port driver for a CDC abstract-control-model device (USB CDC 1.2, PSTN):
// it finds the communication interface (class 2, subclass 2) and the bulk pair of its data
// interface (class 10) in the configuration, opens the port as a terminal program does (line
// coding 115200 8N1, then DTR and RTS raised), closes it (both dropped), writes a command line
// and reads what comes back.
//
// Console lines (after `serial`): open, close, send TEXT (TEXT and a carriage return; the
// answer's lines are said as "serial < LINE").

#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/pchost/pc_host.h"
#include "platform/port/simtime.h"

namespace pchost {

class SerialClient {
 public:
  // How long a read waits for the device's answer before it takes what came.
  static constexpr sim::Nanos kReadWait = 200 * sim::kMilli;

  SerialClient(Pc& pc, sim::EventQueue& events, std::function<void(const std::string&)> say)
      : pc_(pc), events_(events), say_(std::move(say)) {}

  void command(const std::string& args);

 private:
  struct Port {
    bool found = false;
    uint8_t interface = 0, in = 0, out = 0;
  };
  Port find_port() const;
  void control_line_state(const Port& port, bool open);
  void send_line(const Port& port, const std::string& text);

  Pc& pc_;
  sim::EventQueue& events_;
  std::function<void(const std::string&)> say_;
};

}  // namespace pchost
