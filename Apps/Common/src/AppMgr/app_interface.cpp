// The application interface's own state: the path of the file the running application opened.

#include "Apps/Common/inc/app_interface.h"

#include <cstring>
#include <string>

#include "base/DBGUTL/debug.h"
#include "base/SysUtil/textconv.h"

CAppInterface* theAppInterface = nullptr;

bool CAppInterface::SetOpenedFilePath(const UNICHAR* path) {
  std::memset(mOpenedFilePath, 0, sizeof mOpenedFilePath);
  if (path == nullptr) return false;
  UINT32 n = 0;
  while (n < kOpenedPathUnits && path[n] != 0) ++n;
  if (n == kOpenedPathUnits) {
    if (DBG_ON(KERROR)) {
      sprintln("[CAppInterface] opened file path of %u units or more refused", kOpenedPathUnits);
    }
    return false;
  }
  std::memcpy(mOpenedFilePath, path, n * sizeof(UNICHAR));
  if (DBG_ON(KCOMMON)) {
    std::string utf8(static_cast<size_t>(uni2utf8_strlen(mOpenedFilePath)) + 1, '\0');
    make_utf8_string(utf8.data(), mOpenedFilePath);
    sprintln("[CAppInterface] opened file path: %s", utf8.c_str());
  }
  return true;
}
