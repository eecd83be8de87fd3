// The debug lines the firmware printed during a test, oldest first.

#pragma once

#include <string>
#include <vector>

namespace storage_test {
std::vector<std::string>& printed();
}  // namespace storage_test
