// The key node. One event per command: no release, no repeat.

#include "SerialKeyServer/inc/PNKey.h"

#include "UIFramework/inc/grafix_system.h"

namespace {

constexpr uint8_t kClick = 0x80;
constexpr uint8_t kSweep = 0x81;

struct Click {
  const char16_t* word;
  int16_t key;
};
const Click kClicks[] = {{u"left", 1}, {u"right", 7}, {u"up", 3}, {u"down", 5}, {u"ok", 4}};

struct Sweep {
  const char16_t* word;
  int16_t strip;
  int16_t direction;
};
const Sweep kSweeps[] = {{u"vld", 8, 2},  {u"vlu", 8, -2}, {u"vrd", 9, 2},  {u"vru", 9, -2},
                         {u"hul", 6, 1},  {u"hur", 6, -1}, {u"hdl", 7, 1},  {u"hdr", 7, -1}};

void Store(uint8_t type, int16_t buttons, int16_t direction) {
  rsEvent event = {};
  event.eventType = type;
  event.eventButtons = buttons;
  event.eventUser[0] = 0;  // a slow sweep
  event.eventUser[1] = direction;
  EVENTH_StoreEvent(&event);
}

}  // namespace

void CPNKey::Parser(wstrvector words) {
  if (words.size() < 2) return;  // "click" or "sweep" alone names no key
  if (words[0] == u"click") {
    for (const Click& c : kClicks) {
      if (words[1] == c.word) return Store(kClick, c.key, 0);
    }
  } else if (words[0] == u"sweep") {
    for (const Sweep& s : kSweeps) {
      if (words[1] == s.word) return Store(kSweep, s.strip, s.direction);
    }
  }
}

void CPNKey::PrintCmd() {
  static const char* const kHelp[] = {
      "\t[==========Key Node ==========]\r\n", "\tclick left \r\n", "\tclick right \r\n",
      "\tclick up \r\n", "\tclick down \r\n", "\tclick ok \r\n", "\tsweep vld \r\n",
      "\tsweep vlu \r\n", "\tsweep vrd \r\n", "\tsweep vru \r\n", "\tsweep hul \r\n",
      "\tsweep hur \r\n", "\tsweep hdl \r\n", "\tsweep hdr \r\n"};
  for (const char* line : kHelp) SHELL_PRINT("%s", line);
}
