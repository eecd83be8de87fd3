// The panic record in flash: storing the record in its slot, reading records back, listing
// and printing them, erasing them all, and the short note for the modem side.

#include <cstdio>
#include <cstring>
#include <ctime>

#include "DBGUTL/debug.h"
#include "base/panic.h"
#include "base/panic_nand.h"
#include "base/state.h"
#include "platform/arm926/iram.h"
#include "platform/nucleus/nucleus.h"

namespace {

constexpr UINT32 kHeaderSectors = 4;  // 2048 bytes: the header and the codes behind it
constexpr UINT32 kRecordBytes = PANIC_SECTORS_PER_BLOCK * 512;
static_assert(sizeof(CPanicBlock) >= kRecordBytes);
constexpr UINT8 kErased = 255;

constexpr UINT32 kIramPanicReason = 0x3F00;  // IRAM_PANIC_INF_REASON
constexpr UINT32 kIramPanicData = 0x3F02;    // IRAM_PANIC_INF_DATA
constexpr UINT32 kIramPanicDataSize = 70;

UINT32 SlotSector(UINT32 block) { return block * PANIC_SECTORS_PER_BLOCK; }
bool InSlots(UINT32 block) {
  return block >= PANIC_LOG_BLOCK_START && block <= PANIC_LOG_BLOCK_END;
}

const char* const kReasonNames[] = {
    nullptr, "IPC", "CP_FAULT", "TASK", "PREFETCH_EXCEPTION", "DATA_ABORT_EXCEPTION",
    "UNDEFINED_EXCEPTION", "OS_EXCEPTION", "ASSERT", "MMU_FAULT", "MEMORY_FAULT"};

const char* StateName(UINT8 state) {
  switch (state) {
    case 1: return "CAMERA";
    case 2: return "DMB";
    case 3: return "MP3";
    case 4: return "IDLE";
    case 5: return "UNKNOWN";
    case 6: return "CP";
    case 8: return "MUSIC";
    default: return nullptr;
  }
}

// 128 KB of erased flash, written over each slot by ResetPanicCode.
alignas(4) UINT8 g_erased_slot[kRecordBytes];

}  // namespace

// ---- Choosing the slot and storing ----

BOOL CPanic::GetBlkPos() {
  PanicSlotHeader slots[PANIC_LOG_BLOCKS];
  for (UINT32 i = 0; i < PANIC_LOG_BLOCKS; ++i) {
    PanicSlotHeader& s = slots[i];
    s.readable = NAND_MRead(SlotSector(PANIC_LOG_BLOCK_START + i), kHeaderSectors, m_Header);
    std::memcpy(&s.magic, m_Header, 4);
    std::memcpy(&s.rev, m_Header + 4, 4);
  }
  const PanicSlotChoice choice = PanicChooseSlot(slots);
  m_CurBlk = choice.block;
  m_PanicBlock.Rev = choice.rev;
  return choice.found;
}

// ---- Reading back ----

BOOL CPanic::LoadPanicCode(UINT32 block, UINT8* reason, UINT8* state, UINT8* code1,
                           UINT8* code2) {
  BOOL ok = InSlots(block) && NAND_MRead(SlotSector(block), PANIC_SECTORS_PER_BLOCK,
                                         reinterpret_cast<UINT8*>(&m_PanicBlock));
  if (!ok) std::memset(m_PanicBlock.Code, kErased, sizeof m_PanicBlock.Code);
  *reason = m_PanicBlock.Code[0];
  *state = m_PanicBlock.Code[1];
  *code1 = m_PanicBlock.Code[2];
  *code2 = m_PanicBlock.Code[3];
  return ok;
}

BOOL CPanic::ResetPanicCode() {
  std::memset(m_PanicBlock.Code, kErased, sizeof m_PanicBlock.Code);
  m_PanicBlock.Ver = PANIC_DUMP_VER;
  std::memset(g_erased_slot, 0xFF, sizeof g_erased_slot);
  BOOL all = TRUE;
  for (UINT32 block = PANIC_LOG_BLOCK_START; block <= PANIC_LOG_BLOCK_END; ++block) {
    if (!NAND_MWrite(SlotSector(block), PANIC_SECTORS_PER_BLOCK, g_erased_slot)) {
      uprint("[PANIC] slot %d not erased (%d)\r\n", static_cast<int>(block),
             static_cast<int>(m_NandStatus));
      all = FALSE;
    }
  }
  return all;
}

// ---- Listing and printing ----

void CPanic::DisplayPanicList() {
  if (!DBG_ON(KSERIAL)) return;
  uprint("==[Panic List]====================================\n");
  uprint("BNum\tRev\tDate\tTime\n");
  uprint("==================================================\n");
  for (UINT32 block = PANIC_LOG_BLOCK_START; block <= PANIC_LOG_BLOCK_END; ++block) {
    if (!NAND_MRead(SlotSector(block), kHeaderSectors, m_Header)) {
      uprint("%d\tUNREADABLE\n", static_cast<int>(block));
      continue;
    }
    CPanicHeader h;
    std::memcpy(&h, m_Header, sizeof h);
    if (h.Magic != PANIC_MAGIC) {
      uprint("%d\tEMPTY\n", static_cast<int>(block));
      continue;
    }
    // The time is the runtime's broken-down time: years since 1900, months from 0.
    uprint("%d\t %d \t%d/%d/%d %d:%d:%d\n", static_cast<int>(block), static_cast<int>(h.Rev),
           h.m_Time[5] + 1900, h.m_Time[4] + 1, h.m_Time[3], h.m_Time[2], h.m_Time[1],
           h.m_Time[0]);
  }
}

void CPanic::OnRamDump(const UINT8* start, UINT32 size, UINT32 label_base) {
  if (!DBG_ON(KSERIAL)) return;
  const UINT32 lines = (size + 15) / 16;
  for (UINT32 line = 0; line < lines; ++line) {
    uprint("%.8X: ", static_cast<unsigned>(label_base + 16 * line));
    char text[17] = {};
    for (UINT32 i = 0; i < 16; ++i) {
      const UINT32 at = line * 16 + i;
      const UINT8 b = at < size ? start[at] : 0;
      uprint("%.2X ", b);  // two hex digits, as "%0.2X" prints them
      text[i] = (b >= 33 && b <= 126) ? static_cast<char>(b) : ' ';
    }
    uprint("%s\r\n", text);
  }
  uprint("\r\n");
}

void CPanic::DisplayPanicInfo(UINT32 block) {
  const bool on = DBG_ON(KSERIAL);
  if (!InSlots(block)) {
    if (on) uprint("-.-;;\r\n");
    return;
  }
  UINT8 reason, state, code1, code2;
  const BOOL read = LoadPanicCode(block, &reason, &state, &code1, &code2);
  if (!read || reason == kErased) {
    if (on) {
      uprint("=========== Panic Info ===========\r\n");
      uprint(read ? "Panic information is empty.\r\n" : "Panic information cannot be read.\r\n");
    }
    return;
  }
  const CPanicBlock& r = m_PanicBlock;
  if (on) {
    uprint("=========== Panic Info ===========\r\n");
    if (reason >= 1 && reason <= 10) {
      uprint("Reason: %s\r\n", kReasonNames[reason]);
    } else {
      uprint("Reason: %d\r\n", reason);
    }
    if (const char* name = StateName(state)) {
      uprint("State: %s\r\n", name);
    } else {
      uprint("State: %d\r\n", state);
    }
    uprint("code1:%d code2:%d\r\n", code1, code2);
    uprint("File: %s  Line: %d\r\n", r.FName, static_cast<int>(r.Line));
    uprint("Panic Trace Ver: %d\r\n", static_cast<int>(r.Ver));
    uprint("Flip: %d\r\n", static_cast<int>(r.Flip));
    uprint("APVer: %s  Build:[%s][%s]\r\n", r.APVer, __DATE__, __TIME__);

    if (r.StateQueue[0] == kStateQueueMarker) {
      uprint("State history:\r\n");
      const UINT16 n = r.StateQueue[1] < 298 ? r.StateQueue[1] : 298;
      for (UINT16 i = 0; i < n; ++i) {
        const std::string name =
            State::CState::GetStateName(static_cast<UI_STATE>(r.StateQueue[2 + i]));
        uprint("%s T:%d ==>\r\n", name.c_str(), static_cast<int>(r.StateQueueTime[2 + i]));
      }
    }

    const UINT32* g = r.Reg;
    uprint("=========== Dump Register USR ===========\r\n");
    uprint("R0:%.8X   R1:%.8X  R2:%.8X  R3:%.8X\r\n", g[0], g[1], g[2], g[3]);
    uprint("R4:%.8X   R5:%.8X  R6:%.8X  R7:%.8X\r\n", g[4], g[5], g[6], g[7]);
    uprint("R8:%.8X   R9:%.8X  R10:%.8X  R11:%.8X\r\n", g[8], g[9], g[10], g[11]);
    uprint("R12:%.8X   R13:%.8X  R14:%.8X  R15:%.8X\r\n", g[12], g[13], g[14], g[15]);
    uprint("CPSR:%X\r\n", g[16]);
    uprint("=========== Dump Register FIQ ===========\r\n");
    uprint("R8:%.8X   R9:%.8X  R10:%.8X  R11:%.8X\r\n", g[17], g[18], g[19], g[20]);
    uprint("R12:%.8X   R13:%.8X  R14:%.8X  \r\n", g[21], g[22], g[23]);
    uprint("SPSR:%.8X\r\n", g[24]);
    const char* const kModes[] = {"IRQ", "SVC", "UND", "ABT"};
    for (int m = 0; m < 4; ++m) {
      const UINT32* b = g + 25 + 3 * m;
      uprint("=========== Dump Register %s ===========\r\n", kModes[m]);
      uprint("R13:%.8X  R14:%.8X  \r\n", b[0], b[1]);
      uprint("SPSR:%.8X\r\n", b[2]);
    }

    uprint("=========== Dump IRAM ===========\r\n");
    OnRamDump(r.IRAM, sizeof r.IRAM, 0);
    struct Stack {
      const char* name;
      const UINT8* data;
      UINT32 size;
    };
    const Stack stacks[] = {{"USR", r.Stack_Usr, sizeof r.Stack_Usr},
                            {"FIQ", r.Stack_Fiq, sizeof r.Stack_Fiq},
                            {"IRQ", r.Stack_Irq, sizeof r.Stack_Irq},
                            {"SVC", r.Stack_Svc, sizeof r.Stack_Svc},
                            {"UND", r.Stack_Und, sizeof r.Stack_Und},
                            {"ABT", r.Stack_Abt, sizeof r.Stack_Abt}};
    for (const Stack& s : stacks) {
      uprint("=========== Dump Stack (%s) ===========\r\n", s.name);
      OnRamDump(s.data, s.size, 0);
    }
    uprint("=========== Dump Debug Message ===========\r\n");
  }
  // The dumps above used the record; the history is read again from the slot as it was.
  LoadPanicCode(block, &reason, &state, &code1, &code2);
  CMessageHistory history(m_PanicBlock.Message, sizeof m_PanicBlock.Message,
                          CMessageHistory::A_READ);
  history.DisplayString();
  uprint("End of Panic Trace. Do reset!");
  // The live record is gone (the stored one lies over it): nothing can go on from here.
  NU_SUPERVISOR_MODE();
  PanicHalt();
}

// ---- The note for the modem side ----

void CPanic::SavePanicCodeForCP(PANIC_REASON reason, PANIC_STATE state, UINT8 code1,
                                UINT8 code2) {
  char note[256] = {};  // the note keeps its first 70 bytes
  const char* file = m_PanicBlock.FName;
  const size_t len = std::strlen(file);
  if (len >= 17) file += len - 16;
  std::snprintf(note, sizeof note, "Reason:%d%d%d%d\r\n%s :%d\r\n%s %s\r\n", reason, state,
                code1, code2, file, static_cast<int>(m_PanicBlock.Line), __DATE__, __TIME__);
  std::memcpy(IRAM_PTR(kIramPanicData), note, kIramPanicDataSize);
  const UINT16 marker = M_AP_PANIC;
  std::memcpy(IRAM_PTR(kIramPanicReason), &marker, sizeof marker);
}
