// Touch gestures: once per scan the touched point (0..8, or -1 for none) becomes a message
// packet (button down, click, double click, long key, typematic, contact, scroll steps along
// the pad's edges, drag on a corner, scroll release), and the packet becomes the system's key
// events: click, sweep, sweep-and-hold, sweep-and-press, sweep release, long press, long-press
// release and button press. Each event is stored for the window system, or sent to the modem
// side while it owns the keypad; most also tell the LCD control task that the user is there.
//
// All counts are in scans of the touch-key task (25 ticks each).

#pragma once

#include "base/types.h"
#include "base/ipc_categories.h"
#include "base/GLib/event_ring.h"
#include "base/key_events.h"

enum tagTKEYMSGTYPE : UINT32 {
  TKEY_BUTTONDOWN = 1,
  TKEY_BUTTONUP = 2,
  TKEY_BUTTONCLK = 4,
  TKEY_BUTTONDBLCLK = 8,
  TKEY_BUTTONADVANCEDLONGKEY = 16,
  TKEY_BUTTONLONGKEY = 32,
  TKEY_BUTTONTYPEMATIC = 64,
  TKEY_SCROLL = 128,
  TKEY_DRAGDOWN = 256,
  TKEY_DRAGLONGKEY = 512,
  TKEY_DRAGTYPEMATIC = 1024,
  TKEY_SCROLLRELEASE = 2048,
  TKEY_CONTACT = 32768,
};

enum tagTKEYMSGSTATUS : UINT32 {
  TKEY_STATE_WAIT = 0,
  TKEY_STATE_BUTTONDOWN = 1,
  TKEY_STATE_BUTTONLONGKEY = 2,
  TKEY_STATE_BUTTONTYPEMATIC = 4,
  TKEY_STATE_SCROLL = 8,
  TKEY_STATE_DRAGDOWN = 16,
  TKEY_STATE_DRAGLONGKEY = 32,
  TKEY_STATE_DRAGTYPEMATIC = 128,
};

enum tagTKEYSCROLLSPEED : UINT8 {
  TKEY_SCROLLSPEED_SLOW = 0,
  TKEY_SCROLLSPEED_NORMAL = 1,
  TKEY_SCROLLSPEED_FAST = 2,
  TKEY_SCROLLSPEED_NONE = 3,
};

enum tagTKEYSCROLLDIR : INT32 {
  TKEY_SCROLLDIR_EAST = 1,
  TKEY_SCROLLDIR_WEST = -1,
  TKEY_SCROLLDIR_SOUTH = 2,
  TKEY_SCROLLDIR_NORTH = -2,
  TKEY_SCROLLDIR_CTRCLKWISE = 3,
  TKEY_SCROLLDIR_CLKWISE = -3,
  TKEY_SCROLLDIR_NONE = 0,
};

// Gesture kinds of a key event.
enum tagTKYSTATE : UINT32 {
  TKEY_CLICK = 0,
  TKEY_SWEEP = 1,
  TKEY_SWEEPNHOLD = 2,
  TKEY_SWEEPNPRESS = 3,
  TKEY_DOUBLESWEEP = 4,
  TKEY_SWEEPRELEASE = 5,
  TKEY_LONGPRESS = 6,
  TKEY_LONGPRESSRELEASE = 7,
  TKEY_BUTTONPRESS = 8,
};

struct tagTKEYMSGINFO {
  UINT32 msgStatus;
  UINT32 buttonName;
  INT8 dirX;
  INT8 dirY;
  UINT8 scrollMagnitude;
  UINT8 scrollSpeed;
  INT32 scrollDirection;
  UINT8 scrollMsgIdx;
  UINT16 touchIntensity;
  INT8 pointIdx;
  INT32 extraEventData;  // -1 on the top and left edges, +1 on the right and bottom ones
};
static_assert(sizeof(tagTKEYMSGINFO) == 28);

struct tagTKEYMSGPACKET {
  UINT32 msgType;  // tagTKEYMSGTYPE bits
  tagTKEYMSGINFO info;
};
static_assert(sizeof(tagTKEYMSGPACKET) == 32);

// The touch-key message to the modem side: main category and sub category.

// The point in contact in the last scan (9: none) and the last packet.
extern UINT32 tkey_contactPointName;
extern tagTKEYMSGPACKET tkey_msgPacket;
// Set while the pad is touched together with the held OK key; no event goes out meanwhile.
extern UINT8 tkey_isNeighborKeyPressOverlapped;

void tkey_msg_Init();
void tkey_keycode_Init();
void tkey_GenMsg(tagTKEYMSGPACKET* packet, INT32 point, INT32 intensity);
void tkey_passProperKeycode(const tagTKEYMSGPACKET* packet);
void tkey_PassKeycode();

void tkey_KAVELSendKeyEvent(UINT32 kind, INT32 speed, INT32 direction, INT32 button);
void SendKey(rsEvent* event);

UINT32 tkey_GetCurrentMsgStatus();
UINT32 tkey_GetPastMsgStatus();
UINT32 tkey_GetPassedTimeForEachStateChange();
UINT32 tkey_GetPassedTimeForPastScrollMsg();
void tkey_SetPassedTimeForPastScrollMsg(UINT32 scans);
