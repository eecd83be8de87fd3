// The data folder and its flash image.

#include "sim/data_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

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

}  // namespace phonesim
