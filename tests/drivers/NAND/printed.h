// The debug text the firmware printed during a test, oldest first, as the message history
// kept it (each print is one entry).

#pragma once

#include <string>
#include <vector>

#include "pending/base_services.h"

namespace storage_test {
inline std::vector<std::string> printed() { return PendingHistory_Texts(); }
inline void forget_printed() { PendingHistory_Clear(); }
}  // namespace storage_test
