// The music player's song lines across the middle of the window: the artist above, the title
// below, both centred. The indicator places and colours the two labels, replaces their texts
// and says which rectangle they cover so the window can bring that area to the screen.

#pragma once

#include "UIFramework/inc/control_grafix_wnd.h"
#include "UIFramework/inc/grafix_wnd.h"
#include "Apps/Common/inc/label.h"
#include "base/types.h"

class CPlayIndicator {
 public:
  explicit CPlayIndicator(CControlGrafixWnd* aParentWnd) : mpControlWnd(aParentWnd) {}
  virtual ~CPlayIndicator();
  CPlayIndicator(const CPlayIndicator&) = delete;
  CPlayIndicator& operator=(const CPlayIndicator&) = delete;

  void InitPlayIndicator();
  // Type 0 the title, 1 the artist; anything else changes nothing.
  void SetIndicator(INT32 aType, INT32 aValue, UNICHAR* pText);
  void SetTitle(INT32 aSize, UNICHAR* pText);
  void SetArtist(INT32 aSize, UNICHAR* pText);
  void UpdateIndicator();
  rect GetTitleArtistRect() const;

  CControlGrafixWnd* mpControlWnd;
  CLabel* mTitleLabel = nullptr;
  CLabel* mArtistLabel = nullptr;
  CRect mTitleArtistRect{0, 0, 0, 0};
};
