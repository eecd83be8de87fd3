// The firmware's build version, the text the modem side's version request is answered with
// and the serial shell's "version" prints. The modem side's reply holds 21 characters.

#pragma once

#include <string>

namespace VersionInfo {
extern std::u16string version;
}
