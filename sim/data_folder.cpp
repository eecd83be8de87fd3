// The data folder and its flash image.

#include "sim/data_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace phonesim {
namespace {

// A blank flash is a hole of the right length: ftruncate allocates nothing, so a fresh phone
// costs no disk space until the firmware formats it, and no time writing zeroes.
bool create_blank_image(const std::string& path, bool* created, std::string* error) {
  *created = false;
  // O_EXCL: an image that appeared meanwhile (another phonesim on the same folder) is never
  // truncated.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno != EEXIST) {
      *error = "cannot create " + path + ": " + std::strerror(errno);
      return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      *error = path + " exists but is not a regular file";
      return false;
    }
    return true;
  }
  if (::ftruncate(fd, static_cast<off_t>(kFlashImageBytes)) != 0) {
    *error = "cannot size " + path + ": " + std::strerror(errno);
    ::close(fd);
    ::unlink(path.c_str());  // a short image would pass for a flash on the next run
    return false;
  }
  ::close(fd);
  *created = true;
  return true;
}

}  // namespace

bool prepare_data_folder(const std::string& dir, DataFolder* out, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir, ec)) {
    *error = "cannot use data folder " + dir + ": " +
             (ec ? ec.message() : std::string("not a directory"));
    return false;
  }
  DataFolder folder;
  folder.dir = dir;
  folder.flash_image = (fs::path(dir) / kFlashImageName).string();
  if (!create_blank_image(folder.flash_image, &folder.flash_created, error)) return false;
  *out = folder;
  return true;
}

namespace {

// A descriptor closed on every path out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool read_fully(int fd, uint8_t* buf, size_t len, uint64_t at) {
  while (len > 0) {
    const ssize_t n = ::pread(fd, buf, len, static_cast<off_t>(at));
    if (n <= 0) return false;
    buf += n;
    len -= static_cast<size_t>(n);
    at += static_cast<uint64_t>(n);
  }
  return true;
}

bool write_fully(int fd, const uint8_t* buf, size_t len, uint64_t at) {
  while (len > 0) {
    const ssize_t n = ::pwrite(fd, buf, len, static_cast<off_t>(at));
    if (n <= 0) return false;
    buf += n;
    len -= static_cast<size_t>(n);
    at += static_cast<uint64_t>(n);
  }
  return true;
}

}  // namespace

bool provision_resource_image(const DataFolder& data, const std::string& image_path,
                              bool* written, std::string* error) {
  *written = false;
  const Fd image{::open(image_path.c_str(), O_RDONLY | O_CLOEXEC)};
  struct stat st {};
  if (image.fd < 0 || ::fstat(image.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = "cannot read the resource image " + image_path;
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size == 0 || size > kResourceImageMaxBytes) {
    *error = "the resource image " + image_path + " does not fit the paged window (" +
             std::to_string(size) + " bytes)";
    return false;
  }
  const Fd flash{::open(data.flash_image.c_str(), O_RDWR | O_CLOEXEC)};
  if (flash.fd < 0) {
    *error = "cannot open " + data.flash_image + ": " + std::strerror(errno);
    return false;
  }
  // Chunk by chunk: an image already in place costs one read of it and no write. The chunks
  // are small so that the buffers stay few pages: each new page costs a host fault, and on a
  // virtual machine those cost far more than the extra reads.
  constexpr size_t kChunk = 128u << 10;
  std::vector<uint8_t> want(kChunk), have(kChunk);
  for (uint64_t done = 0; done < size; done += kChunk) {
    const size_t len = static_cast<size_t>(std::min<uint64_t>(kChunk, size - done));
    const uint64_t at = kResourceImageFlashOffset + done;
    if (!read_fully(image.fd, want.data(), len, done)) {
      *error = "cannot read the resource image " + image_path;
      return false;
    }
    // A flash shorter than the image's place reads short: that counts as different.
    if (read_fully(flash.fd, have.data(), len, at) &&
        std::memcmp(want.data(), have.data(), len) == 0)
      continue;
    if (!write_fully(flash.fd, want.data(), len, at)) {
      *error = "cannot write the resource image into " + data.flash_image + ": " +
               std::strerror(errno);
      return false;
    }
    *written = true;
  }
  return true;
}

}  // namespace phonesim
