// Narrow and lower-case helpers. The classic locale keeps the results the same on every phone,
// whatever language the user picked.

#include "SysUtil/string_util.h"

#include <locale>

namespace StringUtil {

std::string narrow(const std::u16string& wide) {
  std::string out;
  out.reserve(wide.size());
  // The classic locale has 8-bit forms for the 7-bit characters only.
  for (char16_t c : wide) out.push_back(c < 0x80 ? static_cast<char>(c) : '^');
  return out;
}

void tolower(std::string& text) {
  const std::ctype<char>& ct = std::use_facet<std::ctype<char>>(std::locale::classic());
  ct.tolower(text.data(), text.data() + text.size());
}

}  // namespace StringUtil
