// The captions of the clip playing: the SAMI file beside the clip ("x.3gp" → "x.smi") read by
// the parser, and the caption of the moment drawn as a text control in the lower part of the
// player window, wrapped to 280 pixels, above the control panel while it shows, at the bottom
// otherwise.

#pragma once

#include <string>

#include "Apps/VideoPlayer/AppUI/inc/PlayerSettings.h"
#include "Apps/VideoPlayer/AppUI/inc/SmiParser.h"
#include "platform/grafix/grafix.h"

class CControlGrafixWnd;

// The subtitle file of a clip: the clip's path with what follows its last "." replaced by
// "smi". Empty when the name has no "." (a "." in a folder name does not count).
std::u16string SubtitlePath(const UNICHAR* aClip);

class CSmiViewer : public MCaptionFont {
 public:
  static constexpr INT32 kWrapWidth = 280;
  static constexpr INT32 kLineHeight = 25;
  static constexpr INT32 kLowY = 233;   // the last line's foot without the panel
  static constexpr INT32 kHighY = 201;  // and above the panel

  explicit CSmiViewer(CControlGrafixWnd* aParentWnd);
  ~CSmiViewer() override;
  CSmiViewer(const CSmiViewer&) = delete;
  CSmiViewer& operator=(const CSmiViewer&) = delete;

  void InitSmiViewer(INT32 aCaptionSize, INT32 aColor);
  // The captions of this clip; a clip without a readable SAMI file leaves none.
  void LoadCaptionFile(const UNICHAR* aClip);
  void ShowCaption(INT32 aTickMs, BOOL aPosUp);
  void HideCaption();
  void UnHideCaption();
  BOOL IsHiden() const { return mIsHiden; }
  void SetCaptionFont(fontRcd* aFont, UINT16 aColour) override;
  void UnloadCaption();
  void DeleteControl(CTRL** aControl);

  // The caption's text as drawn, lines broken to the wrap width; the number of display lines.
  INT32 BuildDisplayString(const Caption& aCaption);

  CControlGrafixWnd* mParentWnd;
  CTRL* mCaptionTxtCtrl = nullptr;
  INT32 mCaptionTxtCtrlId = 0;
  CSmiParser* mParser = nullptr;
  CCaptionDataSt* mCaptionData = nullptr;
  INT32 mCaptionSize = 0;
  INT32 mColor = 0xFFFF;
  fontRcd* mFont = nullptr;
  UNICHAR mDispString[1024] = {};
  rect mPreDispRect{};
  BOOL mIsHiden = FALSE;
  BOOL mPosUp = TRUE;

 private:
  fontRcd* mOrigFont = nullptr;
  // The caption drawn last (its start), so that the same caption is not drawn again.
  INT64 mShownStart = -1;
};
