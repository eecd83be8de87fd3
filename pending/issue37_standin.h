// STAND-IN, replaced by the popup window and the data manager's document rows and album-art
// renewal, as each lands (each part below names what replaces it). Delete issue37_standin.h
// and issue37_standin.cpp when all have landed.

#pragma once

#include <string>
#include <vector>

#include "Apps/Common/inc/file_type.h"
#include "QNV5/API/qnv5.h"
#include "base/types.h"
#include "pending/movie.h"
#include "pending/music.h"

// STAND-IN, replaced by the popup window (the "Popup" work). The application manager's USB
// mode popup: the stand-in shows nothing; it logs "[POPUP] open: TEXT" and "[POPUP] close",
// and the popup's answers come through the observer's HandlePopupWndEvent.
enum PopupWndEvent : int {
  EPopupWndClosed = 0,
  EPopupItemValueChanged = 1,
  EPopupContextSaved = 2,
  EPopupSavedAndClosed = 3,
  EPopupCancelAndClosed = 4,
};
class CPopupWnd {
 public:
  explicit CPopupWnd(const UNICHAR* title);
  ~CPopupWnd();
};

// STAND-IN, replaced by the album-art renewal of the data manager work: the album-art pictures
// of the songs of a media-player music folder. DB_NO_ACCESS when the drive went away.
class CDataManager;
UINT16 MTPAlbumArtSave(CDataManager& manager, const t_char* folder);
