// An independent reader of a stored panic record: the slot's bytes taken apart by the record's
// published byte offsets (little-endian), not through the firmware's own structure, so a
// layout mistake on either side shows.

#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testsupport {

struct DecodedPanicRecord {
  uint32_t magic = 0;
  uint32_t rev = 0;
  int32_t time[9] = {};  // sec, min, hour, mday, mon, year, wday, yday, isdst
  uint8_t code[4] = {};
  uint32_t ver = 0;
  std::string file;
  bool file_terminated = false;
  uint32_t line = 0;
  int32_t flip = 0;
  uint32_t history_in = 0;
  int32_t history_out = 0;
  std::vector<std::string> history;  // the ring's texts, oldest first
  std::string ap_version;
  bool ap_version_terminated = false;
  uint32_t reg[37] = {};
  uint16_t state_marker = 0;
  uint16_t state_count = 0;
};

namespace panic_record_offsets {
inline constexpr size_t kMagic = 0, kRev = 4, kTime = 8, kCode = 44, kVer = 48, kFName = 52,
                        kLine = 180, kFlip = 184, kMessage = 32956, kMessageSize = 92160,
                        kAPVer = 125116, kReg = 125244, kStateQueue = 125392;
inline constexpr size_t kSlotBytes = 131072;
}  // namespace panic_record_offsets

inline uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
inline uint16_t le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// A terminated text in a fixed field; `terminated` says whether a NUL came before its end.
inline std::string field_text(const std::vector<uint8_t>& b, size_t at, size_t size,
                              bool* terminated) {
  std::string s;
  *terminated = false;
  for (size_t i = 0; i < size; ++i) {
    if (b[at + i] == 0) {
      *terminated = true;
      break;
    }
    s += static_cast<char>(b[at + i]);
  }
  return s;
}

inline DecodedPanicRecord decode_panic_record(const std::vector<uint8_t>& slot) {
  namespace o = panic_record_offsets;
  DecodedPanicRecord r;
  r.magic = le32(slot, o::kMagic);
  r.rev = le32(slot, o::kRev);
  for (int i = 0; i < 9; ++i) r.time[i] = static_cast<int32_t>(le32(slot, o::kTime + 4 * i));
  std::memcpy(r.code, &slot[o::kCode], 4);
  r.ver = le32(slot, o::kVer);
  r.file = field_text(slot, o::kFName, 128, &r.file_terminated);
  r.line = le32(slot, o::kLine);
  r.flip = static_cast<int32_t>(le32(slot, o::kFlip));
  r.ap_version = field_text(slot, o::kAPVer, 128, &r.ap_version_terminated);
  for (int i = 0; i < 37; ++i) r.reg[i] = le32(slot, o::kReg + 4 * i);
  r.state_marker = le16(slot, o::kStateQueue);
  r.state_count = le16(slot, o::kStateQueue + 2);

  // The history: two words of positions, then the ring of NUL-terminated texts.
  r.history_in = le32(slot, o::kMessage);
  r.history_out = static_cast<int32_t>(le32(slot, o::kMessage + 4));
  const size_t ring = o::kMessage + 8, size = o::kMessageSize - 8;
  if (r.history_in <= size) {
    std::string all;
    if (r.history_out == 0) {
      all.assign(reinterpret_cast<const char*>(&slot[ring]), r.history_in);
    } else {
      all.assign(reinterpret_cast<const char*>(&slot[ring + r.history_in]), size - r.history_in);
      all.append(reinterpret_cast<const char*>(&slot[ring]), r.history_in);
    }
    std::string text;
    for (char c : all) {
      if (c != 0) {
        text += c;
      } else if (!text.empty()) {
        r.history.push_back(text);
        text.clear();
      }
    }
  }
  return r;
}

}  // namespace testsupport
