// The input events windows receive through the toolkit (eventType of an rsEvent), the key
// codes of clicks and long presses (eventButtons), and the strips, speeds and directions of
// the touch pad's sweeps (eventButtons and eventUser of a sweep).

#pragma once

#include "base/types.h"

// Event types (eventType).
enum : UINT8 {
  keyDown = 0x08,
  keyUp = 0x10,
  tkeyPressButton = 0x70,
  tkeyClick = 0x80,         // eventButtons: the key code
  tkeySweep = 0x81,         // eventButtons: the strip; eventUser: speed, direction
  tkeySweepNHold = 0x82,
  tkeySweepNPress = 0x84,
  tkeyDoubleSweep = 0x88,
  tkeySweepRelease = 0x90,  // after a sweep or a hold
  tkeyActiveLock = 0x91,    // the modem side's lock key; the button holds its value
  tkeyOk = 0x92,
  tkeyLongPressNHold = 0x94,    // eventButtons: the key code
  tkeyLongPressRelease = 0x98,
  avrcKeyPressed = 0xC0,  // the Bluetooth headset's remote-control key
};

// Key codes (eventButtons of clicks and long presses): the touch pad's nine points and the
// camera key, the modem side's keys as it forwards them, and the ear-jack remote's keys.
enum : INT16 {
  EKEYLEFTUP = 0,
  EKEYLEFT = 1,
  EKEYLEFTDOWN = 2,
  EKEYUP = 3,
  EKEYCENTER = 4,
  EKEYDOWN = 5,
  EKEYRIGHTUP = 6,
  EKEYRIGHT = 7,
  EKEYRIGHTDOWN = 8,
  EKEYCAMERA = 9,
  EKEYCP1 = 21,
  EKEYCP2 = 22,
  EKEYCP3 = 23,
  EKEYCP7 = 27,
  EKEYCP0 = 30,
  EKEYCPSTAR = 31,
  EKEYCPPOUND = 32,
  EKEYCPSIDEUP = 33,
  EKEYCPSIDEDOWN = 34,
  EKEYCPSIDEUPLONG = 35,
  EKEYCPSIDEDOWNLONG = 36,
  EKEYCP0LONG = 37,
  EKEYCPPOUNDLONG = 38,
  EKEYCPRelease = 39,
  EKEYCPHALLSENSINGOFF = 40,
  EKEYCPHALLSENSINGON = 41,
  EKEYEAROK = 50,
  EKEYEARLEFT = 51,
  EKEYEARRIGHT = 52,
};

// The strips of a sweep (eventButtons of tkeySweep). The corners of a hold or a corner tap
// share the corner keys' values.
enum : INT16 {
  ESWEEPNORTHWEST = 0,
  ESWEEPSOUTHWEST = 2,
  ESWEEPNORTHEAST = 6,
  ESWEEPSOUTHEAST = 8,
  ESWEEPONUP = 6,
  ESWEEPONDOWN = 7,
  ESWEEPONLEFT = 8,
  ESWEEPONRIGHT = 9,
};

// A sweep's speed (eventUser[0]); a two-finger sweep reports ESWEEPIGNORE.
enum : INT16 { ESWEEPSLOW = 0, ESWEEPNORMAL = 1, ESWEEPFAST = 2, ESWEEPIGNORE = 3 };

// A sweep's direction (eventUser[1]).
enum : INT16 {
  ESWEEPLEFT2RIGHT = 1,
  ESWEEPRIGHT2LEFT = -1,
  ESWEEPUP2DOWN = 2,
  ESWEEPDOWN2UP = -2,
};
