// What the data manager's modules share inside: fixed text fields, the texts of the built-in
// lists, and the reading of list rows.

#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "Apps/Common/inc/text_table.h"
#include "FSDB/port/fsdb.h"
#include "QNV5/API/qnv5.h"
#include "Settings/setting_manager.h"
#include "SysUtil/textconv.h"
#include "base/types.h"

namespace datamgr {

// A file-system error that means the drive itself went away (pulled, or no longer answering),
// not just one folder or file.
inline bool Gone(t_int32 error) { return error == QNV5_EEJECT || error == QNV5_EIO; }

// A text into a field of `room` characters, cut to fit with its terminator.
inline void Put(UNICHAR* field, UINT32 room, const std::u16string& text) {
  const size_t n = std::min<size_t>(text.size(), room - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), field);
  field[n] = 0;
}
template <size_t N>
void Put(UNICHAR (&field)[N], const std::u16string& text) {
  Put(field, static_cast<UINT32>(N), text);
}

// A common text in the phone's language.
inline std::u16string Text(ENUM_LCommon id) {
  UNICHAR text[64] = {};
  UTF8toUCS2(text, 64, get_text(id, TheSetting.GetData(DATA_LANGUAGE)));
  return reinterpret_cast<const char16_t*>(text);
}

// A text of the list names in the phone's language.
inline std::u16string ListText(ENUM_LPMP id) {
  UNICHAR text[256];
  UTF8toUCS2(text, 256, get_text(id, TheSetting.GetData(DATA_LANGUAGE)));
  return reinterpret_cast<const char16_t*>(text);
}

inline std::u16string Cell(FSDB_ResultSet* rs, FSDB_UINT16 i) {
  FSDB_CHAR* text = nullptr;
  FSDB_GetStr(rs, i, &text);
  UNICHAR wide[512] = {};
  if (text != nullptr) UTF8toUCS2(wide, 512, reinterpret_cast<const char*>(text));
  return reinterpret_cast<const char16_t*>(wide);
}

inline INT32 IntCell(FSDB_ResultSet* rs, FSDB_UINT16 i) {
  FSDB_INT32 v = 0;
  FSDB_GetInt32(rs, i, &v);
  return v;
}

inline const UNICHAR* U(const std::u16string& s) { return reinterpret_cast<const UNICHAR*>(s.c_str()); }
inline std::u16string S(const UNICHAR* s) { return s == nullptr ? std::u16string() : reinterpret_cast<const char16_t*>(s); }

}  // namespace datamgr

using datamgr::Cell;
using datamgr::ListText;
using datamgr::Put;
