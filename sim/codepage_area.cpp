// Provisioning the code-page area.

#include "sim/codepage_area.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "QNV5/BASE/UNICODE/qnv5_codepage_layout.h"
#include "QNV5/PIL/qnv5_pdev_heronp.h"

namespace phonesim {

const uint64_t kCodepageAreaFlashOffset =
    (uint64_t{QNV5_MMC_FIRST_FLASH_SECTOR} + QNV5_CP_AREA_START) * QNV5_CP_SECTOR_SIZE;
const uint64_t kCodepageAreaBytes = uint64_t{QNV5_CP_AREA_SECTORS} * QNV5_CP_SECTOR_SIZE;

namespace {

// A stdio stream closed on every path out.
struct File {
  FILE* f;
  ~File() {
    if (f != nullptr) std::fclose(f);
  }
};

bool read_at(FILE* f, std::vector<uint8_t>& buf, uint64_t at) {
  return fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0 &&
         std::fread(buf.data(), 1, buf.size(), f) == buf.size();
}

}  // namespace

bool provision_codepage_area(const DataFolder& data, const std::string& area_path, bool* written,
                             std::string* error) {
  *written = false;
  std::vector<uint8_t> area(kCodepageAreaBytes), have(kCodepageAreaBytes);
  const File source{std::fopen(area_path.c_str(), "rbe")};
  if (source.f == nullptr || !read_at(source.f, area, 0) || std::fgetc(source.f) != EOF) {
    *error = "cannot read the code-page area " + area_path + " (" +
             std::to_string(kCodepageAreaBytes) + " bytes)";
    return false;
  }
  const File flash{std::fopen(data.flash_image.c_str(), "r+be")};
  if (flash.f == nullptr) {
    *error = "cannot open " + data.flash_image + ": " + std::strerror(errno);
    return false;
  }
  // A flash too short to hold the area reads short: that counts as different.
  if (read_at(flash.f, have, kCodepageAreaFlashOffset) && have == area) return true;
  if (fseeko(flash.f, static_cast<off_t>(kCodepageAreaFlashOffset), SEEK_SET) != 0 ||
      std::fwrite(area.data(), 1, area.size(), flash.f) != area.size() || std::fflush(flash.f) != 0) {
    *error = "cannot write the code-page area into " + data.flash_image + ": " + std::strerror(errno);
    return false;
  }
  *written = true;
  return true;
}

}  // namespace phonesim
