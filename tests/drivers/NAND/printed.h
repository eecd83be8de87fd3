// The debug text the firmware printed during a test, oldest first, as the message history
// kept it (each print is one entry).

#pragma once

#include <string>
#include <vector>

#include "tests/support/history.h"

namespace storage_test {
inline std::vector<std::string> printed() { return testsupport::HistoryTexts(); }
inline void forget_printed() { testsupport::FreshHistory(); }
}  // namespace storage_test
