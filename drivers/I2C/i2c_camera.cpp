// The camera set of the two-wire bus: register addresses and data blocks of any length for the
// image sensor's companion processor, each bit phase timed in microseconds on US_TMR_2 and
// 30 us between bytes, which the module needs to keep up.

#include "drivers/I2C/i2c.h"

#include "base/SysUtil/us_timer.h"
#include "base/semaphore.h"
#include "drivers/I2C/i2c_lines.h"

namespace {

constexpr UINT32 kByteGap = 30;

using namespace i2c_lines;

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

// The address byte after a start condition: the clock falls, then the eight bits.
void AddressAfterStart(UCHAR byte) {
  Wait(2);
  SclLow();
  Wait(3);
  SendBits(byte);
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
  AddressAfterStart(static_cast<UCHAR>(device << 1));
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
  AddressAfterStart(static_cast<UCHAR>((device << 1) | 1));
  return Acknowledge(true) ? TRUE : FALSE;
}

BOOL I2C_Camera_GPIO_recvByte(UCHAR* byte, BOOL last) {
  *byte = ReceiveBits(Wait, 1, 0);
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

namespace {

// A transfer's opening, the bus taken and the timer running: the start with the device's
// address, then the register address bytes, each followed by the gap. FALSE at the first byte
// the module does not acknowledge.
BOOL StartWithRegisters(UCHAR device, const UCHAR* regs, UCHAR reg_count) {
  BOOL ack = I2C_Camera_GPIO_txStart(device);
  if (ack) Wait(kByteGap);
  for (UCHAR i = 0; ack && i < reg_count; ++i) {
    ack = I2C_Camera_GPIO_sendByte(regs[i]);
    Wait(kByteGap);
  }
  return ack;
}

// The stop, whatever came before it, and the bus and timer given back.
void EndTransfer() {
  I2C_Camera_GPIO_stop();
  usDisableTimer(US_TMR_2);
  Semaphore_V(SM_I2C);
}

}  // namespace

BOOL DM320_I2C_Camera_WriteData(UCHAR device, const UCHAR* regs, UCHAR reg_count,
                                const UCHAR* data, UINT32 data_count) {
  if (Semaphore_P(SM_I2C) != 0) return FALSE;
  usEnableTimer(US_TMR_2);
  BOOL ack = StartWithRegisters(device, regs, reg_count);
  for (UINT32 i = 0; ack && i < data_count; ++i) {
    ack = I2C_Camera_GPIO_sendByte(data[i]);
    Wait(kByteGap);
  }
  EndTransfer();
  return ack;
}

BOOL DM320_I2C_Camera_ReadData(UCHAR device, UCHAR* regs, UCHAR reg_count, UCHAR* data,
                               UCHAR* data_count) {
  // A count of 0 would read 255 bytes into the caller's buffer: refused before the bus.
  if (data_count == nullptr || *data_count == 0) return FALSE;
  if (Semaphore_P(SM_I2C) != 0) return FALSE;
  usEnableTimer(US_TMR_2);
  BOOL ack = StartWithRegisters(device, regs, reg_count);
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
  EndTransfer();
  return ack;
}
