// The common node. Each command is known by its word count and first word; anything else is
// left to the other nodes. Output is the shell's (debug-mask bit 0x800) unless said otherwise.

#include "SerialKeyServer/inc/PNCommon.h"

#include "DBGUTL/dbg_task.h"
#include "DBGUTL/debug.h"
#include "SerialKeyServer/inc/Ul.h"
#include "base/key.h"
#include "base/memory_pool.h"
#include "base/panic.h"
#include "base/state.h"
#include "base/system_label.h"
#include "drivers/power/sleep_manager.h"
#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "BRISVEL/camera/CamVClip.h"
#include "MsgRouter/inc/msgrouter.h"
#include "base/base/version.h"
#include "platform/dm340/bus.h"

UINT32 OldMask = DEFAULT_DEBUG_MASK;

namespace {

struct Flag {
  const char16_t* name;
  UINT32 bit;
};

// In the order they are tested; "ktd" comes after "list".
const Flag kFlags[] = {
    {u"kmtp", 0x10},          {u"kcommon", 0x1},        {u"kapcpif", 0x4},
    {u"kcam", 0x8},           {u"kmpeg", 0x20},         {u"kflash", 0x40},
    {u"kpte", 0x80},          {u"ktsd", 0x100},         {u"kevent", 0x200},
    {u"kums", 0x400},         {u"kserial", 0x800},      {u"kmusic", 0x1000},
    {u"kwdt", 0x2000},        {u"ktestmode", 0x8000},   {u"kbluetooth", 0x10000},
    {u"kbt", 0x10000},        {u"kfilemgr", 0x20000},   {u"kaudio", 0x80000},
    {u"kaudio_drv", 0x100000}, {u"kak", 0x100000},      {u"ktaskinfo", 0x800000},
    {u"kdvbh", 0x10000000},   {u"kheap", 0x20000000},   {u"kerror", 0x4000000},
    {u"kmsgrouter", 0x2000000}, {u"kvm", 0x40000},
};
constexpr UINT32 kTdBit = 0x40000000;

constexpr UINT32 kAllCategories = 0xFFFFFFFF;

void SerialException(bool on) { CSleepManager::getInstance()->setExceptionState("SERIAL", on); }

// The modem side's request to restart both processors: main 1, sub 11, value 1.
void RequestReboot() {
  const UINT8 message[6] = {1, 0, 0, 0, 11, 1};
  SendMessage(message, sizeof message);
}

}  // namespace

void CPNCommon::Parser(wstrvector words) {
  __PushLabel("SerialKeyServer\\src\\PNCommon", 67, "CPNCommon::Parser()");
  const bool panic = IsCommand(words, 1, u"panic") || IsCommand(words, 1, u"panic_info");
  const bool panic_record = IsCommand(words, 2, u"panic") || IsCommand(words, 2, u"panic_info");
  if (IsCommand(words, 3, u"rdump")) {
    OnRamDump(ReadNumber0x(words[1]), ReadNumber0x(words[2]));
  } else if (IsCommand(words, 3, u"ndump")) {
    // Accepted and read; there is no NAND dump on this board.
    (void)ReadNumber0x(words[1]);
    (void)ReadNumber0x(words[2]);
  } else if (IsCommand(words, 1, u"version")) {
    SHELL_PRINT(" [VERSION] %s\r\n", NarrowWord(VersionInfo::version).c_str());
  } else if (IsCommand(words, 1, u"cam_version")) {
    CMR_Read_Module_Version();
  } else if (IsCommand(words, 1, u"cam_reg")) {
    CMR_Read_Module_Reg_FullData();
  } else if (panic) {
    ThePanic.DisplayPanicList();
  } else if (panic_record) {
    // The record prints under the shell's bit whatever the mask is, and the mask comes back.
    const UINT32 saved = gDebugMask;
    gDebugMask = KSERIAL;
    ThePanic.DisplayPanicInfo(ReadNumber(words[1], 10));
    gDebugMask = saved;
  } else if (IsCommand(words, 1, u"ui_state")) {
    const UI_STATE state = TheState.GetCurrent();
    const std::string name = State::CState::GetStateName(state);
    if (name.empty()) SHELL_PRINT("TheState:  %d\r\n", static_cast<int>(state));
    else SHELL_PRINT("TheState:  %s\r\n", name.c_str());
  } else if (IsCommand(words, 1, u"rst_panic") || IsCommand(words, 1, u"reset_panic_info")) {
    ThePanic.ResetPanicCode();
    SHELL_PRINT("Reset Panic Info: OK\r\n");
  } else if (IsCommand(words, 2, u"dbg")) {
    OnDBG(words[1], true);
  } else if (IsCommand(words, 2, u"dbg-")) {
    OnDBG(words[1], false);
  } else if (IsCommand(words, 2, u"rget")) {
    const UINT32 address = ReadNumber(words[1], 16);
    const UINT16 value = REG16(address);
    DBG_LINE(KSERIAL, "Get  Register  0x%x value ===>  0x%x", address, value);
  } else if (IsCommand(words, 1, u"ts")) {
    PrintTaskInfo();
  } else if (IsCommand(words, 1, u"reset")) {
    if (IsPanicMode()) AssertCStub("SerialKeyServer\\src\\PNCommon", 138);
  } else if (IsCommand(words, 1, u"free")) {
    // The firmware's own pools and heaps: the host's allocator would make every run differ.
    DBG_PrintMemoryInfo(fprint, FALSE);
  } else if (IsCommand(words, 1, u"mem")) {
    DBG_PrintMemoryInfo(fprint, TRUE);
  } else if (IsCommand(words, 1, u"vfree")) {
    PrintVirtualMemory();
  } else if (IsCommand(words, 1, u"key")) {
    TheKey.PrintKey();
  } else if (IsCommand(words, 1, u"shell")) {
    SerialException(true);
    OldMask = gDebugMask;
    gDebugMask = KSERIAL;
    SHELL_PRINT("[SHELL] Enable Serial Shell!\r\n");
  } else if (IsCommand(words, 1, u"exit")) {
    gDebugMask = OldMask;
    SerialException(false);
    SHELL_PRINT("[SHELL] Disable Serial Shell!\r\n");
  } else if (IsCommand(words, 1, u"epol")) {
    SHELL_PRINT("[STATE] Enable Policy Checking!\r\n");
    TheState.m_bCheckPolicy = true;
  } else if (IsCommand(words, 1, u"dpol")) {
    SHELL_PRINT("[STATE] Disable Policy Checking!\r\n");
    TheState.m_bCheckPolicy = false;
  } else if (IsCommand(words, 1, u"leak") || IsCommand(words, 1, u"alloc")) {
    // Accepted; there is nothing to dump.
  } else if (IsCommand(words, 1, u"reboot")) {
    RequestReboot();
  } else if (IsCommand(words, 1, u"uldown")) {
    CSerialDownloader downloader;
    downloader.Create();
    downloader.Run();
  } else if (IsCommand(words, 1, u"label")) {
    __PrintLabel();
  }
  __PopLabel();
}

void CPNCommon::OnDBG(const std::u16string& word, bool set) {
  if (word == u"mask") {
    SHELL_PRINT("current gDebugMask=%x\r\n", gDebugMask);
    return;
  }
  if (word == u"reset") {
    gDebugMask = kAllCategories;
    SHELL_PRINT("New gDebugMask=%x\r\n", gDebugMask);
    return;
  }
  for (const Flag& f : kFlags) {
    if (word != f.name) continue;
    gDebugMask = set ? gDebugMask | f.bit : gDebugMask & ~f.bit;
    SHELL_PRINT("New gDebugMask=%x\r\n", gDebugMask);
    return;
  }
  if (word == u"default") {
    gDebugMask = DEFAULT_DEBUG_MASK;
    SHELL_PRINT("New gDebugMask=%x\r\n", gDebugMask);
  } else if (word == u"clear") {
    gDebugMask = 0;
  } else if (word == u"list") {
    SHELL_PRINT("[flag] \r\n");
    SHELL_PRINT("kcommon kapcpif kcam kmpeg kflash kpte ktsd kevent \r\n");
    SHELL_PRINT("kcas kserial kmusic kwdt ktestmode kaudio \r\n");
    SHELL_PRINT("kfilemgr ktaskinfo kerror kdvbh kheap kmsgrouter kvm\r\n");
  } else if (word == u"ktd") {
    gDebugMask = set ? gDebugMask | kTdBit : gDebugMask & ~kTdBit;
    SHELL_PRINT("New gDebugMask=%x\r\n", gDebugMask);
  } else {
    const UINT32 mask = ReadNumber(word, 16);
    SHELL_PRINT("mask=%x\r\n", mask);
    gDebugMask = mask;
    SHELL_PRINT("New gDebugMask=%x\r\n", gDebugMask);
  }
}

void CPNCommon::OnRamDump(UINT32 start, UINT32 size) {
  // One row more than a multiple of 16 covers, as the factory's tools expect.
  const UINT32 rows = size / 16 + 1;
  for (UINT32 r = 0; r < rows; ++r) {
    const UINT32 at = start + r * 16;
    const UINT8* p = U32_TO_PTR(const UINT8*, at);
    SHELL_PRINT("%.8X: ", at);
    char text[17];
    for (int i = 0; i < 16; ++i) {
      SHELL_PRINT("%.2X ", p[i]);
      text[i] = p[i] >= 0x21 && p[i] <= 0x7E ? static_cast<char>(p[i]) : ' ';
    }
    text[16] = '\0';
    SHELL_PRINT("%s\r\n", text);
  }
  SHELL_PRINT("\r\n");
}

void CPNCommon::PrintCmd() {
  static const char* const kLines[] = {
      "\t[========== Common Node ==========]\r\n",
      "\tndump [start address] [size]\r\n",
      "\trdump [start address] [size]\r\n",
      "\tversion\r\n",
      "\tcam_version\r\n",
      "\tcam_reg\r\n",
      "\tbrightness  [brightness(1~5)]\r\n",
      "\tpanic (panic info)\r\n",
      "\trst_panic (reset panic info)\r\n",
      "\tui_state\r\n",
      "\tdbg [mask|reset|list|default|clear|flag name|value]\r\n",
      "\tdbg list : print the flag names\r\n",
      "\tdbg-\r\n",
      "\tdbg ff : forcely call UART Printf\r\n",
      "\treset\r\n",
      "\tfree\r\n",
      "\tmem\r\n",
      "\trget [start address:hex] \r\n",
      "\tts : task status\r\n",
      "\tvfree : print virtual memory block\r\n",
      "\tkey : print list of key string\r\n",
      "\tshell \r\n",
      "\texit \r\n",
      "\tepol : Enable policy checking \r\n",
      "\tdpol : Disable policy checking \r\n",
      "\tleak : Dump memory leaking pointer \r\n",
      "\talloc : Dump allocated memory information\r\n",
      "\treboot : Reboot AP & CP\r\n",
      "\tuldown : download file from host to target\r\n",
      "\tlabel : print system label\r\n",
  };
  for (const char* line : kLines) SHELL_PRINT("%s", line);
}
