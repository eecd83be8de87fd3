// The two lines of the software two-wire bus as both sets of primitives drive them: data on
// GIO 5, clock on GIO 6. A line is given to the device by switching its pin to input.

#pragma once

#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"

namespace i2c_lines {

inline void SdaHigh() { DM320_GIO_BitSet(DM340_GIO_AP_SDA); }
inline void SdaLow() { DM320_GIO_BitClear(DM340_GIO_AP_SDA); }
inline void SdaBit(bool one) { one ? SdaHigh() : SdaLow(); }
inline void SclHigh() { DM320_GIO_BitSet(DM340_GIO_AP_SCL); }
inline void SclLow() { DM320_GIO_BitClear(DM340_GIO_AP_SCL); }
inline void SdaInput() { DM320_GIO_SetMode(DM340_GIO_AP_SDA, eDM320_GIO_MODE_GENERAL_INPUT); }
inline void SdaOutput() { DM320_GIO_SetMode(DM340_GIO_AP_SDA, eDM320_GIO_MODE_GENERAL_OUTPUT); }
inline bool SdaRead() { return DM320_GIO_BitRead(DM340_GIO_AP_SDA) != 0; }

// Eight bits from the device, most significant first, each read 4 delay units into its clock
// pulse. The sets differ only in their delay and in how long the clock stays high after the
// read (`after_read`) and low after the pulse (`after_low`, none when 0).
template <typename Delay>
UCHAR ReceiveBits(Delay wait, UINT32 after_read, UINT32 after_low) {
  SdaInput();
  UCHAR value = 0;
  for (int i = 0; i < 8; ++i) {
    wait(4);
    SclHigh();
    wait(4);
    value = static_cast<UCHAR>((value << 1) | (SdaRead() ? 1 : 0));
    wait(after_read);
    SclLow();
    if (after_low) wait(after_low);
  }
  return value;
}

}  // namespace i2c_lines
