// menuscene PICTURES SCENE_DIR ARCHIVE [SIZE]: builds the main menu's scene archive.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/menuscene/menuscene.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: menuscene PICTURES SCENE_DIR ARCHIVE [SIZE]\n");
    return 2;
  }
  resimage::Manifest manifest;
  std::vector<std::string> errors;
  if (!resimage::load_manifest(argv[1], &manifest, &errors)) {
    for (const std::string& e : errors) std::fprintf(stderr, "menuscene: %s\n", e.c_str());
    return 1;
  }
  std::vector<menuscene::File> files;
  namespace fs = std::filesystem;
  const fs::path dir(argv[2]);
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files.push_back({fs::relative(entry.path(), dir).generic_string(),
                     std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})});
  }
  std::sort(files.begin(), files.end(),
            [](const menuscene::File& a, const menuscene::File& b) { return a.name < b.name; });
  for (const resimage::Item& item : manifest.items) {
    if (item.kind != resimage::ItemKind::kPicture) continue;
    files.push_back({"data/mediamenu/img/" + item.name + ".pic", menuscene::DrawPicture(item)});
  }
  std::vector<uint8_t> archive;
  std::string error;
  const uint32_t size = argc == 5 ? uint32_t(std::strtoul(argv[4], nullptr, 0)) : 0;
  if (!menuscene::BuildArchive(files, size, &archive, &error)) {
    std::fprintf(stderr, "menuscene: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
  return out ? 0 : 1;
}
