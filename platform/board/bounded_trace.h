// The board models' traces keep their last entries only: a model sees many transfers a second
// for as long as the phone runs, and a test looks at what a few steps did. Appending trims the
// oldest entries in one step once there are twice as many as kept, so the cost per entry
// stays constant and the memory bounded.

#pragma once

#include <cstddef>
#include <iterator>
#include <utility>

namespace board {

template <typename Container, typename Entry>
void append_bounded(Container& trace, Entry&& entry, std::size_t kept) {
  trace.push_back(std::forward<Entry>(entry));
  if (trace.size() > 2 * kept) {
    trace.erase(trace.begin(), trace.end() - static_cast<std::ptrdiff_t>(kept));
  }
}

}  // namespace board
