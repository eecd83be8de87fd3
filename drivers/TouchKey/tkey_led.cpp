#include "drivers/TouchKey/tkey_led.h"

#include <cstring>

#include "drivers/TouchKey/tkey.h"
#include "base/semaphore.h"

namespace {

constexpr UINT8 kRegLedFirst = 8;   // generation 2: registers 8..15, a nibble per pin
constexpr UINT8 kRegLedLow = 10;    // generation 1: a bit per pin
constexpr UINT8 kRegLedHigh = 11;
constexpr UINT8 kGen1OnAbove = 7;

bool Working(UINT32 led) { return led < TKEY_LED_NUM && !tkey_predefinedDeadLed[led]; }
bool SecondGeneration() { return tkey_chipVersion == TKEY_MCS2000; }

void Lock() { Semaphore_P(SM_TOUCHKEY); }
void Unlock() { Semaphore_V(SM_TOUCHKEY); }

void ClearDesiredImage() {
  std::memset(tkey_desiredLedreg_mcs2000, 0, sizeof tkey_desiredLedreg_mcs2000);
  tkey_desiredLedregL_mcs1000 = 0;
  tkey_desiredLedregH_mcs1000 = 0;
}

UINT8 Highest(UINT32 led) {
  return static_cast<UINT8>(TKEY_LED_MAX_LEVEL - tkey_led_maxlevelDiscountValue[led]);
}

// Puts one LED's level into the desired image; values are ORed into an image cleared first.
void ImageLed(UINT32 led, UINT8 level) {
  if (SecondGeneration()) {
    const UINT8 value = level > Highest(led) ? Highest(led) : level;
    auto put = [value](UINT32 pin) {
      tkey_desiredLedreg_mcs2000[(pin & 15) / 2] |=
          static_cast<UINT8>(pin % 2 ? value << 4 : value);
    };
    put(tkey_ledIdx2LedPinIdx[led]);
    if (tkey_isDupplicatedLedIdx[led]) put(tkey_dupplicatedLedPinIdx[led]);
  } else if (level > kGen1OnAbove) {
    const UINT32 pin = tkey_ledIdx2LedPinIdx[led] & 15;
    if (pin < 8) tkey_desiredLedregL_mcs1000 |= static_cast<UINT8>(1u << pin);
    else tkey_desiredLedregH_mcs1000 |= static_cast<UINT8>(1u << (pin - 8));
  }
}

// The image as the desired flags alone ask for it: each at its highest level.
void ImageFromDesiredFlags() {
  ClearDesiredImage();
  for (UINT32 led = 0; led < TKEY_LED_NUM; ++led) {
    if (Working(led) && tkey_led_desiredOnLed[led]) ImageLed(led, TKEY_LED_MAX_LEVEL);
  }
}

bool AnyDesired() {
  for (UINT8 on : tkey_led_desiredOnLed)
    if (on) return true;
  return false;
}

void ResetCounters(tag_TKEYLEDSTATE& s) {
  s.cntLength = 0;
  s.fadingDuty = 1;
  s.fadingStep = 1;
  s.fadeDir = 0;
}

}  // namespace

UINT8 tkey_led_desiredOnLed[TKEY_LED_NUM];
UINT8 tkey_led_currentOnLed[TKEY_LED_NUM];
UINT8 tkey_led_maxlevelDiscountValue[TKEY_LED_NUM];
tag_TKEYLEDSTATE tkey_led_state[TKEY_LED_NUM];
tag_TKEYLEDMSG tkey_led_msgQueue[TKEY_LED_NUM][TKEY_STATE_QUEUE_SIZE];
UINT8 tkey_led_mqHead[TKEY_LED_NUM];
UINT8 tkey_led_mqTail[TKEY_LED_NUM];
UINT8 tkey_led_mqIsEmpty[TKEY_LED_NUM] = {1, 1, 1, 1};
UINT8 tkey_led_isQueueEmpty = 1;
UINT8 tkey_enqueueAll = 0;
UINT32 tkey_currentLightguideState = TKEY_LIGHTGUIDE_SLEEP;
TKEYLEDSHOWTYPE tkey_pendLedShowType = TKEY_LEDSHOW_NONE;
TKEYBACKLIGHTOPTION tkey_currentBacklightOption = TKEY_BACKLIGHT_OFF;
UINT8 tkey_desiredLedreg_mcs2000[8];
UINT8 tkey_currentLedreg_mcs2000[8];
UINT8 tkey_desiredLedregL_mcs1000;
UINT8 tkey_currentLedregL_mcs1000;
UINT8 tkey_desiredLedregH_mcs1000;
UINT8 tkey_currentLedregH_mcs1000;

// ---- Options ----

// The off bit wins over everything given with it. A nap darkens the guides but keeps the
// stored option, so the guides settle as napping rather than asleep.
UINT8 tkey_BackLight(TKEYBACKLIGHTOPTION option) {
  Lock();
  if (!(option & TKEY_BACKLIGHT_NAP)) tkey_currentBacklightOption = option;
  for (UINT8& on : tkey_led_desiredOnLed) on = 0;
  if (!(option & (TKEY_BACKLIGHT_OFF | TKEY_BACKLIGHT_NAP))) {
    for (UINT32 led = 0; led < TKEY_LED_NUM; ++led) {
      tkey_led_desiredOnLed[led] = (option & TKEY_BACKLIGHT_ALL_ON) || (option & (1u << led));
    }
  }
  Unlock();
  return 1;
}

// The activation message is queued while the current flag is already set, and the
// deactivation one while it is still set: a message for an LED that is off is refused.
void tkey_led_SetLedMode() {
  for (UINT32 led = 0; led < TKEY_LED_NUM; ++led) {
    if (tkey_led_desiredOnLed[led] && !tkey_led_currentOnLed[led]) {
      tkey_led_currentOnLed[led] = 1;
      tkey_led_EnqueueActivateShow(led);
    } else if (!tkey_led_desiredOnLed[led] && tkey_led_currentOnLed[led]) {
      tkey_led_EnqueueDeactivateShow(led);
      tkey_led_currentOnLed[led] = 0;
    }
  }
}

// ---- The management pass ----

void tkey_led_MannageLED() {
  ClearDesiredImage();
  Lock();

  bool all_empty = true;
  for (UINT32 led = 0; led < TKEY_LED_NUM; ++led) {
    if (Working(led) && !tkey_led_mqIsEmpty[led]) all_empty = false;
  }
  if (all_empty) {
    tkey_led_isQueueEmpty = 1;
    bool disagree = false;
    for (UINT32 led = 0; led < TKEY_LED_NUM; ++led) {
      if (!Working(led)) continue;
      if ((tkey_led_currentOnLed[led] != 0) != (tkey_led_state[led].currentGrayLevel > 0)) {
        disagree = true;
      }
    }
    if (disagree) {
      // A message was lost (a full queue): start the shows again from the levels reached.
      for (UINT32 led = 0; led < TKEY_LED_NUM; ++led) {
        tkey_led_desiredOnLed[led] = 0;
        tkey_led_currentOnLed[led] = 0;
      }
      Unlock();
      tkey_BackLight(tkey_currentBacklightOption);
      Lock();
      tkey_led_SetLedMode();
    } else {
      tkey_currentLightguideState = tkey_currentBacklightOption != TKEY_BACKLIGHT_OFF
                                        ? TKEY_LIGHTGUIDE_NAP
                                        : TKEY_LIGHTGUIDE_SLEEP;
    }
  }

  for (UINT32 led = 0; led < TKEY_LED_NUM; ++led) {
    if (!Working(led)) continue;
    const tag_TKEYLEDMSG* msg = tkey_led_Head(led);
    if (!msg) continue;
    tag_TKEYLEDSTATE& s = tkey_led_state[led];
    const UINT8 target = msg->targetGrayLevel;
    if (s.cntLength == 0) {
      if (msg->fade > 0) {
        s.fadingStep = static_cast<UINT8>(msg->fade);
        s.fadingDuty = 1;
      } else if (msg->fade < 0) {
        s.fadingStep = 1;
        s.fadingDuty = static_cast<UINT8>(tkey_led_Pow2(static_cast<UINT32>(-msg->fade)));
      } else {
        s.currentGrayLevel = target;
      }
      s.fadeDir = s.currentGrayLevel < target ? 1 : -1;
    }
    if (s.currentGrayLevel != target && s.cntLength % s.fadingDuty == 0) {
      const INT32 next = s.currentGrayLevel + s.fadingStep * s.fadeDir;
      const bool passed = s.fadeDir > 0 ? next > target : next < target;
      s.currentGrayLevel = static_cast<UINT8>(passed ? target : next);
    }
    ++s.cntLength;
    if (s.currentGrayLevel == target && s.cntLength >= msg->length) {
      tkey_led_Dequeue(led);
      ResetCounters(s);
    }
  }

  for (UINT32 led = 0; led < TKEY_LED_NUM; ++led) {
    if (Working(led)) ImageLed(led, tkey_led_state[led].currentGrayLevel);
  }
  Unlock();
}

// Every register write is a whole bus frame, so only what changed goes out, in ascending order.
void tkey_led_UpdateLedreg() {
  if (SecondGeneration()) {
    bool changed[8] = {};
    for (UINT32 i = 0; i < 8; ++i) {
      if (tkey_desiredLedreg_mcs2000[i] != tkey_currentLedreg_mcs2000[i]) {
        tkey_currentLedreg_mcs2000[i] = tkey_desiredLedreg_mcs2000[i];
        changed[i] = true;
      }
    }
    for (UINT32 i = 0; i < 8; ++i) {
      if (changed[i]) {
        tkey_lld_WriteRegister(static_cast<UINT8>(kRegLedFirst + i), tkey_currentLedreg_mcs2000[i]);
      }
    }
    return;
  }
  const bool low = tkey_desiredLedregL_mcs1000 != tkey_currentLedregL_mcs1000;
  const bool high = tkey_desiredLedregH_mcs1000 != tkey_currentLedregH_mcs1000;
  tkey_currentLedregL_mcs1000 = tkey_desiredLedregL_mcs1000;
  tkey_currentLedregH_mcs1000 = tkey_desiredLedregH_mcs1000;
  if (low) tkey_lld_WriteRegister(kRegLedLow, tkey_currentLedregL_mcs1000);
  if (high) tkey_lld_WriteRegister(kRegLedHigh, tkey_currentLedregH_mcs1000);
}

UINT8 tkey_led_IsQueueEmpty() { return tkey_led_isQueueEmpty; }
void tkey_led_GetLightguideState(UINT32* state) { *state = tkey_currentLightguideState; }

// ---- Initialisation ----

void tkey_led_ClearLedModeInfo() {
  for (UINT32 led = 0; led < TKEY_LED_NUM; ++led) {
    tkey_led_desiredOnLed[led] = 0;
    tkey_led_currentOnLed[led] = 0;
  }
}

void tkey_led_Init() {
  tkey_currentBacklightOption = TKEY_BACKLIGHT_OFF;
  tkey_currentLightguideState = TKEY_LIGHTGUIDE_SLEEP;
  for (UINT32 led = 0; led < TKEY_LED_NUM; ++led) {
    tkey_led_InitGraylevel(led);
    tkey_led_InitMsgQue(led);
  }
}

void tkey_led_ClearLEDRegisterInfo() {
  if (SecondGeneration()) {
    std::memset(tkey_currentLedreg_mcs2000, 0, sizeof tkey_currentLedreg_mcs2000);
  } else {
    tkey_currentLedregL_mcs1000 = 0;
    tkey_currentLedregH_mcs1000 = 0;
  }
}

// ---- Queues ----

void tkey_led_Enqueue(UINT32 led, UINT8 target, INT8 fade, UINT16 length) {
  if (led >= TKEY_LED_NUM) return;
  if (!tkey_enqueueAll && !tkey_led_currentOnLed[led]) return;
  if (tkey_predefinedDeadLed[led]) return;
  tkey_led_isQueueEmpty = 0;
  if (!tkey_led_mqIsEmpty[led] && tkey_led_mqHead[led] == tkey_led_mqTail[led]) return;  // full
  tag_TKEYLEDMSG& msg = tkey_led_msgQueue[led][tkey_led_mqTail[led]];
  msg.targetGrayLevel = target & 0xF;
  msg.fade = fade;
  msg.length = length;
  tkey_led_mqTail[led] = static_cast<UINT8>((tkey_led_mqTail[led] + 1) % TKEY_STATE_QUEUE_SIZE);
  tkey_led_mqIsEmpty[led] = 0;
}

const tag_TKEYLEDMSG* tkey_led_Head(UINT32 led) {
  if (led >= TKEY_LED_NUM || tkey_led_mqIsEmpty[led]) return nullptr;
  return &tkey_led_msgQueue[led][tkey_led_mqHead[led]];
}

void tkey_led_Dequeue(UINT32 led) {
  if (led >= TKEY_LED_NUM || tkey_led_mqIsEmpty[led]) return;
  tkey_led_mqHead[led] = static_cast<UINT8>((tkey_led_mqHead[led] + 1) % TKEY_STATE_QUEUE_SIZE);
  if (tkey_led_mqHead[led] == tkey_led_mqTail[led]) tkey_led_mqIsEmpty[led] = 1;
}

void tkey_led_InitMsgQue(UINT32 led) {
  if (led >= TKEY_LED_NUM) return;
  ResetCounters(tkey_led_state[led]);
  tkey_led_mqHead[led] = 0;
  tkey_led_mqTail[led] = 0;
  tkey_led_mqIsEmpty[led] = 1;
}

void tkey_led_InitGraylevel(UINT32 led) {
  if (led >= TKEY_LED_NUM) return;
  tkey_led_state[led].currentGrayLevel =
      tkey_led_currentOnLed[led] ? TKEY_LED_MAX_LEVEL : TKEY_LED_MIN_LEVEL;
}

void tkey_led_EnqueueSet(UINT8 level0, UINT8 level1, UINT8 level2, UINT8 level3, INT8 fade,
                         UINT16 length) {
  const UINT8 levels[TKEY_LED_NUM] = {level0, level1, level2, level3};
  for (UINT32 led = 0; led < TKEY_LED_NUM; ++led) tkey_led_Enqueue(led, levels[led], fade, length);
}

void tkey_led_EnqueueActivateShow(UINT32 led) {
  tkey_led_TransferLightguideState(TKEY_LIGHTGUIDE_ACTIVATESHOW, led);
  if (SecondGeneration()) {
    tkey_led_Enqueue(led, TKEY_LED_MAX_LEVEL, TKEY_LED_DEFAULT_FADE, TKEY_LED_DEFAULT_LENGTH);
  } else {
    tkey_led_Enqueue(led, TKEY_LED_MAX_LEVEL, TKEY_LED_MCS1000_FADE, TKEY_LED_MCS1000_LENGTH);
  }
}

void tkey_led_EnqueueDeactivateShow(UINT32 led) {
  tkey_led_TransferLightguideState(TKEY_LIGHTGUIDE_DEACTIVATESHOW, led);
  if (SecondGeneration()) {
    tkey_led_Enqueue(led, TKEY_LED_MIN_LEVEL, TKEY_LED_DEFAULT_FADE, TKEY_LED_DEFAULT_LENGTH);
  } else {
    tkey_led_Enqueue(led, TKEY_LED_MIN_LEVEL, TKEY_LED_MCS1000_FADE, TKEY_LED_MCS1000_LENGTH);
  }
}

void tkey_led_EnqueueTouchFeedbackShow(UINT32) {}

// A new show on an LED that is still showing starts from the level it has reached.
void tkey_led_TransferLightguideState(UINT32 desired, UINT32 touchedLed) {
  const UINT32 state = tkey_currentLightguideState;
  const bool showing = state == TKEY_LIGHTGUIDE_ACTIVATESHOW ||
                       state == TKEY_LIGHTGUIDE_DEACTIVATESHOW ||
                       state == TKEY_LIGHTGUIDE_PATTERNSHOW;
  if (desired == TKEY_LIGHTGUIDE_ACTIVATESHOW || desired == TKEY_LIGHTGUIDE_DEACTIVATESHOW) {
    if (showing) tkey_led_InitMsgQue(touchedLed);
  } else if (desired == TKEY_LIGHTGUIDE_PATTERNSHOW && state != TKEY_LIGHTGUIDE_SLEEP) {
    for (UINT32 led = 0; led < TKEY_LED_NUM; ++led) {
      tkey_led_currentOnLed[led] = tkey_led_desiredOnLed[led];
      tkey_led_InitGraylevel(led);
      tkey_led_InitMsgQue(led);
    }
  }
  tkey_currentLightguideState = desired;
}

// ---- Shows ----

void tkey_led_Show(TKEYLEDSHOWTYPE) {
  Lock();
  for (UINT32 led = 0; led < TKEY_LED_NUM; ++led) {
    tkey_led_TransferLightguideState(TKEY_LIGHTGUIDE_PATTERNSHOW, led);
  }
  Unlock();
}

void tkey_led_PendInfiniteShow(TKEYLEDSHOWTYPE type) {
  tkey_pendLedShowType = type;
  tkey_led_Show(type);
}

void tkey_led_ClearInfiniteShow() { tkey_pendLedShowType = TKEY_LEDSHOW_NONE; }

// ---- Direct control, outside scanning ----

UINT8 tkey_led_DirectLEDOn(UINT32 led) {
  if (tkey_IsScanActivated() || led >= TKEY_LED_NUM) return 0;
  if (!AnyDesired()) {
    tkey_lld_GeneralReset();
    tkey_ApplyVersionSetting();
  }
  tkey_led_desiredOnLed[led] = 1;
  ImageFromDesiredFlags();
  tkey_led_UpdateLedreg();
  return 1;
}

UINT8 tkey_led_DirectLEDOff(UINT32 led) {
  if (tkey_IsScanActivated() || led >= TKEY_LED_NUM) return 0;
  tkey_led_desiredOnLed[led] = 0;
  ImageFromDesiredFlags();
  tkey_led_UpdateLedreg();
  if (!AnyDesired()) tkey_lld_Sleep();
  return 0;
}

void tkey_led_OneLedOn(UINT32 led) {
  if (led < TKEY_LED_NUM) tkey_led_desiredOnLed[led] = 1;
}

void tkey_led_OneLedOff(UINT32 led) {
  if (led < TKEY_LED_NUM) tkey_led_desiredOnLed[led] = 0;
}

void tkey_led_AllLedOff() {
  for (UINT8& on : tkey_led_desiredOnLed) on = 0;
}

void tkey_led_SetMaxLevel(UINT8 maxLevel, UINT32 led) {
  if (led >= TKEY_LED_NUM || maxLevel > TKEY_LED_MAX_LEVEL) return;
  tkey_led_maxlevelDiscountValue[led] = static_cast<UINT8>(TKEY_LED_MAX_LEVEL - maxLevel);
}

UINT8 tkey_led_GetMaxLevel(UINT32 led) {
  return led < TKEY_LED_NUM ? Highest(led) : TKEY_LED_MAX_LEVEL;
}

UINT32 tkey_led_Pow2(UINT32 n) { return 1u << n; }
