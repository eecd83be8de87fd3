// The software two-wire bus on GIO 5 (data) and GIO 6 (clock) that the audio codec and the
// camera module share. Two sets of primitives drive the same pins: the codec set, timed by a
// counting loop, moves one register byte at a time; the camera set, timed by the microsecond
// timer, moves multi-byte register addresses and data blocks. Both take the board semaphore
// SM_I2C for each transfer, since they share the lines.
//
// Addresses are 7-bit; the first byte on the bus is the address shifted left by one with the
// direction in bit 0 (0 write, 1 read). A line is released for the other side by switching its
// pin to input. A byte that is not acknowledged ends the transfer: the stop is still sent and
// FALSE returned. There is no retry at this level.

#pragma once

#include "base/types.h"

enum DM320_I2C_Speed : UINT8 {
  eDM320_I2C_SPEED_100KHZ = 0,
  eDM320_I2C_SPEED_400KHZ = 1,
};

// Scales the codec set's delays; DM320_I2C_Init stores it.
extern DM320_I2C_Speed I2C_Speed;

inline constexpr UCHAR I2C_AK2443_ID = 0x4F;

// Bus idle: both lines driven high.
void DM320_I2C_Init(DM320_I2C_Speed speed);

// Codec set. The write and read take SM_I2C and answer FALSE at once without it;
// DM320_I2C_AK2440_Write_NOSEM is for a caller that owns the bus (or runs before the board
// semaphores exist).
BOOL DM320_I2C_AK2440_Write(UCHAR device, UCHAR reg, UCHAR data);
BOOL DM320_I2C_AK2440_Write_NOSEM(UCHAR device, UCHAR reg, UCHAR data);
BOOL DM320_I2C_AK2440_Read(UCHAR device, UCHAR reg, UCHAR* data);

// Camera set. The read's data count is passed by pointer and must be at least 1.
BOOL DM320_I2C_Camera_WriteData(UCHAR device, const UCHAR* regs, UCHAR reg_count,
                                const UCHAR* data, UINT32 data_count);
BOOL DM320_I2C_Camera_ReadData(UCHAR device, UCHAR* regs, UCHAR reg_count, UCHAR* data,
                               UCHAR* data_count);

// The codec set's delay: a counting loop of units x 10 passes at 400 kHz, units x 40 at
// 100 kHz, 160 passes for any other setting.
void I2C_Change_Delay(UINT32 units);

// Primitives. Start and send answer TRUE when the device acknowledged (data low in the
// acknowledge clock); receive and stop always answer TRUE.
BOOL I2C_Pseudo_GPIO_txStart(UCHAR device);
BOOL I2C_Pseudo_GPIO_sendByte(UCHAR byte);
BOOL I2C_Pseudo_GPIO_rxStart(UCHAR device);
BOOL I2C_Pseudo_GPIO_recvByte(UCHAR* byte, BOOL last);
BOOL I2C_Pseudo_GPIO_stop();

BOOL I2C_Camera_GPIO_txStart(UCHAR device);
BOOL I2C_Camera_GPIO_sendByte(UCHAR byte);
BOOL I2C_Camera_GPIO_rxStart(UCHAR device);
BOOL I2C_Camera_GPIO_recvByte(UCHAR* byte, BOOL last);
BOOL I2C_Camera_GPIO_stop();
