// The serial shell's task. It builds the command parser and its nodes, creates the receive
// path (the HISR "UART0_R" that every received byte wakes, and its queue), and then edits one
// command line at a time from the debug UART.
//
// One wake-up drains every byte the driver holds, so a burst (the requests of a capture)
// needs no queue message each; a full queue loses wake-ups, never bytes.

#include "SerialKeyServer/inc/SerialKeyServerTask.h"

#include <cstring>

#include "DBGUTL/dbg_port.h"
#include "DBGUTL/debug.h"
#include "SerialKeyServer/inc/PNAudio.h"
#include "SerialKeyServer/inc/PNCommon.h"
#include "SerialKeyServer/inc/PNEventDispatcher.h"
#include "SerialKeyServer/inc/PNFsdb.h"
#include "SerialKeyServer/inc/PNIPC.h"
#include "SerialKeyServer/inc/PNKey.h"
#include "SerialKeyServer/inc/PNLcd.h"
#include "SerialKeyServer/inc/PNMMC.h"
#include "SerialKeyServer/inc/PNMMU.h"
#include "SerialKeyServer/inc/PNMiniDebugger.h"
#include "SerialKeyServer/inc/PNMusicPlayer.h"
#include "SerialKeyServer/inc/PNPower.h"
#include "SerialKeyServer/inc/PNQnv5.h"
#include "SerialKeyServer/inc/PNTVout.h"
#include "SerialKeyServer/inc/PNTest.h"
#include "SerialKeyServer/inc/PNVideo.h"
#include "SerialKeyServer/inc/SerialParser.h"
#include "base/panic.h"
#include "base/smart_ptr.h"
#include "base/system_memory.h"
#include "base/system_label.h"
#include "base/serial_port.h"
#include "drivers/video/osd.h"
#include "VOZarod/DspAlgs/picture_decode.h"

namespace {

constexpr UINT8 kRawOpen = 0x06;
constexpr UINT8 kCaptureStart = 0xD0;
constexpr UINT8 kCaptureNext = 0xD1;

NU_QUEUE gUart0Queue;  // "UART0_R"
NU_QUEUE gSerQueue;    // "SER_QUE"
NU_HISR gUart1Hisr;    // "HISR 1"

UINT32 SavedMask = DEFAULT_DEBUG_MASK;
SmartPtr<CSerialParser>* gParser = nullptr;

// Memory from "SYS_MEM" for the receive path, waiting as long as it takes; a failure is fatal.
VOID* SystemBlock(UNSIGNED size) {
  VOID* block = nullptr;
  const STATUS status = NU_Allocate_Memory(&gSYS_MemoryPool, &block, size, NU_SUSPEND);
  if (status != NU_SUCCESS) AssertCStub("SerialKeyServer\\src\\SerialKeyServerTask", 230);
  return block;
}

void ParseLine(const char* line) { (*gParser)->Parser(line); }

// ---- Screen capture ----

constexpr UINT32 kCaptureBytes = 153600;  // 240 x 320 pixels of RGB565
constexpr UINT32 kBlock = 1024;
constexpr int kBlocks = kCaptureBytes / kBlock;
constexpr UINT32 kExternalMemory = 0x00900000;

UINT8* iScreenBuf = nullptr;
UINT8* iVideoBuf = nullptr;
int iCurBlk = kBlocks;  // no capture under way

// A window's buffer: its address registers count 32-byte units from the external memory.
const UINT8* WindowBuffer(UINT16 high, UINT16 low) {
  // Only the low byte of the shared high register is window 0's; the other is window 1's.
  const UINT32 units = (static_cast<UINT32>(high & 0xFF) << 16) | low;
  return U32_TO_PTR(const UINT8*, units * 32 + kExternalMemory);
}

void SendBlock(int block) {
  for (UINT32 i = 0; i < kBlock; ++i) SDC_Put_Char(iVideoBuf[block * kBlock + i], &NuSerialPort);
}

void FreeCapture() {
  delete[] iScreenBuf;
  delete[] iVideoBuf;
  iScreenBuf = iVideoBuf = nullptr;
}

}  // namespace

// ---- Line editing ----

bool CSerialLineInput::OnByte(UINT8 c) {
  LineBuf[m_Pos] = static_cast<char>(c);
  if (gDebugLevel == 0) return false;
  if (m_RawOpen) {
    if (c == kCaptureStart) m_Actions.capture_start();
    else if (c == kCaptureNext) m_Actions.capture_next();
    if (--m_RawLeft == 0) {
      // The last byte of the window closes it and starts the line afresh, whatever it is.
      m_RawOpen = false;
      m_Pos = 0;
      m_TooLong = false;
      return true;
    }
  }
  Ordinary(c);
  return true;
}

void CSerialLineInput::Ordinary(UINT8 c) {
  switch (c) {
    case '\r':
      LineBuf[m_Pos] = '\0';
      m_Pos = 0;
      if (DBG_ON(KSERIAL)) uprint("\r\n");
      if (m_TooLong) {
        m_TooLong = false;
        if (DBG_ON(KSERIAL)) uprint("Error line too long\r\n");
        break;
      }
      m_Actions.line(LineBuf);
      break;
    case 0x08:
      // The terminal must show the line the shell will run: the erased character goes from
      // the screen too (back, blank over it, back).
      if (m_Pos > 0) {
        --m_Pos;
        if (DBG_ON(KSERIAL)) uprint("\b \b");
      }
      break;
    case kRawOpen:
      m_RawOpen = true;
      m_RawLeft = kRawBytes;
      break;
    default:
      if (DBG_ON(KSERIAL)) uprint("%c", c);
      // A line that outgrows the buffer is dropped whole, up to its carriage return: its tail
      // must not run as a command of its own. Bytes of the raw window are capture requests,
      // not typing, and only start the buffer again.
      if (++m_Pos > kMaxLine) {
        m_Pos = 0;
        if (!m_RawOpen) m_TooLong = true;
      }
      break;
  }
}

// ---- The task ----

VOID UART0_Receive_HISR(VOID) {
  UNSIGNED wake = 0;
  NU_Send_To_Queue(&gUart0Queue, &wake, 1, NU_NO_SUSPEND);
}

void InitSerialUart() {
  // A record of its own, filled once here.
  UART0_R_HISR = tHISRInfo{};
  VOID* block = SystemBlock(400);
  std::memset(&gSerQueue, 0, sizeof gSerQueue);
  if (NU_Create_Queue(&gSerQueue, const_cast<CHAR*>("SER_QUE"), block, 100, NU_FIXED_SIZE, 1,
                      NU_FIFO) != NU_SUCCESS) {
    AssertCStub("SerialKeyServer\\src\\SerialKeyServerTask", 240);
  }
  gpSER_QUE = &gSerQueue;
  block = SystemBlock(1024);
  std::memset(&gUart1Hisr, 0, sizeof gUart1Hisr);
  if (NU_Create_HISR(&gUart1Hisr, const_cast<CHAR*>("HISR 1"), fUART1_HISR, 2, block, 1024) !=
      NU_SUCCESS) {
    AssertCStub("SerialKeyServer\\src\\SerialKeyServerTask", 246);
  }
  block = SystemBlock(200);
  std::memset(&gUart0Queue, 0, sizeof gUart0Queue);
  if (NU_Create_Queue(&gUart0Queue, const_cast<CHAR*>("UART0_R"), block, 50, NU_VARIABLE_SIZE, 4,
                      NU_FIFO) != NU_SUCCESS) {
    AssertCStub("SerialKeyServer\\src\\SerialKeyServerTask", 252);
  }
  SetHisrInfo(&UART0_R_HISR, UART0_Receive_HISR, "UART0_R", 2, 512);
  if (!CreateHisr(&UART0_R_HISR)) AssertCStub("SerialKeyServer\\src\\SerialKeyServerTask", 256);
}

VOID SerialKeyServer_Task(UNSIGNED, VOID*) {
  __PushLabel("SerialKeyServer\\src\\SerialKeyServerTask", 143, "SerialKeyServer_Task()");
  // The task never returns: what lives on its stack lives as long as the system.
  SmartPtr<CSerialParser> parser(new CSerialParser);
  gParser = &parser;
  // Bind order is the order of the help blocks and of the dispatch.
  parser->Bind(new CPNPower);
  parser->Bind(new CPNQnv5);
  parser->Bind(new CPNAudio);
  parser->Bind(new CPNCommon);
  parser->Bind(new CPNTest);
  parser->Bind(new CPNIPC);
  parser->Bind(new CPNMusicPlayer);
  parser->Bind(new CPNMMU);
  parser->Bind(new CPNEventDispatcher);
  parser->Bind(new CPNTVout);
  parser->Bind(new CPNMMC);
  parser->Bind(new CPNVideo);
  parser->Bind(new CPNLCD);
#ifdef PHONE_FACTORY_COMMANDS
  parser->Bind(new CPNFsdb);
#endif
  parser->Bind(new CPNKey);
  parser->Bind(new CPNMiniDebugger);
  InitSerialUart();

  CSerialLineInput input({&ParseLine, &OnScrcapStart, &OnScrcapNext});
  for (;;) {
    UNSIGNED message = 0;
    UNSIGNED size = 0;
    const STATUS status = NU_Receive_From_Queue(&gUart0Queue, &message, 1, &size, NU_SUSPEND);
    if (status != NU_SUCCESS) {
      DBG_LINE(KCOMMON, "Wrong message form UART0_R_Q : %d, %d", static_cast<int>(size),
               static_cast<int>(status));
      continue;
    }
    while (SDC_Data_Ready(&NuSerialPort)) {
      if (!input.OnByte(static_cast<UINT8>(SDC_Get_Char(&NuSerialPort)))) break;
    }
  }
}

// ---- Screen capture ----

bool ScrcapUnderWay() { return iVideoBuf != nullptr; }

void OnScrcapStart() {
  // A start during a capture begins a new one; the mask the first start saved is the one the
  // end gives back (the capture has set the mask to 0 meanwhile).
  if (!ScrcapUnderWay()) SavedMask = gDebugMask;
  gDebugMask = 0;
  OnScrcap();
}


void OnScrcap() {
  FreeCapture();
  iScreenBuf = new UINT8[kCaptureBytes]();
  iVideoBuf = new UINT8[kCaptureBytes]();
  UINT8* raw_video = new UINT8[kCaptureBytes];

  bool bitmap_on;
  bool video_on;
  UINT16 bitmap_high, bitmap_low, video_high, video_low;
  {
    OSDHandler clock;
    bitmap_on = (g_osd_regs->bmpwin0md & 1) != 0;
    video_on = (g_osd_regs->vidwinmd & 1) != 0;
    bitmap_high = g_osd_regs->bmpwinadh;
    bitmap_low = g_osd_regs->bmpwin0adl;
    video_high = g_osd_regs->vidwinadh;
    video_low = g_osd_regs->vidwin0adl;
  }
  if (bitmap_on) std::memcpy(iScreenBuf, WindowBuffer(bitmap_high, bitmap_low), kCaptureBytes);
  if (video_on) {
    std::memcpy(raw_video, WindowBuffer(video_high, video_low), kCaptureBytes);
    YUV422ToRGB565(raw_video, iVideoBuf, 240, 320);
  }
  if (bitmap_on) {
    // The bitmap's 0 is transparent over the video; without video the bitmap is the image.
    for (UINT32 i = 0; i < kCaptureBytes; i += 2) {
      const bool clear = iScreenBuf[i] == 0 && iScreenBuf[i + 1] == 0;
      if (!video_on || !clear) {
        iVideoBuf[i] = iScreenBuf[i];
        iVideoBuf[i + 1] = iScreenBuf[i + 1];
      }
    }
  }
  delete[] raw_video;

  // A string another task is printing is finished first; none starts after this.
  if (NU_Obtain_Semaphore(NuSerialPort.sd_semaphore, NU_SUSPEND) != NU_SUCCESS) {
    AssertCStub("SerialKeyServer\\src\\SerialKeyServerTask", 341);
  }
  gEnableUl = 1;
  NU_Release_Semaphore(NuSerialPort.sd_semaphore);

  SDC_Put_Char(kRawOpen, &NuSerialPort);
  SDC_Put_Char(kCaptureStart, &NuSerialPort);
  SendBlock(0);
  iCurBlk = 1;
}

void OnScrcapNext() {
  // With no capture under way there is no image to send.
  if (!ScrcapUnderWay()) return;
  SendBlock(iCurBlk);
  if (++iCurBlk < kBlocks) return;
  FreeCapture();
  gEnableUl = 0;
  gDebugMask = SavedMask;
  if (DBG_ON(KSERIAL)) uprint("  OK\r\n");
}
