// The input events windows receive through the toolkit (eventType of an rsEvent) and the codes
// the modem side's keys arrive with as the eventButtons of a click.

#pragma once

#include "base/types.h"

// Event types (eventType).
enum : UINT8 {
  keyDown = 0x08,
  keyUp = 0x10,
  tkeyClick = 0x80,
  tkeySweep = 0x81,
  tkeySweepNHold = 0x82,
  tkeySweepNPress = 0x84,
  tkeyDoubleSweep = 0x88,
  tkeySweepRelease = 0x90,
  tkeyActiveLock = 0x91,  // the modem side's lock key; the button holds its value
  avrcKeyPressed = 0xC0,  // the Bluetooth headset's remote-control key
};

// The touch pad's keys and the modem side's, as eventButtons of a click.
enum : INT16 {
  EKEYRIGHT = 7,
  EKEYCP1 = 21,
  EKEYCP2 = 22,
  EKEYCP3 = 23,
  EKEYCP7 = 27,
  EKEYCP0 = 30,
  EKEYCPSTAR = 31,
  EKEYCPPOUND = 32,
  EKEYCPSIDEUP = 33,
  EKEYCPSIDEDOWN = 34,
  EKEYCP0LONG = 37,
  EKEYCPPOUNDLONG = 38,
  EKEYCPRelease = 39,
  EKEYCPHALLSENSINGOFF = 40,
  EKEYCPHALLSENSINGON = 41,
  EKEYEAROK = 50,  // the ear-jack remote's keys
  EKEYEARLEFT = 51,
  EKEYEARRIGHT = 52,
};
