// Names on the drives are ASCII in practice (page files, folder names from the database); a
// byte widens to the character of the same value, and a wide character outside 8 bits narrows
// to a space, as the classic locale does.

#include "Apps/Common/inc/GFunctions.h"

#include <cstring>

#include "base/DBGUTL/debug.h"
#include "base/base/panic.h"

namespace {

constexpr size_t kMaxName = 1024;
constexpr unsigned long kMaxCounted = 256;

size_t LastSeparator(const std::u16string& s) { return s.find_last_of(u"/\\"); }

template <typename T>
size_t BoundedLength(const T* s) {
  size_t n = 0;
  while (n < kMaxName && s[n] != 0) ++n;
  return n;
}

void TooLong(const char* what) {
  DBG_LINE(KERROR, "[ERROR] %s() error : found not null !!", what);
  ASSERT(false);
}

}  // namespace

std::u16string GetFileName(const std::u16string& aFullName) {
  const size_t at = LastSeparator(aFullName);
  return at == std::u16string::npos ? aFullName : aFullName.substr(at + 1);
}

std::u16string GetFilePath(const std::u16string& aFullPathName) {
  const size_t at = LastSeparator(aFullPathName);
  return at == std::u16string::npos ? aFullPathName : aFullPathName.substr(0, at + 1);
}

std::u16string GetOnlyFileName(const std::u16string& aFullName) {
  const std::u16string name = GetFileName(aFullName);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? name : name.substr(0, dot);
}

int char2wchar(const char* l_data, unsigned short* w_data) {
  const size_t n = BoundedLength(l_data);
  if (n >= kMaxName) {
    TooLong("char2wchar");
    return 0;
  }
  for (size_t i = 0; i < n; ++i) w_data[i] = static_cast<unsigned char>(l_data[i]);
  w_data[n] = 0;
  return 0;
}

void tchar2char(const unsigned short* w_data, char* l_data) {
  const size_t n = BoundedLength(w_data);
  if (n >= kMaxName) {
    TooLong("char2wchar");
    return;
  }
  for (size_t i = 0; i < n; ++i) l_data[i] = w_data[i] < 0x80 ? static_cast<char>(w_data[i]) : ' ';
  l_data[n] = 0;
}

int charN2wchar(const char* l_data, unsigned short* w_data, unsigned long aLen) {
  if (aLen >= kMaxCounted) {
    TooLong("charN2wchar");
    return 0;
  }
  for (unsigned long i = 0; i < aLen; ++i) w_data[i] = static_cast<unsigned char>(l_data[i]);
  w_data[aLen] = 0;
  return 0;
}
