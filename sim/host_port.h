// The host end of one simulated UART: where the characters the phone sends go, and where the
// characters a person or a tool types come from.
//
//   stdout      the phone's output on phonesim's standard output (no input)
//   stdio       output on standard output, input from standard input
//   file:PATH   output appended to a file (no input)
//   pty         a pseudo-terminal; its path is printed at start, e.g. for `screen` or minicom
//   tcp:PORT    a TCP server on 127.0.0.1 only; one client at a time
//   none        nothing: output is dropped
//
// Output is never allowed to hold up the simulation: a reader that does not keep up (a full
// pseudo-terminal, a slow client) loses characters instead.

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace phonesim {

class HostPort {
 public:
  using Input = std::function<void(std::vector<uint8_t> bytes)>;

  virtual ~HostPort() = default;

  // Bytes the UART sent, in order.
  virtual void write(const uint8_t* data, std::size_t n) = 0;
  // Delivers what arrives on the host end, on a thread of the port's own, until destruction.
  virtual void start_input(Input input) = 0;
  // What a person needs to connect ("/dev/pts/3", "127.0.0.1:5000"); empty when nothing.
  virtual std::string where() const = 0;
};

// Opens the host end named by `console` (already validated by the option parser); null with the
// reason in `error` when the host refuses (a port in use, a file that cannot be created).
std::unique_ptr<HostPort> open_host_port(const std::string& console, std::string* error);

}  // namespace phonesim
