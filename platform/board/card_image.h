// A card's storage: a raw image file on the host, read and written in place.
//
// Images are large and mostly empty (the embedded flash is half a gigabyte), so nothing is
// ever loaded whole: every block goes through pread/pwrite at its offset, and a blank image is
// a sparse file whose unwritten parts read as zeros.
//
// Writes are gathered: a run of blocks written one after another reaches the file in one host
// write when the card settles it (the end of a data phase), when a write elsewhere starts a new
// run, when the run reaches kGatherBytes, before any read, and when the image is closed. A read
// always sees what was written before it.

#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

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

  // Whole ranges or nothing. Bytes past the end of the file read as zeros. A write that
  // continues the gathered run is only taken into it; false from either: the gathered run (with
  // this write) could not reach the file.
  bool read(uint64_t offset, std::span<uint8_t> out);
  bool write(uint64_t offset, std::span<const uint8_t> in);
  // Puts the gathered run into the file. False: it could not be written (it is dropped).
  bool flush();
  // Host writes made so far (each one gathered run).
  uint64_t host_writes() const { return host_writes_; }

  static constexpr size_t kGatherBytes = 1u << 20;

 private:
  CardImage(int fd, std::string path, uint64_t size);
  bool write_through(uint64_t offset, std::span<const uint8_t> in);

  int fd_;
  std::string path_;
  uint64_t size_;
  std::vector<uint8_t> run_;  // gathered bytes, to go to the file at run_at_
  uint64_t run_at_ = 0;
  uint64_t host_writes_ = 0;
};

}  // namespace board
