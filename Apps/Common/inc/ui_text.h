// A text of the text table in the phone's current language, as a wide string: the one way the
// applications turn a text id of any group into what they draw.

#pragma once

#include <string>

#include "Apps/Common/inc/text_table.h"
#include "base/Settings/setting_manager.h"
#include "base/SysUtil/textconv.h"

template <class TextId>
std::u16string UiText(TextId aId) {
  const char* utf8 = get_text(aId, static_cast<UINT16>(TheSetting.GetData(DATA_LANGUAGE)));
  if (utf8 == nullptr) return {};
  std::u16string wide(static_cast<size_t>(UTF8toUCS2_Strlen(utf8)) + 1, u'\0');
  UTF8toUCS2(reinterpret_cast<UNICHAR*>(wide.data()), static_cast<int>(wide.size()), utf8);
  wide.pop_back();
  return wide;
}
