// Byte order and bounded reading for every parser of bytes that come from outside: media files,
// tags, picture headers, link records, USB packets. The loads read a fixed slice the caller has
// already bounded; the reader checks every read against its end. A read past the end gives 0,
// moves nothing and leaves the reader failed, so a parser reads a whole record and asks once
// whether it was all there. The writer does the same for records the phone builds.

#pragma once

#include <cstring>
#include <vector>

#include "base/types.h"

namespace bytes {

// ---- Fixed slices ----

inline UINT16 Be16(const UINT8* p) { return static_cast<UINT16>(p[0] << 8 | p[1]); }
inline UINT32 Be24(const UINT8* p) { return UINT32{p[0]} << 16 | UINT32{p[1]} << 8 | p[2]; }
inline UINT32 Be32(const UINT8* p) { return UINT32{Be16(p)} << 16 | Be16(p + 2); }
inline UINT64 Be64(const UINT8* p) { return UINT64{Be32(p)} << 32 | Be32(p + 4); }
inline UINT16 Le16(const UINT8* p) { return static_cast<UINT16>(p[1] << 8 | p[0]); }
inline UINT32 Le24(const UINT8* p) { return UINT32{p[2]} << 16 | UINT32{p[1]} << 8 | p[0]; }
inline UINT32 Le32(const UINT8* p) { return UINT32{Le16(p + 2)} << 16 | Le16(p); }
inline UINT64 Le64(const UINT8* p) { return UINT64{Le32(p + 4)} << 32 | Le32(p); }

// n bytes (up to 8) as one number, for fields whose width comes with the record.
inline UINT64 BeN(const UINT8* p, UINT32 n) {
  UINT64 v = 0;
  for (UINT32 i = 0; i < n; ++i) v = v << 8 | p[i];
  return v;
}
inline UINT64 LeN(const UINT8* p, UINT32 n) {
  UINT64 v = 0;
  for (UINT32 i = n; i != 0; --i) v = v << 8 | p[i - 1];
  return v;
}

inline void PutBe16(UINT8* p, UINT32 v) {
  p[0] = static_cast<UINT8>(v >> 8);
  p[1] = static_cast<UINT8>(v);
}
inline void PutBe24(UINT8* p, UINT32 v) {
  p[0] = static_cast<UINT8>(v >> 16);
  PutBe16(p + 1, v);
}
inline void PutBe32(UINT8* p, UINT32 v) {
  PutBe16(p, v >> 16);
  PutBe16(p + 2, v);
}
inline void PutLe16(UINT8* p, UINT32 v) {
  p[0] = static_cast<UINT8>(v);
  p[1] = static_cast<UINT8>(v >> 8);
}
inline void PutLe32(UINT8* p, UINT32 v) {
  PutLe16(p, v);
  PutLe16(p + 2, v >> 16);
}

// Appends to a record that grows (a message the phone builds for the modem side).
inline void AppendLe16(std::vector<UINT8>* m, UINT32 v) {
  m->push_back(static_cast<UINT8>(v));
  m->push_back(static_cast<UINT8>(v >> 8));
}
inline void AppendLe32(std::vector<UINT8>* m, UINT32 v) {
  AppendLe16(m, v);
  AppendLe16(m, v >> 16);
}

// Records of 16-bit words (the DSP's messages): a 32-bit value as two words, the high one first.
inline void PutWords32(UINT16* w, UINT32 v) {
  w[0] = static_cast<UINT16>(v >> 16);
  w[1] = static_cast<UINT16>(v);
}

// ---- Bounded reading ----

class Reader {
 public:
  Reader(const void* data, UINT32 size) : data_(static_cast<const UINT8*>(data)), size_(data ? size : 0) {}

  bool Ok() const { return ok_; }
  // A value the parser refuses fails the record as a short read would.
  void Fail() { ok_ = false; }
  UINT32 Pos() const { return pos_; }
  UINT32 Size() const { return size_; }
  UINT32 Left() const { return size_ - pos_; }
  const UINT8* Here() const { return data_ + pos_; }

  // The next n bytes, or nullptr (and failed) when fewer are left.
  const UINT8* Take(UINT32 n) {
    if (!ok_ || n > Left()) {
      ok_ = false;
      return nullptr;
    }
    const UINT8* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  bool Skip(UINT32 n) { return Take(n) != nullptr; }
  bool Seek(UINT32 at) {
    if (!ok_ || at > size_) return ok_ = false;
    pos_ = at;
    return true;
  }
  bool Copy(void* out, UINT32 n) {
    const UINT8* p = Take(n);
    if (p != nullptr && n != 0) std::memcpy(out, p, n);
    return p != nullptr;
  }

  UINT8 U8() { const UINT8* p = Take(1); return p ? p[0] : 0; }
  UINT16 Be16() { const UINT8* p = Take(2); return p ? bytes::Be16(p) : 0; }
  UINT32 Be24() { const UINT8* p = Take(3); return p ? bytes::Be24(p) : 0; }
  UINT32 Be32() { const UINT8* p = Take(4); return p ? bytes::Be32(p) : 0; }
  UINT64 Be64() { const UINT8* p = Take(8); return p ? bytes::Be64(p) : 0; }
  UINT16 Le16() { const UINT8* p = Take(2); return p ? bytes::Le16(p) : 0; }
  UINT32 Le32() { const UINT8* p = Take(4); return p ? bytes::Le32(p) : 0; }
  UINT64 Le64() { const UINT8* p = Take(8); return p ? bytes::Le64(p) : 0; }
  // A little-endian number of n bytes, n up to 8 (a field whose width comes with the record).
  UINT64 LeN(UINT32 n) {
    const UINT8* p = n <= 8 ? Take(n) : nullptr;
    if (p == nullptr) {
      ok_ = false;
      return 0;
    }
    return bytes::LeN(p, n);
  }

 private:
  const UINT8* data_;
  UINT32 size_;
  UINT32 pos_ = 0;
  bool ok_ = true;
};

// ---- Bounded writing ----

class Writer {
 public:
  Writer(void* data, UINT32 size) : data_(static_cast<UINT8*>(data)), size_(data ? size : 0) {}

  bool Ok() const { return ok_; }
  UINT32 Pos() const { return pos_; }
  UINT8* Data() const { return data_; }
  UINT8* Here() const { return data_ + pos_; }

  // Room for the next n bytes, or nullptr (and failed) when the buffer is full.
  UINT8* Take(UINT32 n) {
    if (!ok_ || n > size_ - pos_) {
      ok_ = false;
      return nullptr;
    }
    UINT8* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  bool Copy(const void* from, UINT32 n) {
    UINT8* p = Take(n);
    if (p != nullptr && n != 0) std::memcpy(p, from, n);
    return p != nullptr;
  }
  bool Zeros(UINT32 n) {
    UINT8* p = Take(n);
    if (p != nullptr && n != 0) std::memset(p, 0, n);
    return p != nullptr;
  }

  bool U8(UINT32 v) { UINT8* p = Take(1); if (p) p[0] = static_cast<UINT8>(v); return p != nullptr; }
  bool Be16(UINT32 v) { UINT8* p = Take(2); if (p) PutBe16(p, v); return p != nullptr; }
  bool Be32(UINT32 v) { UINT8* p = Take(4); if (p) PutBe32(p, v); return p != nullptr; }
  bool Le16(UINT32 v) { UINT8* p = Take(2); if (p) PutLe16(p, v); return p != nullptr; }
  bool Le32(UINT32 v) { UINT8* p = Take(4); if (p) PutLe32(p, v); return p != nullptr; }
  bool Le64(UINT64 v) { return Le32(static_cast<UINT32>(v)) && Le32(static_cast<UINT32>(v >> 32)); }
  // v little-endian in n bytes, n up to 8.
  bool LeN(UINT64 v, UINT32 n) {
    UINT8* p = n <= 8 ? Take(n) : nullptr;
    if (p == nullptr) return ok_ = false;
    for (UINT32 i = 0; i < n; ++i, v >>= 8) p[i] = static_cast<UINT8>(v);
    return true;
  }

 private:
  UINT8* data_;
  UINT32 size_;
  UINT32 pos_ = 0;
  bool ok_ = true;
};

// ---- Bit fields of headers, most significant bit first ----

class BitReader {
 public:
  BitReader(const UINT8* data, UINT32 size) : data_(data), bits_(data ? UINT64{size} * 8 : 0) {}

  bool Ok() const { return ok_; }
  UINT64 BitPos() const { return pos_; }

  // The next n bits (n up to 32) as a number; 0 (and failed) past the end.
  UINT32 Bits(unsigned n) {
    if (!ok_ || n > 32 || n > bits_ - pos_) {
      ok_ = false;
      return 0;
    }
    UINT32 v = 0;
    for (; n != 0; --n, ++pos_) v = v << 1 | ((data_[pos_ >> 3] >> (7 - (pos_ & 7))) & 1u);
    return v;
  }
  bool Skip(UINT32 n) {
    if (!ok_ || n > bits_ - pos_) return ok_ = false;
    pos_ += n;
    return true;
  }

 private:
  const UINT8* data_;
  UINT64 bits_;
  UINT64 pos_ = 0;
  bool ok_ = true;
};

}  // namespace bytes
