#include "drivers/TouchKey/tkey_msg.h"

#include <cstring>

#include "base/DBGUTL/debug.h"
#include "base/key.h"
#include "base/panic.h"
#include "base/platform.h"
#include "base/superpage.h"
#include "drivers/TouchKey/tkey.h"
#include "drivers/TouchKey/touchkey_task.h"
#include "base/app_notices.h"
#include "drivers/lcd/lcdc_task.h"
#include "base/modem_port.h"
#include "SysUtil/byte_stream.h"

namespace {

constexpr UINT32 kButtons = 10;          // 0..8 on the pad, 9 for none
constexpr UINT32 kNoButton = 9;
constexpr UINT32 kLongKey = 23;          // scans held to a long key
constexpr UINT32 kTypematic = 43;        // and to each typematic repeat after it
constexpr UINT32 kTypematicRestart = 24;
constexpr UINT32 kPress = 3;             // scans held to a button down
constexpr UINT32 kUpLimit = 12;          // release gap counted up to here
constexpr UINT32 kDoubleClickGap = 12;
constexpr UINT32 kRelease = 2;           // scans without touch that end a press
constexpr UINT32 kDragDown = 2, kDragLongKey = 22, kDragTypematic = 42;
constexpr UINT32 kDragWrap = 41, kDragRestart = 23;  // drag typematic every 20 scans
constexpr UINT32 kCounterCap = 100;
constexpr UINT32 kAfterScroll = 20;      // scans after a sweep in which taps mean sweep-and-press
constexpr UINT32 kOverlapStates = 0x19;  // button down, scroll, drag down

constexpr UINT32 kGroups = 4;
constexpr UINT32 kNoGroup = 4;           // no group traced yet
constexpr UINT32 kUndecided = 5;
// The four edges, each read from its start: top, right, bottom, left.
constexpr INT32 kGroupPoints[kGroups][3] = {{0, 3, 6}, {6, 7, 8}, {2, 5, 8}, {0, 1, 2}};
// Where a point off an edge lands on it (-1: it does not).
constexpr INT32 kProjection[kGroups][TKEY_POINT_NUM] = {
    {-1, 0, -1, -1, 3, -1, -1, 6, -1},
    {-1, -1, -1, 6, 7, 8, -1, -1, -1},
    {-1, 2, -1, -1, 5, -1, -1, 8, -1},
    {-1, -1, -1, 0, 1, 2, -1, -1, -1},
};

struct PointState {
  INT32 confirmed;
  INT32 candidate;
  UINT32 count;
};
struct ContactState {
  UINT32 down, up, state;
};
struct ButtonCounts {
  UINT32 down, up;
};
struct ScrollState {
  UINT32 down, up;
  INT16 displacement;
  INT32 pastPoint;
  UINT32 group;
  UINT32 msgIdx;
  UINT32 passedTime;
  UINT32 state;  // 0 idle, 1 scrolling
};
struct DragState {
  UINT32 down, up;
};

PointState pointState;
ContactState contactState;
ButtonCounts buttonState[kButtons];
UINT32 pastButtonUpCnt;
tagTKEYMSGPACKET pastButtonMsg;
tagTKEYMSGINFO pastContactMsgInfo;
tagTKEYMSGPACKET pastScrollMsg;
UINT32 msgStatus;
ScrollState scrollState;
UINT32 scrollGroupCnt[kGroups];
DragState typematicScrollState;
UINT32 currentMsgStatus, pastMsgStatus, passedTimeForEachStateChange, passedTimeForPastScrollMsg;
// The point the last scan found (-1: the pad was free). Contact bridges one free scan so that a
// sweep survives a gap, but a finger that comes down again before any sweep began is a new touch.
INT32 lastScanPoint = -1;

UINT32 ButtonOf(INT32 point) {
  return point >= 0 && point < static_cast<INT32>(TKEY_POINT_NUM) ? static_cast<UINT32>(point)
                                                                    : kNoButton;
}

bool IsCorner(UINT32 button) { return button == 0 || button == 2 || button == 6 || button == 8; }

tagTKEYMSGPACKET EmptyPacket() {
  tagTKEYMSGPACKET p{};
  p.info.pointIdx = -1;
  p.info.buttonName = kNoButton;
  p.info.scrollSpeed = TKEY_SCROLLSPEED_NONE;
  return p;
}

// ---- Scroll groups ----

INT32 ElementIndex(INT32 point, UINT32 group) {
  if (group >= kGroups) return -1;
  for (INT32 i = 0; i < 3; ++i)
    if (kGroupPoints[group][i] == point) return i;
  return -1;
}

bool InGroup(INT32 point, UINT32 group) { return ElementIndex(point, group) >= 0; }

INT32 Project(INT32 point, UINT32 group) {
  if (group >= kGroups || point < 0 || point >= static_cast<INT32>(TKEY_POINT_NUM)) return -1;
  return kProjection[group][point];
}

void Trace(INT32 point) {
  for (UINT32 g = 0; g < kGroups; ++g)
    if (InGroup(point, g)) ++scrollGroupCnt[g];
}

// The edge the finger has been on most; none traced yet or a tie leaves it undecided.
UINT32 ChooseGroup() {
  UINT32 best = kUndecided, best_count = 0;
  bool tie = false;
  for (UINT32 g = 0; g < kGroups; ++g) {
    if (scrollGroupCnt[g] > best_count) {
      best = g;
      best_count = scrollGroupCnt[g];
      tie = false;
    } else if (scrollGroupCnt[g] == best_count && best_count > 0) {
      tie = true;
    }
  }
  return best_count == 0 || tie ? kUndecided : best;
}

void ResetDrag() { typematicScrollState = {0, 2}; }

void ResetScroll() {
  scrollState = {0, 2, 0, -1, kNoGroup, 0, 0, 0};
  std::memset(scrollGroupCnt, 0, sizeof scrollGroupCnt);
}

// The end of a sweep: the packet reports the last step's strip, the status goes idle.
void ReleaseSweep(tagTKEYMSGPACKET* packet) {
  packet->msgType |= TKEY_SCROLLRELEASE;
  packet->info = pastScrollMsg.info;
  msgStatus = TKEY_STATE_WAIT;
}

// ---- Buttons ----

void ButtonStateInit() {
  for (UINT32 b = 0; b < kButtons; ++b) {
    if (buttonState[b].down >= kLongKey) {  // held to a long key: say it is released
      tagTKEYMSGPACKET up = EmptyPacket();
      up.msgType = TKEY_BUTTONUP;
      up.info.buttonName = b;
      up.info.pointIdx = static_cast<INT8>(b);
      up.info.touchIntensity = 0;
      up.info.msgStatus = msgStatus;
      tkey_passProperKeycode(&up);
    }
  }
  for (ButtonCounts& b : buttonState) b = {0, kUpLimit};
  pastButtonUpCnt = kUpLimit;
  pastButtonMsg = EmptyPacket();
}

void ManageButtons(tagTKEYMSGPACKET* packet, INT32 confirmed) {
  for (UINT32 b = 0; b < kButtons; ++b) {
    ButtonCounts& s = buttonState[b];
    const bool touched = ButtonOf(confirmed) == b && b != kNoButton;
    if (touched) {
      s.down = s.down >= kTypematic ? kTypematicRestart : s.down + 1;
    } else if (s.up < kUpLimit) {
      ++s.up;
    }

    if (touched) {
      if (s.down == kPress) {
        packet->msgType |= TKEY_BUTTONDOWN;
        msgStatus = TKEY_STATE_BUTTONDOWN;
      } else if (s.down == kLongKey) {
        packet->msgType |= TKEY_BUTTONADVANCEDLONGKEY | TKEY_BUTTONLONGKEY;
        msgStatus = TKEY_STATE_BUTTONLONGKEY;
      } else if (s.down == kTypematic) {
        packet->msgType |= TKEY_BUTTONTYPEMATIC;
        msgStatus = TKEY_STATE_BUTTONTYPEMATIC;
      }
    } else if (s.up == kRelease) {
      msgStatus = TKEY_STATE_WAIT;
      packet->msgType |= TKEY_BUTTONUP;
      packet->info.buttonName = b;
      packet->info.pointIdx = static_cast<INT8>(b);
      if (s.down < kLongKey) {
        const bool after_click = pastButtonMsg.msgType & TKEY_BUTTONCLK;
        packet->msgType |= pastButtonUpCnt < kDoubleClickGap && after_click ? TKEY_BUTTONDBLCLK
                                                                            : TKEY_BUTTONCLK;
      }
    }

    if (touched && s.down == kPress) pastButtonUpCnt = s.up;
    if (touched && s.down >= kPress) s.up = 0;
    if (!touched && s.up >= kRelease) s.down = 0;
  }
  // The last release decides whether the next one is a double click; the presses in between
  // must not hide it.
  if (packet->msgType & TKEY_BUTTONUP) pastButtonMsg = *packet;
}

// ---- Scroll ----

void GenScrollMsg(tagTKEYMSGPACKET* packet, INT32 point) {
  ScrollState& s = scrollState;
  INT32 past = s.pastPoint;
  if (!InGroup(past, s.group)) past = Project(past, s.group);
  const INT32 now = ElementIndex(point, s.group);
  const INT32 before = ElementIndex(past, s.group);
  if (now < 0 || before < 0) return;
  s.displacement = static_cast<INT16>(s.displacement + (now - before));
  if (s.displacement == 0) return;

  const INT32 sign = s.displacement > 0 ? 1 : -1;
  const UINT8 magnitude = static_cast<UINT8>(s.displacement * sign);
  s.displacement = 0;
  const bool across = s.group == 0 || s.group == 2;  // east positive; else south positive
  const INT32 direction = sign * (across ? 1 : 2);
  ++s.msgIdx;

  UINT8 speed;
  const bool turned = (pastScrollMsg.msgType & TKEY_SCROLL) &&
                      pastScrollMsg.info.scrollDirection != direction;
  if (s.msgIdx == 1 || turned) speed = TKEY_SCROLLSPEED_NONE;
  else if (s.passedTime >= 1 && s.passedTime <= 5) speed = TKEY_SCROLLSPEED_FAST;
  else if (s.passedTime >= 6 && s.passedTime <= 10) speed = TKEY_SCROLLSPEED_NORMAL;
  else speed = TKEY_SCROLLSPEED_SLOW;

  packet->msgType |= TKEY_SCROLL;
  packet->info.scrollDirection = direction;
  packet->info.extraEventData = (s.group == 0 || s.group == 3) ? -1 : 1;
  packet->info.scrollMsgIdx = static_cast<UINT8>(s.msgIdx);
  packet->info.scrollMagnitude = magnitude;
  packet->info.scrollSpeed = speed;
}

// A finger that ends a sweep on a corner and stays there holds the sweep.
void GenTypematicScrollMsg(tagTKEYMSGPACKET* packet, INT32 point) {
  DragState& d = typematicScrollState;
  if (IsCorner(ButtonOf(point))) {
    d.down = d.down > kDragWrap ? kDragRestart : d.down + 1;
    d.up = 0;
    if (!(pastScrollMsg.msgType & TKEY_SCROLL)) return;
    if (d.down == kDragDown) {
      packet->msgType |= TKEY_DRAGDOWN;
      msgStatus = TKEY_STATE_DRAGDOWN;
      packet->info = pastScrollMsg.info;
    } else if (d.down == kDragLongKey) {
      packet->msgType |= TKEY_DRAGLONGKEY;
      msgStatus = TKEY_STATE_DRAGLONGKEY;
      packet->info = pastScrollMsg.info;
    } else if (d.down == kDragTypematic) {
      packet->msgType |= TKEY_DRAGTYPEMATIC;
      msgStatus = TKEY_STATE_DRAGTYPEMATIC;
      packet->info = pastScrollMsg.info;
    }
  } else {
    if (d.up < 2) ++d.up;
    if (d.up >= 2) {
      d.down = 0;
      msgStatus = TKEY_STATE_SCROLL;
    }
  }
}

void ManageScrollMsg(tagTKEYMSGPACKET* packet) {
  ScrollState& s = scrollState;
  INT32 point = packet->info.pointIdx;
  const bool scrollable =
      point >= 0 && point < static_cast<INT32>(TKEY_POINT_NUM) && point != TKEY_BUTTON_OK;

  if (scrollable) {
    // Lifted for a scan and down again before any sweep began: the scan of grace must not join
    // the old point to the new one (a tap on the left point followed by a sweep along the top
    // would become a step up the left strip).
    if (s.state == 0 && s.down != 0 && lastScanPoint < 0) ResetScroll();
    if (s.down < 2) ++s.down;
    if (s.down == 1) {
      s.pastPoint = point;
      Trace(point);
      s.passedTime = 0;
    } else {
      s.up = 0;
      if (s.passedTime < 255) ++s.passedTime;
    }
  } else {
    if (s.up < 2) ++s.up;
    if (s.up >= 2) s.down = 0;
  }

  if (s.down == 0) {
    ResetDrag();
    if (s.state == 1) {
      ReleaseSweep(packet);
      pastScrollMsg = EmptyPacket();
    }
    ResetScroll();
    return;
  }
  if (s.up != 0) return;  // the centre or a gap: no scroll meaning

  if (s.state == 0) {
    if (ButtonOf(point) == ButtonOf(s.pastPoint)) {
      s.pastPoint = point;
      return;
    }
    Trace(point);
    const UINT32 group = ChooseGroup();
    if (group == kUndecided) {
      ResetScroll();
      return;
    }
    s.group = group;
    s.state = 1;
    msgStatus = TKEY_STATE_SCROLL;
    ButtonStateInit();  // a sweep is not a press: a long-held button is released
  }

  if (!InGroup(point, s.group)) {
    const INT32 projected = Project(point, s.group);
    if (projected < 0) {
      const UINT32 again = ChooseGroup();
      if (again == s.group || s.group == kUndecided) {
        ReleaseSweep(packet);
        pastScrollMsg = EmptyPacket();
        ResetScroll();
        return;
      }
      // Round a corner onto another edge: the old sweep ends, a new one goes on.
      Trace(point);
      s.group = ChooseGroup();
      ReleaseSweep(packet);
      ResetDrag();
      s.pastPoint = point;
      return;
    }
    if (InGroup(s.pastPoint, s.group)) {
      std::memset(scrollGroupCnt, 0, sizeof scrollGroupCnt);
      Trace(point);
    }
    s.displacement = 0;
    s.passedTime = 0;
    s.msgIdx = 0;
    point = projected;
  }

  GenScrollMsg(packet, point);
  if (packet->msgType & TKEY_SCROLL) pastScrollMsg = *packet;
  GenTypematicScrollMsg(packet, point);
  s.pastPoint = point;
}

// ---- Delivery ----

UINT32 Strip(const tagTKEYMSGINFO& info) {
  const INT32 dir = info.scrollDirection < 0 ? -info.scrollDirection : info.scrollDirection;
  return static_cast<UINT32>(dir * 2 + (info.extraEventData + 1) / 2 + 4);
}

INT32 SweepSpeed(const tagTKEYMSGINFO& info) {
  return info.scrollMagnitude > 1 ? INT32{TKEY_SCROLLSPEED_FAST} : INT32{info.scrollSpeed};
}

void PostToLcd(UNSIGNED code) {
  const STATUS status = NU_Send_To_Queue(LCDC_GetQueue(), &code, 1, NU_SUSPEND);
  ASSERT(status == NU_SUCCESS);
}

}  // namespace

UINT32 tkey_contactPointName = kNoButton;
tagTKEYMSGPACKET tkey_msgPacket;
UINT8 tkey_isNeighborKeyPressOverlapped = 0;

void tkey_msg_Init() {
  msgStatus = TKEY_STATE_WAIT;
  currentMsgStatus = pastMsgStatus = 0;
  passedTimeForEachStateChange = passedTimeForPastScrollMsg = 0;
  tkey_contactPointName = kNoButton;
  lastScanPoint = -1;
  tkey_msgPacket = EmptyPacket();
  pointState = {-1, -1, 1};
  contactState = {0, 2, 0};
  pastContactMsgInfo = EmptyPacket().info;
  pastScrollMsg = EmptyPacket();
  ResetScroll();
  ResetDrag();
  ButtonStateInit();
}

void tkey_keycode_Init() {}
void tkey_PassKeycode() {}

void tkey_GenMsg(tagTKEYMSGPACKET* packet, INT32 point, INT32 intensity) {
  // A new point is confirmed at once: the scan period is the debounce.
  if (point != pointState.candidate) {
    pointState.candidate = point;
    pointState.count = 1;
  }
  if (pointState.count >= 1) pointState.confirmed = pointState.candidate;
  const INT32 confirmed = pointState.confirmed;

  tagTKEYMSGPACKET p = EmptyPacket();
  p.info.pointIdx = static_cast<INT8>(confirmed);
  p.info.buttonName = ButtonOf(confirmed);
  p.info.touchIntensity = static_cast<UINT16>(intensity);
  p.info.msgStatus = msgStatus;

  // Contact takes two scans to make and two to break, so a one-scan gap in a sweep does not
  // end it.
  if (confirmed < 0) {
    if (contactState.up < 2) ++contactState.up;
    if (contactState.up >= 2) {
      contactState.down = 0;
      contactState.state = 0;
    } else {
      p.info = pastContactMsgInfo;
    }
  } else {
    if (contactState.down < 2) ++contactState.down;
    if (contactState.down >= 2) {
      contactState.up = 0;
      contactState.state = 1;
      pastContactMsgInfo = p.info;
    }
  }
  if (contactState.state == 1) p.msgType |= TKEY_CONTACT;

  ManageScrollMsg(&p);
  if (scrollState.state == 0) ManageButtons(&p, confirmed);

  if (msgStatus == currentMsgStatus) {
    if (passedTimeForEachStateChange < kCounterCap) ++passedTimeForEachStateChange;
    if (passedTimeForPastScrollMsg < kCounterCap) ++passedTimeForPastScrollMsg;
  } else {
    pastMsgStatus = currentMsgStatus;
    currentMsgStatus = msgStatus;
    passedTimeForEachStateChange = 0;
    if (pastMsgStatus == TKEY_STATE_SCROLL) passedTimeForPastScrollMsg = 0;
  }
  // The point in contact is one the finger is on in this scan: during the scan of grace it is
  // none, so that the next reading neither favours the old point nor keeps a long press on it.
  tkey_contactPointName = (p.msgType & TKEY_CONTACT) && confirmed >= 0 && p.info.pointIdx >= 0
                              ? static_cast<UINT32>(p.info.pointIdx)
                              : kNoButton;
  lastScanPoint = confirmed;
  p.info.msgStatus = msgStatus;
  tkey_msgPacket = p;
  *packet = p;
}

void tkey_passProperKeycode(const tagTKEYMSGPACKET* packet) {
  const UINT32 type = packet->msgType;
  const bool contact = type & TKEY_CONTACT;
  // A thumb on the OK key also lies on the pad around it: nothing the pad says then counts.
  if (contact && tkey_isNeighborKeyPressed && (packet->info.msgStatus & kOverlapStates)) {
    tkey_isNeighborKeyPressOverlapped = 1;
  }
  if (!contact && !tkey_isNeighborKeyPressed) tkey_isNeighborKeyPressOverlapped = 0;
  if (tkey_isNeighborKeyPressOverlapped) return;

  const INT32 button = static_cast<INT32>(packet->info.buttonName);
  const bool verbose = DBG_ON(KTOUCHKEY);
  if (passedTimeForPastScrollMsg >= kAfterScroll && packet->info.buttonName != kNoButton) {
    if (type & TKEY_BUTTONDOWN) {
      if (verbose) sprintln("[TOUCHKEY] Button Down | button: %d", button);
      tkey_KAVELSendKeyEvent(TKEY_BUTTONPRESS, 0, 0, button);
    }
    if (type & TKEY_BUTTONCLK) {
      if (verbose) sprintln("[TOUCHKEY] CLICK | button: %d", button);
      tkey_KAVELSendKeyEvent(TKEY_CLICK, 0, 0, button);
    }
  }
  if (type & TKEY_SCROLL) {
    const INT32 speed = SweepSpeed(packet->info);
    const INT32 strip = static_cast<INT32>(Strip(packet->info));
    if (verbose) {
      sprintln("[TOUCHKEY] SWEEP | speed: %d | dir: %d | barpos: %d", speed,
               static_cast<int>(packet->info.scrollDirection), strip);
    }
    tkey_KAVELSendKeyEvent(TKEY_SWEEP, speed, packet->info.scrollDirection, strip);
  }
  if (type & TKEY_DRAGLONGKEY) {
    const INT32 speed = SweepSpeed(packet->info);
    const INT32 strip = static_cast<INT32>(Strip(packet->info));
    if (verbose) {
      sprintln("[TOUCHKEY] SWEEPNHOLD | speed: %d | dir: %d | barpos: %d", speed,
               static_cast<int>(packet->info.scrollDirection), strip);
    }
    tkey_KAVELSendKeyEvent(TKEY_SWEEPNHOLD, speed, packet->info.scrollDirection, strip);
  }
  if (type & TKEY_BUTTONLONGKEY) {
    if (verbose) sprintln("[TOUCHKEY] LONGPRESS | button: %d", button);
    tkey_KAVELSendKeyEvent(TKEY_LONGPRESS, 0, 0, button);
  }
  if (type & TKEY_SCROLLRELEASE) {
    if (verbose) sprintln("[TOUCHKEY] SWEEP_RELEASE | button: %d", button);
    tkey_KAVELSendKeyEvent(TKEY_SWEEPRELEASE, 0, 0, button);
  }
  if ((type & TKEY_BUTTONUP) && !(type & (TKEY_BUTTONCLK | TKEY_BUTTONDBLCLK))) {
    if (verbose) sprintln("[TOUCHKEY] LONGPRESS_RELEASE | button: %d", button);
    tkey_KAVELSendKeyEvent(TKEY_LONGPRESSRELEASE, 0, 0, button);
  }
  if ((type & TKEY_BUTTONCLK) && IsCorner(packet->info.buttonName) &&
      passedTimeForPastScrollMsg < kAfterScroll) {
    if (verbose) sprintln("[TOUCHKEY] SWEEPNPRESS | button: %d", button);
    tkey_KAVELSendKeyEvent(TKEY_SWEEPNPRESS, 0, 0, button);
  }
}

void tkey_KAVELSendKeyEvent(UINT32 kind, INT32 speed, INT32 direction, INT32 button) {
  if (TheSuperPage.APKeyDisable) return;
  if (TheKey.GetDWORD("DATA_LOCK_KEY") == 0) {
    // Keys belong to the modem side, but the alarm is dismissed from the pad's left and right.
    const bool alarm_key = kind == TKEY_CLICK && (button == 1 || button == 7) && gAlarmstatus == 1;
    if (!alarm_key) return;
    DBG_LINE(KTOUCHKEY, "[TOUCHKEY] Key Lock state : but Alarm");
  }

  struct Kind {
    UINT8 eventType;
    bool keepsButton;
    bool sweep;
    UNSIGNED lcd;  // 0: none
  };
  static constexpr Kind kKinds[] = {
      {0x80, true, false, LCD_TOUCH_CLICK},           // TKEY_CLICK
      {0x81, true, true, LCD_TOUCH_SWEEP},            // TKEY_SWEEP
      {0x82, true, true, LCD_TOUCH_SWEEP_N_HOLD},     // TKEY_SWEEPNHOLD
      {0x84, true, false, 0},                         // TKEY_SWEEPNPRESS
      {0x88, false, false, 0},                        // TKEY_DOUBLESWEEP: never sent
      {0x90, false, false, LCD_TOUCH_SWEEP_RELEASE},  // TKEY_SWEEPRELEASE
      {0x94, true, false, LCD_TOUCH_LONG_PRESS_N_HOLD},   // TKEY_LONGPRESS
      {0x98, false, false, LCD_TOUCH_LONG_PRESS_RELEASE},  // TKEY_LONGPRESSRELEASE
      {0x70, true, false, 0},                         // TKEY_BUTTONPRESS
  };
  if (kind >= sizeof kKinds / sizeof kKinds[0] || kind == TKEY_DOUBLESWEEP) return;
  const Kind& k = kKinds[kind];

  rsEvent event;
  std::memset(&event, 0, sizeof event);
  event.eventType = k.eventType;
  event.eventButtons = static_cast<INT16>(k.keepsButton ? button : 0);
  if (k.sweep) {
    event.eventUser[0] = static_cast<INT16>(speed);
    event.eventUser[1] = static_cast<INT16>(direction);
  }
  SendKey(&event);
  if (k.lcd) PostToLcd(k.lcd);
}

// While the modem side owns the screen, it owns the keys too: the event goes there only.
void SendKey(rsEvent* event) {
  bool to_modem = false;
  if (TheKey.QueryBinaryValue("SEND_TOUCH_KEY", to_modem) && to_modem) {
    UINT8 message[15];
    const UINT32 type = event->eventType;
    const UINT32 buttons = static_cast<UINT32>(static_cast<INT32>(event->eventButtons));
    bytes::PutLe32(message, IPC_SEND_CMD_CP_STREAM);
    bytes::PutLe32(message + 5, type);
    bytes::PutLe32(message + 11, buttons);
    message[4] = IPC_SEND_SUB_CMD_TOUCH_KEY;
    message[9] = static_cast<UINT8>(event->eventUser[0]);
    message[10] = static_cast<UINT8>(event->eventUser[1]);
    ModemPort_Send(message, sizeof message);
    return;
  }
  NU_Set_Events(&ThePlatform.GetSysInfoPtr(T_TOUCHKEY)->evGrp, EV_TOUCHKEY_EVENT_START, NU_OR);
  EVENTH_StoreEvent(event);
}

UINT32 tkey_GetCurrentMsgStatus() { return currentMsgStatus; }
UINT32 tkey_GetPastMsgStatus() { return pastMsgStatus; }
UINT32 tkey_GetPassedTimeForEachStateChange() { return passedTimeForEachStateChange; }
UINT32 tkey_GetPassedTimeForPastScrollMsg() { return passedTimeForPastScrollMsg; }
void tkey_SetPassedTimeForPastScrollMsg(UINT32 scans) { passedTimeForPastScrollMsg = scans; }
