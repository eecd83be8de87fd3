// Every register of the DM340 that the firmware touches, as an address on the register bus,
// each defined once here in the chip's own block order. Drivers keep the firmware's names for
// them (DM320_INTERRUPT_IRQ0_REG, DM320_GIO_DIR0 ...), defined from these, so no two headers
// can disagree about an address or collide over a name. Registers are 16 bits wide; read and
// write them with REG16(address) (platform/dm340/bus.h).
//
// The device models keep their own register maps on purpose: a model written apart from the
// driver is what catches a driver's wrong offset.

#pragma once

#include "base/types.h"

// ---- Timers 0..3: one block of 0x80 each ----
inline constexpr UINT32 TMR_BASE = 0x00030000;
inline constexpr UINT32 TMR_STRIDE = 0x80;
inline constexpr UINT32 TMR_TMMD = 0x00;     // mode; writing it starts the count
inline constexpr UINT32 TMR_TMPRSCL = 0x04;  // prescaler, input cycles per count minus one
inline constexpr UINT32 TMR_TMDIV = 0x06;    // divisor: the period in counts
inline constexpr UINT32 TMR_TMCNT = 0x0A;    // the count
inline constexpr UINT32 TMMD0 = TMR_BASE + TMR_TMMD;
inline constexpr UINT32 TMPRSCL0 = TMR_BASE + TMR_TMPRSCL;
inline constexpr UINT32 TMDIV0 = TMR_BASE + TMR_TMDIV;

// ---- Serial interface 0 ----
inline constexpr UINT32 SIF_TXDATA0 = 0x00030200;
inline constexpr UINT32 SIF_SIFEN0 = 0x00030204;
inline constexpr UINT32 SIF_SIFMODE0 = 0x00030206;

// ---- UARTs ----
inline constexpr UINT32 UART0_BASE = 0x00030300;
inline constexpr UINT32 UART1_BASE = 0x00030380;
inline constexpr UINT32 UART_LCR0 = UART0_BASE + 0x0A;  // line control
inline constexpr UINT32 UART_LCR1 = UART1_BASE + 0x0A;

// ---- Interrupt controller: sources 0..15, 16..31, 32..47, 48..63 per word ----
inline constexpr UINT32 INTC_FIQ0 = 0x00030500;  // FIQ pending; write 1 to clear
inline constexpr UINT32 INTC_FIQ1 = 0x00030502;
inline constexpr UINT32 INTC_FIQ2 = 0x00030504;
inline constexpr UINT32 INTC_FIQ3 = 0x00030506;
inline constexpr UINT32 INTC_IRQ0 = 0x00030508;  // IRQ pending; write 1 to clear
inline constexpr UINT32 INTC_IRQ1 = 0x0003050A;
inline constexpr UINT32 INTC_IRQ2 = 0x0003050C;
inline constexpr UINT32 INTC_IRQ3 = 0x0003050E;
inline constexpr UINT32 INTC_IRQENTRY0 = 0x00030518;  // the highest-priority pending entry
inline constexpr UINT32 INTC_FISEL0 = 0x00030520;     // 1 = the source raises FIQ (4 words)
inline constexpr UINT32 INTC_EINT0 = 0x00030528;      // enables
inline constexpr UINT32 INTC_EINT1 = 0x0003052A;
inline constexpr UINT32 INTC_EINT2 = 0x0003052C;
inline constexpr UINT32 INTC_EINT3 = 0x0003052E;
inline constexpr UINT32 INTC_INTPRI00 = 0x00030540;  // priorities, two sources per word

// ---- General-purpose I/O ----
inline constexpr UINT32 GIO_DIR0 = 0x00030580;  // 1 = input, 0 = output
inline constexpr UINT32 GIO_DIR1 = 0x00030582;
inline constexpr UINT32 GIO_DIR2 = 0x00030584;
inline constexpr UINT32 GIO_INV0 = 0x00030586;
inline constexpr UINT32 GIO_INV1 = 0x00030588;
inline constexpr UINT32 GIO_INV2 = 0x0003058A;
inline constexpr UINT32 GIO_BITSET0 = 0x0003058C;  // write 1: drive high; read: levels
inline constexpr UINT32 GIO_BITSET1 = 0x0003058E;
inline constexpr UINT32 GIO_BITSET2 = 0x00030590;
inline constexpr UINT32 GIO_BITCLR0 = 0x00030592;  // write 1: drive low
inline constexpr UINT32 GIO_BITCLR1 = 0x00030594;
inline constexpr UINT32 GIO_BITCLR2 = 0x00030596;
inline constexpr UINT32 GIO_IRQPORT = 0x00030598;  // lines 0-15: 1 = interrupt source
inline constexpr UINT32 GIO_IRQEDGE = 0x0003059A;
inline constexpr UINT32 GIO_CHAT0 = 0x0003059C;
inline constexpr UINT32 GIO_CHAT1 = 0x0003059E;
inline constexpr UINT32 GIO_CHAT2 = 0x000305A0;
inline constexpr UINT32 GIO_NCHAT = 0x000305A2;
inline constexpr UINT32 GIO_FSEL0 = 0x000305A4;  // 2-bit function select per line
inline constexpr UINT32 GIO_FSEL1 = 0x000305A6;
inline constexpr UINT32 GIO_FSEL2 = 0x000305A8;
inline constexpr UINT32 GIO_FSEL3 = 0x000305AA;
inline constexpr UINT32 GIO_FSEL4 = 0x000305AC;
inline constexpr UINT32 GIO_CARD_SET = 0x000305AE;
inline constexpr UINT32 GIO_CARD_ST = 0x000305B0;

// ---- On-screen display (the video processor's window block) ----
inline constexpr UINT32 OSD_BASE = 0x00030680;
inline constexpr UINT32 OSD_BMPWIN1MD = OSD_BASE + 0x06;  // bitmap window 1 mode
inline constexpr UINT32 OSD_VIDWIN0OFST = OSD_BASE + 0x0C;  // video window 0 line, 32-byte units

// ---- CCD controller (the camera input) ----
inline constexpr UINT32 CCDC_SYNCEN = 0x00030700;   // bit 0 sync, bit 1 memory writes
inline constexpr UINT32 CCDC_MODESET = 0x00030702;
inline constexpr UINT32 CCDC_SPH = 0x0003070C;      // window: first pixel
inline constexpr UINT32 CCDC_NPH = 0x0003070E;      // window width in bytes - 1
inline constexpr UINT32 CCDC_SLV0 = 0x00030710;     // window: first line
inline constexpr UINT32 CCDC_SLV1 = 0x00030712;
inline constexpr UINT32 CCDC_NLV = 0x00030714;      // window height - 1
inline constexpr UINT32 CCDC_HSIZE = 0x00030716;    // line offset, 32-byte units
inline constexpr UINT32 CCDC_STADRH = 0x00030718;   // frame address - 0x900000, 32-byte units
inline constexpr UINT32 CCDC_STADRL = 0x0003071A;

// ---- Clock controller ----
inline constexpr UINT32 CLKC_PLLA = 0x00030880;  // bits 7..4 M - 1, bits 2..0 N - 1, 0x1000 off
inline constexpr UINT32 CLKC_PLLB = 0x00030882;
inline constexpr UINT32 CLKC_SEL0 = 0x00030884;
inline constexpr UINT32 CLKC_SEL1 = 0x00030886;  // bits 2..0: video-encoder clock source
inline constexpr UINT32 CLKC_SEL2 = 0x00030888;  // 0x1000 AXL, 0x10 DSP, 0x1 ARM: from PLL B
inline constexpr UINT32 CLKC_DIV0 = 0x0003088A;  // ARM bits 4..0, AHB bits 9..8
inline constexpr UINT32 CLKC_DIV1 = 0x0003088C;  // AXL bits 12..8, SDRAM bits 4..0
inline constexpr UINT32 CLKC_DIV2 = 0x0003088E;  // DSP bits 12..8, SD bits 4..0
inline constexpr UINT32 CLKC_DIV3 = 0x00030890;  // VENC bits 12..8, SD bits 7..0
inline constexpr UINT32 CLKC_BYP = 0x00030894;   // PLL bypass
inline constexpr UINT32 CLKC_MOD0 = 0x00030898;  // module clock gates, 16 per register
inline constexpr UINT32 CLKC_MOD1 = 0x0003089A;
inline constexpr UINT32 CLKC_MOD2 = 0x0003089C;
inline constexpr UINT32 CLKC_LPCTL0 = 0x0003089E;
inline constexpr UINT32 CLKC_LPCTL1 = 0x000308A0;
inline constexpr UINT32 CLKC_OSEL = 0x000308A2;    // clock output: source bits 1..0, divider 7..4
inline constexpr UINT32 CLKC_DLYSEL = 0x000308B4;  // SD clock and data delays

// ---- SDRAM controller ----
inline constexpr UINT32 SDRC_SDMODE = 0x000309A6;
inline constexpr UINT32 SDRC_SDPRTY2 = 0x000309AE;  // bus priorities, low 12 bits
inline constexpr UINT32 SDRC_SDPRTY3 = 0x000309B0;
inline constexpr UINT32 SDRC_SDPRTY4 = 0x000309B2;
inline constexpr UINT32 SDRC_SDPRTY5 = 0x000309B4;
inline constexpr UINT32 SDRC_SDPRTYON = 0x000309C6;
inline constexpr UINT32 SDRC_SDREFCTL = 0x000309AA;
inline constexpr UINT32 SDRC_SDBUSCTL = 0x000309CA;
inline constexpr UINT32 SDRC_SDRCPWDN = 0x000309CC;
inline constexpr UINT32 SDRC_PHYINIT = 0x000309CE;
inline constexpr UINT32 SDRC_PHYCTRL1 = 0x000309D4;

// ---- External memory interface ----
inline constexpr UINT32 EMIF_BUSRLS = 0x00030A34;
inline constexpr UINT32 EMIF_EMIODIR = 0x00030A86;
inline constexpr UINT32 EMIF_EMIOCLR = 0x00030A8A;

// ---- SD/MMC host controller ----
inline constexpr UINT32 SDIF_BASE = 0x00030E00;
inline constexpr UINT32 SDIF_CLK_CTRL = SDIF_BASE + 0x24;  // the controller's own divider, low byte

// ---- ISP interface and ISP with its resizer ----
inline constexpr UINT32 ISPIF_ISPIFEN = 0x00031800;
inline constexpr UINT32 ISPIF_ISPIFCFG = 0x00031802;
inline constexpr UINT32 ISPIF_ISPIPPLN = 0x00031804;
inline constexpr UINT32 ISPIF_ISPILPFR = 0x00031806;
inline constexpr UINT32 ISPIF_ISPILNH = 0x00031808;
inline constexpr UINT32 ISPIF_ISPILNV = 0x0003180A;
inline constexpr UINT32 ISPIF_ISIADU = 0x0003180C;    // source - 0x900000, >> 21
inline constexpr UINT32 ISPIF_ISIADL = 0x0003180E;    // source - 0x900000, >> 5
inline constexpr UINT32 ISPIF_ISIADOFS = 0x00031810;  // source line offset, 32-byte units
inline constexpr UINT32 ISPIF_ISIRSZ = 0x00031812;
inline constexpr UINT32 ISP_EN = 0x00031840;
inline constexpr UINT32 ISP_GCK_MODE = 0x00031842;
inline constexpr UINT32 ISP_GCK_ARM = 0x00031844;
inline constexpr UINT32 ISP_GCK_CCD = 0x00031846;
inline constexpr UINT32 ISP_GCK_SDR = 0x00031848;
inline constexpr UINT32 ISP_MODE = 0x0003184A;
inline constexpr UINT32 ISP_SRC0 = 0x0003184C;
inline constexpr UINT32 ISP_VPS = 0x0003184E;
inline constexpr UINT32 ISP_VSZ = 0x00031850;
inline constexpr UINT32 ISP_HPS = 0x00031852;
inline constexpr UINT32 ISP_HSZ = 0x00031854;
inline constexpr UINT32 ISP_RSZ_SEQ = 0x00031856;
inline constexpr UINT32 ISP_RSZ_AAL = 0x00031858;
inline constexpr UINT32 ISP_RZA_EN = 0x0003185A;
inline constexpr UINT32 ISP_RZA_MODE = 0x0003185C;
inline constexpr UINT32 ISP_RZA_I_VPS = 0x0003185E;
inline constexpr UINT32 ISP_RZA_I_HPS = 0x00031860;
inline constexpr UINT32 ISP_RZA_O_VSZ = 0x00031862;
inline constexpr UINT32 ISP_RZA_O_HPS = 0x00031864;
inline constexpr UINT32 ISP_RZA_O_HSZ = 0x00031866;
inline constexpr UINT32 ISP_RZA_V_PHS = 0x00031868;
inline constexpr UINT32 ISP_RZA_V_DIF = 0x0003186A;
inline constexpr UINT32 ISP_RZA_H_PHS = 0x0003186C;
inline constexpr UINT32 ISP_RZA_H_DIF = 0x0003186E;
inline constexpr UINT32 ISP_RZA_H_TYP = 0x00031870;
inline constexpr UINT32 ISP_SDR_BAD_H = 0x00031872;
inline constexpr UINT32 ISP_SDR_BAD_L = 0x00031874;
inline constexpr UINT32 ISP_SDR_SAD_H = 0x00031876;   // destination - 0x900000, high, low
inline constexpr UINT32 ISP_SDR_SAD_L = 0x00031878;
inline constexpr UINT32 ISP_SDR_SJP = 0x0003187A;     // destination line pitch, bytes

// ---- Video encoder ----
inline constexpr UINT32 VENC_VMOD = 0x00031400;
inline constexpr UINT32 VENC_VIOCTL = 0x00031402;
inline constexpr UINT32 VENC_VDPRO = 0x00031404;  // bit 7: the RGB matrix
inline constexpr UINT32 VENC_SYNCCTL = 0x00031406;
inline constexpr UINT32 VENC_HSPLS = 0x00031408;
inline constexpr UINT32 VENC_VSPLS = 0x0003140A;
inline constexpr UINT32 VENC_HINTVL = 0x0003140C;
inline constexpr UINT32 VENC_HSTART = 0x0003140E;
inline constexpr UINT32 VENC_HVALID = 0x00031410;
inline constexpr UINT32 VENC_VINTVL = 0x00031412;
inline constexpr UINT32 VENC_VSTART = 0x00031414;
inline constexpr UINT32 VENC_VVALID = 0x00031416;
inline constexpr UINT32 VENC_LCDOUT = 0x00031426;
inline constexpr UINT32 VENC_DCLKCTL = 0x00031432;
inline constexpr UINT32 VENC_DCLKPTN0 = 0x00031434;
inline constexpr UINT32 VENC_DCLKPTN0A = 0x0003143C;
inline constexpr UINT32 VENC_DACTST = 0x00031462;  // bit 12: the DAC powered down

// ---- USB controller: byte registers unless the driver says otherwise ----
inline constexpr UINT32 DM340_USB_START_ADDR = 0x00060000;
inline constexpr UINT32 USB_FADDR = DM340_USB_START_ADDR + 0x00;
inline constexpr UINT32 USB_POWER = DM340_USB_START_ADDR + 0x01;
inline constexpr UINT32 USB_INDEX = DM340_USB_START_ADDR + 0x0E;
inline constexpr UINT32 USB_TESTMODE = DM340_USB_START_ADDR + 0x0F;
inline constexpr UINT32 USB_CSR0 = DM340_USB_START_ADDR + 0x12;
inline constexpr UINT32 USB_FIFO0 = DM340_USB_START_ADDR + 0x20;  // endpoint n at + 4n
inline constexpr UINT32 USB_FIFO1 = DM340_USB_START_ADDR + 0x24;
inline constexpr UINT32 USB_FIFO2 = DM340_USB_START_ADDR + 0x28;
inline constexpr UINT32 USB_FIFO3 = DM340_USB_START_ADDR + 0x2C;
inline constexpr UINT32 USB_FIFO4 = DM340_USB_START_ADDR + 0x30;
inline constexpr UINT32 USB_DMAINTR = DM340_USB_START_ADDR + 0x200;
inline constexpr UINT32 USB_DMACNTL1 = DM340_USB_START_ADDR + 0x204;  // channel k at + 16 (k - 1)
inline constexpr UINT32 USB_DMAADDR1 = USB_DMACNTL1 + 4;
inline constexpr UINT32 USB_DMACOUNT1 = USB_DMACNTL1 + 8;
inline constexpr UINT32 USB_USBCNTL = DM340_USB_START_ADDR + 0x300;
