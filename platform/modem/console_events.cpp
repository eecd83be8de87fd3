#include "platform/modem/console_events.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/port/byte_io.h"

namespace modem {
namespace {

using Args = std::vector<std::string>;

constexpr uint32_t kInfo = 1, kUiEvent = 2, kPower = 4, kSysControl = 8, kSetting = 16;
constexpr uint32_t kAudio = 128, kBluetooth = 256, kCamera = 512, kMp3 = 1024, kDb = 2048;
constexpr uint32_t kStream = 0x10000, kTouchKey = 0x10000000, kApControl = 0x20000000;
// The call offering's payload: the caller's name from byte 0 (UTF-8, 0-padded), byte 86 is 1
// for a video call.
constexpr size_t kCallBytes = 87, kCallVideoByte = 86, kCallNameBytes = 64;
// The alarm's payload: its text in UTF-16LE in the first 32 bytes (16 characters, 0-padded),
// byte 37 is 1 when the alarm offers a snooze.
constexpr size_t kAlarmBytes = 38, kAlarmTextUnits = 16, kAlarmSnoozeByte = 37;

bool number(const std::string& text, long low, long high, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 0);
  if (*end != 0 || v < low || v > high) return false;
  *out = v;
  return true;
}

bool on_off(const Args& a, bool* on, std::string* why) {
  if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) {
    *why = "on or off";
    return false;
  }
  *on = a[0] == "on";
  return true;
}

bool one_number(const Args& a, long low, long high, long* v, std::string* why) {
  if (a.size() != 1 || !number(a[0], low, high, v)) {
    *why = "a number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
  }
  return true;
}

Message msg(uint32_t main, uint8_t sub, std::vector<uint8_t> payload = {}) {
  return {main, sub, std::move(payload)};
}

std::string joined(const Args& a, size_t from, size_t to) {
  std::string text;
  for (size_t i = from; i < to; ++i) text += (i > from ? " " : "") + a[i];
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  return text;
}

// UTF-8 to UTF-16 for texts the firmware reads as UCS-2; a malformed byte becomes U+FFFD.
std::u16string utf16(const std::string& in) {
  std::u16string out;
  for (size_t i = 0; i < in.size();) {
    const unsigned char c = in[i];
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > in.size()) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (in[i + k] & 0x3F);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
    i += n;
  }
  return out;
}

// The file kind of the link by the name's extension; anything else is a document.
uint8_t file_type(const std::string& path) {
  const size_t dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  for (const char* e : {"jpg", "jpeg", "gif", "png", "bmp", "wbmp"}) {
    if (ext == e) return 0;
  }
  for (const char* e : {"mp4", "3gp", "avi", "wmv"}) {
    if (ext == e) return 1;
  }
  for (const char* e : {"mp3", "aac", "wma", "wav", "m4a", "ogg"}) {
    if (ext == e) return 2;
  }
  return 3;
}

void append_path(std::vector<uint8_t>* p, const std::string& path) {
  for (char16_t c : utf16(path)) byteio::push_le16(p, c);
  byteio::push_le16(p, 0);
}

// An event without arguments: one fixed message.
#define FIXED(main, sub)                                              \
  [](const Args& a, std::vector<Message>* out, std::string* why) {    \
    if (!a.empty()) {                                                 \
      *why = "no arguments";                                          \
      return false;                                                   \
    }                                                                 \
    out->push_back(msg(main, sub));                                   \
    return true;                                                      \
  }
// An event with one byte from LOW to HIGH.
#define BYTE(main, sub, low, high)                                    \
  [](const Args& a, std::vector<Message>* out, std::string* why) {    \
    long v = 0;                                                       \
    if (!one_number(a, low, high, &v, why)) return false;             \
    out->push_back(msg(main, sub, {static_cast<uint8_t>(v)}));        \
    return true;                                                      \
  }
// An event of on|off as one byte.
#define SWITCH(main, sub, on_byte, off_byte)                          \
  [](const Args& a, std::vector<Message>* out, std::string* why) {    \
    bool on = false;                                                  \
    if (!on_off(a, &on, why)) return false;                           \
    out->push_back(msg(main, sub, {on ? uint8_t(on_byte) : uint8_t(off_byte)})); \
    return true;                                                      \
  }

const std::vector<ConsoleEvent> kEvents = {
    {"call", "NAME [video]", "2 1: NAME from byte 0, byte 86 = 1 for video (87 bytes)",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       if (a.empty()) {
         *why = "the caller's name";
         return false;
       }
       const bool video = a.size() > 1 && a.back() == "video";
       const std::string name = joined(a, 0, video ? a.size() - 1 : a.size());
       std::vector<uint8_t> p(kCallBytes, 0);
       for (size_t i = 0; i < name.size() && i < kCallNameBytes - 1; ++i) p[i] = uint8_t(name[i]);
       p[kCallVideoByte] = video ? 1 : 0;
       out->push_back(msg(kUiEvent, 1, p));
       return true;
     }},
    {"answer", "", "2 2 (call connected)", FIXED(kUiEvent, 2)},
    {"hangup", "", "2 3 (call disconnected)", FIXED(kUiEvent, 3)},
    {"sms", "", "2 7 (new message)", FIXED(kUiEvent, 7)},
    {"message", "TYPE read|unread", "2 4 TYPE 01|00",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       long type = 0;
       if (a.size() != 2 || !number(a[0], 0, 255, &type) || (a[1] != "read" && a[1] != "unread")) {
         *why = "TYPE (0 to 6) and read or unread";
         return false;
       }
       out->push_back(msg(kUiEvent, 4, {uint8_t(type), uint8_t(a[1] == "read" ? 1 : 0)}));
       return true;
     }},
    {"alarm", "TEXT [snooze]", "2 5: TEXT as UTF-16LE in bytes 0..31 (16 characters), byte 37 = 1 with snooze",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       if (a.empty()) {
         *why = "the alarm's text";
         return false;
       }
       const bool snooze = a.size() > 1 && a.back() == "snooze";
       const std::u16string text = utf16(joined(a, 0, snooze ? a.size() - 1 : a.size()));
       std::vector<uint8_t> p(kAlarmBytes, 0);
       for (size_t i = 0; i < text.size() && i < kAlarmTextUnits; ++i) {
         byteio::put_le16(&p[2 * i], text[i]);
       }
       p[kAlarmSnoozeByte] = snooze ? 1 : 0;
       out->push_back(msg(kUiEvent, 5, p));
       return true;
     }},
    {"alarm-end", "", "2 6", FIXED(kUiEvent, 6)},
    {"battery", "LEVEL", "1 3 LEVEL (0..3, 10, 16, 255)", BYTE(kInfo, 3, 0, 255)},
    {"charger", "on|off", "1 2 01|00", SWITCH(kInfo, 2, 1, 0)},
    {"ext-battery", "on|off", "1 12 01|00", SWITCH(kInfo, 12, 1, 0)},
    {"ext-battery-level", "LEVEL", "1 13 LEVEL", BYTE(kInfo, 13, 0, 255)},
    {"bt-info", "N", "1 10 N (0..4)", BYTE(kInfo, 10, 0, 255)},
    {"language", "CODE", "16 1 CODE (the modem side's: 0 id, 1 en, 2 zh, 3 ms, 4 vi, 5 th)",
     BYTE(kSetting, 1, 0, 255)},
    {"time", "YYYY-MM-DD HH:MM:SS", "1 4 year month day hour minute second (u16 each)",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       std::vector<uint8_t> p;
       if (a.size() != 2 || !time_payload(a[0], a[1], &p)) {
         *why = "YYYY-MM-DD HH:MM:SS";
         return false;
       }
       out->push_back(msg(kInfo, 4, p));
       return true;
     }},
    {"lock", "on|off", "16 4 0110 (keys locked, display ours) | 0011 (keys and display theirs)",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       bool on = false;
       if (!on_off(a, &on, why)) return false;
       std::vector<uint8_t> p;
       byteio::push_le16(&p, on ? 0x1001 : 0x1100);
       out->push_back(msg(kSetting, 4, p));
       return true;
     }},
    {"cover", "open|closed", "16 5 00|01",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       if (a.size() != 1 || (a[0] != "open" && a[0] != "closed")) {
         *why = "open or closed";
         return false;
       }
       out->push_back(msg(kSetting, 5, {uint8_t(a[0] == "closed" ? 1 : 0)}));
       return true;
     }},
    {"profile", "N", "16 3 N (0..5)", BYTE(kSetting, 3, 0, 255)},
    {"sim", "", "16 6 (SIM changed)", FIXED(kSetting, 6)},
    {"password", "TEXT", "16 7 TEXT (0-terminated)",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       if (a.size() != 1) {
         *why = "the password";
         return false;
       }
       std::vector<uint8_t> p(a[0].begin(), a[0].end());
       p.push_back(0);
       out->push_back(msg(kSetting, 7, p));
       return true;
     }},
    {"date-format", "TIME DATE", "16 8 TIME (0, 1) DATE (0..3)",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       long t = 0, d = 0;
       if (a.size() != 2 || !number(a[0], 0, 255, &t) || !number(a[1], 0, 255, &d)) {
         *why = "two numbers";
         return false;
       }
       out->push_back(msg(kSetting, 8, {uint8_t(t), uint8_t(d)}));
       return true;
     }},
    {"privacy", "on|off", "16 9 01|00", SWITCH(kSetting, 9, 1, 0)},
    {"password-valid", "", "16 10", FIXED(kSetting, 10)},
    {"wake", "", "16 12 (light the panel)", FIXED(kSetting, 12)},
    {"debug", "LEVEL", "16 13 LEVEL (0..3)", BYTE(kSetting, 13, 0, 255)},
    {"tv", "on|off [pal|ntsc]", "8 3 01|00 (the standard, PAL|NTSC; nothing acts on it yet), then 8 2 11|10",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       if (a.empty() || a.size() > 2 || (a[0] != "on" && a[0] != "off") ||
           (a.size() == 2 && a[1] != "pal" && a[1] != "ntsc")) {
         *why = "on or off, then pal or ntsc";
         return false;
       }
       if (a.size() == 2) out->push_back(msg(kSysControl, 3, {uint8_t(a[1] == "pal" ? 1 : 0)}));
       out->push_back(msg(kSysControl, 2, {uint8_t(a[0] == "on" ? 17 : 16)}));
       return true;
     }},
    {"camera", "on|off|preview start|preview restart|preview stop|control ITEM VALUE",
     "512 1 (on), 512 2 (off), 512 3|4|5 (preview start, restart, stop), 512 6 ITEM VALUE "
     "(each 4 bytes LE: 0 brightness 0..8, 1 effect 0..5, 2 flip)",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       if (a.size() == 1 && (a[0] == "on" || a[0] == "off")) {
         out->push_back(msg(kCamera, a[0] == "on" ? 1 : 2));
         return true;
       }
       if (a.size() == 2 && a[0] == "preview") {
         const uint8_t sub = a[1] == "start" ? 3 : a[1] == "restart" ? 4 : a[1] == "stop" ? 5 : 0;
         if (sub) {
           out->push_back(msg(kCamera, sub));
           return true;
         }
       }
       long item = 0, value = 0;
       if (a.size() == 3 && a[0] == "control" && number(a[1], -2147483647, 2147483647, &item) &&
           number(a[2], -2147483647, 2147483647, &value)) {
         std::vector<uint8_t> p(8);
         for (int k = 0; k < 4; ++k) {
           p[k] = uint8_t(uint32_t(item) >> (8 * k));
           p[4 + k] = uint8_t(uint32_t(value) >> (8 * k));
         }
         out->push_back(msg(kCamera, 6, p));
         return true;
       }
       *why = "on, off, preview start|restart|stop, or control ITEM VALUE";
       return false;
     }},
    {"thumbnail", "PATH", "32 2 PATH as UTF-16LE with its terminating 0 (a picture's thumbnail)",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       if (a.empty()) {
         *why = "the picture's path";
         return false;
       }
       std::vector<uint8_t> p;
       append_path(&p, joined(a, 0, a.size()));
       out->push_back(msg(32, 2, p));
       return true;
     }},
    {"play", "PATH", "32 3: 00 TYPE 00, PATH as UTF-16LE with its terminating 0, 00 (TYPE by extension: 0 "
     "picture, 1 video, 2 music, 3 document)",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       if (a.empty()) {
         *why = "the file's path";
         return false;
       }
       const std::string path = joined(a, 0, a.size());
       std::vector<uint8_t> p = {0, file_type(path), 0};
       append_path(&p, path);
       p.push_back(0);
       out->push_back(msg(32, 3, p));
       return true;
     }},
    {"direct-play", "PATH SIZE [lock] [bt]",
     "32 19: 00 TYPE, SIZE (4 bytes LE), PATH as UTF-16LE with its terminating 0, locked 01|00, "
     "visible over Bluetooth 01|00, 6 bytes 00 (a file of this side, copied to the phone's /a/)",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       bool lock = false, bt = false;
       size_t end = a.size();
       while (end > 0 && (a[end - 1] == "lock" || a[end - 1] == "bt")) (a[--end] == "lock" ? lock : bt) = true;
       long size = 0;
       if (end < 2 || !number(a[end - 1], 0, 0xFFFFFFFFL, &size)) {
         *why = "the file's path and size, then lock and bt if so";
         return false;
       }
       const std::string path = joined(a, 0, end - 1);
       std::vector<uint8_t> p = {0, file_type(path)};
       for (int k = 0; k < 4; ++k) p.push_back(uint8_t(uint32_t(size) >> (8 * k)));
       append_path(&p, path);
       p.push_back(lock ? 1 : 0);
       p.push_back(bt ? 1 : 0);
       p.insert(p.end(), 6, 0);
       out->push_back(msg(32, 19, p));
       return true;
     }},
    {"input", "[TEXT]", "32 14 TEXT as UTF-16LE with its terminating 0 (what the user typed on this side's "
     "input screen; none: an empty answer)",
     [](const Args& a, std::vector<Message>* out, std::string*) {
       std::vector<uint8_t> p;
       append_path(&p, joined(a, 0, a.size()));  // with its terminator
       out->push_back(msg(32, 14, p));
       return true;
     }},
    {"memory-confirm", "0|1", "32 18 00|01 (the user's answer to the phone's memory question)",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       long v = 0;
       if (!one_number(a, 0, 1, &v, why)) return false;
       out->push_back(msg(32, 18, {uint8_t(v)}));
       return true;
     }},
    {"earjack", "in|out", "8 2 01|00",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       if (a.size() != 1 || (a[0] != "in" && a[0] != "out")) {
         *why = "in or out";
         return false;
       }
       out->push_back(msg(kSysControl, 2, {uint8_t(a[0] == "in" ? 1 : 0)}));
       return true;
     }},
    {"earjack-key", "N", "8 2 02 N (0 ok, 1 left, 2 right)",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       long v = 0;
       if (!one_number(a, 0, 255, &v, why)) return false;
       out->push_back(msg(kSysControl, 2, {2, uint8_t(v)}));
       return true;
     }},
    {"usb", "plug|unplug|mode ums|mode mtp|mode ask|MODE",
     "plug 8 8 (cable in), unplug 8 10, mode ums 8 4 02 and mode mtp 8 4 01 (the mode of this "
     "connection), mode ask 8 7 03 (ask at each connection), MODE 8 4 MODE (0 Link Desk .. 7 none chosen)",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       if (a.size() == 1 && a[0] == "plug") {
         out->push_back(msg(kSysControl, 8));
       } else if (a.size() == 1 && a[0] == "unplug") {
         out->push_back(msg(kSysControl, 10));
       } else if (a.size() == 2 && a[0] == "mode" && (a[1] == "ums" || a[1] == "mtp")) {
         out->push_back(msg(kSysControl, 4, {uint8_t(a[1] == "ums" ? 2 : 1)}));
       } else if (a.size() == 2 && a[0] == "mode" && a[1] == "ask") {
         out->push_back(msg(kSysControl, 7, {3}));
       } else {
         long v = 0;
         if (!one_number(a, 0, 255, &v, why)) {
           *why = "plug, unplug, mode ums|mtp|ask or a mode number";
           return false;
         }
         out->push_back(msg(kSysControl, 4, {static_cast<uint8_t>(v)}));
       }
       return true;
     }},
    {"card", "insert|remove", "8 6 01|00 (the card as the modem side sees it)",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       if (a.size() != 1 || (a[0] != "insert" && a[0] != "remove")) {
         *why = "insert or remove";
         return false;
       }
       out->push_back(msg(kSysControl, 6, {uint8_t(a[0] == "insert" ? 1 : 0)}));
       return true;
     }},
    {"usb-setting", "MODE", "8 7 MODE", BYTE(kSysControl, 7, 0, 255)},
    {"usb-out", "", "8 10", FIXED(kSysControl, 10)},
    {"linkdesk", "on|off", "8 13 01|00", SWITCH(kSysControl, 13, 1, 0)},
    {"bt-spp", "on|off", "8 14 01|00", SWITCH(kSysControl, 14, 1, 0)},
    {"version", "", "8 5 (ask for the application processor's version)", FIXED(kSysControl, 5)},
    {"exit-apps", "", "8 12 (end every application)", FIXED(kSysControl, 12)},
    {"file-transfer", "on|off", "4 2 01|00 (holds sleep)", SWITCH(kPower, 2, 1, 0)},
    {"amp", "N", "128 1 N (0, 1, 16, 17)", BYTE(kAudio, 1, 0, 255)},
    {"amp-off", "N", "128 2 N (1, 16)", BYTE(kAudio, 2, 0, 255)},
    {"audio-path", "N", "128 3 N (0 normal .. 4 mute)", BYTE(kAudio, 3, 0, 255)},
    {"midi-volume", "N", "128 4 N", BYTE(kAudio, 4, 0, 255)},
    {"bt", "status N | av on|off | hf on|off | play",
     "256 1 N (u16) | 256 6 01 02|03 | 256 6 02 02|03 | 256 11",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       long v = 0;
       if (a.size() == 2 && a[0] == "status" && number(a[1], 0, 0xFFFF, &v)) {
         std::vector<uint8_t> p;
         byteio::push_le16(&p, unsigned(v));
         out->push_back(msg(kBluetooth, 1, p));
         return true;
       }
       if (a.size() == 2 && (a[0] == "av" || a[0] == "hf") && (a[1] == "on" || a[1] == "off")) {
         out->push_back(msg(kBluetooth, 6, {uint8_t(a[0] == "av" ? 1 : 2), uint8_t(a[1] == "on" ? 2 : 3)}));
         return true;
       }
       if (a.size() == 1 && a[0] == "play") {
         out->push_back(msg(kBluetooth, 11));
         return true;
       }
       *why = "status N, av on|off, hf on|off or play";
       return false;
     }},
    {"camera-ui", "", "512 13", FIXED(kCamera, 13)},
    {"selfcam", "start|stop|zoom up|zoom down|bright up|bright down|capture",
     "512 7|8 (the phone's preview for the modem side's camera), 512 9|10|11|12 (zoom and "
     "brightness steps), 512 14 (capture)",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       const std::string what = a.size() == 1 ? a[0] : a.size() == 2 ? a[0] + " " + a[1] : "";
       const struct {
         const char* name;
         uint8_t sub;
       } kSubs[] = {{"start", 7},       {"stop", 8},          {"zoom up", 9}, {"zoom down", 10},
                    {"bright up", 11},  {"bright down", 12},  {"capture", 14}};
       for (const auto& s : kSubs) {
         if (what == s.name) {
           out->push_back(msg(kCamera, s.sub));
           return true;
         }
       }
       *why = "start, stop, zoom up|down, bright up|down or capture";
       return false;
     }},
    {"mp3-status", "", "1024 1", FIXED(kMp3, 1)},
    {"mp3-off", "", "1024 2", FIXED(kMp3, 2)},
    {"db-ready", "", "2048 4", FIXED(kDb, 4)},
    {"screen", "on|off|ap|pre", "65536 1|2|4|3",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       static const char* const kNames[] = {"on", "off", "pre", "ap"};
       for (uint8_t i = 0; i < 4; ++i) {
         if (a.size() == 1 && a[0] == kNames[i]) {
           out->push_back(msg(kStream, uint8_t(i + 1)));
           return true;
         }
       }
       *why = "on, off, ap or pre";
       return false;
     }},
    {"touch", "click|sweep BUTTON [SPEED DIRECTION]",
     "0x10000000 1|2: u32 0, SPEED, DIRECTION (signed), u32 BUTTON",
     [](const Args& a, std::vector<Message>* out, std::string* why) {
       long button = 0, speed = 0, direction = 0;
       if ((a.size() != 2 && a.size() != 4) || (a[0] != "click" && a[0] != "sweep") ||
           !number(a[1], 0, 0xFFFF, &button) ||
           (a.size() == 4 && (!number(a[2], 0, 255, &speed) || !number(a[3], -128, 127, &direction)))) {
         *why = "click or sweep, BUTTON, then SPEED and DIRECTION";
         return false;
       }
       std::vector<uint8_t> p = {0, 0, 0, 0, uint8_t(speed), uint8_t(int8_t(direction))};
       byteio::push_le16(&p, unsigned(button));
       byteio::push_le16(&p, 0);
       out->push_back(msg(kTouchKey, uint8_t(a[0] == "click" ? 1 : 2), p));
       return true;
     }},
    {"panic", "", "0x20000000 3", FIXED(kApControl, 3)},
    {"count-init", "", "0x20000000 6 (reset the camera's file counters)", FIXED(kApControl, 6)},
};

}  // namespace

const std::vector<ConsoleEvent>& console_events() { return kEvents; }

bool build_console_event(const std::vector<std::string>& words, std::vector<Message>* out,
                         std::string* why, bool* found) {
  *found = false;
  if (words.empty()) return false;
  for (const ConsoleEvent& e : kEvents) {
    if (words[0] != e.name) continue;
    *found = true;
    std::string reason;
    if (!e.build(Args(words.begin() + 1, words.end()), out, &reason)) {
      *why = std::string(e.name) + ": " + reason;
      return false;
    }
    return true;
  }
  return false;
}

bool time_payload(const std::string& date, const std::string& clock, std::vector<uint8_t>* out) {
  unsigned y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  char tail = 0;
  if (std::sscanf(date.c_str(), "%4u-%2u-%2u%c", &y, &mo, &d, &tail) != 3 ||
      std::sscanf(clock.c_str(), "%2u:%2u:%2u%c", &h, &mi, &s, &tail) != 3 || mo < 1 || mo > 12 ||
      d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) {
    return false;
  }
  out->clear();
  for (unsigned v : {y, mo, d, h, mi, s}) byteio::push_le16(out, v);
  return true;
}

}  // namespace modem
