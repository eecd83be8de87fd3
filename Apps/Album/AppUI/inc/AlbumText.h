// The album's texts in the phone's current language, as wide strings.

#pragma once

#include <string>

#include "Apps/Common/inc/ui_text.h"

template <class TextId>
std::u16string AlbumText(TextId aId) {
  return UiText(aId);
}
