// resimage: builds the firmware's resource image and its index header from the manifest.
//
//   resimage [-I DIR]... MANIFEST IMAGE HEADER [DEPFILE]
//   resimage --sheet MANIFEST PNG      every picture with its name in one PNG, to look at
//
// A file an item names is looked for next to the manifest, then in each DIR in turn.
// Outputs are replaced only when their content changes, so an unchanged manifest does not
// rebuild every firmware file that includes the index.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/resimage/contact_sheet.h"
#include "tools/resimage/image_builder.h"
#include "tools/resimage/manifest.h"

namespace {

bool same_content(const std::string& path, const std::string& content) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return old == content;
}

bool write_if_changed(const std::string& path, const std::string& content) {
  if (same_content(path, content)) return true;
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) {
      std::fprintf(stderr, "resimage: cannot write %s\n", tmp.c_str());
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::fprintf(stderr, "resimage: cannot replace %s: %s\n", path.c_str(), ec.message().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  if (argc == 4 && std::string(argv[1]) == "--sheet") {
    std::vector<std::string> errors;
    resimage::Manifest manifest;
    std::string error;
    if (!resimage::load_manifest(argv[2], &manifest, &errors)) {
      for (const std::string& e : errors) std::fprintf(stderr, "resimage: %s\n", e.c_str());
      return 1;
    }
    if (!resimage::write_contact_sheet(manifest, argv[3], &error)) {
      std::fprintf(stderr, "resimage: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  std::vector<std::string> search_dirs;
  while (argc >= 3 && std::string(argv[1]) == "-I") {
    search_dirs.push_back(argv[2]);
    argv += 2;
    argc -= 2;
  }
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: resimage [-I DIR]... MANIFEST IMAGE HEADER [DEPFILE]\n"
                         "       resimage --sheet MANIFEST PNG\n");
    return 2;
  }
  const std::string manifest_path = argv[1], image_path = argv[2], header_path = argv[3];
  std::vector<std::string> errors;
  resimage::Manifest manifest;
  resimage::Image image;
  const std::string base_dir = std::filesystem::path(manifest_path).parent_path().string();
  if (!resimage::load_manifest(manifest_path, &manifest, &errors) ||
      !resimage::build_image(manifest, base_dir, &image, &errors, search_dirs)) {
    for (const std::string& e : errors) std::fprintf(stderr, "resimage: %s\n", e.c_str());
    return 1;
  }
  const std::string bytes(image.bytes.begin(), image.bytes.end());
  const std::string source = std::filesystem::path(manifest_path).filename().string();
  if (!write_if_changed(image_path, bytes) ||
      !write_if_changed(header_path, resimage::index_header(image, source)))
    return 1;
  if (argc == 5) {
    std::string dep = image_path + ": " + manifest_path;
    for (const std::string& input : image.inputs) dep += " " + input;
    if (!write_if_changed(argv[4], dep + "\n")) return 1;
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("resimage: %zu items, %zu bytes, built in %.0f ms\n", image.placed.size(),
              image.bytes.size(), ms);
  return 0;
}
