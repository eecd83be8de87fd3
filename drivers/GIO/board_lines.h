// The board's GPIO lines by role. DM320_GIO_Init gives each its mode and start-up level.

#pragma once

#include "base/types.h"

enum : USHORT {
  GIO_00, GIO_01, GIO_02, GIO_03, GIO_04, GIO_05, GIO_06, GIO_07, GIO_08, GIO_09,
  GIO_10, GIO_11, GIO_12, GIO_13, GIO_14, GIO_15, GIO_16, GIO_17, GIO_18, GIO_19,
  GIO_20, GIO_21, GIO_22, GIO_23, GIO_24, GIO_25, GIO_26, GIO_27, GIO_28, GIO_29,
  GIO_30, GIO_31, GIO_32, GIO_33, GIO_34, GIO_35, GIO_36, GIO_37, GIO_38, GIO_39,
  GIO_40,
};

inline constexpr USHORT DM340_GIO_DM_WAKE_UP = GIO_00;    // wake-up line (interrupt)
inline constexpr USHORT DM340_GIO_DM_INT = GIO_01;        // doorbell towards the modem side
inline constexpr USHORT DM340_GIO02_DM_OK = GIO_02;       // OK touch key (interrupt)
inline constexpr USHORT DM340_GIO03_NC = GIO_03;
inline constexpr USHORT DM340_GIO_DM_EMG = GIO_04;        // emergency line from the modem side
inline constexpr USHORT DM340_GIO_AP_SDA = GIO_05;        // two-wire bus of codec and camera
inline constexpr USHORT DM340_GIO_AP_SCL = GIO_06;
inline constexpr USHORT DM340_GIO_USB_DET = GIO_07;       // USB cable detect (interrupt)
inline constexpr USHORT DM340_GIO_CAM = GIO_08;           // camera touch key (interrupt)
inline constexpr USHORT DM340_GIO_DVB_INT = GIO_09;       // DVB-H receiver interrupt
inline constexpr USHORT DM340_GIO_A_SDOUT = GIO_10;       // audio serial data
inline constexpr USHORT DM340_GIO_A_BCK_11 = GIO_11;      // audio bit clock
inline constexpr USHORT DM340_GIO_A_LRCK_12 = GIO_12;     // audio frame clock
inline constexpr USHORT DM340_GIO13_NC = GIO_13;
inline constexpr USHORT DM340_GIO_A_BCK_14 = GIO_14;      // second audio bit clock pin
inline constexpr USHORT DM340_GIO_A_LRCK_15 = GIO_15;     // second audio frame clock pin
inline constexpr USHORT DM340_GIO_A_MSCK = GIO_16;        // audio master clock
inline constexpr USHORT DM340_GIO_AK_MCLK = GIO_17;       // audio codec master clock
inline constexpr USHORT DM340_GIO_DM_AMP_EN = GIO_18;     // loudspeaker amplifier enable
inline constexpr USHORT DM340_GIO19_NC = GIO_19;
inline constexpr USHORT DM340_GIO_CAM_EN = GIO_20;        // camera module power
inline constexpr USHORT DM340_GIO_CAM_RESET = GIO_21;
inline constexpr USHORT DM340_GIO_DM_EAR_EN = GIO_22;     // earphone amplifier enable
inline constexpr USHORT DM340_GIO_TOUCH_RESET = GIO_23;   // touch-key controller reset
inline constexpr USHORT DM340_GIO_DVB_NRESET = GIO_24;    // DVB-H reset, active low
inline constexpr USHORT DM340_GIO_DMLCD_RESET = GIO_25;   // LCD controller reset, active low
inline constexpr USHORT DM340_GIO_SD_CONT = GIO_26;       // SD bus control
inline constexpr USHORT DM340_GIO27_NC = GIO_27;
inline constexpr USHORT DM340_GIO_DVB_H_ON = GIO_28;      // DVB-H power
inline constexpr USHORT DM340_GIO_AK_RESET = GIO_29;      // audio codec reset
inline constexpr USHORT DM340_GIO_TOUCH_SCL = GIO_30;     // touch-key controller bus
inline constexpr USHORT DM340_GIO_TOUCH_SDA = GIO_31;
inline constexpr USHORT DM340_GIO_TOUCH_EN = GIO_32;      // touch-key controller power
inline constexpr USHORT DM340_GIO_DMLCD_BL_EN = GIO_33;   // backlight charge-pump control
inline constexpr USHORT DM340_GIO_TV_ON = GIO_34;         // TV output enable
inline constexpr USHORT DM340_GIO35_NC = GIO_35;
inline constexpr USHORT DM340_GIO_CAM_MCLK = GIO_36;      // camera master clock
inline constexpr USHORT DM340_GIO_MSM_EMG = GIO_37;       // emergency line to the modem side
inline constexpr USHORT DM340_GIO_DMLCD_SDO = GIO_38;     // LCD controller serial bus
inline constexpr USHORT DM340_GIO_DMLCD_CS = GIO_39;
inline constexpr USHORT DM340_GIO_DMLCD_SCL = GIO_40;
