// The serial download. It owns the port for the whole transfer: the shell's receive loop is
// held, the debug mask is 0 and the phone stays awake ("SERIAL").
//
// Blocks are collected in a buffer of 1 MiB and written to the file a batch at a time, so the
// drive sees few large writes. A block whose CRC does not match, or that stops short, is
// refused with 106 and taken again; a host silent for thirty seconds in the middle of the
// transfer, or one whose blocks keep failing, ends it and the partial file is removed.

#include "SerialKeyServer/inc/Ul.h"

#include <cstdlib>

#include "DBGUTL/dbg_port.h"
#include "DBGUTL/debug.h"
#include "QNV5/API/qnv5.h"
#include "base/serial_port.h"
#include "drivers/power/sleep_manager.h"

namespace {

enum : UINT8 {
  kMsgStart = 0x06,
  kMsgHello = 100,
  kMsgReqDown = 101,
  kMsgFinished = 102,
  kMsgNextBlock = 103,
  kMsgBatchFull = 104,
  kMsgBatchWritten = 105,
  kMsgBlockRefused = 106,
  kMsgRequestRefused = 107,
};

constexpr UINT32 kBatch = 1048576;
constexpr UINT32 kBatchBuffer = kBatch + 10;  // a whole batch and the last block's CRC
constexpr UNSIGNED kPollTicks = 10;
constexpr UNSIGNED kSilenceTicks = 30000;  // a host this long silent mid-transfer is gone
constexpr UNSIGNED kGapTicks = 2000;       // a block that stops this long is short
constexpr int kMaxRefusals = 16;

const t_char* Path(const char16_t* path) { return reinterpret_cast<const t_char*>(path); }
constexpr const char16_t* kFolder = u"/a/down";
constexpr const char16_t* kTarget = u"/a/down/uldown.bin";
constexpr const char16_t* kPartial = u"/a/down/uldown.tmp";

UINT32 Min(UINT32 a, UINT32 b) { return a < b ? a : b; }

void SerialException(bool on) {
  CSleepManager::getInstance()->setExceptionState("SERIAL", on);
}

}  // namespace

// ---- CRC-32 ----

UINT32 CCrc::Reflect(UINT32 value, int bits) {
  UINT32 out = 0;
  for (int i = 0; i < bits; ++i) {
    if (value & (1u << i)) out |= 1u << (bits - 1 - i);
  }
  return out;
}

void CCrc::Init() {
  for (UINT32 i = 0; i < 256; ++i) {
    UINT32 crc = Reflect(i, 8) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc << 1) ^ ((crc & 0x80000000u) ? 0x04C11DB7u : 0);
    crc32_table[i] = Reflect(crc, 32);
  }
}

UINT32 CCrc::Get_CRC(const UINT8* buffer, UINT32 size) const {
  UINT32 crc = 0xFFFFFFFFu;
  for (UINT32 i = 0; i < size; ++i) crc = crc32_table[(crc ^ buffer[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// ---- Port and file ----

int CSerialDownloaderIo::HWSerialGetch(UNSIGNED patience) {
  UNSIGNED waited = 0;
  while (!SDC_Data_Ready(&NuSerialPort)) {
    if (patience != 0 && waited >= patience) return -1;
    NU_Sleep(kPollTicks);
    waited += kPollTicks;
  }
  return static_cast<UINT8>(SDC_Get_Char(&NuSerialPort));
}

void CSerialDownloaderIo::HWSerialPuts(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) SDC_Put_Char(static_cast<UINT8>(*p), &NuSerialPort);
}

UINT32 CSerialDownloaderIo::HWSerialDown(UINT8* buffer, UINT32 size, UNSIGNED first_patience,
                                         UNSIGNED gap_patience) {
  for (UINT32 i = 0; i < size; ++i) {
    const int c = HWSerialGetch(i == 0 ? first_patience : gap_patience);
    if (c < 0) return i;
    buffer[i] = static_cast<UINT8>(c);
  }
  return size;
}

void CSerialDownloaderIo::HWFlashOpen() {
  qnv5_mkdir(Path(kFolder), 2);  // an existing folder is fine
  if (qnv5_access(Path(kPartial), 0) == 0) qnv5_unlink(Path(kPartial));
  m_HFile = qnv5_open(Path(kPartial), O_CREAT | O_RDWR);
}

void CSerialDownloaderIo::HWFlashNand(const UINT8* data, UINT32 offset, UINT32 size) {
  if (m_HFile < 0) return;
  qnv5_lseek(m_HFile, offset, 0);
  qnv5_write(m_HFile, data, size);
}

void CSerialDownloaderIo::HWFlashClose() {
  if (m_HFile < 0) return;
  qnv5_close(m_HFile);
  m_HFile = -1;
  if (qnv5_access(Path(kTarget), 0) == 0) qnv5_unlink(Path(kTarget));
  qnv5_rename(Path(kPartial), Path(kTarget));
}

void CSerialDownloaderIo::HWFlashAbandon() {
  if (m_HFile >= 0) qnv5_close(m_HFile);
  m_HFile = -1;
  qnv5_unlink(Path(kPartial));
}

// ---- The protocol ----

void CSerialDownloader::Create() {
  m_Mode = 2;
  m_ModeDown = m_Debug = m_DownSpeed = m_ModeStart = 0;
  m_Crc.Init();
}

void CSerialDownloader::DrawTitle() {
  static const char kRule[] = "============================================\r\n";
  if (DBG_ON(KSERIAL)) uprint("%s", kRule);
  if (DBG_ON(KSERIAL)) uprint(" Talvora Ul Downloader - v.%d (Kavel) \r\n", 100);
  if (DBG_ON(KSERIAL)) uprint("%s", kRule);
}

void CSerialDownloader::Run() {
  DrawTitle();
  const UINT32 saved = gDebugMask;
  gDebugMask = 0;
  SerialException(true);
  Parse();
  SerialException(false);
  gDebugMask = saved;
  if (m_CutOff && DBG_ON(KSERIAL)) uprint("[UL] The download was cut off; nothing is stored.\r\n");
}

void CSerialDownloader::SendMessage(UINT8 id) {
  const char message[3] = {static_cast<char>(kMsgStart), static_cast<char>(id), '\0'};
  HWSerialPuts(message);
}

UINT32 CSerialDownloader::GetIntFromSerial() {
  UINT32 value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<UINT32>(HWSerialGetch(0) & 0xFF) << (8 * i);
  return value;
}

void CSerialDownloader::OnMsgHello() {
  m_Mode = HWSerialGetch(0);
  m_DownSpeed = HWSerialGetch(0);
  m_UseCRC = HWSerialGetch(0);
  m_ModeStart = HWSerialGetch(0);
  for (int i = 0; i < 4; ++i) HWSerialGetch(0);
  SendMessage(kMsgHello);
}

void CSerialDownloader::Parse() {
  for (;;) {
    if (HWSerialGetch(0) != kMsgStart) continue;
    const int id = HWSerialGetch(0);
    if (id == kMsgHello) {
      OnMsgHello();
    } else if (id == kMsgReqDown) {
      // A refused request leaves the phone waiting for a better one.
      if (OnMsgReqDown()) return;
    }
  }
}

bool CSerialDownloader::OnMsgReqDown() {
  const UINT32 block = GetIntFromSerial();
  const UINT32 count = GetIntFromSerial();
  const UINT32 total = GetIntFromSerial();
  // Batches are whole blocks: the size must divide the batch, unless the whole transfer fits
  // in one.
  if (block == 0 || (kBatch % block != 0 && static_cast<UINT64>(block) * count > kBatch)) {
    SendMessage(kMsgRequestRefused);
    return false;
  }
  UINT8* buffer = static_cast<UINT8*>(std::malloc(kBatchBuffer));
  if (buffer == nullptr) {
    SendMessage(kMsgRequestRefused);
    return false;
  }
  SendMessage(kMsgReqDown);
  HWFlashOpen();

  UINT32 collected = 0;
  UINT32 batch_first = 0;
  UINT32 still_to_write = total;
  bool complete = true;
  for (UINT32 i = 0; i < count && complete; ++i) {
    for (int refusals = 0;; ++refusals) {
      UINT8* at = buffer + collected;
      const UINT32 got = HWSerialDown(at, block + 4, kSilenceTicks, kGapTicks);
      if (got == 0 || refusals == kMaxRefusals) {
        complete = false;
        break;
      }
      UINT32 crc = 0;
      if (got == block + 4) {
        for (int b = 0; b < 4; ++b) crc |= static_cast<UINT32>(at[block + b]) << (8 * b);
        if (m_Crc.Get_CRC(at, block) == crc) break;
      }
      // What is left of a late block is dropped first, so that the block sent again starts
      // where the phone starts reading it.
      while (HWSerialGetch(kGapTicks) >= 0) {
      }
      SendMessage(kMsgBlockRefused);
    }
    if (!complete) break;
    collected += block;
    const bool last = i + 1 == count;
    if (collected >= kBatch || last) {
      SendMessage(kMsgBatchFull);
      const UINT32 n = Min(collected, still_to_write);
      HWFlashNand(buffer, block * batch_first, n);
      still_to_write -= n;
      SendMessage(kMsgBatchWritten);
      collected = 0;
      batch_first = i + 1;
    }
    if (!last) SendMessage(kMsgNextBlock);
  }
  std::free(buffer);
  m_CutOff = !complete;
  if (m_CutOff) {
    HWFlashAbandon();
    return true;
  }
  HWFlashClose();
  SendMessage(kMsgFinished);
  return true;
}
