// sfdisk helpers.

#include "sfdisk.h"

#include <filesystem>
#include <regex>
#include <sstream>

#include "image_device.h"

namespace qnv5test {

void sfdisk_write(const std::string& image, const std::string& script) {
  const std::filesystem::path p(image);
  const std::string dir = p.parent_path().string();
  run("cd '" + dir + "' && printf 'label: dos\\n" + std::regex_replace(script, std::regex("\n"), "\\n") +
      "' | sfdisk -q --no-reread --no-tell-kernel '" + p.filename().string() + "'");
}

std::vector<SfdiskEntry> sfdisk_dump(const std::string& image) {
  const std::string text = run("sfdisk --dump '" + image + "'");
  static const std::regex line(
      R"((\d+) : start=\s*(\d+), size=\s*(\d+), type=([0-9a-fA-F]+)(, bootable)?)");
  std::vector<SfdiskEntry> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) {
    std::smatch m;
    if (!std::regex_search(l, m, line)) continue;
    SfdiskEntry e;
    e.number = std::stoi(m[1]);
    e.start = static_cast<uint32_t>(std::stoul(m[2]));
    e.size = static_cast<uint32_t>(std::stoul(m[3]));
    e.type = static_cast<uint8_t>(std::stoul(m[4], nullptr, 16));
    e.bootable = m[5].matched;
    out.push_back(e);
  }
  return out;
}

}  // namespace qnv5test
