// Text measured as a control draws it: in the control's font, proportional, on the current
// port, which gets its own font and face back when the scope ends.

#pragma once

#include "base/types.h"
#include "platform/grafix/grafix.h"

class CFontScope {
 public:
  explicit CFontScope(fontRcd* aFont) : mSaved(thePort()->txFont), mFace(thePort()->txFace) {
    if (aFont != nullptr) SetFont(aFont);
    thePort()->txFace = cProportional;
  }
  ~CFontScope() {
    SetFont(mSaved);
    thePort()->txFace = mFace;
  }
  CFontScope(const CFontScope&) = delete;
  CFontScope& operator=(const CFontScope&) = delete;

 private:
  fontRcd* mSaved;
  INT32 mFace;
};
