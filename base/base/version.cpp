#include "base/base/version.h"

namespace VersionInfo {
std::u16string version = u"K410DXGH3";
}
