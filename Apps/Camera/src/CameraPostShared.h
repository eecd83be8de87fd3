// What the post-capture window's files share: the texts in the phone's language, wide-string
// copies into fixed buffers, the ASCII form of a path for the log, and control removal.

#pragma once

#include <algorithm>
#include <string>

#include "UIFramework/inc/grafix_system.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/inc/ui_text.h"
#include "base/Settings/setting_manager.h"
#include "base/types.h"

namespace camera_post {

template <typename Id>
std::u16string Text(Id id) {
  return UiText(id);
}

inline void Copy(UNICHAR* to, size_t capacity, const std::u16string& from) {
  const size_t n = std::min(from.size(), capacity - 1);
  std::copy_n(from.data(), n, to);
  to[n] = 0;
}

inline std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

inline void DeleteControl(TK_WINDOW aWnd, CTRL*& aControl) {
  if (aControl != nullptr && aWnd != nullptr) CTRL_Delete_Control(aControl, aWnd);
  aControl = nullptr;
}

}  // namespace camera_post
