// What the post-capture window's files share: the texts in the phone's language, wide-string
// copies into fixed buffers, the ASCII form of a path for the log, control removal, the option
// list's row kinds and the memory card's one Bluetooth visibility.

#pragma once

#include <algorithm>
#include <string>

#include "UIFramework/inc/control_grafix_wnd.h"
#include "UIFramework/inc/grafix_system.h"
#include "Apps/Common/Controls/inc/ListBoxModel.h"
#include "Apps/Common/inc/text_table.h"
#include "Apps/Common/inc/ui_text.h"
#include "FSDB/MediaDB/GSettingDB.h"
#include "base/Settings/setting_manager.h"
#include "base/types.h"

namespace camera_post {

// How long the confirmations stay up.
inline constexpr INT32 kDialogMs = 3000;
// The option list's rows: a plain numbered row, and one that opens a sub list.
inline constexpr UINT32 kRow = EListText | EFrontNumber;
inline constexpr UINT32 kSubListRow = EListText | ESubListBox | EFrontNumber;
// The sub command of the modem side's typed text (a new file name).
inline constexpr UINT8 kTypedStringSub = 10;
inline constexpr size_t kPathChars = 260;
// The modem side's file type of a picture.
inline constexpr UINT8 kImageFileType = 4;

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

// The black backdrop behind a full-screen view: a text control of no text over the whole
// window, made once on aParent's window under a fresh id, not hidden. True when it was made now.
inline bool MakeBackdrop(CControlGrafixWnd* aParent, CTRL*& aControl, INT32& aId) {
  constexpr INT32 kWholeWindow = 5000;  // the toolkit's location code for the whole window
  if (aControl != nullptr) return false;
  aId = static_cast<INT32>(aParent->GetCTLID(TRUE));
  aControl = TK_Create_Control(aParent->GetWindowHandle(), LTEXT, nullptr, 0, 0, 320, 240, nullptr, kWholeWindow, aId);
  if (aControl == nullptr) return false;
  aControl->data = const_cast<char16_t*>(u"");
  aControl->cBack = 0;
  aControl->cAttrib &= ~HIDEATTR;
  return true;
}

// Every file on the memory card shares one Bluetooth visibility, kept in the settings database.
inline UINT8 CardBTVisibility() {
  UINT8 visible = 0;
  GSettingDB().GetBTVisibleForMMC(&visible);
  return visible;
}

inline void SetCardBTVisibility(UINT8 aVisible) { GSettingDB().SetBTVisibleForMMC(aVisible); }

}  // namespace camera_post
