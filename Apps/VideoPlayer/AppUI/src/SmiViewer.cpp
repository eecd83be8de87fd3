#include "Apps/VideoPlayer/AppUI/inc/SmiViewer.h"

#include "UIFramework/inc/control_grafix_wnd.h"
#include "base/DBGUTL/debug.h"

#include <algorithm>

namespace {

// The caption font every viewer draws with (the settings change it while a clip plays).
fontRcd* g_Font = nullptr;

INT32 Width(char16_t c) { return CharWidth16(c); }

INT32 Width(const std::u16string& s) {
  INT32 w = 0;
  for (char16_t c : s) w += Width(c);
  return w;
}

}  // namespace

std::u16string SubtitlePath(const UNICHAR* aClip) {
  if (aClip == nullptr) return {};
  std::u16string path(aClip);
  const size_t dot = path.rfind(u'.');
  const size_t slash = path.rfind(u'/');
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) return {};
  return path.substr(0, dot + 1) + u"smi";
}

CSmiViewer::CSmiViewer(CControlGrafixWnd* aParentWnd) : mParentWnd(aParentWnd) {}

CSmiViewer::~CSmiViewer() {
  if (mOrigFont != nullptr) SetFont(mOrigFont);
  DeleteControl(&mCaptionTxtCtrl);
  UnloadCaption();
}

void CSmiViewer::InitSmiViewer(INT32 aCaptionSize, INT32 aColor) {
  mCaptionSize = aCaptionSize;
  mColor = aColor;
  if (mParentWnd != nullptr) mCaptionTxtCtrlId = static_cast<INT32>(mParentWnd->GetCTLID(TRUE));
  mOrigFont = thePort() != nullptr ? thePort()->txFont : nullptr;
  SetCaptionFont(CaptionSizeFont(static_cast<UINT8>(aCaptionSize)), static_cast<UINT16>(aColor));
}

void CSmiViewer::SetCaptionFont(fontRcd* aFont, UINT16 aColour) {
  g_Font = aFont;
  mColor = aColour;
  if (aFont != nullptr) SetFont(aFont);
  if (mCaptionTxtCtrl == nullptr || mParentWnd == nullptr) return;
  TK_Init_Control_Setup();
  theCtrlSetUp.font = aFont;
  theCtrlSetUp.cFore = aColour;
  theCtrlSetUp.cForeChangeFlag = 1;
  theCtrlSetUp.cBack = 0;
  theCtrlSetUp.cBackChangeFlag = 1;
  TK_Control_Setup(mParentWnd->GetWindowHandle(), mCaptionTxtCtrlId);
}

void CSmiViewer::LoadCaptionFile(const UNICHAR* aClip) {
  if (aClip == nullptr) return;
  DeleteControl(&mCaptionTxtCtrl);
  mShownStart = -1;
  const std::u16string smi = SubtitlePath(aClip);
  if (smi.empty()) {
    UnloadCaption();
    return;
  }
  if (mParser == nullptr) mParser = new CSmiParser;
  mCaptionData = mParser->ReadCaptionFile(reinterpret_cast<const UNICHAR*>(smi.c_str()));
  if (mCaptionData == nullptr) {
    UnloadCaption();
    DBG_LINE(KGRAFIX, "CSmiViewer::LoadCaptionFile() Cation data Loading Fail");
  }
}

void CSmiViewer::UnloadCaption() {
  delete mParser;
  mParser = nullptr;
  mCaptionData = nullptr;
}

void CSmiViewer::DeleteControl(CTRL** aControl) {
  if (aControl == nullptr || *aControl == nullptr || mParentWnd == nullptr) return;
  const rect covered = (*aControl)->cRect;
  CTRL_Delete_Control(*aControl, mParentWnd->GetWindowHandle());
  *aControl = nullptr;
  mParentWnd->UpdateWindowRect(&covered);
}

INT32 CSmiViewer::BuildDisplayString(const Caption& aCaption) {
  std::u16string out;
  INT32 lines = 0;
  for (int l = 0; l < aCaption.lines && l < 3; ++l) {
    const std::u16string& line = aCaption.text[l];
    const INT32 n = Width(line) / kWrapWidth;
    size_t pos = 0;
    for (INT32 seg = 0; seg <= n; ++seg) {
      INT32 width = 0;
      size_t space = std::u16string::npos;
      while (pos < line.size() && width < kWrapWidth) {
        if (line[pos] == u' ') space = out.size();
        width += Width(line[pos]);
        out.push_back(line[pos++]);
      }
      // A full segment breaks at its last space; otherwise (or without one) after it.
      if (space != std::u16string::npos && width >= kWrapWidth - 1) {
        out[space] = u'\n';
      } else {
        out.push_back(u'\n');
      }
    }
    lines += n + 1;
  }
  if (!out.empty() && out.back() == u'\n') out.pop_back();
  const size_t keep = std::min(out.size(), sizeof mDispString / sizeof mDispString[0] - 1);
  std::copy(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(keep), mDispString);
  mDispString[keep] = 0;
  return lines;
}

void CSmiViewer::ShowCaption(INT32 aTickMs, BOOL aPosUp) {
  DBG_LINE(KGRAFIX, "[CSmiViewer] ShowCaption start.. ");
  if (mParser == nullptr || mIsHiden || mParentWnd == nullptr) return;
  const UINT32 t = aTickMs > 0 ? static_cast<UINT32>(aTickMs / 10) : 0;
  const Caption* c = mParser->GetCaption(mCaptionData, t);
  if (c == nullptr) {
    DeleteControl(&mCaptionTxtCtrl);
    mShownStart = -1;
    return;
  }
  if (c->start == mShownStart && aPosUp == mPosUp && mCaptionTxtCtrl != nullptr) return;
  mPosUp = aPosUp;
  DeleteControl(&mCaptionTxtCtrl);
  mShownStart = c->start;
  if (g_Font != nullptr) SetFont(g_Font);
  const INT32 lines = BuildDisplayString(*c);
  INT32 y = (aPosUp ? kHighY : kLowY) - kLineHeight * lines;
  INT32 height = kLineHeight * lines;
  // More lines than the screen has room for keep to its top.
  if (y < 0) {
    height += y;
    y = 0;
  }
  TK_WINDOW window = mParentWnd->GetWindowHandle();
  mCaptionTxtCtrl = TK_Create_Control(window, CTEXT, nullptr, 20, y, kWrapWidth, height, nullptr, 0,
                                      mCaptionTxtCtrlId);
  if (mCaptionTxtCtrl == nullptr) return;
  SetCaptionFont(g_Font, static_cast<UINT16>(mColor));
  TK_Prep_Control(window, reinterpret_cast<const char16_t*>(mDispString), 254, nullptr, nullptr,
                  mCaptionTxtCtrlId);
  if (mIsHiden) mCaptionTxtCtrl->cAttrib |= HIDEATTR;
  mPreDispRect = mCaptionTxtCtrl->cRect;
  TK_Refresh_Control(window, mCaptionTxtCtrlId);
  DBG_LINE(KGRAFIX, "[CSmiViewer] ShowCaption end.. ");
}

void CSmiViewer::HideCaption() {
  mIsHiden = TRUE;
  if (mCaptionTxtCtrl != nullptr) mCaptionTxtCtrl->cAttrib |= HIDEATTR;
}

void CSmiViewer::UnHideCaption() {
  mIsHiden = FALSE;
  if (mCaptionTxtCtrl != nullptr) mCaptionTxtCtrl->cAttrib &= ~HIDEATTR;
}
