// The phone-wide settings of this processor: the one row of GSetting, one column per call.

#pragma once

#include "base/base/types.h"

class GSettingDB {
 public:
  UINT16 SetBacklightNormal(UINT8 v);
  UINT16 SetBacklightDimmed(UINT8 v);
  UINT16 SetTouchpadLight(UINT8 v);
  UINT16 SetBrightness(UINT8 v);
  UINT16 SetEventDisplay(UINT8 v);
  UINT16 SetTVoutMode(UINT8 v);
  UINT16 SetMassStorage(UINT8 v);
  UINT16 SetUMSUpdated(UINT8 v);
  UINT16 SetBTVisibleForMMC(UINT8 v);
  UINT16 SetTutorialStart(UINT8 v);
  // Each leaves *v as it was when the row is missing.
  UINT16 GetBacklightNormal(UINT8* v);
  UINT16 GetBacklightDimmed(UINT8* v);
  UINT16 GetTouchpadLight(UINT8* v);
  UINT16 GetBrightness(UINT8* v);
  UINT16 GetEventDisplay(UINT8* v);
  UINT16 GetTVoutMode(UINT8* v);
  UINT16 GetMassStorage(UINT8* v);
  UINT16 GetUMSUpdated(UINT8* v);
  UINT16 GetBTVisibleForMMC(UINT8* v);
  UINT16 GetTutorialStart(UINT8* v);
  // Factory values of every column but TutorialStart; the mass-storage mode becomes the PC
  // companion software.
  UINT16 GsettingReset();
};
