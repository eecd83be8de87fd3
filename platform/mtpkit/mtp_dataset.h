// The MTP function kit's dataset helpers: the little-endian wire forms of MTP 1.0 (integers up
// to 128 bits, strings as a count byte of UTF-16 units including the terminating 0, arrays as a
// 32-bit element count followed by the elements) and the container that frames every command,
// data phase, response and event. A reader never looks past the bytes it was given: every
// read answers false once the data run out, and leaves the reader failed.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/port/byte_io.h"

namespace mtpkit {

inline constexpr uint16_t kContainerCommand = 1;
inline constexpr uint16_t kContainerData = 2;
inline constexpr uint16_t kContainerResponse = 3;
inline constexpr uint16_t kContainerEvent = 4;
inline constexpr uint32_t kContainerHeader = 12;
inline constexpr std::size_t kMaxParams = 5;
inline constexpr std::size_t kMaxStringUnits = 254;  // plus the terminator: a count of 255

class DatasetWriter {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v) { byteio::push_le(&bytes_, v, 2); }
  void u32(uint32_t v) { byteio::push_le(&bytes_, v, 4); }
  void u64(uint64_t v) { byteio::push_le(&bytes_, v, 8); }
  void u128(uint64_t low, uint64_t high) {
    u64(low);
    u64(high);
  }
  // An empty text is the count 0 alone; a longer text than the count byte holds is cut.
  void string(const std::u16string& text);
  void array16(const std::vector<uint16_t>& values);
  void array32(const std::vector<uint32_t>& values);
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

class DatasetReader {
 public:
  DatasetReader(const uint8_t* data, std::size_t length) : in_(data, length) {}
  bool u8(uint8_t* v);
  bool u16(uint16_t* v);
  bool u32(uint32_t* v);
  bool u64(uint64_t* v);
  bool u128(uint64_t* low, uint64_t* high);
  // A string whose count says more than the data hold, or whose last unit is not the
  // terminator, is refused.
  bool string(std::u16string* text);
  // Arrays are refused when their count says more elements than the data hold.
  bool array16(std::vector<uint16_t>* values);
  bool array32(std::vector<uint32_t>* values);
  std::size_t left() const { return in_.ok() ? in_.left() : 0; }
  bool failed() const { return !in_.ok(); }

 private:
  byteio::reader in_;
};

struct Container {
  uint32_t length = 0;  // the container's own length field
  uint16_t type = 0;
  uint16_t code = 0;
  uint32_t transaction = 0;
  std::array<uint32_t, kMaxParams> params{};
  uint8_t num_params = 0;
};

// A command, response or event container with its parameters.
std::vector<uint8_t> pack_container(uint16_t type, uint16_t code, uint32_t transaction,
                                    const std::vector<uint32_t>& params);
// The header of a data container carrying `payload_length` bytes after it.
std::vector<uint8_t> pack_data_header(uint16_t code, uint32_t transaction, uint64_t payload_length);
// A command, response or event container as received: its length field at least the header,
// no more than was received, whole parameters, at most five of them.
bool parse_container(const uint8_t* data, std::size_t received, Container* out);

}  // namespace mtpkit
