// STAND-IN, replaced by the version module of the platform base. Delete this file when it
// merges.

#include "pending/version.h"

namespace VersionInfo {
std::u16string version = u"KAVEL-AP PENDING BUILD";
}
