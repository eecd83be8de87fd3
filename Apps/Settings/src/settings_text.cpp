// The settings application's text controls.

#include "Apps/Settings/inc/settings_text.h"

#include "Apps/Common/inc/grafix_system.h"

CTRL* SettingsTextControl(CControlGrafixWnd* aWnd, INT16 aType, UNICHAR* aText, INT32 aX, INT32 aY, INT32 aW,
                          INT32 aH, fontRcd* aFont, UINT32* aId) {
  const UINT32 id = aWnd->GetCTLID(TRUE);
  if (aId != nullptr) *aId = id;
  CTRL* control = TK_Create_Control(aWnd->mWindow, aType, nullptr, aX, aY, aW, aH, nullptr, inContent,
                                    static_cast<INT32>(id));
  if (control == nullptr) return nullptr;
  control->data = aText;
  control->font = aFont;
  control->cFore = kSettingsTextColour;
  control->cBack = kSettingsKeyColour;
  control->cAttrib |= HIDEATTR;
  return control;
}

void SettingsShowControl(CControlGrafixWnd* aWnd, CTRL* aControl, bool aShow) {
  if (aControl == nullptr || aWnd->mWindow == nullptr) return;
  if (aShow) {
    aControl->cAttrib &= ~HIDEATTR;
  } else {
    aControl->cAttrib |= HIDEATTR;
  }
  TK_Draw_Control(aWnd->mWindow, aControl);
}

void SettingsDeleteControl(CControlGrafixWnd* aWnd, CTRL*& aControl) {
  if (aControl == nullptr) return;
  if (aWnd->mWindow != nullptr) CTRL_Delete_Control(aControl, aWnd->mWindow);
  aControl = nullptr;
}
