// The event-dispatcher node. Each line starts from the 128-byte test pattern (byte i holds i);
// argument words are written over it. A line that lacks a word its layout uses is ignored.

#include "SerialKeyServer/inc/PNEventDispatcher.h"

#include <cstring>

#include "base/ipc_categories.h"
#include "MsgRouter/src/CommMgr/se_agent.h"
#include "SysUtil/byte_stream.h"

namespace {

constexpr size_t kData = 128;
// A word's scratch copy: 50 16-bit characters; a longer word is cut there.
constexpr size_t kScratchChars = 50;

// A digit word's value: its first character minus '0'.
INT32 DigitOf(const std::u16string& word) { return word.empty() ? -u'0' : word[0] - u'0'; }

void DebugLine(const char* text) {
  DBG_LINE(KCOMMON, "%s", text);
}

class EventData {
 public:
  EventData() {
    for (size_t i = 0; i < kData; ++i) bytes[i] = static_cast<UINT8>(i);
  }
  // Bytes [at, at + n) get the low 8 bits of the word's characters, zero-filled.
  void Text(size_t at, size_t n, const std::u16string& word) {
    UINT8 scratch[2 * kScratchChars] = {};
    const size_t chars = word.size() < kScratchChars ? word.size() : kScratchChars;
    for (size_t i = 0; i < chars; ++i) bytes::PutLe16(scratch + 2 * i, word[i]);
    std::memset(bytes + at, 0, n);
    CPNEventDispatcher::charConverter(bytes + at, scratch, static_cast<int>(n < chars ? n : chars));
  }
  void Digit(size_t at, const std::u16string& word) {
    bytes[at] = static_cast<UINT8>(DigitOf(word));
  }
  void Wide(size_t at, size_t chars, const std::u16string& word) {
    std::memset(bytes + at, 0, 2 * chars);
    for (size_t i = 0; i < chars && i < word.size(); ++i) bytes::PutLe16(bytes + at + 2 * i, word[i]);
  }
  void Word32(size_t at, UINT32 v) {
    bytes::PutLe32(bytes + at, v);
  }
  UINT8 bytes[kData];
};

void Publish(UINT32 main, UINT8 sub, const UINT8* data, UINT32 size) {
  PublishMessage message;
  message.setMainEvent(main);
  message.setSubEvent(sub);
  message.setData(data, size);
  SEAgent agent;
  agent.publish(message);
}

// The "event" commands: sub event, size, the words the layout uses beyond two, debug line.
struct UiEvent {
  const char16_t* word;
  UINT8 sub;
  UINT32 size;
  size_t words;  // the line's word count when it carries fields
  const char* line;
};
const UiEvent kUiEvents[] = {
    {u"01", IPC_SUB_CMD_CALL_OFFERING, 87, 4, "++++SUB_CMD_CALL_OFFERING EVENT "},
    {u"02", 2, 2, 3, "++++SUB_CMD_CALL_CONNECTED EVENT "},
    {u"03", 3, 16, 6, "++++SUB_CMD_CALL_DISCONNECTED EVENT "},
    {u"04", 4, 126, 6, "++++SUB_CMD_MESSAGE EVENT "},
    {u"05", 5, 38, 6, "++++SUB_CMD_ALARM EVENT "},
    {u"06", 6, 1, 3, "++++SUB_CMD_ALARM_END EVENT "},
};

void OnEvent(const wstrvector& w) {
  const UiEvent* e = nullptr;
  for (const UiEvent& c : kUiEvents) {
    if (w[1] == c.word) e = &c;
  }
  if (e == nullptr) {
    DebugLine("++++NOT UI Events!!! ");
    return;
  }
  EventData d;
  if (w.size() > 2) {
    if (w.size() < e->words) return;  // a field word is missing
    switch (e->sub) {
      case 1:
        d.Text(0, 84, w[2]);
        d.Text(84, 2, w[3]);
        d.Digit(86, w[3]);
        break;
      case 2:
        d.Text(0, 2, w[2]);
        break;
      case 3:
        d.Text(0, 4, w[2]);
        d.Text(4, 8, w[3]);
        d.Text(12, 2, w[4]);
        d.Text(14, 2, w[5]);
        break;
      case 4:
        d.Digit(0, w[2]);
        d.Digit(1, w[3]);
        d.Text(2, 40, w[4]);
        d.Text(42, 84, w[5]);
        break;
      case 5:
        d.Wide(0, 16, w[2]);
        d.Digit(32, w[3]);
        d.Text(33, 4, w[4]);
        d.Digit(37, w[5]);
        break;
      case 6:
        d.Digit(0, w[2]);
        break;
    }
  }
  DebugLine(e->line);
  Publish(IPC_CMD_UI_EVENT, e->sub, d.bytes, e->size);
}

void OnTouch(const wstrvector& w) {
  EventData d;
  if (w[1] == u"01") {
    d.Word32(0, 0);
    d.bytes[4] = 0;
    d.bytes[5] = 0;
    d.Word32(6, 4);
    if (w.size() > 2) d.Word32(6, static_cast<UINT32>(DigitOf(w[2])));
    DebugLine("++++SUB_CMD_CLICK ");
    Publish(IPC_CMD_TOUCH_KEY, 1, d.bytes, 10);
  } else if (w[1] == u"02") {
    d.Word32(0, 1);
    d.bytes[4] = 1;
    d.bytes[5] = 1;
    d.Word32(6, 6);
    if (w.size() > 2) {
      if (w.size() < 4) return;
      const std::u16string& dir = w[2];
      if (dir.rfind(u"-1", 0) == 0) {
        d.bytes[5] = 0xFF;
      } else if (dir.rfind(u"-2", 0) == 0) {
        d.bytes[5] = 0xFE;
      } else {
        d.Digit(5, dir);
      }
      d.Word32(6, static_cast<UINT32>(DigitOf(w[3])));
    }
    DebugLine("++++SUB_CMD_SWEEP ");
    Publish(IPC_CMD_TOUCH_KEY, 2, d.bytes, 10);
  }
}

}  // namespace

void CPNEventDispatcher::charConverter(UINT8* destination, const UINT8* source, int length) {
  for (int i = 0; i < length; ++i) destination[i] = source[2 * i];
}

void CPNEventDispatcher::Parser(wstrvector words) {
  if (words.empty()) return;
  const std::u16string& first = words[0];
  if (first == u"appkill") {
    DebugLine("++++IPC_SUB_CMD_AP_APP_EXIT ");
    Publish(IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_AP_APP_EXIT, nullptr, 0);
    return;
  }
  if (words.size() < 2) return;  // every other command needs its second word
  const std::u16string& second = words[1];
  EventData d;
  if (first == u"event") {
    OnEvent(words);
  } else if (first == u"touch") {
    OnTouch(words);
  } else if (first == u"ext") {
    d.bytes[0] = second == u"on" ? 1 : 0;
    Publish(IPC_CMD_INFO, IPC_SUB_CMD_EXT_BATT, d.bytes, 1);
  } else if (first == u"rotate") {
    DebugLine("++++SUB_CMD_HALL_SENSING ");
    if (second == u"on") DebugLine("++++SUB_CMD_HALL_SENSING on ");
    if (second == u"off") DebugLine("++++SUB_CMD_HALL_SENSING off ");
    d.bytes[0] = second == u"on" ? 1 : 0;
    Publish(IPC_CMD_SETTING, IPC_SUB_CMD_HALL_SENSING, d.bytes, 1);
  } else if (first == u"tvout") {
    if (second == u"onoff") {
      d.bytes[0] = 0x11;
      Publish(IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, d.bytes, 1);
      d.bytes[0] = 0x10;
    } else {
      d.bytes[0] = second == u"off" ? 0x10 : second == u"on" ? 0x11 : 0;
    }
    Publish(IPC_CMD_SYS_CONTROL, IPC_SUB_CMD_EXTERNAL_EVENT, d.bytes, 1);
  }
}

void CPNEventDispatcher::PrintCmd() {
  SHELL_PRINT("\t[========== EventDispatcher Node ==========]\r\n");
}
