// The pad's four light guides, lit by LED outputs of the touch-key controller. Callers switch
// them with a back-light option; every change between off and on is shown as a fade of a 4-bit
// level. Each LED has a desired and a current on/off flag, a level and a queue of brightness
// messages; once per scan the queues are worked off by one step, the image of the controller's
// LED registers is built, and only the registers that changed are written.
//
// Everything runs in the touch-key task; the board semaphore SM_TOUCHKEY guards the flags and
// queues all the same.

#pragma once

#include "base/types.h"
#include "drivers/TouchKey/tkey_lld.h"

enum tagTKEYLEDIDX : UINT32 { TKEY_LED_0 = 0, TKEY_LED_1, TKEY_LED_2, TKEY_LED_3 };

inline constexpr UINT8 TKEY_LED_MIN_LEVEL = 0;
inline constexpr UINT8 TKEY_LED_MAX_LEVEL = 0xF;
inline constexpr UINT32 TKEY_STATE_QUEUE_SIZE = 30;

typedef UINT32 TKEYBACKLIGHTOPTION;
enum tagTKEYBACKLIGHTOPTION : UINT32 {
  TKEY_BACKLIGHT_OFF = 0x100,
  TKEY_BACKLIGHT_ALL_ON = 0x200,
  TKEY_BACKLIGHT_NAP = 0x2000,
};  // without these bits, bit i asks for LED i

enum tagTKEYLIGHTGUIDESTATE : UINT32 {
  TKEY_LIGHTGUIDE_SLEEP = 0,
  TKEY_LIGHTGUIDE_NAP = 1,
  TKEY_LIGHTGUIDE_FEEDBACK = 2,
  TKEY_LIGHTGUIDE_ACTIVATESHOW = 3,
  TKEY_LIGHTGUIDE_DEACTIVATESHOW = 4,
  TKEY_LIGHTGUIDE_PATTERNSHOW = 5,
};

typedef UINT32 TKEYLEDSHOWTYPE;
inline constexpr TKEYLEDSHOWTYPE TKEY_LEDSHOW_NONE = 0;
inline constexpr TKEYLEDSHOWTYPE TKEY_LEDSHOW_DEFAULT = 0xFFFFFFFF;

// Show parameters: generation 2 fades one level per count; generation 1 switches and holds.
inline constexpr INT8 TKEY_LED_DEFAULT_FADE = 1;
inline constexpr UINT16 TKEY_LED_DEFAULT_LENGTH = 0;
inline constexpr INT8 TKEY_LED_MCS1000_FADE = 0;
inline constexpr UINT16 TKEY_LED_MCS1000_LENGTH = 3;

struct tag_TKEYLEDSTATE {
  UINT8 currentGrayLevel;
  UINT16 cntLength;   // counts spent on the message at the head
  UINT8 fadingDuty;   // counts between two steps
  UINT8 fadingStep;   // levels per step
  INT8 fadeDir;       // +1, -1, 0 when idle
};

struct tag_TKEYLEDMSG {
  UINT8 targetGrayLevel : 4;
  INT8 fade;          // > 0: levels per count; < 0: one level every 2^-fade counts; 0: jump
  UINT16 length;      // least counts the message lasts, fade included
};
static_assert(sizeof(tag_TKEYLEDMSG) == 4);

extern UINT8 tkey_led_desiredOnLed[TKEY_LED_NUM];
extern UINT8 tkey_led_currentOnLed[TKEY_LED_NUM];
extern UINT8 tkey_led_maxlevelDiscountValue[TKEY_LED_NUM];
extern tag_TKEYLEDSTATE tkey_led_state[TKEY_LED_NUM];
extern tag_TKEYLEDMSG tkey_led_msgQueue[TKEY_LED_NUM][TKEY_STATE_QUEUE_SIZE];
extern UINT8 tkey_led_mqHead[TKEY_LED_NUM];
extern UINT8 tkey_led_mqTail[TKEY_LED_NUM];
extern UINT8 tkey_led_mqIsEmpty[TKEY_LED_NUM];
extern UINT8 tkey_led_isQueueEmpty;
extern UINT8 tkey_enqueueAll;
extern UINT32 tkey_currentLightguideState;
extern TKEYLEDSHOWTYPE tkey_pendLedShowType;
extern TKEYBACKLIGHTOPTION tkey_currentBacklightOption;
extern UINT8 tkey_desiredLedreg_mcs2000[8];  // controller registers 8..15
extern UINT8 tkey_currentLedreg_mcs2000[8];
extern UINT8 tkey_desiredLedregL_mcs1000;   // register 10: pins 0..7
extern UINT8 tkey_currentLedregL_mcs1000;
extern UINT8 tkey_desiredLedregH_mcs1000;   // register 11: pins 8..15
extern UINT8 tkey_currentLedregH_mcs1000;

UINT8 tkey_BackLight(TKEYBACKLIGHTOPTION option);  // 1
void tkey_led_SetLedMode();
void tkey_led_MannageLED();
void tkey_led_UpdateLedreg();
UINT8 tkey_led_IsQueueEmpty();
void tkey_led_GetLightguideState(UINT32* state);

void tkey_led_ClearLedModeInfo();
void tkey_led_Init();
void tkey_led_ClearLEDRegisterInfo();

void tkey_led_Enqueue(UINT32 led, UINT8 target, INT8 fade, UINT16 length);
const tag_TKEYLEDMSG* tkey_led_Head(UINT32 led);  // null when empty
void tkey_led_Dequeue(UINT32 led);
void tkey_led_InitMsgQue(UINT32 led);
void tkey_led_InitGraylevel(UINT32 led);
void tkey_led_EnqueueSet(UINT8 level0, UINT8 level1, UINT8 level2, UINT8 level3, INT8 fade,
                         UINT16 length);
void tkey_led_EnqueueActivateShow(UINT32 led);
void tkey_led_EnqueueDeactivateShow(UINT32 led);
void tkey_led_EnqueueTouchFeedbackShow(UINT32 led);
void tkey_led_TransferLightguideState(UINT32 desired, UINT32 touchedLed);

void tkey_led_Show(TKEYLEDSHOWTYPE type);
void tkey_led_PendInfiniteShow(TKEYLEDSHOWTYPE type);
void tkey_led_ClearInfiniteShow();

UINT8 tkey_led_DirectLEDOn(UINT32 led);
UINT8 tkey_led_DirectLEDOff(UINT32 led);
void tkey_led_OneLedOn(UINT32 led);
void tkey_led_OneLedOff(UINT32 led);
void tkey_led_AllLedOff();

void tkey_led_SetMaxLevel(UINT8 maxLevel, UINT32 led);
UINT8 tkey_led_GetMaxLevel(UINT32 led);
UINT32 tkey_led_Pow2(UINT32 n);
