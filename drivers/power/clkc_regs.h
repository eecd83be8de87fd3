// The DM340 clock controller's registers as the power modes, the clock reports and the
// power-down use them (16-bit registers).

#pragma once

#include "base/types.h"

inline constexpr UINT32 CLKC_PLLA = 0x30880;  // bits 7..4 M - 1, bits 2..0 N - 1, 0x1000 off
inline constexpr UINT32 CLKC_PLLB = 0x30882;
inline constexpr UINT32 CLKC_SEL0 = 0x30884;
inline constexpr UINT32 CLKC_SEL1 = 0x30886;
inline constexpr UINT32 CLKC_SEL2 = 0x30888;  // 0x1000 AXL, 0x10 DSP, 0x1 ARM: from PLL B
inline constexpr UINT32 CLKC_DIV0 = 0x3088A;  // ARM bits 4..0, AHB bits 9..8
inline constexpr UINT32 CLKC_DIV1 = 0x3088C;  // AXL bits 12..8, SDRAM bits 4..0
inline constexpr UINT32 CLKC_DIV2 = 0x3088E;  // DSP bits 12..8, SD bits 4..0
inline constexpr UINT32 CLKC_DIV3 = 0x30890;  // VENC bits 12..8, SD bits 7..0
inline constexpr UINT32 CLKC_BYP = 0x30894;
inline constexpr UINT32 CLKC_MOD0 = 0x30898;
inline constexpr UINT32 CLKC_MOD1 = 0x3089A;
inline constexpr UINT32 CLKC_MOD2 = 0x3089C;
inline constexpr UINT32 CLKC_LPCTL0 = 0x3089E;
inline constexpr UINT32 CLKC_LPCTL1 = 0x308A0;
inline constexpr UINT32 CLKC_OSEL = 0x308A2;

// The PLLs run from the 27 MHz reference.
inline constexpr UINT32 CLKC_REFERENCE_HZ = 27000000;
