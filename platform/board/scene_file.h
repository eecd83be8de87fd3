// What the lens sees, from a file: a picture, or a video whose frames follow at the sensor's
// rate and start again at its end. Decoded with libavformat and libavcodec, scaled to the
// readout with libswscale.

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/board/image_sensor.h"

struct SwsContext;

namespace board {

class FileScene : public SceneSource {
 public:
  // Null with the reason when the file holds no picture the libraries can decode.
  static std::unique_ptr<FileScene> open(const std::string& path, std::string* why);
  ~FileScene() override;

  void picture(unsigned width, unsigned height, uint64_t n, std::vector<uint8_t>* rgb) override;

 private:
  FileScene() = default;
  bool decode_all(const std::string& path, std::string* why);

  // Every frame decoded once, at its own size, as RGB24 (a short clip or one picture).
  struct Frame {
    unsigned width = 0, height = 0;
    std::vector<uint8_t> rgb;
  };
  std::vector<Frame> frames_;
  Frame scaled_;  // the frame last asked for, at the size it was asked
  size_t scaled_index_ = 0;
  struct SwsContext* sws_ = nullptr;
};

}  // namespace board
