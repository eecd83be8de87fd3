// The test node. Commands are tested in table order; where a command has a capital spelling
// either is taken. A line that lacks a word its command reads does nothing (or prints the
// command's usage), and a file larger than the image tests' file area is refused.

#include "SerialKeyServer/inc/PNTest.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "VOZarod/ImageService/Image_Interface.h"
#include "Apps/MainMenu/inc/tat_task.h"
#include "VOZarod/PcmPlayer/pcm_player.h"
#include "BRISVEL/camera/CI_Camera.h"
#include "BRISVEL/camera/CMR_DORIN_Ctrl.h"
#include "base/ipc_categories.h"
#include "MsgRouter/inc/msgrouter.h"
#include "MsgRouter/src/CommMgr/se_agent.h"
#include "QNV5/API/qnv5.h"
#include "base/memory_pool.h"
#include "base/panic.h"
#include "base/platform.h"
#include "drivers/NAND/MMC/mmc.h"
#include "QNV5/PIL/nand.h"
#include "base/dm340_regs.h"
#include "drivers/power/power_manager.h"
#include "drivers/video/osd.h"
#include "platform/dm340/bus.h"
#include "usb/ums_mtp.h"
#include "usb/usb_int.h"

namespace {

// The image tests' other areas (the decoders' own, shared with the image service).
constexpr UINT32 kDecodeArea = 0x02400000;
constexpr UINT32 kDecodeSecondArea = 0x02A0E200;
constexpr UINT32 kResizedArea = 0x029C0000;  // the turned JPEG too
constexpr UINT32 kOutputArea = 0x029E7100;
constexpr UINT32 kGifFrameEven = 0x02C0E200;
constexpr UINT32 kGifFrameOdd = 0x02C33A00;
constexpr UINT32 kCameraDataArea = 0x02940000;
constexpr UINT32 kTurnMaxPixels = 320 * 240;

// Display registers the state reports read.
constexpr UINT32 kOsdVidWinMd = 0x00030682;
constexpr UINT32 kOsdBmpWin0Md = 0x00030684;
constexpr UINT32 kOsdBmpWin1Md = 0x00030686;
constexpr UINT32 kOsdVidWin0Xl = 0x000306A8, kOsdVidWin0Yl = 0x000306AA;
constexpr UINT32 kOsdVidWin1Xl = 0x000306B0, kOsdVidWin1Yl = 0x000306B2;
constexpr UINT32 kOsdBmpWin0Xl = 0x000306B8, kOsdBmpWin0Yl = 0x000306BA;
constexpr UINT32 kOsdBmpWin1Xl = 0x000306C0, kOsdBmpWin1Yl = 0x000306C2;

constexpr UINT8 kSensorPageRegister = 0xFC;

constexpr const char* kGifFolder = "/a/Images/Downloads/%s";

UINT8* At(UINT32 address) { return U32_TO_PTR(UINT8*, address); }

// The command word in either of its spellings.
bool Is(const std::u16string& word, const char16_t* lower, const char16_t* upper = nullptr) {
  return word == lower || (upper != nullptr && word == upper);
}

// `count` hexadecimal digits after "0x", as char2int reads them; false when the word is too
// short to hold them.
bool HexAfter0x(const std::u16string& word, size_t count, UINT32* value) {
  if (word.size() < 2 + count) return false;
  UINT32 v = 0;
  for (size_t i = 0; i < count; ++i) v = v << 4 | char2int(static_cast<UINT8>(word[2 + i]));
  *value = v;
  return true;
}

// The 8-bit form of a word (up to 259 characters) with every '%' a blank.
std::string PathWithBlanks(const std::u16string& word) {
  std::string s = NarrowWord(word.substr(0, 259));
  for (char& c : s) {
    if (c == '%') c = ' ';
  }
  return s;
}

std::u16string Widen(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The whole file into the image tests' file area; its length, 0 when it was not read.
UINT32 ReadImageFile(const std::u16string& path, const char* open_error, const char* open_ok, const char* read_line) {
  const t_int32 fd = qnv5_open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    DBG_LINE(KCOMMON, "%s", open_error);
    return 0;
  }
  DBG_LINE(KCOMMON, "%s", open_ok);
  const off_t end = qnv5_lseek(fd, 0, SEEK_END);
  qnv5_lseek(fd, 0, SEEK_SET);
  UINT32 length = 0;
  // The area ends where the decoders' areas begin: a larger file is not read at all.
  if (end < 0 || static_cast<UINT32>(end) > kTestImageFileAreaSize) {
    SHELL_PRINT("[JPEG] file larger than the file area (%ld > %u)\r\n", static_cast<long>(end),
                static_cast<unsigned>(kTestImageFileAreaSize));
  } else {
    const t_int32 got = qnv5_read(fd, At(kTestImageFileArea), static_cast<t_uint32>(end));
    DBG_LINE(KCOMMON, read_line, static_cast<int>(got), static_cast<int>(end));
    length = got > 0 ? static_cast<UINT32>(got) : 0;
  }
  qnv5_close(fd);
  return length;
}

void SendToModem(UINT32 main, UINT8 sub, const UINT8* data, UINT32 size) {
  UINT8 message[16] = {static_cast<UINT8>(main), static_cast<UINT8>(main >> 8), static_cast<UINT8>(main >> 16),
                       static_cast<UINT8>(main >> 24), sub};
  if (size > 0) std::memcpy(message + 5, data, size);
  SendMessage(message, 5 + size);
}

void Publish(UINT32 main, UINT8 sub) {
  PublishMessage message;
  message.setMainEvent(main);
  message.setSubEvent(sub);
  SEAgent agent;
  agent.publish(message);
}

void PrintCameraCommands() {
  SHELL_PRINT("[Command]\r\n");
  SHELL_PRINT("\tcamera poweron\r\n");
  SHELL_PRINT("\tcamera poweroff\r\n");
  SHELL_PRINT("\tcamera restart\r\n");
  SHELL_PRINT("\tcamera ssp (selfstartpreview)\r\n");
  SHELL_PRINT("\tcamera selfstart\r\n");
  SHELL_PRINT("\tcamera stop\r\n");
  SHELL_PRINT("\tcamera dump\r\n");
}

void PrintImageUsage() {
  SHELL_PRINT("Usage : image decode [file full path] (space => %%)\r\n");
  SHELL_PRINT("        image agif (/a/Images/Downloads/test.gif)\r\n");
  SHELL_PRINT("        image agif2 filename.gif  (/a/Images/Downloads/filename.gif)\r\n");
}

void RunAnimatedGif(const std::string& name, UINT16 flag);

}  // namespace

// ---- Dispatch ----

void CPNTest::Parser(wstrvector w) {
  if (w.empty()) return;
  const std::u16string& c = w[0];
  const size_t n = w.size();
  if (c.size() == 2 && c[0] == u't' && c[1] >= u'1' && c[1] <= u'6') {
    switch (c[1]) {
      case u'2': OnTest2(); break;
#ifdef PHONE_FACTORY_COMMANDS
      // The bus tests: t1 resets every card on the SD bus, the embedded flash with them, so
      // the running file system loses its drives; t3 and t5 write flash and pages.
      case u'1': OnTest1(); break;
      case u'3': OnTest3(); break;
      case u'5': OnTest5(); break;
#endif
      case u'4': OnTest4(); break;
      case u'6': OnTest6(); break;
      default: break;
    }
  } else if (c == u"av1") {
    OnTestBtAvConnect();
  } else if (c == u"av2") {
    OnTestBtAvDisconnect();
  } else if (c == u"usboff") {
    NU_USB_Turn_Off();
  } else if (c == u"usbon") {
    NU_USB_Turn_On();
  } else if (c == u"ums") {
    SelectUMS();
  } else if (c == u"mtp") {
    SelectMTP();
  } else if (Is(c, u"usbt", u"USBT")) {
    if (n > 1) OnTestUSB(w[1]);
  } else if (Is(c, u"camread", u"CAMREAD")) {
    if (n == 3) {
      OnTestReadCameraReg(w[1], w[2]);
    } else {
      SHELL_PRINT("===> Usage :  camread [page] [reg]  (ex> camread 7 0x3a)\r\n");
    }
  } else if (Is(c, u"camwrite", u"CAMWRITE")) {
#ifdef PHONE_FACTORY_COMMANDS
    if (n == 4) {
      OnTestWriteCameraReg(w[1], w[2], w[3]);
    } else {
      SHELL_PRINT("===> Usage :  camwrite [page] [reg] [value] (ex> camwrite 7 0x3a 0x00)\r\n");
    }
#endif
  } else if (Is(c, u"ci_control", u"CI_CONTROL")) {
    if (n == 3) {
      OnTestCI_Control(w[1], w[2]);
    } else {
      SHELL_PRINT("===> Usage : ci_control [index] [value] (ex> ci_control 0 0)\r\n");
      SHELL_PRINT("\tindex string: cammode / zoom / brightness / flip / effect / quality\r\n");
      SHELL_PRINT("\tsize / metering / wb / iso / night / realsize\r\n");
    }
  } else if (Is(c, u"camera", u"CAMERA")) {
    if (n == 2) {
      OnTestCamera(w[1]);
    } else {
      PrintCameraCommands();
    }
  } else if (Is(c, u"image", u"IMAGE")) {
    if (n < 2) return;
    if (Is(w[1], u"decode", u"DECODE")) {
      if (n == 5) {
        OnTestImageDecode(w[2], w[3], w[4]);
      } else {
        SHELL_PRINT("===> Usage : image decode [file full path] [resize_width] [resize_height]  (space => %c, width, "
                    "height => a number of three ciphers)\r\n",
                    '%');
        SHELL_PRINT("                    (ex> image decode /a/Images/My%cPhotos/SP_A0001.jpg 071 042)\r\n", '%');
      }
    } else if (Is(w[1], u"agif", u"AGIF")) {
      OnTestAGifTest();
    } else if (Is(w[1], u"agif2", u"AGIF2")) {
      if (n != 3) SHELL_PRINT("Usage : image agif2 filename.gif  (/a/Images/Downloads/filename.gif)\r\n");
      if (n >= 3) OnTestAGifTest2(w[2]);
    } else {
      PrintImageUsage();
    }
  } else if (Is(c, u"qcam", u"QCAM") || Is(c, u"vcam", u"VCAM")) {
    OnTestQCamState();
  } else if (Is(c, u"regread", u"REGREAD")) {
    if (n == 2) {
      OnTestRegRead(w[1]);
    } else {
      SHELL_PRINT("===> Usage :  regread [reg addr]  (ex: regread 0x30682)\r\n");
    }
  } else if (Is(c, u"regwrite", u"REGWRITE")) {
#ifdef PHONE_FACTORY_COMMANDS
    if (n == 3) {
      OnTestRegWrite(w[1], w[2]);
    } else {
      SHELL_PRINT("===> Usage :  regwrite [reg addr] [value] (ex: regwrite 0x30682 0x2021)\r\n");
    }
#endif
  } else if (Is(c, u"osdstate", u"OSDSTATE")) {
    OnTestOsdState();
  } else if (c == u"stream_pre") {
    OnTestStream(SYSTEM_CP_SCREEN_PRE_ON);
  } else if (c == u"stream_on") {
    OnTestStream(SYSTEM_CP_SCREEN_ON);
  } else if (c == u"stream_off") {
    OnTestStream(SYSTEM_CP_SCREEN_OFF);
  } else if (c == u"stream_ap") {
    OnTestStream(SYSTEM_AP_SCREEN);
  } else if (c == u"stream_s1") {
    OnTestStream(SYSTEM_STREAM_SLEEP_START);
  } else if (c == u"stream_s2") {
    OnTestStream(SYSTEM_STREAM_SLEEP_END);
  } else if (c == u"stream_led_on") {
    Publish(IPC_CMD_CP_STREAM, IPC_SUB_CMD_STREAM_TOUCH_LED_ON);
  } else if (c == u"stream_led_off") {
    Publish(IPC_CMD_CP_STREAM, IPC_SUB_CMD_STREAM_TOUCH_LED_OFF);
  }
}

void CPNTest::PrintCmd() {
  static const char* const kHelp[] = {
      "\t[==========Test Node ==========]\r\n",
      "\tt1 ~ t6 \r\n",
      "\tUSBT 1 ~ 4 \t\t\t USB 2.0 Test\r\n",
      "\tcamread 7 0x3a => Camera I2C Read : 7page, 0x3a value\r\n",
      "\tcamwrite 7 0x3a 0x00 => Camera I2C Write : 7page, 0x3a = 0x00\r\n",
      "\tci_control 1 2 => CI_Control(1,2)\r\n",
      "\tcamera [command]\r\n",
      "\tqcam\r\n",
      "\tregread [reg addr] (ex:regread 0x30682)\r\n",
      "\tregwrite [reg addr] [value] (ex:regread 0x30682 0x2021)\r\n",
      "\tosdstate\r\n",
      "\tstream_pre\r\n",
      "\tstream_on\r\n",
      "\tstream_off\r\n",
      "\tstream_ap\r\n",
      "\tstream_s1\r\n",
      "\tstream_s2\r\n",
      "\tstream_led_on\r\n",
      "\tstream_led_off\r\n"};
  for (const char* line : kHelp) SHELL_PRINT("%s", line);
}

// ---- Numbered tests ----

void CPNTest::OnTest1() {
  SHELL_PRINT("start\r\n");
  SDIF_Init();
  SHELL_PRINT("End\r\n");
}

void CPNTest::OnTest2() {
  SHELL_PRINT("T2\r\n");
  UINT8 buffer[512];
  const INT32 rc = Flash_Read_Data(buffer, 0, sizeof buffer);
  if (rc < 0) {
    SHELL_PRINT("OnTest2 Error %d ", static_cast<int>(rc));
    return;
  }
  SHELL_PRINT("======================\r\n ");
  for (size_t i = 0; i < sizeof buffer; ++i) {
    SHELL_PRINT("%2X  ", buffer[i]);
    if (i % 16 == 15) SHELL_PRINT("\r\n ");
  }
  SHELL_PRINT("\r\n ");
}

// Writes and reads back 128 KiB a thousand times. The offset lies past this board's flash, so
// the first write reports its error.
void CPNTest::OnTest3() {
  constexpr UINT32 kSize = 128 * 1024;
  constexpr UINT32 kOffset = 0x7A300000;
  SHELL_PRINT("[TEST3] T3 ++\r\n");
  std::unique_ptr<UINT8[]> buffer(new (std::nothrow) UINT8[kSize]);
  if (buffer == nullptr) return;
  for (int pass = 0; pass < 1000; ++pass) {
    for (UINT32 i = 0; i < kSize; ++i) buffer[i] = static_cast<UINT8>(i);
    INT32 rc = Flash_Write_Data(buffer.get(), kOffset, kSize);
    if (rc < 0) {
      SHELL_PRINT("OnTest3 Error[Flash_Write_Data] : %d ", static_cast<int>(rc));
      return;
    }
    std::memset(buffer.get(), 0, kSize);
    rc = Flash_Read_Data(buffer.get(), kOffset, kSize);
    if (rc < 0) {
      SHELL_PRINT("OnTest3 Error[Flash_Read_Data] : %d ", static_cast<int>(rc));
      return;
    }
    for (UINT32 i = 0; i < kSize; ++i) {
      if (buffer[i] != static_cast<UINT8>(i)) {
        SHELL_PRINT("[TEST3] read error %d\r\n ", static_cast<int>(i));
        return;
      }
    }
    SHELL_PRINT("[TEST3] Write/Read OK %d\r\n ", pass);
  }
  SHELL_PRINT("[TEST3] T3 --\r\n ");
}

void CPNTest::OnTest4() {
  SHELL_PRINT("[TEST4] T4 ++\r\n");
  UNSIGNED word = 0;
  NU_Send_To_Queue(&GetQueueInfoPtr(Q_TAT)->queue, &word, 1, NU_NO_SUSPEND);
  NU_Set_Events(&GetSysInfoPtr(T_TAT)->evGrp, 1, NU_OR);
  SHELL_PRINT("[TEST4] T4 --\r\n");
}

// Writes 3 MiB of word indexes into pages of the paged window and reads them back. The pages
// come from the page pool (the window's base holds the read-only resource image) and go back
// to it afterwards; the read pass reports the first word that differs.
void CPNTest::OnTest5() {
  constexpr UINT32 kWords = 786432;
  SHELL_PRINT("[TEST5] Write\r\n");
  auto* words = static_cast<UINT32*>(VirtualAlloc(kWords * 4));
  if (words == nullptr) {
    SHELL_PRINT("[TEST5] no pages\r\n");
    return;
  }
  for (UINT32 i = 0; i < kWords; ++i) {
    words[i] = i;
    if (i % 1000 == 0) SHELL_PRINT("[TEST5] Write: %d\r\n", static_cast<int>(i));
  }
  SHELL_PRINT("[TEST5] Read\r\n");
  for (UINT32 i = 0; i < kWords; ++i) {
    if (words[i] != i) {
      SHELL_PRINT("[TEST5] Read error at %d: 0x%x\r\n", static_cast<int>(i), static_cast<unsigned>(words[i]));
      break;
    }
    if (i % 1000 == 0) SHELL_PRINT("[TEST5] Read:%d\r\n", static_cast<int>(i));
  }
  VirtualFree(words);
}

// Six of the phone's own short sounds, two seconds apart.
void CPNTest::OnTest6() {
  static const IMAGE_INDEX kSounds[] = {BIN_SOUND_CAMERA_SHUTTER_01, BIN_SOUND_CAMERA_SELF_DING,
                                        BIN_SOUND_COMMON_8_OK,       BIN_SOUND_COMMON_7_BACK,
                                        BIN_SOUND_CP_ACTIVE,         BIN_SOUND_CP_INACTIVE};
  SHELL_PRINT("[TEST6] T6 ++\r\n");
  for (size_t i = 0; i < std::size(kSounds); ++i) {
    PcmPlayer_Play(kSounds[i]);
    if (i + 1 < std::size(kSounds)) NU_Sleep(2000);
  }
  SHELL_PRINT("[TEST6] T6 --\r\n");
}

// ---- Bluetooth, USB, screen hand-over ----

void CPNTest::OnTestBtAvConnect() {
  if (DBG_ON(KSERIAL)) sprintln("[TEST] OnTestBtAvConnect");
  const UINT8 on = 1;
  SendToModem(IPC_SEND_CMD_BLUETOOTH, IPC_SEND_SUB_CMD_REQ_CONNECT, &on, 1);
}

void CPNTest::OnTestBtAvDisconnect() {
  if (DBG_ON(KSERIAL)) sprintln("[TEST] OnTestBtAvDisconnect");
  const UINT8 on = 1;
  SendToModem(IPC_SEND_CMD_BLUETOOTH, IPC_SEND_SUB_CMD_REQ_DISCONNECT, &on, 1);
}

void CPNTest::OnTestUSB(const std::u16string& mode) {
  static const char* const kModes[] = {"setted Test_SE0_NAK test\r\n", "setted Test_J test mode\r\n",
                                       "setted Test_K test mode\r\n", "setted Test_Packet test mode\r\n"};
  SHELL_PRINT("[OnTestUSB] ++\r\n");
  if (mode.size() == 1 && mode[0] >= u'0' && mode[0] <= u'3') {
    const UINT8 selector = static_cast<UINT8>(mode[0] - u'0');
    test_Packet(selector);
    SHELL_PRINT("%s", kModes[selector]);
  }
  SHELL_PRINT("[OnTestUSB] --\r\n");
}

void CPNTest::OnTestStream(UI_STATE state) {
  static const struct {
    UI_STATE state;
    UINT8 sub;
  } kSubs[] = {{SYSTEM_CP_SCREEN_ON, IPC_SUB_CMD_START_CP_LCD},         {SYSTEM_CP_SCREEN_OFF, IPC_SUB_CMD_END_CP_LCD},
               {SYSTEM_CP_SCREEN_PRE_ON, IPC_SUB_CMD_PRE_START_CP_LCD}, {SYSTEM_AP_SCREEN, IPC_SUB_CMD_AP_LCD},
               {SYSTEM_STREAM_SLEEP_START, IPC_SUB_CMD_STREAM_SLEEP_START},
               {SYSTEM_STREAM_SLEEP_END, IPC_SUB_CMD_STREAM_SLEEP_END}};
  for (const auto& s : kSubs) {
    if (s.state == state) {
      Publish(IPC_CMD_CP_STREAM, s.sub);
      return;
    }
  }
}

// ---- Camera ----

void CPNTest::OnTestReadCameraReg(const std::u16string& page_word, const std::u16string& reg_word) {
  UINT32 reg = 0;
  if (page_word.empty() || !HexAfter0x(reg_word, 2, &reg)) {
    SHELL_PRINT("===> Usage :  camread [page] [reg]  (ex> camread 7 0x3a)\r\n");
    return;
  }
  const UINT8 page = char2int(static_cast<UINT8>(page_word[0]));
  UINT8 page_reg = kSensorPageRegister;
  CMR_VELMAR_I2C_Write(&page_reg, 1, &page, 1);
  UINT8 r = static_cast<UINT8>(reg), data = 0, count = 1;
  CMR_VELMAR_I2C_Read(&r, 1, &data, &count);
  SHELL_PRINT("[TEST_CAM_READ] (%xpage 0x%x = 0x%x)\r\n", page, r, data);
}

void CPNTest::OnTestWriteCameraReg(const std::u16string& page_word, const std::u16string& reg_word,
                                   const std::u16string& value_word) {
  UINT32 reg = 0, value = 0;
  if (page_word.empty() || !HexAfter0x(reg_word, 2, &reg) || !HexAfter0x(value_word, 2, &value)) {
    SHELL_PRINT("===> Usage :  camwrite [page] [reg] [value] (ex> camwrite 7 0x3a 0x00)\r\n");
    return;
  }
  const UINT8 page = char2int(static_cast<UINT8>(page_word[0]));
  UINT8 page_reg = kSensorPageRegister;
  CMR_VELMAR_I2C_Write(&page_reg, 1, &page, 1);
  const UINT8 r = static_cast<UINT8>(reg), v = static_cast<UINT8>(value);
  const BOOL ok = CMR_VELMAR_I2C_Write(&r, 1, &v, 1);
  SHELL_PRINT("[TEST_CAM_Write] (%xpage 0x%x = 0x%x [%s])\r\n", page, r, v, ok ? "Success" : "Fail");
}

void CPNTest::OnTestCI_Control(const std::u16string& index_word, const std::u16string& value_word) {
  static const struct {
    const char16_t* lower;
    const char16_t* upper;
    UINT16 index;
  } kIndexes[] = {{u"cammode", u"CAMMODE", 0}, {u"flip", u"FLIP", 2},          {u"iso", u"ISO", 4},
                  {u"night", u"NIGHT", 5},     {u"wb", u"WB", 6},              {u"brightness", u"BRIGHTNESS", 7},
                  {u"effect", u"EFFECT", 8},   {u"metering", u"METERING", 9},  {u"quality", u"QUALITY", 10},
                  {u"size", u"SIZE", 11},      {u"zoom", u"ZOOM", 12}};
  const std::string name = NarrowWord(index_word);
  if (Is(index_word, u"test", u"TEST")) {
    // Up to seven leading decimal digits; a word without one gives 0.
    UINT16 value = 0;
    for (size_t i = 0; i < value_word.size() && i < 7 && value_word[i] >= u'0' && value_word[i] <= u'9'; ++i) {
      value = static_cast<UINT16>(value * 10 + (value_word[i] - u'0'));
    }
    SHELL_PRINT("\ttest Value = %d\r\n", value);
    CMR_SerialkeyTest(value);
    return;
  }
  const UINT16 value = value_word.empty() ? 0 : char2int(static_cast<UINT8>(value_word[0]));
  if (Is(index_word, u"realsize", u"REALSIZE")) {
    CMR_VELMAR_SetImageSize(static_cast<UINT8>(value));
    SHELL_PRINT("[TEST_CI_Control] Complete : Size Change(%d)\r\n", value);
    return;
  }
  for (const auto& i : kIndexes) {
    if (Is(index_word, i.lower, i.upper)) {
      CI_Control(i.index, value);
      SHELL_PRINT("[TEST_CI_Control] Complete : CI_Control(%s, %d)\r\n", name.c_str(), value);
      return;
    }
  }
  SHELL_PRINT("===> Usage : ci_control [index] [value] (ex> ci_control 0 0)\r\n");
  SHELL_PRINT("\tindex string: cammode / zoom / brightness / flip / effect / quality\r\n");
  SHELL_PRINT("\tsize / metering / wb / iso / night / realsize / test\r\n");
}

void CPNTest::OnTestCamera(const std::u16string& word) {
  if (Is(word, u"poweron", u"POWERON")) {
    CI_PowerOn(CMR_INITSETTING_CAMERA);
  } else if (Is(word, u"poweroff", u"POWEROFF")) {
    CI_PowerOff();
  } else if (Is(word, u"stop", u"STOP")) {
    CI_PreviewStop();
  } else if (Is(word, u"restart", u"RESTART")) {
    CI_ReStartPreview(0, 0, 4);
  } else if (Is(word, u"ssp", u"SSP")) {
    OnTestSelfStartPreview();
  } else if (Is(word, u"selfstart", u"SELFSTART")) {
    CI_SelfStartPreview(0, 4);
  } else if (Is(word, u"dump", u"DUMP")) {
    OnTestCameraDataDump();
  } else {
    PrintCameraCommands();
  }
}

void CPNTest::OnTestSelfStartPreview() {
  SHELL_PRINT("[Self Start Preview]\r\n");
  SendToModem(IPC_SEND_CMD_CAMERA, IPC_SEND_SUB_CMD_SELF_CAMERA_START, nullptr, 0);
  SHELL_PRINT("Send IPC to CP (Self Camera Start IPC)\r\n");
}

void CPNTest::OnTestCameraDataDump() {
  SHELL_PRINT("[Camera Data Dump]\r\n");
  SHELL_PRINT("========================================\r\n");
  for (UINT32 line = 0; line < 16; ++line) {
    const UINT32 address = kCameraDataArea + 16 * line;
    SHELL_PRINT("[0x%x] ", static_cast<unsigned>(address));
    for (UINT32 i = 0; i < 16; ++i) SHELL_PRINT("%2x ", At(address)[i]);
    SHELL_PRINT("\r\n");
  }
  SHELL_PRINT("========================================\r\n");
}

// ---- Pictures ----

void CPNTest::OnTestImageDecode(const std::u16string& path_word, const std::u16string& width_word,
                                const std::u16string& height_word) {
  // Sizes are three digits each ("071"): a shorter word gives no size.
  if (width_word.size() < 3 || height_word.size() < 3) return;
  auto three = [](const std::u16string& word) {
    return static_cast<UINT16>(char2int(static_cast<UINT8>(word[0])) * 100 +
                               char2int(static_cast<UINT8>(word[1])) * 10 + char2int(static_cast<UINT8>(word[2])));
  };
  const UINT16 width = three(width_word), height = three(height_word);
  const std::u16string path = Widen(PathWithBlanks(path_word));
  const UINT32 length = ReadImageFile(path, "[JPEG] JPEG file open error!!! ", "[JPEG] JPEG file open ok!!!",
                                      "[JPEG] JPEG file read => [%d, %d]");
  UINT16 w = 0, h = 0, rw = 0, rh = 0;
  if (CI_DecodeJPEG(At(kTestImageFileArea), At(kDecodeArea), At(kDecodeSecondArea), At(kResizedArea),
                    At(kOutputArea), length, &w, &h, width, height, &rw, &rh, 1, true) != UIIMG_OK) {
    DBG_LINE(KCOMMON, "[JPEG] error : decoding fail !!");
  }
  fn_RGBRotate90_320X240(reinterpret_cast<const UINT16*>(At(kOutputArea)), reinterpret_cast<UINT16*>(At(kResizedArea)));
  H_OSD_SetWinBuffAddr(OSD_BMP_WIN0, kResizedArea);
  H_OSD_SetWinActiveDeactive(OSD_BMP_WIN0, 1);
  DBG_LINE(KCOMMON,
           "[JPEG] ===> Data Addr : Src = 0x%x, Dst YUV = 0x%x, Resize YUV = 0x%x, Resize RGB = 0x%x, Resize "
           "Rotate RGB = 0x%x",
           kTestImageFileArea, kDecodeArea, kResizedArea, kOutputArea, kResizedArea);
}

void CPNTest::OnTestAGifTest() { RunAnimatedGif("vexal_new.gif", 1); }

void CPNTest::OnTestAGifTest2(const std::u16string& name) { RunAnimatedGif(PathWithBlanks(name), 0); }

namespace {

// Shows every frame the analysis found, each for its delay. With flag 0 the first frame that
// fails ends the show; with flag 1 it is skipped.
void RunAnimatedGif(const std::string& name, UINT16 flag) {
  char path[300];
  std::snprintf(path, sizeof path, kGifFolder, name.c_str());
  CPowerManager::getInstance()->setPowerModeState(POWER_Img_Dec, true);
  const UINT32 length = ReadImageFile(Widen(path), "[JPEG] JPEG file open error!!! ", "[JPEG] JPEG file open ok!!!",
                                      "[JPEG] JPEG file read => [%d, %d]");
  DBG_LINE(KCOMMON, "[JPEG] === Parsing GIF ===");
  TAGIFHeader header{};
  const UINT16 found = length > 0 ? CI_AGifHeaderAnalysis(At(kTestImageFileArea), length, &header) : 0;
  // Only frames the analysis found: a header may claim more than the file holds.
  const UINT16 frames = found < header.m_nFrameTotalNum ? found : header.m_nFrameTotalNum;
  for (UINT16 i = 1; i <= frames; ++i) {
    const UNSIGNED start = NU_Retrieve_Clock();
    UINT16 w = 0, h = 0, delay = 0;
    const PIC_IMG_ERR rc = CI_DecodeAGIF(i, At(kTestImageFileArea), At(kDecodeArea), At(kDecodeSecondArea),
                                         At(kOutputArea), length, 320, 240, &w, &h, &delay, flag);
    if (rc != UIIMG_OK) {
      if (flag == 0) break;
      continue;
    }
    const UINT32 target = i % 2 == 0 ? kGifFrameEven : kGifFrameOdd;
    fn_RGBRotate90(reinterpret_cast<const UINT32*>(At(kOutputArea)), reinterpret_cast<UINT32*>(At(target)), w, h);
    H_OSD_SetWinBuffAddr(OSD_BMP_WIN0, target);
    H_OSD_SetWinPosition(OSD_BMP_WIN0, 0, 0, static_cast<UINT16>(4 * h), w);
    const UNSIGNED passed = NU_Retrieve_Clock() - start;
    if (passed < delay) NU_Sleep(delay - passed);
  }
  CPowerManager::getInstance()->setPowerModeState(POWER_Img_Dec, false);
  DBG_LINE(KCOMMON, "[JPEG] GIF FILE Parsing Complete[%d]", found);
}

}  // namespace

void fn_RGBRotate90(const UINT32* pSrc, UINT32* pDst, UINT16 width, UINT16 height) {
  // Pixel by pixel: two pixels share a word, and a turned row of odd length would split one.
  if (UINT32{width} * height > kTurnMaxPixels || width > 320 || height > 320) return;
  const auto* src = reinterpret_cast<const UINT16*>(pSrc);
  auto* dst = reinterpret_cast<UINT16*>(pDst);
  for (UINT32 y = 0; y < height; ++y) {
    for (UINT32 x = 0; x < width; ++x) dst[x * height + (height - 1 - y)] = src[y * width + x];
  }
}

// ---- Registers ----

void CPNTest::OnTestRegRead(const std::u16string& address_word) {
  UINT32 address = 0;
  if (!HexAfter0x(address_word, 5, &address)) {
    SHELL_PRINT("===> Usage :  regread [reg addr]  (ex: regread 0x30682)\r\n");
    return;
  }
  if (!DBG_ON(KSERIAL)) return;
  const UINT16 value = REG16(address);
  uprint("[REGREAD : 0x%x] = 0x%x\r\n", static_cast<unsigned>(address), value);
}

void CPNTest::OnTestRegWrite(const std::u16string& address_word, const std::u16string& value_word) {
  UINT32 address = 0, value = 0;
  if (!HexAfter0x(address_word, 5, &address) || !HexAfter0x(value_word, 4, &value)) {
    SHELL_PRINT("===> Usage :  regwrite [reg addr] [value] (ex: regwrite 0x30682 0x2021)\r\n");
    return;
  }
  REG16(address) = static_cast<UINT16>(value);
  SHELL_PRINT("[REGWRITE : 0x%x] <= 0x%x\r\n", static_cast<unsigned>(address), static_cast<unsigned>(value));
}

void CPNTest::OnTestOsdState() {
  auto state = [](UINT16 bit) { return bit != 0 ? "ENABLE" : "DISABLE"; };
  const UINT16 vid = REG16(kOsdVidWinMd);
  SHELL_PRINT("[OSD State]\r\n");
  SHELL_PRINT("\tVideo Window0\t=> Width:%d, Height:%d, State:%s\r\n", REG16(kOsdVidWin0Xl) / 4,
              static_cast<int>(REG16(kOsdVidWin0Yl)), state(vid & 0x1));
  SHELL_PRINT("\tVideo Window1\t=> Width:%d, Height:%d, State:%s\r\n", REG16(kOsdVidWin1Xl) / 4,
              static_cast<int>(REG16(kOsdVidWin1Yl)), state(vid & 0x100));
  SHELL_PRINT("\tOSD Window0\t=> Width:%d, Height:%d, State:%s\r\n", REG16(kOsdBmpWin0Xl) / 4,
              static_cast<int>(REG16(kOsdBmpWin0Yl)), state(REG16(kOsdBmpWin0Md) & 0x1));
  SHELL_PRINT("\tOSD Window1\t=> Width:%d, Height:%d, State:%s\r\n", REG16(kOsdBmpWin1Xl) / 4,
              static_cast<int>(REG16(kOsdBmpWin1Yl)), state(REG16(kOsdBmpWin1Md) & 0x1));
}

void CPNTest::OnTestQCamState() {
  const UINT16 mod1 = REG16(CLKC_MOD1);
  const UINT16 offset = REG16(OSD_VIDWIN0OFST);
  const UINT16 mode = REG16(kOsdVidWinMd);
  SHELL_PRINT("[QCAM Test Value]\r\n");
  SHELL_PRINT("\tVENC %s => AP->CP Sending %s\r\n", (mod1 & 0x10) ? "ON" : "OFF", (mod1 & 0x10) ? "Success !!" : "Fail !!");
  SHELL_PRINT("\tOSD %s => AP->CP Sending %s\r\n", (mod1 & 0x08) ? "ON" : "OFF", (mod1 & 0x08) ? "Success !!" : "Fail !!");
  SHELL_PRINT("\tVideo Window Width : %d\r\n", (offset & 0xFFF) * 16);
  SHELL_PRINT("\tVideo Window0 is %s\r\n", (mode & 0x1) ? "enable." : "disable.");
}
