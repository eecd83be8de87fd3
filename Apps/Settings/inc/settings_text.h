// The settings application's texts in the phone's current language, as UTF-16, and its
// plain text controls (white on the colour key, as every settings screen draws them).

#pragma once

#include <string>

#include "UIFramework/inc/control_grafix_wnd.h"
#include "Apps/Common/inc/tab_control.h"
#include "Apps/Common/inc/text_table.h"
#include "base/key_events.h"
#include "base/GLib/bmp_holder.h"
#include "base/Settings/setting_manager.h"
#include "base/types.h"

inline UINT16 SettingsLanguage() { return TheSetting.GetData(DATA_LANGUAGE); }

inline std::u16string SettingsUtf16(const char* aUtf8) {
  std::u16string out;
  UNICHAR* text = UTF8toUCS2_String(aUtf8 != nullptr ? aUtf8 : "");
  if (text != nullptr) {
    out = reinterpret_cast<const char16_t*>(text);
    delete[] text;
  }
  return out;
}

template <typename Id>
std::u16string SettingsText(Id aId) {
  return SettingsUtf16(get_text(aId, SettingsLanguage()));
}

inline constexpr INT32 kSettingsKeyColour = 0xF81F;
inline constexpr INT32 kSettingsTextColour = 0xFFFF;

// A text control on aWnd's window under a fresh control id, hidden until the caller shows it.
// The control keeps a pointer to aText: the caller's buffer must outlive it.
CTRL* SettingsTextControl(CControlGrafixWnd* aWnd, INT16 aType, UNICHAR* aText, INT32 aX, INT32 aY, INT32 aW,
                          INT32 aH, fontRcd* aFont, UINT32* aId);
void SettingsShowControl(CControlGrafixWnd* aWnd, CTRL* aControl, bool aShow);
void SettingsDeleteControl(CControlGrafixWnd* aWnd, CTRL*& aControl);

// The settings screens share their parent's port: each paints the phone's background itself
// (the deep blue gradient) so that nothing of an earlier screen shows through its rows.
void SettingsPaintBackground(TK_WINDOW aWnd);
// Has the window's client painted with that background from now on.
void SettingsUseBackground(TK_WINDOW aWnd);
// The lists draw their rows see-through and repaint the window's controls to take a focus
// away: a control painting the background under aRect, made before every other control of
// the window, is repainted with them, so no old focus stays behind.
CTRL* SettingsBackgroundControl(CControlGrafixWnd* aWnd, const rect& aRect);

// The list screens' background picture, made once per window under a fresh control id.
void SettingsListBackground(CControlGrafixWnd* aWnd, CPictureBoxBase*& aPicture, UINT32& aId);
// A tab bar of the single tab aTitle at aRect, drawn and registered under a fresh id. The
// text (new[]), the rectangle and the data stay the window's: the control points into them.
void SettingsSingleTab(CControlGrafixWnd* aWnd, MTabObserver* aObserver, const std::u16string& aTitle,
                       const CRect& aRect, UNICHAR*& aText, CRect& aTabRect, CTabControlStruct& aData,
                       CTabControl*& aTab, UINT32& aTabId);
// The background picture and the one-tab header above a settings list screen, for the
// screens that show one tab: made when the screen is drawn, released with the screen.
class CSettingsTabHeader {
 public:
  // The background picture (made once), then the tab titled aTitle across the top.
  void DrawTabHeader(CControlGrafixWnd* aWnd, MTabObserver* aObserver, const std::u16string& aTitle);
  void ReleaseTabHeader(CControlGrafixWnd* aWnd);

  UINT32 mCtrlId = 0;
  CPictureBoxBase* mpBgImage = nullptr;
  CTabControl* mTabControl = nullptr;
  CTabControlStruct mTabControlStruct{};
  CRect mTabControlRect;
  UINT32 mTabControlId = 0;
  UINT32 mCurrentTab = 0;
  UINT32 mTabCount = 1;
  UNICHAR* mTabText = nullptr;
};

// Deregisters and deletes a control the window made under aId, if any, leaving it null.
template <typename Control>
void SettingsReleaseControl(CControlGrafixWnd* aWnd, Control*& aControl, UINT32 aId) {
  if (aControl == nullptr) return;
  aWnd->DeRegisterControl(static_cast<INT32>(aId));
  delete aControl;
  aControl = nullptr;
}
