// The codec set of the two-wire bus: one register byte per transfer, each phase of a bit
// timed by the counting delay. The bit phases follow the codec's data sheet timing at the
// 400 kHz setting; only the loop counts are fixed, the bit rate follows the processor clock.

#include "drivers/I2C/i2c.h"

#include "base/semaphore.h"
#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "drivers/I2C/i2c_lines.h"

DM320_I2C_Speed I2C_Speed = eDM320_I2C_SPEED_400KHZ;

namespace {

using namespace i2c_lines;

void Wait(UINT32 units) { I2C_Change_Delay(units); }

// Eight bits, most significant first: each is set up while the clock is low.
void SendBits(UCHAR byte) {
  for (int bit = 7; bit >= 0; --bit) {
    SdaBit((byte >> bit) & 1);
    Wait(4);
    SclHigh();
    Wait(4);
    SclLow();
    Wait(4);
  }
}

// The device's acknowledge clock: its answer is the data line low while the clock is high.
bool ReadAcknowledge() {
  SdaInput();
  Wait(4);
  SclHigh();
  Wait(4);
  const bool ack = !SdaRead();
  Wait(4);
  SclLow();
  return ack;
}

// The start condition and the eight bits of the address byte; the acknowledge is the
// caller's, since a read address keeps the data line for the device afterwards.
void StartAndAddress(UCHAR device, bool read) {
  const UCHAR byte = static_cast<UCHAR>((device << 1) | (read ? 1 : 0));
  SclLow();
  SdaHigh();
  Wait(4);
  SclHigh();
  Wait(4);
  SdaLow();
  Wait(4);
  SclLow();
  Wait(4);
  SendBits(byte);
}

// One register write, start to stop, for a caller that owns the bus.
BOOL WriteRegister(UCHAR device, UCHAR reg, UCHAR data) {
  BOOL ack = I2C_Pseudo_GPIO_txStart(device);
  if (ack) ack = I2C_Pseudo_GPIO_sendByte(reg);
  if (ack) ack = I2C_Pseudo_GPIO_sendByte(data);
  I2C_Pseudo_GPIO_stop();
  return ack;
}

}  // namespace

void I2C_Change_Delay(UINT32 units) {
  UINT32 passes;
  switch (I2C_Speed) {
    case eDM320_I2C_SPEED_400KHZ: passes = units * 10; break;
    case eDM320_I2C_SPEED_100KHZ: passes = units * 40; break;
    default: passes = 160; break;
  }
  // A pure delay: the count is volatile so that the loop is not folded away.
  volatile UINT32 count = 0;
  while (count < passes) count = count + 1;
}

// Each latch is set before its pin drives it, so the idle bus never shows a low level.
void DM320_I2C_Init(DM320_I2C_Speed speed) {
  I2C_Speed = speed;
  SclHigh();
  DM320_GIO_SetMode(DM340_GIO_AP_SCL, eDM320_GIO_MODE_GENERAL_OUTPUT);
  SdaHigh();
  SdaOutput();
}

BOOL I2C_Pseudo_GPIO_txStart(UCHAR device) {
  StartAndAddress(device, false);
  const bool ack = ReadAcknowledge();
  Wait(8);
  SdaOutput();
  Wait(4);
  return ack ? TRUE : FALSE;
}

BOOL I2C_Pseudo_GPIO_sendByte(UCHAR byte) {
  SendBits(byte);
  const bool ack = ReadAcknowledge();
  SdaOutput();
  Wait(4);
  return ack ? TRUE : FALSE;
}

BOOL I2C_Pseudo_GPIO_rxStart(UCHAR device) {
  StartAndAddress(device, true);
  SdaInput();
  Wait(4);
  SclHigh();
  Wait(8);
  const bool ack = !SdaRead();
  Wait(4);
  SclLow();
  Wait(4);
  return ack ? TRUE : FALSE;  // the data line stays with the device
}

BOOL I2C_Pseudo_GPIO_recvByte(UCHAR* byte, BOOL last) {
  *byte = ReceiveBits(Wait, 4, 4);
  // Our acknowledge: the level is latched before the pin drives it, so no wrong level shows.
  SdaBit(last);
  SdaOutput();
  Wait(4);
  SclHigh();
  Wait(4);
  SclLow();
  Wait(4);
  if (!last) SdaInput();
  return TRUE;
}

BOOL I2C_Pseudo_GPIO_stop() {
  SdaOutput();
  SclLow();
  SdaLow();
  Wait(4);
  SclHigh();
  Wait(4);
  SdaHigh();
  Wait(4);
  return TRUE;
}

BOOL DM320_I2C_AK2440_Write_NOSEM(UCHAR device, UCHAR reg, UCHAR data) {
  return WriteRegister(device, reg, data);
}

BOOL DM320_I2C_AK2440_Write(UCHAR device, UCHAR reg, UCHAR data) {
  if (Semaphore_P(SM_I2C) != 0) return FALSE;
  const BOOL ack = WriteRegister(device, reg, data);
  Semaphore_V(SM_I2C);
  return ack;
}

BOOL DM320_I2C_AK2440_Read(UCHAR device, UCHAR reg, UCHAR* data) {
  if (Semaphore_P(SM_I2C) != 0) return FALSE;
  BOOL ack = I2C_Pseudo_GPIO_txStart(device);
  if (ack) ack = I2C_Pseudo_GPIO_sendByte(reg);
  if (ack) ack = I2C_Pseudo_GPIO_rxStart(device);
  if (ack) I2C_Pseudo_GPIO_recvByte(data, TRUE);
  I2C_Pseudo_GPIO_stop();
  Semaphore_V(SM_I2C);
  return ack;
}
