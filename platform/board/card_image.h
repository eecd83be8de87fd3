// A card's storage: a raw image file on the host, read and written in place.
//
// Images are large and mostly empty (the embedded flash is half a gigabyte), so nothing is
// ever loaded whole: every block goes through pread/pwrite at its offset, and a blank image is
// a sparse file whose unwritten parts read as zeros.

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace board {

class CardImage {
 public:
  // Opens an existing image for reading and writing. Returns nullptr with a one-line reason.
  static std::unique_ptr<CardImage> open(const std::string& path, std::string* error);
  // Creates (or truncates) a sparse image of `bytes`, which must be a multiple of 512.
  static bool create_blank(const std::string& path, uint64_t bytes, std::string* error);

  ~CardImage();
  CardImage(const CardImage&) = delete;
  CardImage& operator=(const CardImage&) = delete;

  const std::string& path() const { return path_; }
  uint64_t size() const { return size_; }

  // Whole ranges or nothing. Bytes past the end of the file read as zeros.
  bool read(uint64_t offset, std::span<uint8_t> out);
  bool write(uint64_t offset, std::span<const uint8_t> in);

 private:
  CardImage(int fd, std::string path, uint64_t size);

  int fd_;
  std::string path_;
  uint64_t size_;
};

}  // namespace board
