#include "Apps/Common/inc/IPTCParser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "DBGUTL/debug.h"
#include "QNV5/API/qnv5.h"
#include "SysUtil/textconv.h"
#include "SysUtil/byte_stream.h"

namespace {

const UCHAR JPG_Header[11] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00};
const char Photoshop_Header[14] = "Photoshop 3.0";  // with its terminating zero
const char Photoshop_8BIM[] = "8BIM";
const UCHAR Photoshop_1C02[2] = {0x1C, 0x02};
const UCHAR kApp13[2] = {0xFF, 0xED};
const UCHAR kIptcResource[2] = {0x04, 0x04};
constexpr UCHAR kObjectName = 5;

unsigned long Be16(const UCHAR* p) { return bytes::Be16(p); }

}  // namespace

CIPTCParser::~CIPTCParser() { std::free(mFileBuffer); }

void CIPTCParser::InitTagData() {
  std::free(mFileBuffer);
  mFileBuffer = nullptr;
  mSize = 0;
  std::memset(mObjectName, 0, sizeof mObjectName);
}

int CIPTCParser::ReadData(const t_char* aFilePath) {
  const t_int32 fd = qnv5_open(aFilePath, O_RDONLY);
  if (fd < 0) {
    DBG_LINE(0x1, "[IPTC] File open error!!! ");
    return -1;
  }
  const off_t end = qnv5_lseek(fd, 0, SEEK_END);
  qnv5_lseek(fd, 0, SEEK_SET);
  const unsigned long size = end < 0 ? 0 : std::min<unsigned long>(static_cast<unsigned long>(end), KFileSize);
  mFileBuffer = static_cast<UCHAR*>(std::calloc(1, size ? size : 1));
  const t_int32 got = mFileBuffer == nullptr ? -1 : qnv5_read(fd, mFileBuffer, static_cast<t_uint32>(size));
  qnv5_close(fd);
  if (got < 12) return -1;
  mSize = static_cast<unsigned long>(got);
  return 0;
}

int CIPTCParser::Parse(const t_char* aFilePath) {
  InitTagData();
  if (ReadData(aFilePath) != 0) return -1;
  return ParseBuffer();
}

int CIPTCParser::ParseBytes(const UCHAR* data, unsigned long size) {
  InitTagData();
  size = std::min<unsigned long>(size, KFileSize);
  if (size < 12) return -1;
  mFileBuffer = static_cast<UCHAR*>(std::malloc(size));
  if (mFileBuffer == nullptr) return -1;
  std::memcpy(mFileBuffer, data, size);
  mSize = size;
  return ParseBuffer();
}

int CIPTCParser::ParseBuffer() {
  UCHAR* block = nullptr;
  if (std::memcmp(mFileBuffer, JPG_Header, sizeof JPG_Header) == 0) {
    unsigned long len = 0;
    UCHAR* app13 = GetAppHeader(mFileBuffer + 20, reinterpret_cast<const char*>(kApp13), len);
    if (app13 == nullptr || len < sizeof Photoshop_Header ||
        std::memcmp(app13, Photoshop_Header, sizeof Photoshop_Header) != 0) {
      return -1;
    }
    block = Get8BIMHeader(app13, reinterpret_cast<const char*>(kIptcResource), len);
  } else {
    block = Get8BIMHeader(mFileBuffer, reinterpret_cast<const char*>(kIptcResource),
                          std::min<unsigned long>(mSize, KHeaderSize));
  }
  if (block == nullptr) return -1;
  ParseHeader(block);
  return 0;
}

UCHAR* CIPTCParser::GetAppHeader(UCHAR* file, const char* type, unsigned long& len) {
  const UCHAR* end = mFileBuffer + mSize;
  UCHAR* p = file;
  len = 0;
  while (p + 4 <= end) {
    const unsigned long l = Be16(p + 2);
    len = l >= 2 ? l - 2 : 0;
    if (len > KFileSize) {
      len = KFileSize;
      return nullptr;
    }
    if (p[0] == 0xFF && p[1] == 0xDA) {
      len = 0;
      return nullptr;
    }
    if (static_cast<unsigned long>(end - (p + 4)) < len) return nullptr;  // runs past the bytes read
    if (std::memcmp(p, type, 2) == 0) return p + 4;
    if (l < 2) return nullptr;  // a length that would not move the walk on
    p += 4 + len;
  }
  return nullptr;
}

UCHAR* CIPTCParser::Get8BIMHeader(UCHAR* buffer, const char* type, unsigned long len) {
  const UCHAR* end = mFileBuffer + mSize;
  const unsigned long room = static_cast<unsigned long>(end - buffer);
  len = std::min(len, room);
  for (unsigned long i = 0; i + 7 <= len; ++i) {
    UCHAR* b = buffer + i;
    if (std::memcmp(b, Photoshop_8BIM, 4) != 0 || std::memcmp(b + 4, type, 2) != 0) continue;
    const unsigned long f = (static_cast<unsigned long>(b[6]) + 2) & ~1ul;  // n + 1, even
    // The size's low half and at least its own two bytes must lie inside what was read.
    if (i + 10 + f > len) return nullptr;
    return b + 8 + f;
  }
  return nullptr;
}

unsigned long CIPTCParser::GetNextHeaderInfo(const UCHAR* buffer, UCHAR* type, UCHAR*) {
  if (std::memcmp(buffer, Photoshop_1C02, 2) != 0) return 0;
  *type = buffer[2];
  return Be16(buffer + 3);
}

void CIPTCParser::ParseHeader(UCHAR* buffer) {
  const UCHAR* end = mFileBuffer + mSize;
  const unsigned long total = Be16(buffer);
  const UCHAR* data = buffer + 2;
  const unsigned long room = static_cast<unsigned long>(end - data);
  for (unsigned long pos = 0; pos < total && pos + 5 <= room;) {
    UCHAR type = 0;
    const unsigned long length = GetNextHeaderInfo(data + pos, &type, nullptr);
    if (length == 0) return;
    if (type == kObjectName) {
      char text[KBufSize] = {};
      const unsigned long n = std::min({length, static_cast<unsigned long>(KBufSize - 1), room - pos - 5});
      std::memcpy(text, data + pos + 5, n);
      make_unicode_string(mObjectName, text);
      return;
    }
    pos += 5 + length;
  }
}
