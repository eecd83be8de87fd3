// The camera set of the two-wire bus: register addresses and data blocks of any length for the
// image sensor's companion processor, each bit phase timed in microseconds on US_TMR_2 and
// 30 us between bytes, which the module needs to keep up.

#include "drivers/I2C/i2c.h"

#include "base/SysUtil/us_timer.h"
#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "base/semaphore.h"

namespace {

constexpr UINT32 kByteGap = 30;

void SdaHigh() { DM320_GIO_BitSet(DM340_GIO_AP_SDA); }
void SdaLow() { DM320_GIO_BitClear(DM340_GIO_AP_SDA); }
void SdaBit(bool one) { one ? SdaHigh() : SdaLow(); }
void SclHigh() { DM320_GIO_BitSet(DM340_GIO_AP_SCL); }
void SclLow() { DM320_GIO_BitClear(DM340_GIO_AP_SCL); }
void SdaInput() { DM320_GIO_SetMode(DM340_GIO_AP_SDA, eDM320_GIO_MODE_GENERAL_INPUT); }
void SdaOutput() { DM320_GIO_SetMode(DM340_GIO_AP_SDA, eDM320_GIO_MODE_GENERAL_OUTPUT); }
bool SdaRead() { return DM320_GIO_BitRead(DM340_GIO_AP_SDA) != 0; }

void Wait(UINT32 us) { usDelay2(US_TMR_2, us); }

// Eight bits, most significant first, each clocked high for 2 us.
void SendBits(UCHAR byte) {
  for (int bit = 7; bit >= 0; --bit) {
    SdaBit((byte >> bit) & 1);
    Wait(1);
    SclHigh();
    Wait(2);
    SclLow();
    Wait(3);
  }
}

// The device's acknowledge clock; the data line is left an input when `keep_input`.
bool Acknowledge(bool keep_input) {
  SdaInput();
  Wait(1);
  SclHigh();
  Wait(4);
  const bool ack = !SdaRead();
  Wait(1);
  SclLow();
  if (!keep_input) SdaOutput();
  return ack;
}

}  // namespace

BOOL I2C_Camera_GPIO_txStart(UCHAR device) {
  SdaLow();
  Wait(2);
  SclLow();
  Wait(3);
  SendBits(static_cast<UCHAR>(device << 1));
  return Acknowledge(false) ? TRUE : FALSE;
}

BOOL I2C_Camera_GPIO_sendByte(UCHAR byte) {
  SendBits(byte);
  return Acknowledge(false) ? TRUE : FALSE;
}

BOOL I2C_Camera_GPIO_rxStart(UCHAR device) {
  // A repeated start: data rises while the clock is low, then falls while it is high.
  SdaOutput();
  SdaHigh();
  Wait(2);
  SclHigh();
  Wait(4);
  SdaLow();
  const UCHAR byte = static_cast<UCHAR>((device << 1) | 1);
  for (int bit = 7; bit >= 0; --bit) {
    Wait(2);
    SclLow();
    Wait(3);
    SdaBit((byte >> bit) & 1);
    Wait(1);
    SclHigh();
  }
  Wait(2);
  SclLow();
  Wait(3);
  return Acknowledge(true) ? TRUE : FALSE;
}

BOOL I2C_Camera_GPIO_recvByte(UCHAR* byte, BOOL last) {
  SdaInput();
  UCHAR value = 0;
  for (int i = 0; i < 8; ++i) {
    Wait(4);
    SclHigh();
    Wait(4);
    value = static_cast<UCHAR>((value << 1) | (SdaRead() ? 1 : 0));
    Wait(1);
    SclLow();
  }
  *byte = value;
  Wait(1);
  SdaBit(last);
  SdaOutput();
  Wait(1);
  Wait(2);
  SclHigh();
  Wait(4);
  SclLow();
  if (!last) SdaInput();
  return TRUE;
}

// The data line is brought low first: after an acknowledge it drives the last bit sent, and a
// stop is only a stop when data rises while the clock is high.
BOOL I2C_Camera_GPIO_stop() {
  SdaLow();
  SdaOutput();
  SclHigh();
  Wait(2);
  SdaHigh();
  Wait(4);
  return TRUE;
}

BOOL DM320_I2C_Camera_WriteData(UCHAR device, const UCHAR* regs, UCHAR reg_count,
                                const UCHAR* data, UINT32 data_count) {
  if (Semaphore_P(SM_I2C) != 0) return FALSE;
  usEnableTimer(US_TMR_2);
  BOOL ack = I2C_Camera_GPIO_txStart(device);
  if (ack) Wait(kByteGap);
  for (UCHAR i = 0; ack && i < reg_count; ++i) {
    ack = I2C_Camera_GPIO_sendByte(regs[i]);
    Wait(kByteGap);
  }
  for (UINT32 i = 0; ack && i < data_count; ++i) {
    ack = I2C_Camera_GPIO_sendByte(data[i]);
    Wait(kByteGap);
  }
  I2C_Camera_GPIO_stop();
  usDisableTimer(US_TMR_2);
  Semaphore_V(SM_I2C);
  return ack;
}

BOOL DM320_I2C_Camera_ReadData(UCHAR device, UCHAR* regs, UCHAR reg_count, UCHAR* data,
                               UCHAR* data_count) {
  // A count of 0 would read 255 bytes into the caller's buffer: refused before the bus.
  if (data_count == nullptr || *data_count == 0) return FALSE;
  if (Semaphore_P(SM_I2C) != 0) return FALSE;
  usEnableTimer(US_TMR_2);
  BOOL ack = I2C_Camera_GPIO_txStart(device);
  if (ack) Wait(kByteGap);
  for (UCHAR i = 0; ack && i < reg_count; ++i) {
    ack = I2C_Camera_GPIO_sendByte(regs[i]);
    Wait(kByteGap);
  }
  if (ack) ack = I2C_Camera_GPIO_rxStart(device);
  if (ack) {
    Wait(kByteGap);
    const UCHAR count = *data_count;
    for (UCHAR i = 0; i + 1 < count; ++i) {
      I2C_Camera_GPIO_recvByte(&data[i], FALSE);
      Wait(kByteGap);
    }
    I2C_Camera_GPIO_recvByte(&data[count - 1], TRUE);
    Wait(kByteGap);
  }
  I2C_Camera_GPIO_stop();
  usDisableTimer(US_TMR_2);
  Semaphore_V(SM_I2C);
  return ack;
}
