// Hand-built AVI and ASF pieces for the parser tests: RIFF chunks and lists, the stream
// headers and formats, idx1 entries; ASF header objects, data packets with single or
// compressed payloads, and the simple index. All values little-endian.

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace container_test {

inline std::string L16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
inline std::string L32(uint32_t v) { return L16(v) + L16(v >> 16); }
inline std::string L64(uint64_t v) { return L32(static_cast<uint32_t>(v)) + L32(static_cast<uint32_t>(v >> 32)); }

// ---- AVI ----

inline std::string Chunk(const std::string& id, const std::string& body) {
  return id + L32(static_cast<uint32_t>(body.size())) + body;
}
inline std::string List(const std::string& type, const std::string& body) {
  return "LIST" + L32(static_cast<uint32_t>(4 + body.size())) + type + body;
}
inline std::string Avih(uint32_t frames = 50, uint32_t w = 64, uint32_t h = 48) {
  return Chunk("avih", L32(40000) + L32(0) + L32(0) + L32(0x10) + L32(frames) + L32(0) + L32(2) + L32(0) + L32(w) +
                           L32(h) + std::string(16, '\0'));
}
inline std::string Strh(const std::string& type, std::string handler, uint32_t scale, uint32_t rate, uint32_t length,
                        uint32_t quality = 0) {
  handler.resize(4, '\0');
  return Chunk("strh", type + handler + L32(0) + L16(0) + L16(0) + L32(0) + L32(scale) + L32(rate) + L32(0) +
                           L32(length) + L32(0) + L32(quality) + L32(0) + std::string(8, '\0'));
}
inline std::string StrfVideo(uint32_t w, uint32_t h, std::string fourcc) {
  fourcc.resize(4, '\0');
  return Chunk("strf", L32(40) + L32(w) + L32(h) + L16(1) + L16(24) + fourcc + std::string(20, '\0'));
}
inline std::string StrfAudio(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t bytes_per_sec, uint16_t align) {
  return Chunk("strf", L16(tag) + L16(channels) + L32(rate) + L32(bytes_per_sec) + L16(align) + L16(16) + L16(0));
}
inline std::string Strl(const std::string& body) { return List("strl", body); }
inline std::string Idx(const std::string& id, uint32_t flags, uint32_t offset, uint32_t size) {
  return id + L32(flags) + L32(offset) + L32(size);
}
inline std::string Riff(const std::string& body) {
  return "RIFF" + L32(static_cast<uint32_t>(4 + body.size())) + "AVI " + body;
}

// ---- ASF ----

inline std::string Guid(const char* bytes) { return std::string(bytes, 16); }
inline const std::string kHeaderGuid = Guid("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C");
inline const std::string kDataGuid = Guid("\x36\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C");
inline const std::string kFilePropsGuid = Guid("\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65");
inline const std::string kStreamPropsGuid = Guid("\x91\x07\xDC\xB7\xB7\xA9\xCF\x11\x8E\xE6\x00\xC0\x0C\x20\x53\x65");
inline const std::string kVideoGuid = Guid("\xC0\xEF\x19\xBC\x4D\x5B\xCF\x11\xA8\xFD\x00\x80\x5F\x5C\x44\x2B");
inline const std::string kAudioGuid = Guid("\x40\x9E\x69\xF8\x4D\x5B\xCF\x11\xA8\xFD\x00\x80\x5F\x5C\x44\x2B");
inline const std::string kContentGuid = Guid("\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C");
inline const std::string kIndexGuid = Guid("\x90\x08\x00\x33\xB1\xE5\xCF\x11\x89\xF4\x00\xA0\xC9\x03\x49\xCB");

inline std::string Object(const std::string& guid, const std::string& body) {
  return guid + L64(24 + body.size()) + body;
}

// What a hand-built ASF file holds: video as stream 1, audio (WMA v2) as stream 2.
struct AsfLayout {
  bool video = true, audio = true;
  uint32_t width = 64, height = 48;
  std::string fourcc = "WMV3";
  std::string codec_data = "";
  uint32_t packet_size = 256;
  uint32_t duration_ms = 3000, preroll = 0;
  uint32_t flags = 2;
  std::string title;
  uint32_t index_entries = 0;  // 0: no index object
};

struct AsfPayloadBytes {
  std::string bytes;
  int count;  // payloads it adds to the packet's count byte
};

// One payload with replicated data (object size and presentation time).
inline AsfPayloadBytes Payload(int stream, bool key, int object, uint32_t offset, uint32_t object_size, uint32_t time,
                               const std::string& data) {
  return {std::string(1, static_cast<char>(stream | (key ? 0x80 : 0))) + std::string(1, static_cast<char>(object)) +
              L32(offset) + std::string(1, 8) + L32(object_size) + L32(time) +
              L16(static_cast<uint32_t>(data.size())) + data,
          1};
}
// A compressed payload: `subs` holds size-prefixed sub-payloads, `delta` ms apart.
inline AsfPayloadBytes Compressed(int stream, bool key, int object, uint32_t time, int delta, const std::string& subs) {
  return {std::string(1, static_cast<char>(stream | (key ? 0x80 : 0))) + std::string(1, static_cast<char>(object)) +
              L32(time) + std::string(1, 1) + std::string(1, static_cast<char>(delta)) +
              L16(static_cast<uint32_t>(subs.size())) + subs,
          1};
}

// A data packet of `size` bytes with several payloads (word lengths), padded with zeros.
inline std::string AsfPacket(const std::vector<AsfPayloadBytes>& payloads, uint32_t size, uint32_t send_time = 0) {
  std::string p = std::string("\x82\x00\x00", 3) + "\x09\x5D" + std::string(1, 0) + L32(send_time) + L16(0);
  p += static_cast<char>(static_cast<int>(payloads.size()) | 0x80);
  for (const AsfPayloadBytes& b : payloads) p += b.bytes;
  if (p.size() < size) p.resize(size, '\0');
  return p;
}

inline std::string Asf(const AsfLayout& s, const std::vector<std::string>& packets) {
  std::string objects;
  const uint64_t play = uint64_t{s.duration_ms + s.preroll} * 10000;
  objects += Object(kFilePropsGuid, std::string(16, '\0') + L64(0) + L64(0) + L64(packets.size()) + L64(play) +
                                        L64(play) + L64(s.preroll) + L32(s.flags) + L32(s.packet_size) +
                                        L32(s.packet_size) + L32(100000));
  const auto stream = [](const std::string& type, int number, const std::string& specific) {
    return Object(kStreamPropsGuid, type + std::string(16, '\0') + L64(0) + L32(static_cast<uint32_t>(specific.size())) +
                                        L32(0) + L16(static_cast<uint32_t>(number)) + L32(0) + specific);
  };
  if (s.video) {
    std::string fourcc = s.fourcc;
    fourcc.resize(4, '\0');
    const std::string bih = L32(static_cast<uint32_t>(40 + s.codec_data.size())) + L32(s.width) + L32(s.height) +
                            L16(1) + L16(24) + fourcc + std::string(20, '\0') + s.codec_data;
    objects += stream(kVideoGuid, 1,
                      L32(s.width) + L32(s.height) + std::string(1, 2) + L16(static_cast<uint32_t>(bih.size())) + bih);
  }
  if (s.audio) {
    objects += stream(kAudioGuid, 2, L16(353) + L16(1) + L32(8000) + L32(1000) + L16(64) + L16(16) + L16(10) +
                                         L32(512) + L16(0x17) + std::string(4, '\0'));
  }
  if (!s.title.empty()) {
    objects += Object(kContentGuid, L16(static_cast<uint32_t>(s.title.size())) + L16(0) + L16(0) + L16(0) + L16(0) + s.title);
  }
  std::string file = kHeaderGuid + L64(30 + objects.size()) + L32(4) + "\x01\x02" + objects;
  file += kDataGuid + L64(50 + packets.size() * s.packet_size) + std::string(16, '\0') + L64(packets.size()) + "\x01\x01";
  for (const std::string& p : packets) {
    std::string q = p;
    q.resize(s.packet_size, '\0');
    file += q;
  }
  if (s.index_entries != 0) {
    std::string entries;
    for (uint32_t i = 0; i < s.index_entries; ++i) entries += L32(i % packets.size()) + L16(1);
    file += Object(kIndexGuid, std::string(16, '\0') + L64(uint64_t{1000} * 10000) + L32(1) + L32(s.index_entries) + entries);
  }
  // The file size in the file properties.
  const std::string size = L64(file.size());
  file.replace(30 + 24 + 16, 8, size);
  return file;
}

}  // namespace container_test
