// The settings application's text controls.

#include "Apps/Settings/inc/settings_text.h"

#include <algorithm>

#include "UIFramework/inc/grafix_system.h"
#include "image_index.h"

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

namespace {

constexpr INT32 kBandRows = 4;
// The background's top and bottom colours.
constexpr INT32 kTop[3] = {0x0B, 0x1E, 0x3F};
constexpr INT32 kBottom[3] = {0x1E, 0x3A, 0x8A};

INT32 Rgb565(INT32 r, INT32 g, INT32 b) {
  return (((r * 31 + 127) / 255) << 11) | (((g * 63 + 127) / 255) << 5) | ((b * 31 + 127) / 255);
}

// The gradient runs over the whole screen's height, whatever part of it is painted.
void PaintGradient(const rect& aArea) {
  grafPort* port = thePort();
  if (port == nullptr) return;
  const INT32 back = port->bkColor;
  for (INT32 y = aArea.Ymin; y < aArea.Ymax; y += kBandRows) {
    const INT32 at = std::clamp<INT32>(y * 255 / (kScreenHeight - 1), 0, 255);
    INT32 c[3];
    for (int i = 0; i < 3; ++i) c[i] = kTop[i] + (kBottom[i] - kTop[i]) * at / 255;
    port->bkColor = Rgb565(c[0], c[1], c[2]);
    const rect band{aArea.Xmin, y, aArea.Xmax, std::min(y + kBandRows, aArea.Ymax)};
    RS_Rectangle_Draw(ERASE, &band, 0, 0);
  }
  port->bkColor = back;
}

INT32 Background(TK_WINDOW aWnd) {
  SettingsPaintBackground(aWnd);
  return 0;
}

INT32 BackgroundControl(TK_WINDOW, CTRL* aControl) {
  PaintGradient(aControl->cRect);
  return 0;
}

}  // namespace

void SettingsPaintBackground(TK_WINDOW aWnd) {
  if (aWnd != nullptr) PaintGradient(aWnd->clientRect);
}

void SettingsUseBackground(TK_WINDOW aWnd) {
  if (aWnd != nullptr) aWnd->clientRenderProc = Background;
}

CTRL* SettingsBackgroundControl(CControlGrafixWnd* aWnd, const rect& aRect) {
  if (aWnd->mWindow == nullptr) return nullptr;
  CTRL* control =
      TK_Create_Control(aWnd->mWindow, LTEXT, nullptr, aRect.Xmin, aRect.Ymin, aRect.Xmax - aRect.Xmin,
                        aRect.Ymax - aRect.Ymin, nullptr, inContent, static_cast<INT32>(aWnd->GetCTLID(TRUE)));
  if (control != nullptr) control->custDrawProc = BackgroundControl;
  return control;
}

void SettingsListBackground(CControlGrafixWnd* aWnd, CPictureBoxBase*& aPicture, UINT32& aId) {
  if (aPicture != nullptr) return;
  aId = aWnd->GetCTLID(TRUE);
  aPicture = new CPictureBoxBase(aWnd);
  aPicture->SetAndPrepare(BMP_IMG_01_WIDGET_WIDGET_LIST_BG, 0, 0, kScreenWidth, kScreenHeight,
                          static_cast<INT32>(aId));
}

void SettingsSingleTab(CControlGrafixWnd* aWnd, MTabObserver* aObserver, const std::u16string& aTitle,
                       const CRect& aRect, UNICHAR*& aText, CRect& aTabRect, CTabControlStruct& aData,
                       CTabControl*& aTab, UINT32& aTabId) {
  aText = new UNICHAR[aTitle.size() + 1]();
  for (size_t i = 0; i < aTitle.size(); ++i) aText[i] = aTitle[i];
  aTabRect = aRect;
  aData = CTabControlStruct{aWnd, 1, &aText, aTabRect};
  aTab = new CTabControl(aWnd, aObserver, false);
  aTab->SetData(aData, 0);
  aTab->PrepareControl();
  aTab->DrawControl();
  aTabId = aWnd->GetCTLID(TRUE);
  aWnd->RegisterControl(static_cast<INT32>(aTabId), aTab);
}

void CSettingsTabHeader::DrawTabHeader(CControlGrafixWnd* aWnd, MTabObserver* aObserver, const std::u16string& aTitle) {
  SettingsListBackground(aWnd, mpBgImage, mCtrlId);
  SettingsSingleTab(aWnd, aObserver, aTitle, CRect(0, 0, 320, 60), mTabText, mTabControlRect, mTabControlStruct,
                    mTabControl, mTabControlId);
}

void CSettingsTabHeader::ReleaseTabHeader(CControlGrafixWnd* aWnd) {
  SettingsReleaseControl(aWnd, mpBgImage, mCtrlId);
  SettingsReleaseControl(aWnd, mTabControl, mTabControlId);
  delete[] mTabText;
  mTabText = nullptr;
}
