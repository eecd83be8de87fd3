// STAND-IN, replaced by the version module of the platform base. Delete version.h and
// version.cpp when it merges.
//
// The software version text the shell's "version" command prints.

#pragma once

#include <string>

namespace VersionInfo {
extern std::u16string version;
}
