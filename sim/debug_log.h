// The debug output the firmware prints on its debug console, one entry per completed line,
// stamped with the simulated time the line's last character left the UART.
//
// Scenario scripts wait for and check these lines, and a failed check shows the last of them,
// so the log keeps every line of the run. The console thread appends while a person's terminal
// or a test may read, hence the lock.

#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "platform/port/simtime.h"

namespace phonesim {

struct LogLine {
  sim::Nanos time = 0;
  std::string text;  // without the line ending
};

class DebugLog {
 public:
  void append(sim::Nanos time, std::string text);
  std::size_t size() const;
  // Lines from index `first` (0: the whole run) to the end.
  std::vector<LogLine> since(std::size_t first) const;
  // The last `n` lines, oldest first.
  std::vector<LogLine> tail(std::size_t n) const;

 private:
  mutable std::mutex mu_;
  std::vector<LogLine> lines_;
};

// "[   12.345678] text": seconds of simulated time, as in failure reports.
std::string format_log_line(const LogLine& line);

}  // namespace phonesim
