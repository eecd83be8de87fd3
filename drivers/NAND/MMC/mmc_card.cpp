// Identification of the two cards and the switching of the bus between them.

#include <cstdint>

#include "DBGUTL/debug.h"
#include "drivers/NAND/MMC/DM340_MMC/dm340_sdif.h"
#include "drivers/NAND/MMC/mmc.h"
#include "platform/nucleus/nucleus.h"

UINT32 current_card = 0;
t_sdif_rca sdif_rca = {0, 0};
UINT32 SD_Inserted = 0;
t_csd_data gstCSDData, sdCSDData;
t_cid_data gstCIDData, sdCIDData;
UINT32 guiDevSize = 0;
UINT32 sdDevSize = 0;
BOOL g_flash_identified = FALSE;

namespace {

constexpr UINT32 kOcr = 0x00FF8000;  // 2.7-3.6 V, no high capacity
constexpr UINT16 kPowerUpDone = 0x8000;  // OCR bit 31, in RSP1
constexpr UINT32 kPowerUpTries = 101;
constexpr UINT32 kSd3Tries = 11;
constexpr UINT32 kDeselectTries = 11;
constexpr UINT32 kSelectTries = 12;
constexpr UINT32 kRemovalPolls = 20;  // of 10 ticks: the card-watch task's time to notice
constexpr UINT16 kTransferState = 0x0900;
constexpr UINT16 kStandbyState = 0x0700;
constexpr UINT32 kSlowDivisor = 256;
constexpr UINT32 kFlashDivisor = 2;
constexpr UINT32 kCardDivisor = 4;
constexpr UINT32 kHighSpeedTiming = 0x03B90100;  // write EXT_CSD byte 185 (HS_TIMING) = 1
constexpr UINT32 kFourBitBus = 0x03B70100;       // write EXT_CSD byte 183 (BUS_WIDTH) = 1
constexpr UINT32 kLastSectorBelow4G = 0xFFFFFE00;

UINT16 address_of(UINT32 card) { return card == 1 ? sdif_rca.mmc_rca : sdif_rca.sd_rca; }

// R2 answers: response register n bit k is register bit 8 + 16n + k.
void capture_csd(t_csd_data& csd) {
  const UINT16 r0 = SDIF_SD_RSP0, r1 = SDIF_SD_RSP1, r2 = SDIF_SD_RSP2, r3 = SDIF_SD_RSP3;
  const UINT16 r4 = SDIF_SD_RSP4, r7 = SDIF_SD_RSP7;
  csd = {};
  csd.bSpecVer = (r7 >> 2) & 0xF;
  csd.bReadBlockLength = (r4 >> 8) & 0xF;
  csd.bC_Size = ((r4 & 3u) << 10) | (r3 >> 6);
  csd.bDevSizeMult = (r2 >> 7) & 7;
  csd.fTempWP = (r0 >> 4) & 1;
  csd.fPermWP = (r0 >> 5) & 1;
  csd.fWPGroupEnable = (r1 >> 7) & 1;          // CSD 31
  csd.bWPGroupSize = (r1 >> 8) & 0x1F;         // CSD 36..32
  csd.bEraseGroupMult = ((r1 >> 13) & 7) | ((r2 & 3u) << 3);  // CSD 41..37
  csd.bEraseGroupSize = (r2 >> 2) & 0x1F;      // CSD 46..42
}

void capture_cid(t_cid_data& cid) {
  cid = {};
  cid.bManufactDate = static_cast<UINT8>(SDIF_SD_RSP0);
  cid.bProductRev = static_cast<UINT8>(SDIF_SD_RSP2 >> 8);
  cid.bManufactID = static_cast<UINT8>(SDIF_SD_RSP7);
}

// 2^READ_BL_LEN x (C_SIZE + 1) x 2^(C_SIZE_MULT + 2). A card of 4 GB or more does not fit the
// 32-bit size; it is offered up to the last whole sector below 4 GB.
UINT32 csd_bytes(const t_csd_data& csd) {
  const uint64_t bytes = (uint64_t{1} << csd.bReadBlockLength) * (csd.bC_Size + 1u) *
                         (uint64_t{1} << (csd.bDevSizeMult + 2));
  return bytes > kLastSectorBelow4G ? kLastSectorBelow4G : static_cast<UINT32>(bytes);
}

// Card 2 may have been pulled while selected: the card-watch task clears SD_Inserted when the
// modem side reports it. Waits up to 200 ticks for that.
bool card_was_removed() {
  for (UINT32 i = 0; i < kRemovalPolls; ++i) {
    if (SD_Inserted == 0) return true;
    NU_Sleep(10);
  }
  return SD_Inserted == 0;
}

INT32 deselect(UINT32 card) {
  if (current_card == 0) return 0;
  if (card == 2 && SD_Inserted != 1) {
    current_card = 0;
    return 0;
  }
  const UINT16 rca = address_of(card);
  sdif_sd_clock_config(kSlowDivisor);
  sdif_status_clear();
  sd_cmd_7(0);  // deselects every card; none answers
  sdif_status_clear();
  if (sd_cmd_13(rca) != 0) {
    if (card == 1) return 3;
    if (card_was_removed()) {
      current_card = 0;
      return 0;
    }
  } else if (SDIF_SD_RSP0 != kStandbyState) {
    sdif_status_clear();
    sd_cmd_7(0);
    sdif_status_clear();
    if (sd_cmd_13(rca) != 0) return 4;
    if (SDIF_SD_RSP0 != kStandbyState) return 5;
  }

  // A card answers the CSD request only in standby: the last proof that it let go.
  sdif_status_clear();
  if (sd_cmd_9(rca) != 0) {
    sdif_status_clear();
    sd_cmd_7(0);
    sdif_status_clear();
    if (sd_cmd_9(rca) != 0) {
      if (card == 1) return 6;
      if (card_was_removed()) {
        current_card = 0;
        return 0;
      }
    }
  }
  const UINT16 spec = (SDIF_SD_RSP7 >> 2) & 0xF;
  if (card == 1 && spec != 4) return 7;
  if (card == 2 && spec != 0) return 8;
  current_card = 0;
  return 0;
}

INT32 select(UINT32 card) {
  if (current_card != 0) {
    sprintln("[Error] SELECT : current_card : %d, card_type : %d , mode : %d  ,%s, %d",
             static_cast<int>(current_card), static_cast<int>(card), 0, __FILE__, __LINE__);
    return -1;
  }
  const UINT16 rca = address_of(card);
  sdif_sd_clock_config(kSlowDivisor);
  bool ready = false;
  for (UINT32 i = 0; i < kSelectTries && !ready; ++i) {
    if (i != 0) NU_Sleep(1);
    sdif_status_clear();
    if (sd_cmd_7(rca) != 0) return 1;
    sdif_status_clear();
    if (sd_cmd_13(rca) != 0) return 2;
    ready = SDIF_SD_RSP0 == kTransferState;
  }
  if (!ready) return 22;
  sdif_sd_clock_config(card == 1 ? kFlashDivisor : kCardDivisor);
  current_card = card;
  return 0;
}

}  // namespace

// ---- Identification ----

INT32 sdif_bus_share(UINT32 card) {
  SDIF_SD_OPTION = static_cast<UINT16>((SDIF_SD_OPTION & ~(TOP27_TOP24 | WIDTH)) | 0x00E0);
  sdif_sd_clock_config(kSlowDivisor);

  // Power-up: the card answers busy until it is ready for identification.
  for (UINT32 tries = 0;; ++tries) {
    sdif_status_clear();
    const INT32 r = card == 1 ? sd_cmd_1(kOcr) : sd_acmd_41(0, kOcr);
    if (r == 0 && (SDIF_SD_RSP1 & kPowerUpDone)) break;
    if (tries == kPowerUpTries) return card == 1 ? 1 : 3;
    NU_Sleep(card == 1 ? 1 : 10);
  }

  sdif_status_clear();
  if (sd_cmd_2() != 0) return 6;

  if (card == 1) {
    sdif_rca.mmc_rca = HOST_RCA;
    sdif_status_clear();
    if (sd_cmd_3(1, HOST_RCA) != 0) return 7;
  } else {
    bool addressed = false;
    for (UINT32 i = 0; i < kSd3Tries && !addressed; ++i) {
      sdif_status_clear();
      addressed = sd_cmd_3(2, 0) == 0;
    }
    if (!addressed) return 8;
  }
  const UINT16 rca = address_of(card);

  t_csd_data& csd = card == 1 ? gstCSDData : sdCSDData;
  sdif_status_clear();
  if (sd_cmd_9(rca) != 0) return 9;
  capture_csd(csd);
  if (card == 1) {
    guiDevSize = MMC_FS_AREA_BYTES;
  } else {
    sdDevSize = csd_bytes(csd);
  }

  sdif_status_clear();
  if (sd_cmd_10(rca) != 0) return 10;
  capture_cid(card == 1 ? gstCIDData : sdCIDData);

  sdif_status_clear();
  if (sd_cmd_7(rca) != 0) return 11;
  current_card = card;
  if (card == 1) gstCSDData.bReadBlockLength = 9;

  sdif_status_clear();
  if (sd_cmd_16(MMC_SECTOR_SIZE) != 0) return 12;

  if (card == 1) {
    sdif_status_clear();
    if (sd_cmd_6(kHighSpeedTiming) != 0) return 13;
    sdif_status_clear();
    if (sd_cmd_6(kFourBitBus) != 0) return 14;
  } else {
    sdif_status_clear();
    if (sd_acmd_6(rca, 2) != 0) return 15;
  }

  // A card left selected would answer the other card's commands; identification is only done
  // when it has let go of the bus.
  INT32 r = -1;
  for (UINT32 i = 0; i < kDeselectTries; ++i) {
    r = card_select(card, 1);
    if (r == 0 || (card == 2 && r == -1)) break;
  }
  return r == 0 ? 0 : 16;
}

INT32 sdif_multicard_init(UINT32 card) {
  current_card = 0;
  sdif_sd_clock_config(kSlowDivisor);
  // Two writes, the second a read-modify-write, as the phone's driver makes them, so the bus
  // sees the device's accesses; the register ends at 0x0900 either way.
  REG16(CLKC_DLYSEL) = 0x0100;
  REG16(CLKC_DLYSEL) |= 0x0800;
  INT32 r;
  if (card == 1) {
    g_flash_identified = FALSE;
    sdif_status_clear();
    sd_cmd_0();
    r = sdif_bus_share(1);
    g_flash_identified = r == 0 ? TRUE : FALSE;
    sprint(r != 0 ? "MMC card detect fail !\r\n" : "MMC card is initialized ... ");
  } else {
    // No go-idle here: it would reset the embedded flash as well.
    r = sdif_bus_share(2);
    sprint(r != 0 ? "SD card detect fail !\r\n" : "SD card is initialized ...");
  }
  return r;
}

BOOL mmc_identified() { return g_flash_identified; }

INT32 MMCIF_Init() { return sdif_multicard_init(1); }
INT32 SDIF_Init() { return sdif_multicard_init(2); }

INT32 mmc_init_driver(const char*) {
  VOID (*old)(INT) = nullptr;
  const STATUS s = NU_Register_LISR(INT_SDIF, int_sdif_handler, &old);
  if (s != NU_SUCCESS) return s;
  return MMCIF_Init();
}

// ---- Selection ----

INT32 card_select(UINT32 card, UINT32 mode) {
  if (card != 1 && card != 2) return 100;
  return mode == 0 ? select(card) : deselect(card);
}
