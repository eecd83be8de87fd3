#include "drivers/TouchKey/tkey_lld.h"

#include "SysUtil/us_timer.h"
#include "base/DBGUTL/debug.h"
#include "drivers/GIO/board_lines.h"
#include "drivers/GIO/gio.h"
#include "drivers/TouchKey/tkey_data.h"
#include "drivers/TouchKey/tkey_led.h"

namespace {

// Registers of the MCS2000.
constexpr UINT8 kRegSelect = 0;   // pin and command; the data port for a sample
constexpr UINT8 kRegMode = 1;
constexpr UINT8 kRegSpenLow = 2;
constexpr UINT8 kRegSpenHigh = 3;
constexpr UINT8 kRegTrap = 6;
constexpr UINT8 kRegConfigFirst = 16;
constexpr UINT8 kRegPrecharge = 32;  // + pin
constexpr UINT8 kRegDischarge = 48;  // + pin
constexpr UINT8 kModeInit = 0xF8;
constexpr UINT8 kCommandSample = 2;

constexpr UINT32 kResetWaitUs = 60;
constexpr UINT32 kSampleWaitUs = 20;

// The revision straps: pins measured fully precharged and never discharged.
constexpr UINT32 kStrapPinA2 = 2, kStrapPin80 = 14, kStrapPin90 = 7;
constexpr UINT8 kStrapLimitA2 = 40, kStrapLimit80 = 40, kStrapLimit90 = 44;
constexpr UINT8 kGap = 8;

struct Revision {
  const char* name;
  UINT8 initDisch[TKEY_POINT_NUM];
  UINT8 gmrNumerator[TKEY_POINT_NUM];
  UINT8 pointPins[TKEY_POINT_NUM];
  UINT8 ledPins[TKEY_LED_NUM];
};

constexpr Revision kRevisionR80 = {"MMH-SK410F R.80 (and lower version)",
                                   {38, 44, 37, 46, 40, 51, 39, 40, 39},
                                   {27, 26, 28, 24, 1, 26, 29, 26, 30},
                                   {11, 10, 9, 7, 0, 8, 3, 4, 5},
                                   {0, 12, 0, 0}};
constexpr Revision kRevisionR90 = {"MMH-SK410F R.90",
                                   {48, 48, 48, 56, 40, 55, 48, 48, 46},
                                   {21, 19, 21, 20, 1, 25, 21, 20, 21},
                                   {13, 12, 11, 8, 0, 9, 3, 4, 5},
                                   {0, 14, 0, 0}};
constexpr Revision kRevisionRA0 = {"MMH-SK410F R.A0",
                                   {47, 52, 46, 69, 37, 65, 46, 55, 45},
                                   {16, 18, 19, 22, 1, 28, 17, 18, 18},
                                   {13, 12, 11, 8, 0, 9, 3, 4, 5},
                                   {0, 14, 0, 0}};
constexpr Revision kRevisionRA2 = {"MMH-SK410F R.A2",
                                   {54, 64, 52, 78, 34, 71, 56, 64, 52},
                                   {17, 20, 14, 23, 1, 28, 17, 15, 18},
                                   {11, 10, 9, 7, 0, 8, 4, 5, 6},
                                   {0, 14, 2, 12}};

// ---- Bus lines ----

bool g_sdaIsOutput = false;

void SclHigh() { DM320_GIO_BitSet(DM340_GIO_TOUCH_SCL); }
void SclLow() { DM320_GIO_BitClear(DM340_GIO_TOUCH_SCL); }

// The latch first, so that the line never shows the old level as an output.
void SdaDrive(bool high) {
  if (high) DM320_GIO_BitSet(DM340_GIO_TOUCH_SDA);
  else DM320_GIO_BitClear(DM340_GIO_TOUCH_SDA);
  if (!g_sdaIsOutput) {
    DM320_GIO_SetMode(DM340_GIO_TOUCH_SDA, eDM320_GIO_MODE_GENERAL_OUTPUT);
    g_sdaIsOutput = true;
  }
}

void SdaRelease() {
  if (g_sdaIsOutput) {
    DM320_GIO_SetMode(DM340_GIO_TOUCH_SDA, eDM320_GIO_MODE_GENERAL_INPUT);
    g_sdaIsOutput = false;
  }
}

bool SdaLevel() { return DM320_GIO_BitRead(DM340_GIO_TOUCH_SDA) != 0; }

// ---- Frames ----

void Start() {
  SdaDrive(true);
  SclHigh();
  SdaDrive(false);
  SclLow();
}

void Stop() {
  SdaDrive(false);
  SclHigh();
  SdaDrive(true);
}

// Most significant bit first; the acknowledge is sampled with data released.
bool SendByte(UINT8 byte) {
  for (int bit = 7; bit >= 0; --bit) {
    SdaDrive((byte >> bit) & 1);
    SclHigh();
    SclLow();
  }
  SdaRelease();
  SclHigh();
  const bool ack = !SdaLevel();
  SclLow();
  return ack;
}

// Every read here is a single byte, so it always ends with a non-acknowledge.
UINT8 ReceiveLastByte() {
  SdaRelease();
  UINT8 value = 0;
  for (int bit = 0; bit < 8; ++bit) {
    SclHigh();
    value = static_cast<UINT8>((value << 1) | (SdaLevel() ? 1 : 0));
    SclLow();
  }
  SdaDrive(true);
  SclHigh();
  SclLow();
  return value;
}

UINT8 AddressByte(bool read) {
  const UINT8 address = static_cast<UINT8>(TOUCHKEY_ID | (tkey_I2C_slaveAddr_bit1 << 1) |
                                           tkey_I2C_slaveAddr_bit0);
  return static_cast<UINT8>((address << 1) | (read ? 1 : 0));
}

void AckError(const char* where) { DBG_LINE(KTOUCHKEY, "ACK error (at %s)", where); }

const Revision* g_revision = &kRevisionRA2;

UINT8 MeasureStrap(UINT32 pin) {
  UINT8 value = 0;
  tkey_lld_SetSPAdcCond(255, 0, pin);
  tkey_lld_GetSPRawData(&value, pin);
  DBG_LINE(KTOUCHKEY, "[%u]: %d", static_cast<unsigned>(pin), value);
  return value;
}

}  // namespace

// ---- State and tables ----

UINT8 tkey_chipVersion = TKEY_MCS1000;
UINT8 tkey_I2C_slaveAddr_bit1 = 0;
UINT8 tkey_I2C_slaveAddr_bit0 = 0;

const UINT8 tkey_reg_val_mcs2000[32] = {
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xD8, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x1E, 0xEA, 0xF0, 0xA2, 0xF2, 0xA3,
    0xF4, 0xA2, 0xF6, 0xA0, 0xF8, 0xA8, 0xFA, 0xA8, 0xFC, 0xA8,
};

// Until a revision is read, the tables are those of the latest module.
UINT8 tkey_pointIdx2PointPinIdx[TKEY_POINT_NUM] = {11, 10, 9, 7, 0, 8, 4, 5, 6};
UINT8 tkey_initDisch[TKEY_POINT_NUM] = {54, 64, 52, 78, 34, 71, 56, 64, 52};
UINT8 tkey_adcCondGap[TKEY_POINT_NUM] = {8, 8, 8, 8, 8, 8, 8, 8, 8};
UINT8 tkey_gmrNumerator[TKEY_POINT_NUM] = {17, 20, 14, 23, 1, 28, 17, 15, 18};
UINT8 tkey_ledIdx2LedPinIdx[TKEY_LED_NUM] = {0, 14, 2, 12};
UINT8 tkey_predefinedDeadKey[TKEY_POINT_NUM] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
UINT8 tkey_predefinedDeadLed[TKEY_LED_NUM] = {0, 0, 0, 0};
UINT8 tkey_isDupplicatedLedIdx[TKEY_LED_NUM] = {1, 1, 1, 1};
UINT8 tkey_dupplicatedLedPinIdx[TKEY_LED_NUM] = {1, 15, 3, 13};

// 65535 x (1 - e^(-r / 52)) in shape, pinned at the controller's published points.
const UINT16 tkey_invGammaCurve_MCS2000[256] = {
    0,     1253,  2482,  3683,  4862,  6017,  7151,  8264,  9355,  10425, 11475, 12505, 13515,
    14506, 15478, 16432, 17367, 18285, 19185, 20068, 20934, 21784, 22618, 23435, 24237, 25024,
    25796, 26553, 27295, 28024, 28739, 29440, 30127, 30802, 31464, 32113, 32749, 33374, 33987,
    34588, 35177, 35756, 36323, 36879, 37425, 37961, 38486, 39002, 39507, 40003, 40489, 40966,
    41434, 41894, 42344, 42786, 43219, 43644, 44061, 44471, 44872, 45265, 45652, 46030, 46402,
    46760, 47111, 47456, 47794, 48126, 48451, 48771, 49084, 49392, 49694, 49990, 50281, 50566,
    50846, 51121, 51390, 51655, 51915, 52169, 52419, 52665, 52905, 53141, 53373, 53601, 53824,
    54043, 54258, 54469, 54676, 54879, 55078, 55274, 55466, 55654, 55839, 56020, 56198, 56373,
    56544, 56712, 56877, 57039, 57198, 57354, 57507, 57657, 57804, 57949, 58091, 58230, 58367,
    58501, 58632, 58762, 58888, 59013, 59135, 59254, 59372, 59487, 59600, 59711, 59820, 59921,
    60019, 60117, 60212, 60306, 60398, 60488, 60577, 60664, 60750, 60834, 60917, 60998, 61078,
    61157, 61234, 61309, 61384, 61457, 61529, 61599, 61668, 61736, 61803, 61869, 61933, 61997,
    62059, 62120, 62180, 62240, 62298, 62355, 62410, 62465, 62520, 62573, 62625, 62676, 62726,
    62776, 62824, 62872, 62919, 62965, 63010, 63055, 63098, 63141, 63183, 63225, 63265, 63305,
    63345, 63383, 63421, 63458, 63495, 63531, 63566, 63601, 63635, 63668, 63701, 63728, 63755,
    63781, 63807, 63832, 63857, 63882, 63906, 63930, 63954, 63977, 64000, 64022, 64045, 64067,
    64088, 64109, 64130, 64151, 64171, 64191, 64211, 64231, 64250, 64269, 64287, 64306, 64324,
    64342, 64359, 64377, 64394, 64410, 64427, 64443, 64459, 64475, 64491, 64506, 64521, 64536,
    64551, 64565, 64580, 64594, 64607, 64621, 64635, 64648, 64661, 64674, 64686, 64699, 64711,
    64723, 64735, 64747, 64759, 64770, 64781, 64792, 64803, 64814,
};

const UINT8 tkey_lowerLimitTable_MCS2000[32] = {
    0,  0,  1,   1,   2,   2,   3,   11,  21,  24,  31,  44,  54,  60,  64,  75,
    85, 93, 99, 104, 118, 120, 130, 141, 142, 150, 158, 165, 180, 186, 191, 197,
};

// ---- Gray levels ----

UINT32 tkey_GrayLevel(UINT8 raw, UINT32 point) {
  return (static_cast<UINT32>(tkey_invGammaCurve_MCS2000[raw]) * tkey_gmrNumerator[point]) >> 13;
}

UINT32 tkey_MaxGrayLevel(UINT32 point) { return tkey_GrayLevel(255, point); }

UINT32 tkey_LowerLimitLevel(UINT32 point) {
  const UINT8 gain = tkey_gmrNumerator[point];
  return tkey_lowerLimitTable_MCS2000[(gain ? gain : 1) - 1] + 3u;
}

UINT32 tkey_UpperLimitLevel(UINT32 point) {
  const UINT32 gap = tkey_adcCondGap[point] ? tkey_adcCondGap[point] : kGap;
  return tkey_LowerLimitLevel(point) + (tkey_MaxGrayLevel(point) * 3 / 2) / gap;
}

// ---- Bus ----

void tkey_lld_WriteRegister(UINT8 reg, UINT8 value) {
  Start();
  bool ack = SendByte(AddressByte(false));
  ack = SendByte(reg) && ack;
  ack = SendByte(value) && ack;
  Stop();
  if (!ack) AckError("tkey_lld_WriteRegister");
}

void tkey_lld_ReadRegister(UINT8 reg, UINT8* value) {
  Start();
  bool ack = SendByte(AddressByte(false));
  ack = SendByte(reg) && ack;
  Stop();
  Start();
  ack = SendByte(AddressByte(true)) && ack;
  *value = ReceiveLastByte();
  Stop();
  if (!ack) AckError("tkey_lld_ReadRegister");
}

void tkey_lld_Read(UINT8* value) {
  Start();
  const bool ack = SendByte(AddressByte(true));
  *value = ReceiveLastByte();
  Stop();
  if (!ack) AckError("tkey_lld_Read");
}

// ---- Bring-up ----

// Power comes up with the chip held in reset and the bus low, so it cannot latch a half
// frame; then one clean reset pulse and the boot time.
void tkey_lld_Reset() {
  usEnableTimer(US_TMR_1);
  DM320_GIO_BitClear(DM340_GIO_TOUCH_RESET);
  DM320_GIO_SetMode(DM340_GIO_TOUCH_RESET, eDM320_GIO_MODE_GENERAL_OUTPUT);
  DM320_GIO_BitClear(DM340_GIO_TOUCH_SCL);
  DM320_GIO_SetMode(DM340_GIO_TOUCH_SCL, eDM320_GIO_MODE_GENERAL_OUTPUT);
  g_sdaIsOutput = false;
  SdaDrive(false);
  DM320_GIO_BitSet(DM340_GIO_TOUCH_EN);
  DM320_GIO_SetMode(DM340_GIO_TOUCH_EN, eDM320_GIO_MODE_GENERAL_OUTPUT);
  usDelay2(US_TMR_1, kResetWaitUs);
  DM320_GIO_BitClear(DM340_GIO_TOUCH_RESET);
  DM320_GIO_BitSet(DM340_GIO_TOUCH_RESET);
  usDelay2(US_TMR_1, kResetWaitUs);
  SclHigh();
  SdaDrive(false);
  SdaDrive(true);
  usDisableTimer(US_TMR_1);
}

UINT8 tkey_lld_SelectI2CAddr() {
  for (UINT8 xy = 0; xy < 4; ++xy) {
    tkey_I2C_slaveAddr_bit1 = (xy >> 1) & 1;
    tkey_I2C_slaveAddr_bit0 = xy & 1;
    Start();
    const bool ack = SendByte(AddressByte(false));
    Stop();
    if (ack) {
      DBG_LINE(KTOUCHKEY, "tkey_I2C_slaveAddr_bit1 = %d, tkey_I2C_slaveAddr_bit0 = %d OK@@@@@@@@",
               tkey_I2C_slaveAddr_bit1, tkey_I2C_slaveAddr_bit0);
      return 1;
    }
  }
  DBG_LINE(KTOUCHKEY, "TKEY_LLD_SELECTI2CADDR FAILED @@@@@@@@");
  return 0;
}

void tkey_lld_GetChipVersion() {
  tkey_chipVersion = TKEY_MCS2000;
  tkey_lld_WriteRegister(kRegMode, kModeInit);
  tkey_lld_WriteRegister(kRegSelect, 0x00);
  UINT8 id = 0;
  tkey_lld_Read(&id);
  // A freshly reset chip has every LED register at 0: the next update must write them all.
  tkey_led_ClearLEDRegisterInfo();
}

UINT8 tkey_lld_GeneralReset() {
  tkey_lld_Reset();
  if (!tkey_lld_SelectI2CAddr()) return 0;
  tkey_lld_GetChipVersion();
  return 1;
}

UINT8 tkey_lld_InitializeRegisterSetting() {
  tkey_lld_WriteRegister(kRegMode, kModeInit);
  tkey_lld_WriteRegister(kRegSelect, tkey_reg_val_mcs2000[0]);
  tkey_lld_WriteRegister(kRegTrap, TKEY_TRAP_VALUE);
  for (UINT8 reg = kRegConfigFirst; reg < 32; ++reg) {
    tkey_lld_WriteRegister(reg, tkey_reg_val_mcs2000[reg]);
  }
  UINT8 trap = 0;
  tkey_lld_ReadRegister(kRegTrap, &trap);
  return trap == TKEY_TRAP_VALUE ? 1 : 0;
}

UINT8 tkey_lld_Init() {
  if (!tkey_lld_InitWithoutSPENSetting()) return 0;
  tkey_ApplySPENSetting();
  return 1;
}

// Without a controller on the bus nothing after the reset can succeed, so it is not tried.
UINT8 tkey_lld_InitWithoutSPENSetting() {
  if (!tkey_lld_GeneralReset()) return 0;
  const UINT8 ok = tkey_lld_InitializeRegisterSetting();
  tkey_ApplyVersionSetting();
  return ok;
}

void tkey_lld_Disconnect() {
  DBG_LINE(KTOUCHKEY, "TKEY_LLD_DISCONNECT CALLED");
  tkey_lld_Sleep();
  DM320_GIO_BitClear(DM340_GIO_TOUCH_EN);
}

// Reset held and the bus let go: the chip draws almost nothing and cannot see stray edges.
void tkey_lld_Sleep() {
  DBG_LINE(KTOUCHKEY, "TKEY_LLD_SLEEP CALLED @@@@@@@@@@@@@");
  DM320_GIO_BitClear(DM340_GIO_TOUCH_RESET);
  DM320_GIO_SetMode(DM340_GIO_TOUCH_RESET, eDM320_GIO_MODE_GENERAL_OUTPUT);
  SclLow();
  DM320_GIO_SetMode(DM340_GIO_TOUCH_SCL, eDM320_GIO_MODE_GENERAL_OUTPUT);
  SdaDrive(false);
  DM320_GIO_SetMode(DM340_GIO_TOUCH_SCL, eDM320_GIO_MODE_GENERAL_INPUT);
  SdaRelease();
}

// The MCS2000 samples on command and has no nap; the first generation's sequences are not
// used on this board.
void tkey_lld_Nap() {}
void tkey_lld_WakeNap() {}
void tkey_lld_StartSampling() {}

// ---- Sampling ----

void tkey_lld_SetSPAdcCond(UINT8 precharge, UINT8 discharge, UINT32 pin) {
  tkey_lld_WriteRegister(static_cast<UINT8>(kRegPrecharge + (pin & 15)), precharge);
  tkey_lld_WriteRegister(static_cast<UINT8>(kRegDischarge + (pin & 15)), discharge);
}

void tkey_lld_SetPointAdcCond(UINT8 precharge, UINT8 discharge, UINT32 point) {
  tkey_lld_SetSPAdcCond(precharge, discharge, tkey_pointIdx2PointPinIdx[point]);
}

void tkey_lld_SetAdcCond() {
  for (UINT32 point = 0; point < TKEY_POINT_NUM; ++point) {
    if (tkey_predefinedDeadKey[point]) continue;
    const UINT8 disch = tkey_initDisch[point];
    tkey_lld_SetPointAdcCond(static_cast<UINT8>(disch + tkey_adcCondGap[point]), disch, point);
  }
}

void tkey_lld_GetSPRawData(UINT8* value, UINT32 pin) {
  tkey_lld_WriteRegister(kRegSelect, static_cast<UINT8>((pin & 15) * 16 + kCommandSample));
  usDelay(US_TMR_1, kSampleWaitUs);
  tkey_lld_Read(value);
}

void tkey_lld_GetRawData(UINT8* value, UINT32 point) {
  tkey_lld_GetSPRawData(value, tkey_pointIdx2PointPinIdx[point]);
}

void tkey_lld_GetInvertedData(UINT32* value, UINT32 point) {
  UINT8 raw = 0;
  tkey_lld_GetRawData(&raw, point);
  *value = tkey_GrayLevel(raw, point);
}

void tkey_lld_GetNoninvertedData(UINT8* value, UINT32 point) {
  tkey_lld_GetSPNoninvertedData(value, tkey_pointIdx2PointPinIdx[point]);
}

void tkey_lld_GetSPNoninvertedData(UINT8* value, UINT32 pin) {
  UINT8 raw = 0;
  tkey_lld_GetSPRawData(&raw, pin);
  *value = static_cast<UINT8>(255 - (tkey_invGammaCurve_MCS2000[raw] >> 8));
}

// ---- Trap ----

void tkey_SetTrap() { tkey_lld_WriteRegister(kRegTrap, TKEY_TRAP_VALUE); }

UINT8 tkey_CheckTrap() {
  UINT8 trap = 0;
  tkey_lld_ReadRegister(kRegTrap, &trap);
  if (trap == TKEY_TRAP_VALUE) return 1;
  DBG_LINE(KTOUCHKEY, "COMMUNICATION IS FAILED [%d->%d]!(in tkey_CheckTrap)@@@@@@@@@@@@",
           TKEY_TRAP_VALUE, trap);
  return 0;
}

// ---- Revision and pin enables ----

// The module tells its revision by what hangs on a few pins: an LED on pin 2 only on R.A2, one
// on pin 14 on all but R.80, a strap on pin 7 only on R.90.
void tkey_ApplyVersionSetting() {
  for (UINT32 p = 0; p < TKEY_POINT_NUM; ++p) tkey_predefinedDeadKey[p] = 0;
  for (UINT32 i = 0; i < TKEY_LED_NUM; ++i) {
    tkey_predefinedDeadLed[i] = 0;
    tkey_isDupplicatedLedIdx[i] = 0;
    tkey_dupplicatedLedPinIdx[i] = 0;
  }
  tkey_predefinedDeadKey[TKEY_BUTTON_OK] = 1;

  auto second_pin = [](UINT32 led, UINT8 pin) {
    tkey_isDupplicatedLedIdx[led] = 1;
    tkey_dupplicatedLedPinIdx[led] = pin;
  };

  if (MeasureStrap(kStrapPinA2) > kStrapLimitA2) {
    g_revision = &kRevisionRA2;
    second_pin(2, 3);
    second_pin(3, 13);
    second_pin(0, 1);
    second_pin(1, 15);
  } else {
    tkey_predefinedDeadLed[2] = 1;
    tkey_predefinedDeadLed[3] = 1;
    if (MeasureStrap(kStrapPin80) <= kStrapLimit80) {
      g_revision = &kRevisionR80;
      second_pin(0, 1);
      second_pin(1, 13);
    } else {
      second_pin(0, 1);
      second_pin(1, 15);
      g_revision = MeasureStrap(kStrapPin90) > kStrapLimit90 ? &kRevisionR90 : &kRevisionRA0;
    }
  }
  DBG_LINE(KTOUCHKEY, "%s", g_revision->name);

  for (UINT32 p = 0; p < TKEY_POINT_NUM; ++p) {
    tkey_initDisch[p] = g_revision->initDisch[p];
    tkey_gmrNumerator[p] = g_revision->gmrNumerator[p];
    tkey_pointIdx2PointPinIdx[p] = g_revision->pointPins[p];
    tkey_adcCondGap[p] = kGap;
  }
  for (UINT32 i = 0; i < TKEY_LED_NUM; ++i) tkey_ledIdx2LedPinIdx[i] = g_revision->ledPins[i];
  for (UINT32 p = 0; p < TKEY_POINT_NUM; ++p) {
    if (tkey_predefinedDeadKey[p]) tkey_isDeadCell[p] = 1;
  }
}

void tkey_ApplySPENSetting() {
  UINT32 mask = 0;
  for (UINT32 p = 0; p < TKEY_POINT_NUM; ++p) {
    if (!tkey_predefinedDeadKey[p]) mask |= 1u << tkey_pointIdx2PointPinIdx[p];
  }
  for (UINT32 i = 0; i < TKEY_LED_NUM; ++i) {
    if (tkey_predefinedDeadLed[i]) continue;
    mask |= 1u << tkey_ledIdx2LedPinIdx[i];
    if (tkey_isDupplicatedLedIdx[i]) mask |= 1u << tkey_dupplicatedLedPinIdx[i];
  }
  tkey_lld_WriteRegister(kRegSpenLow, static_cast<UINT8>(mask & 0xFF));
  tkey_lld_WriteRegister(kRegSpenHigh, static_cast<UINT8>(mask >> 8));
}
