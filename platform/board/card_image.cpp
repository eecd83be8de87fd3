// Image files behind the card models.

#include "platform/board/card_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace board {

std::unique_ptr<CardImage> CardImage::open(const std::string& path, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    *error = path + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = path + ": not a regular file";
    ::close(fd);
    return nullptr;
  }
  if (st.st_size < 512) {
    *error = path + ": smaller than one sector";
    ::close(fd);
    return nullptr;
  }
  // The card reads ahead itself, as far as a multiple-block read goes. The host's own read-ahead
  // would fill pages far beyond it, and in a sparse image every one of them with zeros.
  (void)posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  return std::unique_ptr<CardImage>(new CardImage(fd, path, static_cast<uint64_t>(st.st_size)));
}

bool CardImage::create_blank(const std::string& path, uint64_t bytes, std::string* error) {
  if (bytes == 0 || bytes % 512 != 0) {
    *error = "a card image must be a whole number of 512-byte sectors";
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  const bool ok = ftruncate(fd, static_cast<off_t>(bytes)) == 0;
  if (!ok) *error = path + ": " + std::strerror(errno);
  ::close(fd);
  return ok;
}

CardImage::CardImage(int fd, std::string path, uint64_t size)
    : fd_(fd), path_(std::move(path)), size_(size) {}

CardImage::~CardImage() {
  flush();
  ::close(fd_);
}

bool CardImage::read(uint64_t offset, std::span<uint8_t> out) {
  if (!flush()) return false;
  size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = pread(fd_, out.data() + done, out.size() - done,
                            static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {  // past the end of a short file
      std::memset(out.data() + done, 0, out.size() - done);
      break;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool CardImage::write(uint64_t offset, std::span<const uint8_t> in) {
  const bool continues = !run_.empty() && offset == run_at_ + run_.size();
  if (!continues && !flush()) return false;
  if (run_.empty()) {
    run_.reserve(kGatherBytes);
    run_at_ = offset;
  }
  run_.insert(run_.end(), in.begin(), in.end());
  if (offset + in.size() > size_) size_ = offset + in.size();
  if (run_.size() >= kGatherBytes) return flush();
  return true;
}

bool CardImage::flush() {
  if (run_.empty()) return true;
  const bool ok = write_through(run_at_, run_);
  run_.clear();
  return ok;
}

bool CardImage::write_through(uint64_t offset, std::span<const uint8_t> in) {
  ++host_writes_;
  size_t done = 0;
  while (done < in.size()) {
    const ssize_t n = pwrite(fd_, in.data() + done, in.size() - done,
                             static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace board
