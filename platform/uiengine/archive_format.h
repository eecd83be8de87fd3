// The engine's resource archive and picture formats, shared by the engine that reads them and
// the build tool that writes them (tools/menuscene). Little-endian throughout.
//
// Archive: the magic "KTFS", a version word (1), the number of files, then one directory entry
// per file, then the files' bytes. Names are paths ("data/mediamenu/scene.xml"), NUL-padded.
//
// Picture ("*.pic"): the magic "KPIC", width and height (16 bits each), then width x height
// RGB565 pixels row by row from the top, then as many 8-bit coverage values (0 transparent,
// 255 opaque): the pictures are drawn at four times their size and averaged, so that their
// edges blend into whatever lies beneath.

#pragma once

#include <cstdint>

namespace kengine {

inline constexpr char kArchiveMagic[4] = {'K', 'T', 'F', 'S'};
inline constexpr uint32_t kArchiveVersion = 1;
inline constexpr uint32_t kArchiveNameBytes = 56;

struct ArchiveHeader {
  char magic[4];
  uint32_t version;
  uint32_t count;
};
static_assert(sizeof(ArchiveHeader) == 12);

struct ArchiveEntry {
  char name[kArchiveNameBytes];
  uint32_t offset;  // from the archive's first byte
  uint32_t size;
};
static_assert(sizeof(ArchiveEntry) == 64);

inline constexpr char kPictureMagic[4] = {'K', 'P', 'I', 'C'};

struct PictureHeader {
  char magic[4];
  uint16_t width;
  uint16_t height;
};
static_assert(sizeof(PictureHeader) == 8);

inline uint32_t PictureBytes(uint32_t width, uint32_t height) {
  return sizeof(PictureHeader) + width * height * 3;
}

}  // namespace kengine
