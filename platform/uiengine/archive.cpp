// The resource archive, read through the host's file functions. The host may answer every
// open with the same blob and keep one read position for all of them, so every read here seeks
// first and nothing relies on a position left by an earlier read.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/uiengine/archive_format.h"
#include "platform/uiengine/engine_internal.h"

namespace kengine {
namespace {

bool ReadAt(KCore* core, uint32_t offset, void* out, uint32_t bytes) {
  KHI_FSeek(core->hostData, core->archiveFile, static_cast<int32>(offset), KHI_FSEEK_BEGIN);
  return KHI_FRead(core->hostData, core->archiveFile, static_cast<uint8*>(out),
                   static_cast<int32>(bytes)) == static_cast<int32>(bytes);
}

// The directory, once per core: names with their place in the archive.
bool LoadDirectory(KCore* core) {
  if (core->archiveFile != nullptr) return true;
  core->archiveFile = KHI_FOpen(core->hostData, reinterpret_cast<const int8*>(
                                    core->archiveName.c_str()), KHI_FMODE_READ);
  if (core->archiveFile == nullptr) {
    DebugLine("archive %s cannot be opened", core->archiveName.c_str());
    return false;
  }
  ArchiveHeader header{};
  if (!ReadAt(core, 0, &header, sizeof header) ||
      std::memcmp(header.magic, kArchiveMagic, 4) != 0 || header.version != kArchiveVersion ||
      header.count > 4096) {
    DebugLine("archive %s is not a scene archive", core->archiveName.c_str());
    return false;
  }
  std::vector<ArchiveEntry> entries(header.count);
  if (!ReadAt(core, sizeof header, entries.data(),
              static_cast<uint32_t>(entries.size() * sizeof(ArchiveEntry)))) {
    return false;
  }
  for (const ArchiveEntry& e : entries) {
    const std::string name(e.name, strnlen(e.name, kArchiveNameBytes));
    core->files[name] = {e.offset, e.size};
  }
  return true;
}

}  // namespace

void DebugLine(const char* format, ...) {
  char text[200];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  KHI_DbgPrint(reinterpret_cast<const int8*>(text));
}

bool ReadArchiveFile(KCore* core, const std::string& name, std::vector<uint8_t>* out) {
  if (!LoadDirectory(core)) return false;
  // A name is looked for under each registered directory, the latest (the language's) first,
  // so that a language may replace a file of the base directory.
  for (auto dir = core->directories.rbegin(); dir != core->directories.rend(); ++dir) {
    const auto found = core->files.find(*dir + name);
    if (found == core->files.end()) continue;
    out->resize(found->second.second);
    return ReadAt(core, found->second.first, out->data(), found->second.second);
  }
  const auto plain = core->files.find(name);
  if (plain == core->files.end()) return false;
  out->resize(plain->second.second);
  return ReadAt(core, plain->second.first, out->data(), plain->second.second);
}

const Picture* LoadPicture(KCore* core, const std::string& name) {
  const auto known = core->pictures.find(name);
  if (known != core->pictures.end()) return known->second.get();
  std::vector<uint8_t> bytes;
  if (!ReadArchiveFile(core, name, &bytes) || bytes.size() < sizeof(PictureHeader)) {
    DebugLine("picture %s is missing", name.c_str());
    return nullptr;
  }
  PictureHeader header;
  std::memcpy(&header, bytes.data(), sizeof header);
  if (std::memcmp(header.magic, kPictureMagic, 4) != 0 ||
      bytes.size() < PictureBytes(header.width, header.height)) {
    DebugLine("picture %s is damaged", name.c_str());
    return nullptr;
  }
  auto picture = std::make_unique<Picture>();
  picture->width = header.width;
  picture->height = header.height;
  const size_t n = size_t(header.width) * header.height;
  picture->rgb.resize(n);
  std::memcpy(picture->rgb.data(), bytes.data() + sizeof header, n * 2);
  picture->alpha.assign(bytes.begin() + sizeof header + n * 2,
                        bytes.begin() + sizeof header + n * 3);
  const Picture* result = picture.get();
  core->pictures[name] = std::move(picture);
  return result;
}

}  // namespace kengine
