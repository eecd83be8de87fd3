#include "platform/dsp/id_record.h"

namespace dsp {
namespace {
constexpr uint16_t kMagic[3] = {0x4453, 0x5052, 0x4F47};  // "DSPROG"
constexpr uint16_t kVersion = 1;
constexpr size_t kNameWords = 16;
constexpr size_t kFillerFirst = 25, kCheck = 112;
}  // namespace

IdWords make_id_record(const IdRecord& id, uint32_t seed) {
  IdWords w{};
  for (int i = 0; i < 3; ++i) w[i] = kMagic[i];
  w[3] = kVersion;
  w[4] = kIdRecordWords;
  for (size_t i = 0; i < id.program.size() && i < 2 * kNameWords; ++i) {
    const auto c = static_cast<uint8_t>(id.program[i]);
    w[5 + i / 2] |= (i % 2 == 0) ? uint16_t(c << 8) : uint16_t(c);
  }
  w[21] = id.capabilities;
  w[22] = static_cast<uint16_t>(id.image_words >> 16);
  w[23] = static_cast<uint16_t>(id.image_words);
  w[24] = id.records;
  uint32_t x = seed | 1;
  for (size_t i = kFillerFirst; i < kCheck; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    w[i] = static_cast<uint16_t>(x);
  }
  uint16_t sum = 0;
  for (size_t i = 0; i < kCheck; ++i) sum = static_cast<uint16_t>(sum + w[i]);
  w[kCheck] = static_cast<uint16_t>(0 - sum);
  return w;
}

bool parse_id_record(const uint16_t* w, IdRecord* out) {
  for (int i = 0; i < 3; ++i) {
    if (w[i] != kMagic[i]) return false;
  }
  if (w[3] != kVersion || w[4] != kIdRecordWords) return false;
  uint16_t sum = 0;
  for (size_t i = 0; i < kIdRecordWords; ++i) sum = static_cast<uint16_t>(sum + w[i]);
  if (sum != 0) return false;
  std::string name;
  for (size_t i = 0; i < 2 * kNameWords; ++i) {
    const auto c = static_cast<char>((i % 2 == 0) ? w[5 + i / 2] >> 8 : w[5 + i / 2] & 0xFF);
    if (c == 0) break;
    if (c < 0x21 || c > 0x7E) return false;
    name.push_back(c);
  }
  if (name.empty()) return false;
  out->program = name;
  out->capabilities = w[21];
  out->image_words = (uint32_t{w[22]} << 16) | w[23];
  out->records = w[24];
  return true;
}

}  // namespace dsp
