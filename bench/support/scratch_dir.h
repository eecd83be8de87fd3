// A folder below /tmp for the files one benchmark makes with host tools, removed with it, and
// a whole file read back.

#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace benchmachine {

struct Scratch {
  // `name` names the folder: /tmp/NAME.XXXXXX.
  explicit Scratch(const std::string& name) {
    std::string tmpl = "/tmp/" + name + ".XXXXXX";
    dir = mkdtemp(tmpl.data());
  }
  ~Scratch() { std::system(("rm -rf " + dir).c_str()); }
  std::string operator/(const std::string& name) const { return dir + "/" + name; }
  std::string dir;
};

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace benchmachine
