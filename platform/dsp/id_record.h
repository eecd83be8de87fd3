// The identity record every code image carries at DSP word 0x7F80: 113 words that name the
// program the image holds. The images are our own (tools/dspimages writes them); the record is
// how the DSP stand-in knows which of its programs a download started, since the images'
// other words are filler, not code.
//
//   word 0..2    magic "DSPROG" (two characters a word, the first in the high byte)
//   word 3       format version (1)
//   word 4       113, the record's length
//   word 5..20   the program's name, two characters a word, zero padded (at most 32)
//   word 21      capabilities: kCapRegisterCommands, the serial-port register commands
//   word 22..23  the image's total words, high half first
//   word 24      the image's record count
//   word 25..111 filler
//   word 112     check word: the 16-bit sum of all 113 words is 0

#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dsp {

inline constexpr uint16_t kIdRecordAddress = 0x7F80;
inline constexpr uint16_t kIdRecordWords = 113;
inline constexpr uint16_t kCapRegisterCommands = 0x0001;

struct IdRecord {
  std::string program;
  uint16_t capabilities = 0;
  uint32_t image_words = 0;
  uint16_t records = 0;
};

using IdWords = std::array<uint16_t, kIdRecordWords>;

// The record's words; `filler` seeds words 25..111.
IdWords make_id_record(const IdRecord& id, uint32_t filler_seed);
// False when the words are no valid record (magic, version, length, name or check word).
bool parse_id_record(const uint16_t* words, IdRecord* out);

}  // namespace dsp
