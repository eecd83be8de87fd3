// What the test stand-in of the debug output wrote to the "UART", one entry per print.

#pragma once

#include <string>
#include <vector>

namespace testsupport {
std::vector<std::string>& uart_output();
}  // namespace testsupport
