// The debug-output log.

#include "sim/debug_log.h"

#include <algorithm>
#include <cstdio>

namespace phonesim {

void DebugLog::append(sim::Nanos time, std::string text) {
  std::lock_guard<std::mutex> lock(mu_);
  lines_.push_back({time, std::move(text)});
}

std::size_t DebugLog::size() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_.size();
}

std::vector<LogLine> DebugLog::since(std::size_t first) const {
  std::lock_guard<std::mutex> lock(mu_);
  if (first >= lines_.size()) return {};
  return {lines_.begin() + static_cast<std::ptrdiff_t>(first), lines_.end()};
}

std::vector<LogLine> DebugLog::tail(std::size_t n) const {
  std::lock_guard<std::mutex> lock(mu_);
  const std::size_t first = lines_.size() - std::min(n, lines_.size());
  return {lines_.begin() + static_cast<std::ptrdiff_t>(first), lines_.end()};
}

std::string format_log_line(const LogLine& line) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "[%5llu.%06llu] ",
                static_cast<unsigned long long>(line.time / sim::kSecond),
                static_cast<unsigned long long>(line.time % sim::kSecond / sim::kMicro));
  return stamp + line.text;
}

}  // namespace phonesim
